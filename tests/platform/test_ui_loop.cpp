#include <gtest/gtest.h>

#include <vector>

#include "platform/win/UiLoop.h"

namespace {

std::vector<std::pair<TimerId, std::uint64_t>> fired;
TimerId victim = 0;

void record(TimerId id, std::uint64_t now) { fired.push_back({id, now}); }
void killVictim(TimerId id, std::uint64_t now) {
  record(id, now);
  UiLoop::get().killTimer(victim);
}

// Each test runs on a manual clock of its own and leaves no timer behind.
class UiLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fired.clear();
    clock.set(1000);
    UiLoop::get().setClock(&clock);
  }
  void TearDown() override {
    for (TimerId id : ids) UiLoop::get().killTimer(id);
    UiLoop::get().setClock(nullptr);
  }
  TimerId add(std::uint32_t interval, TimerProc proc = record) {
    const TimerId id = UiLoop::get().setTimer(interval, proc);
    ids.push_back(id);
    return id;
  }
  ManualUiClock clock;
  std::vector<TimerId> ids;
};

}  // namespace

TEST_F(UiLoopTest, PeriodicTimersFireAsTheClockAdvances) {
  UiLoop& loop = UiLoop::get();
  const TimerId ten = add(10);
  const TimerId twentyFive = add(25);
  EXPECT_NE(ten, 0u);
  EXPECT_NE(ten, twentyFive);
  EXPECT_EQ(loop.msUntilNextTimer(), 10);
  EXPECT_EQ(loop.runDueTimers(), 0);  // nothing due yet

  EXPECT_EQ(loop.advanceBy(100), 10 + 4);
  int tens = 0, twentyFives = 0;
  for (const auto& [id, now] : fired) {
    if (id == ten) {
      ++tens;
      EXPECT_EQ(now % 10, 0u);
    }
    if (id == twentyFive) ++twentyFives;
  }
  EXPECT_EQ(tens, 10);
  EXPECT_EQ(twentyFives, 4);
  EXPECT_EQ(clock.nowMs(), 1100u);

  // A loop that falls behind runs a late timer once, not once per missed period.
  fired.clear();
  clock.set(1500);
  EXPECT_EQ(loop.runDueTimers(), 2);
  EXPECT_EQ(loop.msUntilNextTimer(), 10);

  EXPECT_TRUE(loop.killTimer(ten));
  EXPECT_FALSE(loop.killTimer(ten));
  fired.clear();
  loop.advanceBy(50);
  for (const auto& f : fired) EXPECT_EQ(f.first, twentyFive);
}

TEST_F(UiLoopTest, KillingInsideAPassAndRefusedTimers) {
  UiLoop& loop = UiLoop::get();
  add(10, killVictim);
  victim = add(10);
  clock.set(1010);
  EXPECT_EQ(loop.runDueTimers(), 1);  // the victim was due too but was killed first
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(loop.timerCount(), 1);

  EXPECT_EQ(loop.setTimer(0, record), 0u);
  EXPECT_EQ(loop.setTimer(10, nullptr), 0u);
  for (TimerId id : ids) loop.killTimer(id);
  EXPECT_EQ(loop.msUntilNextTimer(), -1);
  EXPECT_EQ(loop.advanceBy(100), 0);
}

TEST(UiLoop, AdvancingNeedsTheManualClock) {
  UiLoop& loop = UiLoop::get();
  EXPECT_EQ(loop.manualClock(), nullptr);
  EXPECT_EQ(loop.advanceBy(100), 0);
  const std::uint64_t a = loop.nowMs();
  EXPECT_GE(loop.nowMs(), a);
}
