/*
 * Drives coroutine tasks, a worker thread, wall timers and frame links while the tests decide when
 * queued work runs. Task tests start a coroutine, keep its reply callback in a local variable and
 * step the main thread with turn(), so the state between two steps can be checked. Worker tests
 * use real threads, with atomics for what the jobs write directly. The manual timer and frame
 * clock are moved by exact amounts, which makes firing order and times predictable without
 * sleeping.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/tasks/FrameClock.h"
#include "platform/tasks/MainTask.h"
#include "platform/tasks/WallTimer.h"
#include "platform/tasks/Worker.h"

namespace qv::tasks {
namespace {

// Built on first use and then shared by the tests. QCoreApplication refers to argc and argv for as
// long as it lives, hence the static storage.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "tasks_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs queued calls until `done`, for at most a few seconds.
void runUntil(const std::function<bool()>& done) {
    // After five seconds the loop gives up, so a call that never comes shows as a failed
    // expectation in the caller and not as a hang.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Delivers the events already posted to this thread and returns without waiting for more, so one
// call makes one controlled step.
void turn() {
    QCoreApplication::sendPostedEvents();
}

// Counts how many frames of a coroutine still exist.
struct Alive {
    // Shared with the test, which can still read it after the coroutine frame has been destroyed.
    std::shared_ptr<int> count;
    explicit Alive(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    ~Alive() { --*count; }
};

// Makes the application before each test, since queued calls need it, and supplies a context
// object that lives until the test ends.
class TasksTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    QObject context;
};

// The log and callback are references, so the frame refers to the test's own variables, and they
// must outlive it. The tests declare them before the task for that reason. The counter is taken by
// value and moved into the frame.
MainTask waitForReply(std::vector<std::string>& log, std::function<void(int)>& deliver,
                      std::shared_ptr<int> alive) {
    // Being a local of the body, the witness is made only when the body first runs. It goes away
    // when the body finishes or when a suspended frame is destroyed.
    Alive witness(std::move(alive));
    // The token is taken before the wait, so a stop requested during the wait is seen when the
    // body resumes.
    const std::stop_token stop = co_await stopToken();
    log.push_back("began");
    // Hands the completion callback to the test and suspends. The number later passed to that
    // callback becomes the value of this expression.
    const int value =
        co_await reply<int>([&](std::function<void(int)> done) { deliver = std::move(done); });
    log.push_back(stop.stop_requested() ? "cancelled " + std::to_string(value)
                                        : "got " + std::to_string(value));
}

TEST_F(TasksTest, BodyRunsAtALaterTurnAndResumesOnlyFromQueuedCalls) {
    std::vector<std::string> log;
    std::function<void(int)> deliver;
    auto alive = std::make_shared<int>(0);
    // Starting only queues the body, which is why the log is still empty while the task already
    // counts as running.
    MainTask task = waitForReply(log, deliver, alive).start(&context);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(task.isRunning());
    turn();
    ASSERT_EQ(log, std::vector<std::string>{"began"});
    deliver(7);
    deliver(8);  // a second reply is ignored
    // Answering only queues the resumption: the log grows from one entry to two at the next turn,
    // not inside deliver.
    EXPECT_EQ(log.size(), 1u);
    turn();
    EXPECT_EQ(log, (std::vector<std::string>{"began", "got 7"}));
    EXPECT_FALSE(task.isRunning());
    task = {};
    EXPECT_EQ(*alive, 0);
}

TEST_F(TasksTest, CancellingOnlyAsks) {
    std::vector<std::string> log;
    std::function<void(int)> deliver;
    auto alive = std::make_shared<int>(0);
    MainTask task = waitForReply(log, deliver, alive).start(&context);
    turn();
    // Cancelling sets the stop request but neither resumes nor destroys the coroutine. It still
    // waits for its reply, gets 3 and chooses how to end.
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    deliver(3);
    turn();
    EXPECT_EQ(log.back(), "cancelled 3");
}

TEST_F(TasksTest, AReplyDroppedUnansweredEndsTheTaskOnceNothingHoldsIt) {
    std::vector<std::string> log;
    std::function<void(int)> deliver;
    auto alive = std::make_shared<int>(0);
    MainTask task = waitForReply(log, deliver, alive).start(&context);
    turn();
    EXPECT_EQ(*alive, 1);
    deliver = nullptr;
    EXPECT_EQ(*alive, 1);  // the handle still names it
    // The body is still suspended here. Dropping the last holder destroys the frame, and the
    // witness's destructor takes the count from 1 to 0.
    task = {};
    EXPECT_EQ(*alive, 0);
}

TEST_F(TasksTest, NoTurnRunsOnceTheContextIsGone) {
    std::vector<std::string> log;
    std::function<void(int)> deliver;
    auto alive = std::make_shared<int>(0);
    // A separate owner is used in place of the fixture's context, so that it can be destroyed
    // while the task is waiting.
    auto owner = std::make_unique<QObject>();
    MainTask task = waitForReply(log, deliver, alive).start(owner.get());
    turn();
    owner.reset();
    // The callback may still be called after the context has gone, but the body is not resumed and
    // the log stays at "began".
    deliver(1);
    turn();
    EXPECT_EQ(log, std::vector<std::string>{"began"});
    task = {};
    EXPECT_EQ(*alive, 0);
}

TEST_F(TasksTest, AnUnstartedTaskNeverRuns) {
    std::vector<std::string> log;
    std::function<void(int)> deliver;
    auto alive = std::make_shared<int>(0);
    {
        MainTask task = waitForReply(log, deliver, alive);
        EXPECT_FALSE(task.isRunning());
        turn();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(*alive, 0);
    EXPECT_FALSE(MainTask().isRunning());
}

TEST_F(TasksTest, WorkerRunsJobsInOrderOffTheMainThreadAndRepliesOnIt) {
    std::vector<int> order;
    // Starts true and is cleared by any job that finds itself on the main thread. It is atomic
    // because jobs write it from the worker, whereas `order` is touched only on the main thread
    // and needs no lock.
    std::atomic<bool> offMain = true;
    const auto mainThread = std::this_thread::get_id();
    {
        Worker worker("test-worker");
        for (int i = 0; i < 5; ++i)
            worker.post([&, i] {
                if (std::this_thread::get_id() == mainThread) offMain = false;
                onMainThread([&order, i] { order.push_back(i); });
            });
        // This wait must stay inside the worker's scope. Replies need the main event loop to run,
        // and leaving early would drop jobs that had not begun.
        runUntil([&] { return order.size() == 5; });
    }
    EXPECT_TRUE(offMain);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TasksTest, AWorkerGoingAwayDropsJobsNotBegun) {
    std::atomic<int> ran = 0;
    auto dropped = std::make_shared<int>(0);
    std::atomic<bool> began = false, release = false;
    {
        Worker worker;
        // The first job spins until released, which keeps the second one queued while the worker
        // is being destroyed.
        worker.post([&] {
            began = true;
            while (!release) std::this_thread::yield();
            ++ran;
        });
        // The captured copy raises the use count to 2, so a final count of 1 proves that the
        // dropped job's closure was destroyed too. Had the job run, `ran` would be 11.
        worker.post([&, keep = dropped] { ran += 10; });
        while (!began) std::this_thread::yield();
        // The main thread is about to block in the worker's destructor, so another thread has to
        // let the first job go. The short sleep gives the destructor time to begin.
        std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            release = true;
        }).detach();
    }
    EXPECT_EQ(ran, 1);  // the running job was waited for, the second one dropped
    EXPECT_EQ(dropped.use_count(), 1);
}

// An actor whose last owner was a reply still held by its own job is destroyed on the worker's
// thread: that must neither wait for itself nor leave the thread touching the freed worker.
TEST_F(TasksTest, AWorkerDestroyedByItsOwnJobLetsItFinish) {
    std::atomic<bool> finished = false;
    // A raw pointer, because the job itself deletes the worker.
    auto* worker = new Worker("self");
    worker->post([worker, &finished] {
        delete worker;
        finished = true;
    });
    // Polls for about two seconds at least. The flag is set only after the delete has returned on
    // the worker's own thread, so a destructor that waited for itself would leave it false.
    for (int i = 0; i < 2000 && !finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(finished);
}

TEST(ManualWallTimerTest, FiresDueTimersInDateOrderWithTheClockAtEachDate) {
    ManualWallTimer timers(json::Date{100});
    const auto clock = timers.clock();
    std::vector<std::pair<std::string, double>> fired;
    auto late =
        timers.at(json::Date{130}, [&] { fired.emplace_back("late", clock().sinceReferenceDate); });
    auto early = timers.at(json::Date{110},
                           [&] { fired.emplace_back("early", clock().sinceReferenceDate); });
    auto repeating = timers.after(
        15, [&] { fired.emplace_back("tick", clock().sinceReferenceDate); }, true);
    // Would be due at 105. Dropping the handle disarms it, so the next due date is 110.
    auto dropped = timers.after(5, [&] { fired.emplace_back("dropped", 0); });
    dropped.reset();
    EXPECT_EQ(timers.nextDue()->sinceReferenceDate, 110);
    // The repeating timer is due at 115, 130 and 145. At 130 it ties with "late", which is
    // expected first. The clock reads each due date during its callback and ends at 131, leaving
    // only the tick for 145 armed.
    timers.advanceTo(json::Date{131});
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, double>>{
                         {"early", 110}, {"tick", 115}, {"late", 130}, {"tick", 130}}));
    EXPECT_EQ(timers.now().sinceReferenceDate, 131);
    EXPECT_EQ(timers.armedCount(), 1u);
}

TEST(ManualWallTimerTest, ACallbackMayDropItsTimerOrArmAnother) {
    ManualWallTimer timers(json::Date{0});
    int ticks = 0, later = 0;
    std::unique_ptr<Timer> again;
    std::unique_ptr<Timer> tick = timers.after(
        1,
        [&] {
            // The third tick destroys its own timer from inside the callback, so ticks stop at 3
            // although the clock moves on to 10.
            if (++ticks == 3) tick.reset();
        },
        true);
    // The date already lies before the clock's 0, so this fires during the advance. The timer it
    // arms two seconds later still falls within the same advance and must fire as well.
    auto once = timers.at(json::Date{-5}, [&] { again = timers.after(2, [&] { ++later; }); });
    timers.advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(TasksTest, ALiveDateThatHasPassedFiresAtTheNextTurn) {
    auto timers = liveWallTimer();
    bool fired = false;
    auto timer =
        timers->at(json::Date{json::Date::now().sinceReferenceDate - 3600}, [&] { fired = true; });
    // Even a date an hour past must not fire inside at(); the callback waits for the event loop.
    EXPECT_FALSE(fired);
    runUntil([&] { return fired; });
    EXPECT_TRUE(fired);
}

TEST(ManualFrameClockTest, LinksRunFromTheNextFrameUntilDropped) {
    ManualFrameClock frames;
    std::vector<double> times;
    // The callback drops its own link on its second run. The frame arguments are steps, so the
    // recorded times are 0.5 and 0.5 + 0.25 = 0.75, and the third frame finds no link.
    std::unique_ptr<FrameLink> link = frames.link([&] {
        times.push_back(frames.now());
        if (times.size() == 2) link.reset();
    });
    EXPECT_TRUE(times.empty());
    frames.frame(0.5);
    frames.frame(0.25);
    frames.frame(1);
    EXPECT_EQ(times, (std::vector<double>{0.5, 0.75}));
    EXPECT_EQ(frames.linkCount(), 0u);
}

}  // namespace
}  // namespace qv::tasks
