/*
 * Carries a coroutine from creation to its end. The promise makes a shared state that owns the
 * frame, start() queues the first resume, and each reply queues the next one through
 * resumeLater(). The promise itself holds only a weak reference, so a frame does not keep itself
 * alive.
 */
#include "platform/tasks/MainTask.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "platform/tasks/Log.h"

namespace qv::tasks {

namespace detail {

TaskState::~TaskState() {
    if (handle) handle.destroy();
}

void resumeLater(const std::shared_ptr<TaskState>& state) {
    QObject* context = state->context.data();
    if (!context || state->finished) return;
    // Dropped with its captured state when the context goes first, which ends the task.
    QMetaObject::invokeMethod(
        context,
        [state] {
            // Checked again because the coroutine may have finished after this call was queued,
            // and resuming it at its final suspend point is undefined.
            if (!state->finished) state->handle.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

MainTask MainTask::promise_type::get_return_object() {
    auto s = std::make_shared<detail::TaskState>();
    s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
    state = s;
    return MainTask(std::move(s));
}

void MainTask::promise_type::unhandled_exception() {
    qCCritical(qvTasks, "a main-thread task ended with an exception");
    std::terminate();
}

MainTask MainTask::start(QObject* context) && {
    // A second start() changes nothing, so the first turn is queued only once.
    if (state_ && !state_->started) {
        state_->started = true;
        state_->context = context;
        detail::resumeLater(state_);
    }
    return std::move(*this);
}

void MainTask::cancel() {
    if (state_) state_->stop.request_stop();
}

bool MainTask::isCancelled() const {
    return state_ && state_->stop.stop_requested();
}

bool MainTask::isRunning() const {
    return state_ && state_->started && !state_->finished;
}

}  // namespace qv::tasks
