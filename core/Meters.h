#pragma once
// Level meters: the ballistics that set how fast a meter rises and falls, and the follower that runs
// them over a block. A level is linear (1.0 = full scale).
#include <cstdint>

constexpr int kMeterBallisticTypes = 4;

// One way of metering: a step reaches (1 - attackFraction) of its height after attackSeconds, and a
// level falls to releaseFraction of itself after releaseSeconds of silence. An attack time of 0 is an
// instant attack.
struct MeterBallistics {
  const char* name;
  double attackFraction;
  double attackSeconds;
  double releaseFraction;
  double releaseSeconds;
};

extern const MeterBallistics kMeterBallisticsTable[kMeterBallisticTypes];

// Per-sample coefficients of the follower: the share of the distance to the new level covered per sample.
struct MeterCoefficients {
  double attack = 1.0;
  double release = 1.0;
};

// The coefficients of ballistic type `type` (taken modulo 4, so any stored preference value works) at
// `sampleRate`. A rate that is not positive and finite gives instant meters rather than NaNs.
MeterCoefficients meterCoefficients(std::int32_t type, double sampleRate);

// Follows channels 0..channelCount-1 of `channels` over `frames` samples: levels[c] moves towards |x| by
// `attack` of the distance when rising and by `release` when falling.
void followMeters(double* levels, const double* const* channels, int channelCount, int frames, double attack,
                  double release);

// Flushes a level too small to show to exactly 0, so a silent meter stops costing denormal arithmetic.
// The rounding of the sum does the flushing; IEEE arithmetic (no -ffast-math) keeps it from being folded.
inline double flushMeterLevel(double level) { return (level + 1.0) - 1.0; }
