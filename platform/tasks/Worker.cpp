/*
 * Runs jobs on one thread through a mutex-guarded queue that the Worker and its thread own
 * jointly. post() adds at the back, run() takes from the front, and the closing flag stops both.
 * onMainThread() is the way back, queueing a call on the application object's thread.
 */
#include "platform/tasks/Worker.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qv::tasks {

// The queue outlives the Worker object for as long as its thread runs, so a worker destroyed
// from inside one of its jobs is never touched again by that thread.
struct Worker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool closing = false;
};

Worker::Worker(std::string name)
    : queue_(std::make_shared<Queue>()), thread_([queue = queue_] { run(queue); }) {
    // Linux thread names hold 16 bytes with the terminator, and a longer name is refused, not cut.
    name.resize(std::min<std::size_t>(name.size(), 15));
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

Worker::~Worker() {
    // Takes the unstarted jobs out, so that destructors of their captures do not run under the
    // mutex.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->closing = true;
        dropped.swap(queue_->jobs);
    }
    queue_->wake.notify_one();
    // A thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void Worker::post(std::function<void()> job) {
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->closing) return;
        queue_->jobs.push_back(std::move(job));
    }
    queue_->wake.notify_one();
}

void Worker::run(std::shared_ptr<Queue> queue) {
    for (;;) {
        // Scoped to one pass, so a finished job's captures are released before the next wait.
        std::function<void()> job;
        {
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->closing || !queue->jobs.empty(); });
            if (queue->closing) return;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        job();
    }
}

void onMainThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

}  // namespace qv::tasks
