/*
 * Drives the one idle timer that all joined effects share, on a clock moved by hand, so that tick
 * counts are exact. Each TimedPlug joins when made, leaves when destroyed, and notes itself and
 * its thread in two vectors that the fixture clears before every test. The loop is shared by the
 * whole process, so the fixture lends it a clock and takes it back afterwards; effects local to a
 * test are gone by then.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "PlugTestDoubles.h"
#include "core/IdleTimer.h"

namespace {

std::vector<const PlugBase*> tickOrder;
std::vector<std::thread::id> tickThreads;

class TimedPlug : public TestPlug {
 public:
  TimedPlug() { joinIdleTimer(); }
  // Leaves while the object is still whole, before its base is destroyed.
  ~TimedPlug() override { leaveIdleTimer(); }
  void onTimer() override {
    TestPlug::onTimer();
    tickOrder.push_back(this);
    tickThreads.push_back(std::this_thread::get_id());
    if (leaveOnTick) leaveOnTick->leaveIdleTimer();
  }
  TimedPlug* leaveOnTick = nullptr;
};

class IdleTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tickOrder.clear();
    tickThreads.clear();
    UiLoop::get().setClock(&clock);
  }
  void TearDown() override { UiLoop::get().setClock(nullptr); }
  ManualUiClock clock;
};

}  // namespace

TEST_F(IdleTimerTest, RunsExactlyWhileInstancesLive) {
  UiLoop& loop = UiLoop::get();
  ASSERT_EQ(IdleTimer::timerId(), 0u);
  ASSERT_EQ(loop.timerCount(), 0);
  auto first = std::make_unique<TimedPlug>();
  const TimerId firstId = IdleTimer::timerId();
  EXPECT_NE(firstId, 0u);
  auto second = std::make_unique<TimedPlug>();
  EXPECT_NE(IdleTimer::timerId(), 0u);
  EXPECT_NE(IdleTimer::timerId(), firstId);  // a new timer replaced the old one
  EXPECT_EQ(loop.timerCount(), 1);

  loop.advanceBy(100);
  // 100 on the clock gives ten ticks, so the period is 10; the 30 below add three and make 13.
  EXPECT_EQ(first->ticks.load(), 10);
  EXPECT_EQ(second->ticks.load(), 10);

  first.reset();
  EXPECT_NE(IdleTimer::timerId(), 0u);
  loop.advanceBy(30);
  EXPECT_EQ(second->ticks.load(), 13);
  second.reset();
  EXPECT_EQ(IdleTimer::timerId(), 0u);
  EXPECT_EQ(loop.timerCount(), 0);
  EXPECT_EQ(loop.advanceBy(100), 0);
}

TEST_F(IdleTimerTest, TicksInOrderOfRegistrationOnThePumpingThread) {
  TimedPlug a, b;
  std::unique_ptr<TimedPlug> c;
  // Registered from another thread, still ticked only where the loop is pumped.
  std::thread([&] { c = std::make_unique<TimedPlug>(); }).join();
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(tickOrder, (std::vector<const PlugBase*>{&a, &b, c.get()}));
  for (std::thread::id id : tickThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(IdleTimer::instances().size(), 3u);
  std::thread([&] { c.reset(); }).join();
  EXPECT_EQ(IdleTimer::instances().size(), 2u);
}

TEST_F(IdleTimerTest, AnInstanceThatLeavesDuringATickIsNotCalled) {
  TimedPlug a, b;
  // The first to join is ticked first, so b has left before its turn in the same tick.
  a.leaveOnTick = &b;
  UiLoop::get().advanceBy(10);
  EXPECT_EQ(tickOrder, (std::vector<const PlugBase*>{&a}));
  EXPECT_EQ(b.ticks.load(), 0);
  EXPECT_NE(IdleTimer::timerId(), 0u);
}

TEST_F(IdleTimerTest, StartAndStopByHand) {
  TimedPlug a;
  // Stopping does not unregister the effect: after start it ticks again, and the 50 that passed
  // meanwhile are not made up.
  IdleTimer::stop();
  EXPECT_EQ(IdleTimer::timerId(), 0u);
  UiLoop::get().advanceBy(50);
  EXPECT_EQ(a.ticks.load(), 0);
  IdleTimer::start();
  IdleTimer::start();  // one timer, however often started
  EXPECT_EQ(UiLoop::get().timerCount(), 1);
  UiLoop::get().advanceBy(20);
  EXPECT_EQ(a.ticks.load(), 2);
}
