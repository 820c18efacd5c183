#pragma once

#include <QPointer>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

class QObject;

// Tasks on the Qt main thread: a coroutine that runs a turn of the event loop at a time and
// waits, suspended, for replies that reach the main thread later (an analysis on a worker, a
// timer). It is the application's stand-in for a task on the main actor.
//
//     tasks::MainTask Controller::prepare(Inputs inputs) {
//         const std::stop_token stop = co_await tasks::stopToken();
//         Result r = co_await tasks::reply<Result>([&](auto done) { actor.run(..., done); });
//         if (stop.stop_requested()) co_return;
//         ...
//     }
//     preparation = prepare(inputs).start(this);
//
// The body starts at the next turn of the event loop after start() and is resumed only by
// queued calls, never from inside the call that delivered a reply. Cancelling only asks: the
// body reads its stop token where it chooses. The coroutine lives as long as a MainTask names it
// or a reply it waits for can still come; it is resumed only while its context object exists
// and is destroyed, suspended, when neither holds it any longer. A body must not throw.
namespace qv::tasks {

namespace detail {
struct TaskState;
void resumeLater(const std::shared_ptr<TaskState>& state);
}  // namespace detail

class MainTask {
public:
    struct promise_type;

    // No task: not running, nothing to cancel.
    MainTask() = default;

    // Schedules the first turn of the body on `context`'s thread (the main thread) and returns
    // the task. The body never runs once `context` is destroyed.
    MainTask start(QObject* context) &&;

    // Asks the body to stop; it sees the request in its stop token.
    void cancel();
    bool isCancelled() const;
    // Started and not yet at its end.
    bool isRunning() const;

private:
    explicit MainTask(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState> state_;
};

namespace detail {

struct TaskState {
    std::coroutine_handle<MainTask::promise_type> handle;
    QPointer<QObject> context;
    std::stop_source stop;
    bool started = false;
    bool finished = false;
    ~TaskState();
};

struct StopTokenTag {};

template <class T>
struct ReplyTag {
    std::function<void(std::function<void(T)>)> call;
};

}  // namespace detail

// `co_await stopToken()`: the task's stop token.
inline detail::StopTokenTag stopToken() {
    return {};
}

// `co_await reply<T>(call)`: runs `call` with a function that takes the reply, and suspends the
// task until the reply has been given on the main thread; the value it was given is the result.
// A second reply is ignored. When the reply function is dropped without being called, the task
// never resumes (and is destroyed once nothing else holds it).
template <class T>
detail::ReplyTag<T> reply(std::function<void(std::function<void(T)>)> call) {
    return {std::move(call)};
}

struct MainTask::promise_type {
    std::weak_ptr<detail::TaskState> state;

    MainTask get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
        struct Final {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto s = h.promise().state.lock()) s->finished = true;
            }
            void await_resume() noexcept {}
        };
        return Final{};
    }
    void return_void() {}
    [[noreturn]] void unhandled_exception();

    auto await_transform(detail::StopTokenTag) {
        struct Ready {
            std::stop_token token;
            bool await_ready() const noexcept { return true; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            std::stop_token await_resume() const noexcept { return token; }
        };
        auto s = state.lock();
        return Ready{s ? s->stop.get_token() : std::stop_token()};
    }

    template <class T>
    auto await_transform(detail::ReplyTag<T> tag) {
        struct Waiting {
            std::function<void(std::function<void(T)>)> call;
            std::shared_ptr<std::optional<T>> slot = std::make_shared<std::optional<T>>();
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) {
                // Held for the call: a reply dropped inside it must not end the frame under us.
                std::shared_ptr<detail::TaskState> keep = h.promise().state.lock();
                call([state = keep, slot = slot](T value) mutable {
                    if (!state || slot->has_value()) return;
                    slot->emplace(std::move(value));
                    detail::resumeLater(std::exchange(state, nullptr));
                });
            }
            T await_resume() { return std::move(**slot); }
        };
        return Waiting{std::move(tag.call)};
    }
};

}  // namespace qv::tasks
