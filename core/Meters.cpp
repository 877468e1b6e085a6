#include "core/Meters.h"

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

void followMeters(double* levels, const double* const* channels, int channelCount, int frames, double attack,
                  double release) {
  for (int c = 0; c < channelCount; ++c) {
    const double* x = channels[c];
    double level = levels[c];
    for (int k = 0; k < frames; ++k) {
      const double d = std::fabs(x[k]) - level;
      level += (d > 0.0 ? attack : release) * d;
    }
    levels[c] = level;
  }
}
