#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv::tasks {

// One thread that runs posted jobs one at a time, in the order they were posted: the serial
// executor of an actor. A job hands its result to the main thread with onMainThread, moving
// out whatever must end there.
class Worker {
public:
    // `name` names the thread for debuggers (at most 15 bytes are kept).
    explicit Worker(std::string name = "worker");
    // Jobs not yet begun are dropped here, on the destroying thread; the running one is waited
    // for. A worker destroyed by its own job (the job held the last owner of its actor) lets
    // that job finish and its thread end by itself.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job);

private:
    struct Queue;
    static void run(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

// Runs `call` at a later turn of the main thread's event loop (the application object's
// thread). Callable from any thread; nothing happens without an application object.
void onMainThread(std::function<void()> call);

}  // namespace qv::tasks
