#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "CascadeReference.h"
#include "dsp/DF1Cascade.h"

namespace {

// The cascade with a design step that does nothing: the tests hand it coefficients directly.
class TestCascade : public DF1Cascade {
 public:
  void design() override {}
};

constexpr BiquadSection kLowpass{0.0036216815, 0.007243363, 0.0036216815, -1.8226949, 0.83718165};
constexpr BiquadSection kPeak{1.045277, -1.897627, 0.868696, -1.895154, 0.9115};
constexpr BiquadSection kShelf{1.2, -1.5, 0.6, -1.4, 0.55};

using cascade_reference::randomSignal;

std::complex<double> sectionResponse(const BiquadSection& s, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

void run(DF1Cascade& c, int samples, int block = 256) {
  std::vector<double> buffer(block, 0.0);
  for (int done = 0; done < samples; done += block)
    c.processDouble(buffer.data(), std::min(block, samples - done));
}

}  // namespace

TEST(DF1Cascade, NewCascadeAndFlatBand) {
  TestCascade c;
  c.setSampleRate(48000.0f);
  const std::vector<double> x = randomSignal(512, 1);
  std::vector<double> y = x;
  c.processDouble(y.data(), 512);
  EXPECT_EQ(x, y);
  EXPECT_EQ(c.getCoefficients(nullptr), 1);

  // Flat with no ramp left: the buffer is not touched at all (a NaN in it is not even read).
  c.setCoefficients(&kPeak, 1);
  c.setFlat(1);
  run(c, 1200);
  std::vector<double> z = x;
  z[3] = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> before = z;
  c.processDouble(z.data(), 512);
  EXPECT_EQ(std::memcmp(z.data(), before.data(), z.size() * sizeof(double)), 0);
}

// The bank copies a design to another channel as setCoefficients followed by setFlat: the flag must reach
// the audio side with (or after) the set, whichever order the blocks interleave in.
TEST(DF1Cascade, FlatFlagFollowsTheCopiedDesign) {
  for (bool blockBetween : {false, true}) {
    TestCascade c;
    c.setSampleRate(48000.0f);
    c.setFlat(1);
    run(c, 1200);
    c.setCoefficients(&kPeak, 1);
    if (blockBetween) run(c, 64, 64);
    c.setFlat(0);
    run(c, 2000);
    EXPECT_FALSE(c.audioState().flat);
    std::vector<double> x(64, 0.5), y = x;
    c.processDouble(y.data(), 64);
    EXPECT_NE(x, y) << blockBetween;
  }
}

TEST(DF1Cascade, RampStartsOnceAndEndsOnTarget) {
  TestCascade c;
  c.setSampleRate(48000.0f);
  const BiquadSection sections[] = {kPeak, kLowpass};
  c.setCoefficients(sections, 2);
  c.setCoefficients(sections, 2);  // still pending: replaces the first, one ramp
  std::vector<double> block(1024, 0.0);
  c.processDouble(block.data(), 1024);
  EXPECT_EQ(c.audioState().rampCounter, -24);
  EXPECT_TRUE(c.audioState().current[0] == kPeak);
  EXPECT_TRUE(c.audioState().current[1] == kLowpass);
  c.setCoefficients(sections, 2);  // unchanged against the settled coefficients: no new ramp
  c.processDouble(block.data(), 10);
  EXPECT_EQ(c.audioState().rampCounter, -24);

  // A ramp towards unity takes 1000 samples; an immediate switch takes none.
  c.setUnity(false);
  c.processDouble(block.data(), 500);
  EXPECT_FALSE(c.audioState().current[0] == kUnityBiquad);
  c.processDouble(block.data(), 501);
  EXPECT_TRUE(c.audioState().current[0] == kUnityBiquad);
  EXPECT_TRUE(c.audioState().current[1] == kUnityBiquad);

  c.setCoefficients(sections, 2);
  c.processDouble(block.data(), 1024);
  c.setUnity(true);
  const std::vector<double> x = randomSignal(100, 2);
  std::vector<double> y = x;
  c.resetState();
  c.processDouble(y.data(), 100);
  EXPECT_EQ(x, y);
}

// The queries read the newest design, not the coefficients the audio thread is still ramping through.
TEST(DF1Cascade, ResponseQueriesReadTheNewestDesign) {
  TestCascade c;
  c.setSampleRate(44100.0f);
  for (double f : {20.0, 1000.0, 22050.0}) EXPECT_DOUBLE_EQ(c.getDigitalMagnitude(f), 1.0);
  const BiquadSection sections[] = {kPeak, kShelf, kLowpass};
  c.setCoefficients(sections, 3);
  run(c, 100);  // mid-ramp
  for (double f : {20.0, 440.0, 1000.0, 5000.0, 21000.0}) {
    const double w = 2.0 * std::numbers::pi * f / 44100.0;
    const std::complex<double> h =
        sectionResponse(kPeak, w) * sectionResponse(kShelf, w) * sectionResponse(kLowpass, w);
    EXPECT_NEAR(c.getDigitalMagnitude(f), std::abs(h), 1e-12 * std::abs(h)) << f;
    double re = 0, im = 0;
    c.getDigitalResponse(f, &re, &im);
    EXPECT_NEAR(re, h.real(), 1e-12 * std::abs(h)) << f;
    EXPECT_NEAR(im, h.imag(), 1e-12 * std::abs(h)) << f;
    c.getDigitalResponse(f, nullptr, &im);
    c.getDigitalResponse(f, &re, nullptr);
  }
  BiquadSection out[4];
  ASSERT_EQ(c.getCoefficients(out), 3);
  EXPECT_TRUE(out[1] == kShelf);

  // A zero denominator: a pole pair on z = −1 evaluated at Nyquist, over a numerator that vanishes too.
  const BiquadSection zeroBoth{1.0, 2.0, 1.0, 2.0, 1.0};
  c.setCoefficients(&zeroBoth, 1);
  EXPECT_EQ(c.getDigitalMagnitude(22050.0), 1.0);
  double re = -1.0, im = -1.0;
  c.getDigitalResponse(22050.0, &re, &im);
  EXPECT_EQ(re, 1.0);
  EXPECT_EQ(im, 1.0);
  const BiquadSection zeroDen{1.0, 0.0, 0.0, 2.0, 1.0};
  c.setCoefficients(&zeroDen, 1);
  EXPECT_EQ(c.getDigitalMagnitude(22050.0), 0.0);
}

TEST(DF1Cascade, RefusesBadSets) {
  TestCascade c;
  c.setSampleRate(48000.0f);
  c.setCoefficients(&kPeak, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BiquadSection bad[] = {kLowpass, {1.0, nan, 0.0, 0.0, 0.0}};
  c.setCoefficients(bad, 2);
  c.setCoefficients(bad, 0);
  c.setCoefficients(nullptr, 1);
  BiquadSection out[4];
  ASSERT_EQ(c.getCoefficients(out), 1);
  EXPECT_TRUE(out[0] == kPeak);
  const BiquadSection many[] = {kPeak, kPeak, kPeak, kPeak, kPeak, kPeak};
  c.setCoefficients(many, 6);
  EXPECT_EQ(c.getCoefficients(out), 4);
  run(c, 2000);
  EXPECT_EQ(c.audioState().sectionCount, 4);
}

// After a ramp with signal running through it, the settled cascade continues exactly as a plain
// double-precision reference started from the same state: the reference is fed the cascade's whole
// output history, section by section, so the comparison covers the recursion and not the ramp.
TEST(DF1Cascade, SettledCascadeMatchesDirectReference) {
  const std::vector<BiquadSection> sections = {kPeak, kShelf, kLowpass, {0.9, -0.2, 0.3, -0.1, 0.25}};
  for (int count = 1; count <= 4; ++count) {
    TestCascade c;
    c.setSampleRate(48000.0f);
    c.setCoefficients(sections.data(), count);
    const std::vector<double> x = randomSignal(6000, 10 + count);
    std::vector<double> y = x;
    // 1500 samples of signal through the ramp, then the settled part in uneven blocks.
    c.processDouble(y.data(), 1500);
    ASSERT_LT(c.audioState().rampCounter, 0);
    const CascadeKernel before = c.audioState();
    for (int pos = 1500; pos < 6000; pos += 317) c.processDouble(y.data() + pos, std::min(317, 6000 - pos));

    std::vector<double> ref(x.begin() + 1500, x.end());
    for (int s = 0; s < count; ++s) cascade_reference::directFormOne(ref, sections[s], before.history[s]);
    double worst = 0.0;
    for (size_t i = 0; i < ref.size(); ++i) {
      worst = std::max(worst, std::fabs(y[1500 + i] - ref[i]) / std::max(1.0, std::fabs(ref[i])));
    }
    EXPECT_LE(worst, 1e-12) << count << " sections";
  }
}
