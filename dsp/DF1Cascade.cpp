#include "dsp/DF1Cascade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Complex {
  double re, im;
};

Complex multiply(Complex x, Complex y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }

}  // namespace

DF1Cascade::DF1Cascade() {
  for (BiquadSection& s : target) s = kUnityBiquad;
}

DF1Cascade::~DF1Cascade() = default;

void DF1Cascade::setFlat(int32_t value) {
  EQ::setFlat(value);
  publish(false, false);
}

void DF1Cascade::resetState() {
  // The histories belong to the audio thread; it clears them at the start of its next block.
  resetPending_.store(true, std::memory_order_release);
}

void DF1Cascade::setUnity(bool immediate) {
  if (immediate) {
    for (BiquadSection& s : target) s = kUnityBiquad;
    publish(false, true);
    return;
  }
  const BiquadSection unity[kMaxCascadeSections] = {kUnityBiquad, kUnityBiquad, kUnityBiquad, kUnityBiquad};
  setCoefficients(unity, sectionCount);
}

void DF1Cascade::setCoefficients(const BiquadSection* sections, int32_t count) {
  if (sections == nullptr || count < 1) return;
  count = std::min(count, static_cast<int32_t>(kMaxCascadeSections));
  for (int s = 0; s < count; ++s) {
    const BiquadSection& c = sections[s];
    if (!std::isfinite(c.b0) || !std::isfinite(c.b1) || !std::isfinite(c.b2) || !std::isfinite(c.a1) ||
        !std::isfinite(c.a2)) {
      return;
    }
  }
  sectionCount = count;
  for (int s = 0; s < count; ++s) target[s] = sections[s];
  publish(true, false);
}

void DF1Cascade::publish(bool ramp, bool snapToUnity) {
  bool wasPending = false;
  CoefficientSet& set = slot_.beginWrite(wasPending);
  // A set the audio thread has not taken yet is replaced; what it asked for (a ramp, an immediate
  // switch to unity before it) still has to happen.
  const bool pendingRamp = wasPending && set.ramp;
  const bool pendingSnap = wasPending && set.snapToUnity;
  for (int s = 0; s < kMaxCascadeSections; ++s) set.sections[s] = target[s];
  set.count = sectionCount;
  set.flat = flat != 0;
  set.bypass = bypass != 0;
  if (snapToUnity) {
    // Everything earlier is overridden by an immediate switch.
    set.snapToUnity = true;
    set.ramp = false;
  } else {
    set.snapToUnity = pendingSnap;
    set.ramp = ramp || pendingRamp;
  }
  slot_.endWrite();
}

void DF1Cascade::adoptPending() {
  if (resetPending_.exchange(false, std::memory_order_acq_rel)) kernel_.clearHistory();
  CoefficientSet set;
  if (slot_.take(set)) kernel_.adopt(set);
}

void DF1Cascade::processDouble(double* samples, int32_t count) {
  adoptPending();
  kernel_.processDouble(samples, count);
}

void DF1Cascade::processFloat(float* samples, int32_t count) {
  adoptPending();
  kernel_.processFloat(samples, count);
}

int32_t DF1Cascade::getCoefficients(BiquadSection* out) const {
  if (out != nullptr) {
    for (int s = 0; s < sectionCount; ++s) out[s] = target[s];
  }
  return sectionCount;
}

double DF1Cascade::getDigitalMagnitude(double hz) const {
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
  double n = 1.0, d = 1.0;
  for (int s = 0; s < sectionCount; ++s) {
    const BiquadSection& b = target[s];
    const double nr = b.b0 + b.b1 * c1 + b.b2 * c2, ni = -(b.b1 * s1 + b.b2 * s2);
    const double dr = 1.0 + b.a1 * c1 + b.a2 * c2, di = -(b.a1 * s1 + b.a2 * s2);
    n *= nr * nr + ni * ni;
    d *= dr * dr + di * di;
  }
  if (d == 0.0) return n == 0.0 ? 1.0 : 0.0;
  return std::sqrt(n / d);
}

void DF1Cascade::getDigitalResponse(double hz, double* re, double* im) const {
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
  Complex n{1.0, 0.0}, d{1.0, 0.0};
  for (int s = 0; s < sectionCount; ++s) {
    const BiquadSection& b = target[s];
    n = multiply(n, {b.b0 + b.b1 * c1 + b.b2 * c2, -(b.b1 * s1 + b.b2 * s2)});
    d = multiply(d, {1.0 + b.a1 * c1 + b.a2 * c2, -(b.a1 * s1 + b.a2 * s2)});
  }
  const Complex ndc = multiply(n, {d.re, -d.im});
  const double d2 = d.re * d.re + d.im * d.im;
  double r, i;
  if (d2 == 0.0) {
    r = ndc.re == 0.0 ? 1.0 : 0.0;
    i = ndc.im == 0.0 ? 1.0 : 0.0;
  } else {
    r = ndc.re / d2;
    i = ndc.im / d2;
  }
  if (re != nullptr) *re = r;
  if (im != nullptr) *im = i;
}
