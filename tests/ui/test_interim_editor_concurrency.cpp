// The interim editor under host threads: values set on other threads while the user-interface thread
// idles are only marked there, and after the next idle every control shows the effect's latest value.
// Also runs under ThreadSanitizer (make test-tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/Parameters.h"
#include "platform/vst/AudioEffectX.h"
#include "support/TestSupport.h"
#include "support/InterimEditor.h"

namespace {

// An effect whose values any thread may write and read.
class Effect final : public AudioEffectX {
 public:
  Effect() : AudioEffectX(nullptr, 1, kNumParams), values(kNumParams) {}
  void setParameter(int32_t index, float value) override {
    if (index >= 0 && index < kNumParams) values[index].store(value, std::memory_order_relaxed);
  }
  float getParameter(int32_t index) override {
    return index >= 0 && index < kNumParams ? values[index].load(std::memory_order_relaxed) : 0.0f;
  }
  std::vector<std::atomic<float>> values;
};

TEST(InterimEditorConcurrency, HostThreadsOnlyMarkAndTheNextIdleShowsTheLatestValues) {
  testsupport::ScopedTempHome home;
  Effect effect;
  auto* editor = new InterimEditor(&effect);  // the effect owns it
  ASSERT_TRUE(editor->open(nullptr));
  editor->idle();

  constexpr int kWriters = 3, kRounds = 300;
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int round = 1; round <= kRounds; ++round)
        for (int32_t index = w; index < kNumParams; index += kWriters) {
          const float value = static_cast<float>((round * 7 + index) % 101) / 100.0f;
          effect.setParameter(index, value);
          editor->setParameter(index, value);
        }
      running.fetch_sub(1);
    });
  // GUI tags arrive the same way and have no control here.
  editor->setParameter(500, 1.0f);
  editor->setParameter(-1, 1.0f);
  while (running.load() > 0) editor->idle();
  for (std::thread& t : writers) t.join();
  editor->idle();

  for (int32_t index = 0; index < kNumParams; ++index)
    ASSERT_FLOAT_EQ(editor->getTagValue(index), effect.getParameter(index)) << index;
  editor->close();
}

}  // namespace
