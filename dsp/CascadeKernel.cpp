#include "dsp/CascadeKernel.h"

#include <algorithm>

#include "dsp/Ramp.h"

namespace {

inline BiquadSection rampedCoefficients(const BiquadSection& t, const BiquadSection& d, int remaining) {
  const double k = remaining;
  return {t.b0 - k * d.b0, t.b1 - k * d.b1, t.b2 - k * d.b2, t.a1 - k * d.a1, t.a2 - k * d.a2};
}

template <typename Sample>
inline Sample output(double y) {
  if constexpr (sizeof(Sample) == sizeof(float)) {
    // Adding and removing a tiny offset in float rounds tiny tails to exact zero on the way out.
    return static_cast<float>(
        static_cast<double>(static_cast<float>(static_cast<double>(static_cast<float>(y)) + 1e-15)) - 1e-15);
  } else {
    return y;
  }
}

// One sample of the direct-form I recursion; the float path keeps its tiny-offset rounding of y.
template <typename Sample, bool kFloatRounding>
inline void step(Sample& sample, double b0, double b1, double b2, double a1, double a2, double& x1,
                 double& x2, double& y1, double& y2) {
  const double x = sample;
  double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  if constexpr (kFloatRounding) y = y + 1e-30 - 1e-30;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  sample = output<Sample>(y);
}

// One section over a block. `remaining` is the ramp position at the block's first sample (negative:
// no ramp, coefficients held).
template <typename Sample, bool kFloatRounding>
void processSection(Sample* samples, int count, CascadeKernel::History& h, BiquadSection& current,
                    const BiquadSection& target, const BiquadSection& delta, int remaining) {
  double x1 = h.x1, x2 = h.x2, y1 = h.y1, y2 = h.y2;
  int j = 0;
  if (remaining >= 0) {
    const int rampSamples = std::min(count, remaining + 1);
    BiquadSection c = current;
    for (; j < rampSamples; ++j) {
      c = rampedCoefficients(target, delta, remaining - j);
      step<Sample, kFloatRounding>(samples[j], c.b0, c.b1, c.b2, c.a1, c.a2, x1, x2, y1, y2);
    }
    current = c;
  }
  // Held coefficients in locals for the rest of the block.
  const double b0 = current.b0, b1 = current.b1, b2 = current.b2, a1 = current.a1, a2 = current.a2;
  for (; j < count; ++j) step<Sample, kFloatRounding>(samples[j], b0, b1, b2, a1, a2, x1, x2, y1, y2);
  h = {x1, x2, y1, y2};
}

}  // namespace

void CascadeKernel::clearHistory() {
  for (History& h : history) h = {0.0, 0.0, 0.0, 0.0};
}

void CascadeKernel::adopt(const CoefficientSet& set) {
  if (set.snapToUnity) {
    for (int s = 0; s < kMaxCascadeSections; ++s) {
      current[s] = kUnityBiquad;
      target[s] = kUnityBiquad;
      delta[s] = {0.0, 0.0, 0.0, 0.0, 0.0};
    }
  }
  const int count = std::clamp(set.count, 1, kMaxCascadeSections);
  if (set.ramp) {
    bool changed = count != sectionCount;
    for (int s = 0; s < count; ++s) {
      const BiquadSection& n = set.sections[s];
      const BiquadSection& c = current[s];
      target[s] = n;
      delta[s] = rampStep(n, c);
      changed |= !(n == c);
    }
    if (changed) rampCounter = kCoefficientRampLength;
  }
  sectionCount = count;
  flat = set.flat;
  bypass = set.bypass;
}

void CascadeKernel::processDouble(double* samples, int count) {
  if (flat && rampCounter <= 0) return;
  if (samples == nullptr || count <= 0) return;
  for (int s = 0; s < sectionCount; ++s) {
    History& h = history[s];
    h = {flushed(h.x1), flushed(h.x2), flushed(h.y1), flushed(h.y2)};
    processSection<double, false>(samples, count, h, current[s], target[s], delta[s], rampCounter);
  }
  if (rampCounter >= 0) rampCounter -= count;
}

void CascadeKernel::processFloat(float* samples, int count) {
  if ((bypass || flat) && rampCounter <= 0) return;
  if (samples == nullptr || count <= 0) return;
  for (int s = 0; s < sectionCount; ++s) {
    processSection<float, true>(samples, count, history[s], current[s], target[s], delta[s], rampCounter);
  }
  if (rampCounter >= 0) rampCounter -= count;
}
