#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "PlugTestDoubles.h"
#include "core/IdleTimer.h"

namespace {

// Three threads on one effect, as hosts do it: automation with gestures, undo/redo and program and slot
// loads, and readers of values and texts. At rest the live table, the current program and the current
// slot must agree, and the A/B parameter must name the current slot.
TEST(PlugBaseStress, AutomationUndoAndLoadsFromSeveralThreads) {
  RecordingHost host;
  host.record = false;
  TestPlug plug(host.callback());
  plug.setEditor(new RecordingEditor(&plug));
  constexpr int kRounds = 400;
  std::atomic<bool> stop{false};

  std::thread automation([&] {
    const int params[] = {kGain, kBand1Frequency, kBand3Q, kChannel2Level, kABBank};
    for (int round = 0; round < kRounds; ++round) {
      const int index = params[round % 5];
      plug.beginEdit(index);
      for (int step = 0; step < 4; ++step)
        plug.setParameterAutomated(index, float((round * 7 + step * 13) % 100) / 100.0f);
      plug.endEdit(index);
    }
  });
  std::thread history([&] {
    for (int round = 0; round < kRounds; ++round) {
      switch (round % 6) {
        case 0:
        case 1:
          plug.undo();
          break;
        case 2:
          plug.redo();
          break;
        case 3:
          plug.setProgram(round % kNumPrograms);
          break;
        case 4:
          plug.loadABSlot(round % kNumABSlots);
          break;
        default:
          plug.storeABSlot((round / 6) % kNumABSlots);
          break;
      }
    }
  });
  std::thread reader([&] {
    char text[64];
    float sum = 0;
    while (!stop.load()) {
      for (int i = 0; i < kNumParams; i += 7) {
        sum += plug.getParameter(i) + plug.getParameterValue(i);
        plug.getParameterDisplay(i, text);
      }
      sum += float(plug.canUndo()) + float(plug.getCurrentABSlot());
    }
    EXPECT_GE(sum, 0.0f);
  });
  automation.join();
  history.join();
  stop = true;
  reader.join();

  const int program = plug.getProgram();
  const int slot = plug.getCurrentABSlot();
  const ProgramRecord programRecord = plug.getProgramRecord(program);
  const ProgramRecord slotRecord = plug.getABSlotRecord(slot);
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(programRecord.values[i], plug.getParameter(i)) << i;
    EXPECT_EQ(slotRecord.values[i], plug.getParameter(i)) << i;
  }
  EXPECT_EQ(int(plug.getParameterValue(kABBank)), slot);
  EXPECT_FALSE(plug.isLoading());
}

// Instances join and leave the idle timer on worker threads while the user-interface thread ticks it: a
// tick never reaches an instance that has left.
TEST(PlugBaseStress, InstancesComeAndGoWhileTheTimerTicks) {
  ManualUiClock clock;
  UiLoop::get().setClock(&clock);
  class Instance : public TestPlug {
   public:
    Instance() { joinIdleTimer(); }
    ~Instance() override { leaveIdleTimer(); }
  };
  auto resident = std::make_unique<Instance>();
  std::atomic<bool> done{false};
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&] {
      for (int round = 0; round < 60; ++round) {
        Instance transient;
        transient.setParameter(kGain, 0.25f);
      }
    });
  }
  std::thread ui([&] {
    while (!done.load()) UiLoop::get().advanceBy(10);
  });
  for (std::thread& t : workers) t.join();
  done = true;
  ui.join();
  UiLoop::get().advanceBy(10);  // at least one tick, however the threads were scheduled
  EXPECT_GT(resident->ticks.load(), 0);
  EXPECT_EQ(IdleTimer::instances().size(), 1u);
  resident.reset();
  EXPECT_EQ(IdleTimer::timerId(), 0u);
  UiLoop::get().setClock(nullptr);
}

}  // namespace
