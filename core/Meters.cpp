#include "core/Meters.h"

#include <algorithm>
#include <cmath>

#include "dsp/DoublePair.h"

const MeterBallistics kMeterBallisticsTable[kMeterBallisticTypes] = {
    {"Digital", 0.0, 0.0, 0.1, 0.3},
    {"PPM", 0.2, 0.005, 0.1, 1.5},
    {"VU", 0.1, 0.3, 0.9, 0.3},
    {"BBC", 0.2, 0.01, 0.0631, 2.8},
};

namespace {

// The per-sample share that makes `fraction` of a distance remain after `seconds`.
double coefficientFor(double fraction, double seconds, double sampleRate) {
  if (seconds <= 0.0) return 1.0;
  return 1.0 - std::pow(fraction, 1.0 / (sampleRate * seconds));
}

}  // namespace

MeterCoefficients meterCoefficients(std::int32_t type, double sampleRate) {
  MeterCoefficients result;
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return result;
  const MeterBallistics& row =
      kMeterBallisticsTable[((type % kMeterBallisticTypes) + kMeterBallisticTypes) % kMeterBallisticTypes];
  result.attack = coefficientFor(row.attackFraction, row.attackSeconds, sampleRate);
  result.release = coefficientFor(row.releaseFraction, row.releaseSeconds, sampleRate);
  return result;
}

namespace {

using Pair = DoublePair;

// P pairs of channels side by side, up to eight channels: each level is a chain of dependent steps, so
// the channels' chains run in parallel rather than one after another, two to a vector. Whether a level
// rises is read from |x| > level rather than from the distance, so the choice does not wait for the
// subtraction; the two agree for every input (a distance flushed to zero moves the level by zero either
// way). An odd last channel fills its pair's second lane with itself and drops that lane's result.
template <int P>
void followPairs(double* levels, const double* const* channels, int count, int frames, double attack,
                 double release) {
  Pair level[P];
  const double* x[2 * P];
  for (int j = 0; j < 2 * P; ++j) x[j] = channels[j < count ? j : count - 1];
  for (int p = 0; p < P; ++p) level[p] = Pair{levels[2 * p], 2 * p + 1 < count ? levels[2 * p + 1] : 0.0};
  const Pair a = {attack, attack}, r = {release, release};
  for (int k = 0; k < frames; ++k) {
    // Unrolled, so the levels stay in registers rather than passing through memory every step.
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p) {
      const Pair v = magnitude(Pair{x[2 * p][k], x[2 * p + 1][k]});
      const Pair d = v - level[p];
      const Pair step = v > level[p] ? a : r;
      level[p] = level[p] + step * d;
    }
  }
  for (int j = 0; j < count; ++j) levels[j] = level[j / 2][j % 2];
}

}  // namespace

void followMeters(double* levels, const double* const* channels, int channelCount, int frames, double attack,
                  double release) {
  for (int c = 0; c < channelCount; c += 8) {
    const int count = std::min(8, channelCount - c);
    switch ((count + 1) / 2) {
      case 1:
        followPairs<1>(levels + c, channels + c, count, frames, attack, release);
        break;
      case 2:
        followPairs<2>(levels + c, channels + c, count, frames, attack, release);
        break;
      case 3:
        followPairs<3>(levels + c, channels + c, count, frames, attack, release);
        break;
      default:
        followPairs<4>(levels + c, channels + c, count, frames, attack, release);
        break;
    }
  }
}
