#include "core/Meters.h"

#include <algorithm>
#include <cmath>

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

// Up to four channels side by side: each level is a chain of dependent steps, so the channels' chains
// run in parallel rather than one after another.
template <int G>
void followGroup(double* levels, const double* const* channels, int frames, double attack, double release) {
  double level[G];
  const double* x[G];
  for (int j = 0; j < G; ++j) {
    level[j] = levels[j];
    x[j] = channels[j];
  }
  for (int k = 0; k < frames; ++k) {
    for (int j = 0; j < G; ++j) {
      const double d = std::fabs(x[j][k]) - level[j];
      level[j] += (d > 0.0 ? attack : release) * d;
    }
  }
  for (int j = 0; j < G; ++j) levels[j] = level[j];
}

}  // namespace

void followMeters(double* levels, const double* const* channels, int channelCount, int frames, double attack,
                  double release) {
  for (int c = 0; c < channelCount; c += 4) {
    switch (std::min(4, channelCount - c)) {
      case 1:
        followGroup<1>(levels + c, channels + c, frames, attack, release);
        break;
      case 2:
        followGroup<2>(levels + c, channels + c, frames, attack, release);
        break;
      case 3:
        followGroup<3>(levels + c, channels + c, frames, attack, release);
        break;
      default:
        followGroup<4>(levels + c, channels + c, frames, attack, release);
        break;
    }
  }
}
