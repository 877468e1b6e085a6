#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp/DF1Cascade.h"

namespace {

class TestCascade : public DF1Cascade {
 public:
  void design() override {}
  // What a design does: set the flag, then hand over the sections it belongs to.
  void publishDesign(const BiquadSection* sections, int count, bool isFlat) {
    flat = isFlat;
    setCoefficients(sections, count);
  }
};

// Every coefficient of a set encodes the set's number, so a torn set (parts of two designs) shows.
BiquadSection encoded(int set, int section) {
  const double v = set * 0.001 + section * 0.0001;
  return {1.0 + v, v, -v, 0.1 * v, -0.1 * v};
}

}  // namespace

// A design thread publishes sets as fast as it can while the audio thread processes blocks: the audio
// side only ever adopts complete sets, and each set's flat flag arrives with it.
TEST(CascadeConcurrency, SetsArriveWhole) {
  TestCascade c;
  c.setSampleRate(48000.0f);
  std::atomic<bool> done{false};
  std::thread designer([&] {
    for (int set = 1; set <= 20000; ++set) {
      BiquadSection sections[4];
      const int count = 1 + set % 4;
      for (int s = 0; s < count; ++s) sections[s] = encoded(set, s);
      c.publishDesign(sections, count, set % 2 == 1);
      if (set % 7 == 0) c.resetState();
    }
    done.store(true);
  });
  std::vector<double> block(64, 0.0);
  int adoptedSets = 0, lastSet = 0;
  bool torn = false;
  while (!done.load() || adoptedSets == 0) {
    c.processDouble(block.data(), 64);
    const CascadeKernel& k = c.audioState();
    const int set = static_cast<int>(std::lround((k.target[0].b0 - 1.0) * 1000.0));
    if (set == 0) continue;
    if (set != lastSet) ++adoptedSets;
    lastSet = set;
    if (k.sectionCount != 1 + set % 4 || k.flat != (set % 2 == 1)) torn = true;
    for (int s = 0; s < k.sectionCount; ++s) {
      if (!(k.target[s] == encoded(set, s))) torn = true;
    }
  }
  designer.join();
  c.processDouble(block.data(), 64);
  EXPECT_FALSE(torn);
  EXPECT_GT(adoptedSets, 0);
  EXPECT_TRUE(c.audioState().target[0] == encoded(20000, 0));
}
