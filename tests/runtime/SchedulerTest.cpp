/*
 * Tests CActiveScheduler and Timer on a simulated device whose clock and window message queue are
 * driven by hand. A completed timer does not run at once: it is handed to the loop as a posted
 * wake-up message and runs only when the queue is pumped, never inside start. The fixture declares
 * the device first, so the device is built before the scheduler and destroyed after it. Timers
 * report to a Recorder, so a test can check which timer expired, in what order and how often.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/MessageIds.h"
#include "runtime/CActiveScheduler.h"
#include "runtime/Log.h"
#include "runtime/Timer.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

// Records the address of each timer whose expiry runs, in the order they run.
class Recorder : public TimerListener {
public:
    void expiry(Timer& timer) override { fired.push_back(&timer); }
    std::vector<Timer*> fired;
};

// A scheduler on a fresh device, with a helper that pumps messages the way
// the message loop does.
class SchedulerTest : public ::testing::Test {
protected:
    testing::TestDevice device;
    CActiveScheduler scheduler{u"TavrinClass_Test"};
    Recorder recorder;

    // Dispatches every message that is due now, without advancing the clock.
    void pump_due() {
        platform::Message message;
        while (device.windows().peek_message(message))
            device.windows().dispatch_message(message);
    }
    // Moves the simulated clock forward, then runs every message now due, as one pass of the
    // message loop would after time passes.
    void advance(std::uint32_t ms) {
        device.clock().advance(ms);
        pump_due();
    }
};

TEST_F(SchedulerTest, ZeroSecondsCompletesInsideStartButRunsFromTheLoop) {
    Timer timer(recorder);
    // start takes seconds as a double; zero completes the timer at once, but its expiry waits for
    // the loop.
    timer.start(0);
    EXPECT_TRUE(recorder.fired.empty()) << "an expiry never runs inside start";
    EXPECT_TRUE(timer.is_pending());
    pump_due();
    ASSERT_EQ(recorder.fired.size(), 1u);
    EXPECT_FALSE(timer.is_pending());
}

TEST_F(SchedulerTest, OneMillisecondIsDueOneTickAhead) {
    Timer timer(recorder);
    // 0.001 s is 1 ms, one clock tick ahead. Pumping at the same instant runs nothing; advancing
    // one millisecond runs the expiry.
    timer.start(0.001);
    pump_due();
    EXPECT_TRUE(recorder.fired.empty()) << "due 1 ms ahead, not yet";
    advance(1);
    EXPECT_EQ(recorder.fired.size(), 1u);
}

TEST_F(SchedulerTest, RestartingReplacesThePendingExpiry) {
    Timer timer(recorder);
    timer.start(0.5);
    advance(400);
    // The restart at 400 ms moves the due time to 900 ms after the first start. The old due time
    // of 500 ms must not fire, so nothing has fired at 600 ms and exactly one expiry has fired by
    // 900 ms.
    timer.start(0.5);
    advance(200);
    EXPECT_TRUE(recorder.fired.empty());
    advance(300);
    EXPECT_EQ(recorder.fired.size(), 1u);
    advance(5000);
    EXPECT_EQ(recorder.fired.size(), 1u) << "exactly one expiry follows";
}

TEST_F(SchedulerTest, DestroyingATimerWhoseExpiryIsReadyDropsIt) {
    auto timer = std::make_unique<Timer>(recorder);
    timer->start(0);  // now in the ready list
    // Destroying the timer after its completion is queued must take it out of the scheduler. The
    // next pump then runs nothing, and no active objects remain.
    timer.reset();
    pump_due();
    EXPECT_TRUE(recorder.fired.empty());
    EXPECT_EQ(scheduler.active_count(), 0);
}

TEST_F(SchedulerTest, TwoCompletionsRunOnTheFirstWakeUpInOrder) {
    Timer first(recorder);
    Timer second(recorder);
    first.start(0);
    second.start(0);
    platform::Message message;
    // Each zero-second start posts a wake-up, but the first wake-up dispatched runs both
    // completions in start order. The second wake-up then finds nothing ready.
    ASSERT_TRUE(device.windows().peek_message(message));
    EXPECT_EQ(message.message, CActiveScheduler::wake_up_message);
    device.windows().dispatch_message(message);
    ASSERT_EQ(recorder.fired.size(), 2u);
    EXPECT_EQ(recorder.fired[0], &first);
    EXPECT_EQ(recorder.fired[1], &second);
    pump_due();  // the second wake-up finds nothing
    EXPECT_EQ(recorder.fired.size(), 2u);
}

TEST_F(SchedulerTest, OneWindowTimerServesManyTimersAcrossTheTickWrap) {
    // 0xFFFFFF00 is 256 ms before the 32-bit tick count wraps, so both due times, 300 ms and 1000
    // ms ahead, lie past the wrap. Each timer must still fire at its own time, the early one
    // first, even though its raw tick value is smaller.
    device.clock().set(0xFFFFFF00u);
    Timer late(recorder);
    Timer early(recorder);
    late.start(1.0);
    early.start(0.3);
    advance(300);
    ASSERT_EQ(recorder.fired.size(), 1u);
    EXPECT_EQ(recorder.fired[0], &early);
    advance(700);
    ASSERT_EQ(recorder.fired.size(), 2u);
    EXPECT_EQ(recorder.fired[1], &late);
}

TEST_F(SchedulerTest, ATimerRestartedFromItsExpiryKeepsRunning) {
    struct Repeater : TimerListener {
        int count = 0;
        void expiry(Timer& timer) override {
            // Restarting from inside expiry schedules a new run. The count reaches 3 and
            // restarting stops there, so the remaining advances of the five fire nothing.
            if (++count < 3)
                timer.start(1.0);
        }
    } repeater;
    Timer timer(repeater);
    timer.start(1.0);
    for (int i = 0; i < 5; ++i)
        advance(1000);
    EXPECT_EQ(repeater.count, 3);
}

TEST_F(SchedulerTest, CompletionFromAnotherThreadRunsOnTheLoopThread) {
    struct Request : CActive {
        std::thread::id ran_on;
        void run() override { ran_on = std::this_thread::get_id(); }
        void do_cancel() override {}
    } request;
    scheduler.set_active(request);
    // notify is called on a worker thread. The run must wait for the message that notify posted
    // and happen on the test's own thread when get_message and dispatch_message handle it.
    std::thread worker([&] { scheduler.notify(request); });
    worker.join();
    platform::Message message;
    ASSERT_TRUE(device.windows().get_message(message));
    device.windows().dispatch_message(message);
    EXPECT_EQ(request.ran_on, std::this_thread::get_id());
}

using SchedulerDeathTest = SchedulerTest;

// Calling set_active twice on one object, or notify on an object that is not active, ends the
// process with fatal_exit_status. The method's name appears in the logged line.
TEST_F(SchedulerDeathTest, MisuseEndsTheProcessWithItsLogLine) {
    struct Idle : CActive {
        void run() override {}
        void do_cancel() override {}
    };
    // Logging is turned on so that each fatal line can be searched for in log_text after its death
    // test.
    device.set_log(true);
    EXPECT_EXIT(
        {
            Idle object;
            scheduler.set_active(object);
            scheduler.set_active(object);
        },
        ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_NE(device.log_text().find(" is already active @ CActiveScheduler::set_active()\n"), std::string::npos);
    EXPECT_EXIT(
        {
            Idle object;
            scheduler.notify(object);
        },
        ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_NE(device.log_text().find(" is not active @ CActiveScheduler::notify()\n"), std::string::npos);
}

}  // namespace
}  // namespace parlex
