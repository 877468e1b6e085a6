/*
 * Holds the newest design of one band on one channel and hands it to the kernel that filters the
 * audio. Design calls write the target copy and publish it whole through the slot; each processing
 * call first takes what is pending and then runs the kernel. The response queries evaluate the
 * target copy, so they can be ahead of what is heard. Clearing the histories travels apart from
 * the coefficients, as an atomic flag.
 */
#include "dsp/DF1Cascade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Both ways end in unity sections and keep the section count; the gradual one goes through
// setCoefficients and so asks for a ramp.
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
    // The whole set is checked before anything is stored, so a refused one leaves the previous
    // design complete. Sections beyond the clamped count are not looked at.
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
  CoefficientSet& set = slot_.claim(wasPending);
  // A set the audio thread has not taken yet is replaced; what it asked for (a ramp, an immediate
  // switch to unity before it) still has to happen.
  const bool pendingRamp = wasPending && set.ramp;
  // Example: a design published with a ramp, then setFlat before the next block. The second call
  // passes ramp false, but pendingRamp is true, so the set still ramps.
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
  slot_.publish();
}

// The reset is taken before the new set, so a set adopted in the same call meets cleared
// histories. The lambda only copies; the kernel adopts after the slot has been left.
void DF1Cascade::adoptPending() {
  if (resetPending_.exchange(false, std::memory_order_acq_rel)) kernel_.clearHistory();
  CoefficientSet set;
  if (slot_.adopt([&](const CoefficientSet& pending) { set = pending; })) kernel_.adopt(set);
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
  return digitalMagnitude(target, sectionCount, hz, sampleRate);
}

void DF1Cascade::getDigitalResponse(double hz, double* re, double* im) const {
  digitalResponse(target, sectionCount, hz, sampleRate, re, im);
}

void DF1Cascade::getDigitalCurves(const FrequencyGrid& grid, double* magnitude,
                                  std::complex<double>* response) const {
  const double fs = sampleRate;
  // The grid's terms hold only for the rate they were computed at; at another rate each frequency
  // gets its own.
  const bool shared = grid.terms != nullptr && grid.sampleRate == fs;
  for (int i = 0; i < grid.count; ++i) {
    const UnitCircleTerms t = shared ? grid.terms[i] : unitCircleTerms(grid.hz[i], fs);
    if (magnitude != nullptr && response != nullptr) {
      double re = 1.0, im = 0.0;
      digitalMagnitudeAndResponseAt(target, sectionCount, t, &magnitude[i], &re, &im);
      response[i] = {re, im};
      continue;
    }
    if (magnitude != nullptr) magnitude[i] = digitalMagnitudeAt(target, sectionCount, t);
    if (response != nullptr) {
      double re = 1.0, im = 0.0;
      digitalResponseAt(target, sectionCount, t, &re, &im);
      response[i] = {re, im};
    }
  }
}
