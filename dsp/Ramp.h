#pragma once
// What every recursive kernel shares: the ramp by which a new coefficient set is reached, and the guard
// on the histories it carries from block to block.
//
// Threads: constants and pure functions, for the audio thread.

#include <cstdint>
#include <cstring>

#include "dsp/Sections.h"

// Samples over which a new coefficient set is reached.
constexpr int kCoefficientRampLength = 1000;
// The per-sample share of a coefficient change: a ramp moves by (target − current) · kRampStep a sample.
constexpr double kRampStep = 1.0 / kCoefficientRampLength;
static_assert(kRampStep == 0.001, "the ramp step is the double nearest to 1/1000");

// The per-sample step from the coefficients in use to the next target.
inline BiquadSection rampStep(const BiquadSection& next, const BiquadSection& current) {
  return {(next.b0 - current.b0) * kRampStep, (next.b1 - current.b1) * kRampStep,
          (next.b2 - current.b2) * kRampStep, (next.a1 - current.a1) * kRampStep,
          (next.a2 - current.a2) * kRampStep};
}

// A history value whose biased exponent is 0 or 1 (below 2^-1021, denormals included) would keep the
// recursion in denormal arithmetic through a long tail of silence; one that is infinite or NaN (exponent
// all ones) would keep the band silent or screaming for good after a single bad input sample.
inline double flushed(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const unsigned exponent = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  return (exponent <= 1u || exponent == 0x7ffu) ? 0.0 : v;
}
