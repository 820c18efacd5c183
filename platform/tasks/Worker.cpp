#include "platform/tasks/Worker.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

namespace qv::tasks {

Worker::Worker(std::string name) : thread_([this] { run(); }) {
    name.resize(std::min<std::size_t>(name.size(), 15));
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

Worker::~Worker() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_one();
    thread_.join();
}

void Worker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            if (closing_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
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
