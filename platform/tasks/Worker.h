#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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
    // for.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::thread thread_;
};

// Runs `call` at a later turn of the main thread's event loop (the application object's
// thread). Callable from any thread; nothing happens without an application object.
void onMainThread(std::function<void()> call);

}  // namespace qv::tasks
