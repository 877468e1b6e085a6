// Saving and loading the state while other threads automate, edit routing and read, as a host saving
// its project while the user plays with the editor. At rest, a chunk saved and loaded again is the state.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "StateTestDoubles.h"

namespace {

std::vector<char> chunkCopy(StatePlug& plug, bool isPreset) {
  void* data = nullptr;
  const std::int32_t size = plug.getChunk(&data, isPreset);
  return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
}

}  // namespace

TEST(StateStress, SavesAndLoadsWhileOthersEdit) {
  StatePlug plug(nullptr, 4);
  plug.setGroupNameCount(4);
  constexpr int kRounds = 40;
  std::atomic<bool> stop{false};
  std::thread saver([&] {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<char> chunk = chunkCopy(plug, round % 3 == 0);
      ASSERT_GT(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), round % 3 == 0), 0);
    }
    stop = true;
  });
  std::thread editor([&] {
    for (int n = 0; !stop; ++n) {
      plug.setParameterAutomated(kBand1Gain + (n % 30) * kParamsPerBand, float(n % 100) / 100.0f);
      plug.setGroupMask(n % kNumGroups, n % 256);
      plug.setGroupName(n % 4, n % 2 ? "Odd" : "Even");
      if (n % 50 == 0) plug.setProgram(n / 50 % kNumPrograms);
      std::array<std::int32_t, kBandOrderSize> order;
      order.fill(-1);
      order[0] = n % kMaxBands;
      plug.setBandOrder(plug.getProgram(), order);
    }
  });
  std::thread reader([&] {
    while (!stop) {
      for (int i = 0; i < kNumParams; i += 17) EXPECT_LE(plug.getParameter(i), 1.0f);
      JSONTree tree = plug.buildJSON(false);
      EXPECT_NE(tree, nullptr);
    }
  });
  saver.join();
  editor.join();
  reader.join();

  const StateSnapshot atRest = StateSnapshot::of(plug);
  std::vector<char> chunk = chunkCopy(plug, false);
  StatePlug copy(nullptr, 4);
  copy.setGroupNameCount(4);
  copy.setProgram(atRest.program);
  ASSERT_GT(copy.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false), 0);
  StateSnapshot loaded = StateSnapshot::of(copy);
  loaded.undoSteps = atRest.undoSteps;  // a load clears the history; the history is no part of the state
  EXPECT_EQ(loaded.differenceFrom(atRest), "");
}
