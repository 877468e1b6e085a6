// The level follower against its definition, bit for bit: every channel count a group can hold (and one
// more), every ballistic type, and inputs that test the rising/falling choice at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/Meters.h"

namespace {

// One level over one channel, written as the meter is defined.
double followByDefinition(double level, const std::vector<double>& x, double attack, double release) {
  for (double v : x) {
    const double d = std::fabs(v) - level;
    level += (d > 0.0 ? attack : release) * d;
  }
  return level;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<double> testSignal(int channel, int frames) {
  std::mt19937 rng(static_cast<unsigned>(40 + channel));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(frames));
  for (int k = 0; k < frames; ++k) {
    // Loud, quiet, silent and tiny stretches, so levels rise, fall and sink towards the denormals.
    const int part = (k / 97 + channel) % 4;
    const double scale = part == 0 ? 1.0 : part == 1 ? 1e-3 : part == 2 ? 0.0 : 1e-305;
    x[static_cast<std::size_t>(k)] = u(rng) * scale;
  }
  // Inputs at the edges of the choice: equal to a level just reached, the smallest denormal, zeros of
  // both signs, and, on one channel each, an infinity and a NaN that the level must carry on.
  x[200] = x[199];
  x[300] = std::numeric_limits<double>::denorm_min();
  x[301] = -0.0;
  x[302] = -std::numeric_limits<double>::denorm_min();
  if (channel == 3) x[frames - 40] = -std::numeric_limits<double>::infinity();
  if (channel == 6) x[frames - 30] = std::numeric_limits<double>::quiet_NaN();
  return x;
}

TEST(MeterFollower, EveryChannelCountGivesTheDefinitionsLevelsBitForBit) {
  constexpr int kFrames = 1201;
  for (int type = 0; type < kMeterBallisticTypes; ++type) {
    const MeterCoefficients k = meterCoefficients(type, 48000.0);
    for (int channels = 1; channels <= 9; ++channels) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", " << channels << " channels");
      std::vector<std::vector<double>> x;
      std::vector<const double*> pointers;
      std::vector<double> levels, expected;
      for (int c = 0; c < channels; ++c) x.push_back(testSignal(c, kFrames));
      for (int c = 0; c < channels; ++c) {
        pointers.push_back(x[static_cast<std::size_t>(c)].data());
        levels.push_back(0.25 * c);
        expected.push_back(followByDefinition(0.25 * c, x[static_cast<std::size_t>(c)], k.attack, k.release));
      }
      followMeters(levels.data(), pointers.data(), channels, kFrames, k.attack, k.release);
      for (int c = 0; c < channels; ++c)
        EXPECT_TRUE(sameBits(levels[static_cast<std::size_t>(c)], expected[static_cast<std::size_t>(c)]))
            << "channel " << c << ": " << levels[static_cast<std::size_t>(c)] << " against "
            << expected[static_cast<std::size_t>(c)];
    }
  }
}

}  // namespace
