#pragma once
// The section records every layer shares (analogue second-order sections, the prototype a band builds,
// digital biquads) and their evaluation at a frequency. Below the band class: kernels, families and
// designs use these without knowing of bands.
//
// Threads: plain values and pure functions; callable from any thread, the audio thread included.

#include <complex>
#include <cstdint>

// H(s) = (b2·s² + b1·s + b0) / (a2·s² + a1·s + a0). With b0 = a0 = 0 the section is first order,
// (b2·s + b1) / (a2·s + a1); with b1 = a1 = 0 as well it is the constant b2 / a2.
struct AnalogSection {
  double b2, b1, b0, a2, a1, a0;

  static constexpr AnalogSection unity() { return {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}; }
  bool isFirstOrder() const { return b0 == 0.0 && a0 == 0.0; }
};

constexpr int kMaxAnalogSections = 4;

// Up to four sections; only the first `count` mean anything. After EQ::computePrototype, s is in hertz:
// a section evaluated at s = j·f is the band's response at f Hz.
struct AnalogPrototype {
  AnalogSection sections[kMaxAnalogSections];
  int32_t count;

  static constexpr AnalogPrototype unity() {
    return {{AnalogSection::unity(), AnalogSection::unity(), AnalogSection::unity(), AnalogSection::unity()},
            1};
  }
};

// One digital biquad with a0 = 1: (b0 + b1·z⁻¹ + b2·z⁻²) / (1 + a1·z⁻¹ + a2·z⁻²). Unity is (1, 0, 0, 0, 0).
struct BiquadSection {
  double b0, b1, b2, a1, a2;

  static constexpr BiquadSection unity() { return {1.0, 0.0, 0.0, 0.0, 0.0}; }
};

// Substitutes s/x for s in each of the (order + 1) / 2 sections: b1 and a1 times x, b0 and a0 times x².
// A first-order section thus becomes (b2·s + b1·x) / (a2·s + a1·x).
void scaleSectionsToFrequency(int order, AnalogSection* sections, double x);

// One analogue section's numerator and denominator at s = j·f, with a common factor s (first order) or
// s² (a constant) cancelled: the zero rule every evaluation below shares.
struct SectionValue {
  double numRe, numIm, denRe, denIm;
};
inline SectionValue evaluateSection(const AnalogSection& s, double hz) {
  if (s.b0 != 0.0 || s.a0 != 0.0) return {s.b0 - s.b2 * hz * hz, s.b1 * hz, s.a0 - s.a2 * hz * hz, s.a1 * hz};
  if (s.b1 != 0.0 || s.a1 != 0.0) return {s.b1, s.b2 * hz, s.a1, s.a2 * hz};
  return {s.b2, 0.0, s.a2, 0.0};
}

// |H(j·f)| of the first `count` sections, with a zero denominator answered as 1 over a zero numerator and
// 0 otherwise; no sections give 1.
double analogMagnitude(const AnalogSection* sections, int count, double hz);
// Summed section phase at f, each in (−π, π].
double analogPhase(const AnalogSection* sections, int count, double hz);

// One band's analogue response at f Hz, from its prototype's sections evaluated at s = j·f.
struct BandResponse {
  double magnitude;               // 1 over a vanishing 0/0, 0 over a vanishing denominator alone
  double phase;                   // the sum of the sections' phases, radians, not unwrapped
  std::complex<double> response;  // numerator product / denominator product; 1 over a vanishing denominator
};
BandResponse evaluateBandResponse(const AnalogPrototype& prototype, double hz);
// The numerator and denominator products of the prototype's sections at s = j·f (each section's common
// factor cancelled as evaluateSection does); evaluateBandResponse divides them.
struct AnalogProducts {
  std::complex<double> numerator, denominator;
};
AnalogProducts analogProducts(const AnalogPrototype& prototype, double hz);
// Only the response of evaluateBandResponse (the same value), without the phase's arc tangents.
std::complex<double> analogResponse(const AnalogPrototype& prototype, double hz);

// cos ω, sin ω, cos 2ω and sin 2ω for ω = 2π·f / fs: what a digital evaluation at f needs of f, shared by
// every band of one sampling rate.
struct UnitCircleTerms {
  double c1, s1, c2, s2;
};
UnitCircleTerms unitCircleTerms(double hz, double sampleRate);

// The digital cascade of the first `count` biquads at f Hz for a sampling rate: |H(e^jω)| with a zero
// denominator answered as analogMagnitude does, and H itself (a zero denominator gives 1 for a zero part
// of the numerator's product with its conjugate, else 0). The At forms take the terms ready.
double digitalMagnitude(const BiquadSection* sections, int count, double hz, double sampleRate);
void digitalResponse(const BiquadSection* sections, int count, double hz, double sampleRate, double* re,
                     double* im);
double digitalMagnitudeAt(const BiquadSection* sections, int count, const UnitCircleTerms& t);
void digitalResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t, double* re,
                       double* im);
// Both at once, each the value its own function answers, the sections evaluated once.
void digitalMagnitudeAndResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t,
                                   double* magnitude, double* re, double* im);

// Frequencies to evaluate digital responses at, with their unit-circle terms for one sampling rate
// (worked out once for all the bands that share it).
struct FrequencyGrid {
  const double* hz = nullptr;
  const UnitCircleTerms* terms = nullptr;  // terms[i] for hz[i], at sampleRate
  int count = 0;
  double sampleRate = 0.0;
};
