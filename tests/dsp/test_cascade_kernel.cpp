#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "CascadeReference.h"
#include "dsp/CascadeKernel.h"

namespace {

// Two realistic sections: a resonant low-pass and a peaking boost at 48 kHz.
constexpr BiquadSection kLowpass{0.0036216815, 0.007243363, 0.0036216815, -1.8226949, 0.83718165};
constexpr BiquadSection kPeak{1.045277, -1.897627, 0.868696, -1.895154, 0.9115};

CoefficientSet rampTo(std::initializer_list<BiquadSection> sections, bool flat = false) {
  CoefficientSet set;
  set.count = 0;
  for (const BiquadSection& s : sections) set.sections[set.count++] = s;
  set.flat = flat;
  set.ramp = true;
  return set;
}

double maxAbsDiff(const BiquadSection& x, const BiquadSection& y) {
  return std::max({std::fabs(x.b0 - y.b0), std::fabs(x.b1 - y.b1), std::fabs(x.b2 - y.b2),
                   std::fabs(x.a1 - y.a1), std::fabs(x.a2 - y.a2)});
}

using cascade_reference::randomSignal;

std::vector<double> referenceCascade(std::vector<double> x, const std::vector<BiquadSection>& sections) {
  for (const BiquadSection& s : sections) cascade_reference::directFormOne(x, s);
  return x;
}

}  // namespace

TEST(CascadeKernel, NewKernelPassesSamplesUnchanged) {
  CascadeKernel kernel;
  std::vector<double> x = randomSignal(300, 1), y = x;
  kernel.processDouble(y.data(), static_cast<int>(y.size()));
  EXPECT_EQ(x, y);
}

// Coefficients follow target − (N − j)·delta sample by sample: they start at the old set, never move by
// more than one delta per sample, hit the target exactly at sample 1000 and then stay; the counter runs
// on below zero by the rest of the block.
TEST(CascadeKernel, RampReachesTargetExactlyWithBoundedSteps) {
  for (int block : {1, 7, 64, 999, 1000, 1001, 1024}) {
    CascadeKernel kernel;
    kernel.adopt(rampTo({kLowpass, kPeak}));
    kernel.processDouble(std::vector<double>(2048, 0.0).data(), 2048);  // settle on the first set
    ASSERT_TRUE(kernel.current[0] == kLowpass);
    kernel.adopt(rampTo({kPeak, kLowpass}));
    ASSERT_EQ(kernel.rampCounter, kCoefficientRampLength);

    std::vector<double> buffer(block, 0.0);
    int processed = 0;
    BiquadSection before[2] = {kernel.current[0], kernel.current[1]};
    while (processed <= kCoefficientRampLength) {
      kernel.processDouble(buffer.data(), block);
      processed += block;
      for (int s = 0; s < 2; ++s) {
        const double allowed = block * maxAbsDiff(kernel.delta[s], {0, 0, 0, 0, 0}) * (1.0 + 1e-9) + 1e-15;
        EXPECT_LE(maxAbsDiff(kernel.current[s], before[s]), allowed) << "block " << block;
        before[s] = kernel.current[s];
      }
      if (processed == block) {
        // The first sample after the change still runs on the old set (up to target − 1000·delta).
        const int remaining = kCoefficientRampLength - (block - 1);
        if (remaining >= 0) {
          EXPECT_NEAR(kernel.current[0].a1, kPeak.a1 - remaining * kernel.delta[0].a1, 1e-15);
        }
      }
    }
    EXPECT_TRUE(kernel.current[0] == kPeak) << "block " << block;
    EXPECT_TRUE(kernel.current[1] == kLowpass) << "block " << block;
    EXPECT_EQ(kernel.rampCounter, kCoefficientRampLength - processed) << "block " << block;
  }
  CascadeKernel kernel;
  kernel.adopt(rampTo({kPeak}));
  std::vector<double> buffer(1024, 0.0);
  kernel.processDouble(buffer.data(), 1024);
  EXPECT_EQ(kernel.rampCounter, -24);
}

TEST(CascadeKernel, RampRestartsAndRepeats) {
  // The same set twice starts one ramp only.
  CascadeKernel kernel;
  kernel.adopt(rampTo({kPeak}));
  std::vector<double> buffer(300, 0.0);
  kernel.processDouble(buffer.data(), 300);
  EXPECT_EQ(kernel.rampCounter, 700);
  CoefficientSet same = rampTo({kPeak});
  kernel.processDouble(buffer.data(), 300);
  kernel.processDouble(buffer.data(), 300);
  kernel.processDouble(buffer.data(), 300);  // ramp over, counter −200
  kernel.adopt(same);
  EXPECT_EQ(kernel.rampCounter, -200);

  // A new target mid-ramp ramps on from where the coefficients are: no jump.
  kernel.adopt(rampTo({kLowpass}));
  kernel.processDouble(buffer.data(), 300);
  const BiquadSection midway = kernel.current[0];
  kernel.adopt(rampTo({kPeak}));
  EXPECT_EQ(kernel.rampCounter, kCoefficientRampLength);
  kernel.processDouble(buffer.data(), 1);
  EXPECT_LE(maxAbsDiff(kernel.current[0], midway), 1e-12);

  // A changed section count alone restarts the ramp.
  CascadeKernel counted;
  counted.adopt(rampTo({kUnityBiquad}));
  counted.processDouble(buffer.data(), 300);
  counted.processDouble(buffer.data(), 300);
  counted.processDouble(buffer.data(), 300);
  counted.processDouble(buffer.data(), 300);
  ASSERT_LT(counted.rampCounter, 0);
  counted.adopt(rampTo({kUnityBiquad, kUnityBiquad}));
  EXPECT_EQ(counted.rampCounter, kCoefficientRampLength);
}

TEST(CascadeKernel, FlatAfterRampLeavesBufferUntouched) {
  CascadeKernel kernel;
  kernel.adopt(rampTo({kPeak}, /*flat=*/true));
  std::vector<double> x = randomSignal(1500, 2), y = x;
  kernel.processDouble(y.data(), 1500);  // the ramp runs although the band is flat
  EXPECT_NE(x, y);
  std::vector<double> z = x;
  z[10] = std::numeric_limits<double>::quiet_NaN();  // not even read
  std::vector<double> before = z;
  kernel.processDouble(z.data(), 1500);
  EXPECT_EQ(std::memcmp(z.data(), before.data(), z.size() * sizeof(double)), 0);

  // An immediate switch to unity makes the set current at once.
  CascadeKernel snapped;
  snapped.adopt(rampTo({kPeak, kLowpass}));
  snapped.processDouble(y.data(), 1500);
  CoefficientSet unity;
  unity.count = 2;
  unity.snapToUnity = true;
  snapped.adopt(unity);
  std::vector<double> w = x;
  snapped.clearHistory();
  snapped.processDouble(w.data(), 100);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 100), std::vector<double>(w.begin(), w.begin() + 100));
}

// After the ramp the cascade is exactly the textbook recursion (the same operations in the same
// order), checked on a random signal against a plain double loop.
TEST(CascadeKernel, SettledCascadeMatchesPlainReference) {
  const std::vector<BiquadSection> sections = {kLowpass, kPeak, {0.5, 0.2, 0.1, -0.3, 0.2}, kLowpass};
  for (int count = 1; count <= 4; ++count) {
    CascadeKernel kernel;
    CoefficientSet set;
    set.count = count;
    set.ramp = true;
    for (int s = 0; s < count; ++s) set.sections[s] = sections[s];
    kernel.adopt(set);
    std::vector<double> warm(1001, 0.0);
    kernel.processDouble(warm.data(), 1001);  // silence through the ramp leaves the history at zero
    ASSERT_LT(kernel.rampCounter, 0);
    const std::vector<double> x = randomSignal(5000, 3);
    std::vector<double> y = x;
    for (int pos = 0; pos < 5000; pos += 333) kernel.processDouble(y.data() + pos, std::min(333, 5000 - pos));
    const std::vector<double> ref =
        referenceCascade(x, std::vector<BiquadSection>(sections.begin(), sections.begin() + count));
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(y[i], ref[i], 1e-12 * std::max(1.0, std::fabs(ref[i])))
          << count << " sections, sample " << i;
    }
  }
}

// A decaying tail reaches exact zero: the histories are flushed once per block, so only the block in
// which the tail crosses into the denormal range can see denormal arithmetic.
TEST(CascadeKernel, SilenceDecaysToExactZero) {
  // Pole radius 0.999: without the flush the tail would spend some 36000 samples in the denormal range.
  const BiquadSection ringing{0.001, 0.0, 0.0, -2.0 * 0.999 * std::cos(0.05), 0.999 * 0.999};
  CascadeKernel kernel;
  kernel.adopt(rampTo({kLowpass, ringing}));
  std::vector<double> block(512, 0.0);
  kernel.processDouble(block.data(), 512);
  kernel.processDouble(block.data(), 512);
  block[0] = 1.0;
  int subnormal = 0;
  bool reachedZero = false;
  for (int b = 0; b < 20000 && !reachedZero; ++b) {
    kernel.processDouble(block.data(), 512);
    for (double v : block) subnormal += std::fpclassify(v) == FP_SUBNORMAL;
    reachedZero = true;
    for (double v : block) reachedZero = reachedZero && v == 0.0;
    std::fill(block.begin(), block.end(), 0.0);
  }
  EXPECT_TRUE(reachedZero);
  EXPECT_LE(subnormal, 2 * 512);
  for (const auto& h : kernel.history) {
    for (double v : {h.x1, h.x2, h.y1, h.y2}) EXPECT_NE(std::fpclassify(v), FP_SUBNORMAL);
  }
}

// One bad sample from the host must not silence (or poison) the band for good.
TEST(CascadeKernel, RecoversFromNonFiniteInput) {
  CascadeKernel kernel;
  kernel.adopt(rampTo({kPeak}));
  std::vector<double> block(256, 0.1);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    block.assign(256, 0.1);
    block[100] = bad;
    kernel.processDouble(block.data(), 256);
    block.assign(256, 0.1);
    kernel.processDouble(block.data(), 256);
    for (double v : block) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST(CascadeKernel, FloatPathFollowsDoublePath) {
  CascadeKernel d, f;
  d.adopt(rampTo({kLowpass, kPeak}));
  f.adopt(rampTo({kLowpass, kPeak}));
  const std::vector<double> x = randomSignal(3000, 4);
  std::vector<double> yd = x;
  std::vector<float> yf(x.begin(), x.end());
  std::vector<double> xd(yf.begin(), yf.end());  // the float path sees float input
  d.processDouble(xd.data(), 3000);
  f.processFloat(yf.data(), 3000);
  for (int i = 0; i < 3000; ++i) EXPECT_NEAR(yf[i], xd[i], 2e-6 * std::max(1.0, std::fabs(xd[i])));
  // Bypassed and out of its ramp, the float path leaves the buffer alone.
  CoefficientSet set = rampTo({kPeak});
  set.bypass = true;
  f.adopt(set);
  std::vector<float> z(1500, 0.25f);
  f.processFloat(z.data(), 1500);
  std::vector<float> w(100, 0.25f);
  f.processFloat(w.data(), 100);
  EXPECT_EQ(w, std::vector<float>(100, 0.25f));
}
