/*
 * Evaluates cascades of second-order sections at one frequency, the analogue ones at s = j·f and
 * the digital ones on the unit circle. Magnitudes and responses multiply the numerators and the
 * denominators separately and divide once at the end, so a zero denominator is judged on the whole
 * cascade; phase is summed section by section instead. The digital functions that take a frequency
 * work out its unit-circle terms and hand over to the At forms, which do the arithmetic. Nothing
 * is kept between calls.
 */
#include "dsp/Sections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Complex = std::complex<double>;

struct Pair {
  double re, im;
};

Pair multiply(Pair x, Pair y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }

// One biquad's numerator and denominator at e^jω.
struct SectionTerms {
  Pair num, den;
};

// Since z⁻¹ = cos ω − j·sin ω, the sine terms enter with a minus sign; the 1.0 in the denominator
// is the implied a0.
inline SectionTerms sectionTerms(const BiquadSection& b, const UnitCircleTerms& t) {
  return {{b.b0 + b.b1 * t.c1 + b.b2 * t.c2, -(b.b1 * t.s1 + b.b2 * t.s2)},
          {1.0 + b.a1 * t.c1 + b.a2 * t.c2, -(b.a1 * t.s1 + b.a2 * t.s2)}};
}

// sqrt(|N|² / |D|²) from the products of the squared magnitudes, a zero denominator by the zero rule.
inline double magnitudeQuotient(double n, double d) {
  if (d == 0.0) return n == 0.0 ? 1.0 : 0.0;
  return std::sqrt(n / d);
}

// N / D as N·conj(D) / |D|²; a zero denominator gives 1 for a zero part of N·conj(D), else 0.
inline Pair responseQuotient(Pair n, Pair d) {
  // The conjugate makes the divisor real: (1 + j) / (1 − j) gives ndc = 2j and d2 = 2, so the
  // quotient is j.
  const Pair ndc = multiply(n, {d.re, -d.im});
  const double d2 = d.re * d.re + d.im * d.im;
  if (d2 == 0.0) return {ndc.re == 0.0 ? 1.0 : 0.0, ndc.im == 0.0 ? 1.0 : 0.0};
  return {ndc.re / d2, ndc.im / d2};
}

}  // namespace

void scaleSectionsToFrequency(int order, AnalogSection* sections, double x) {
  // Two orders to a section, rounded up: order 3 and order 4 both scale two sections.
  const int count = (order + 1) / 2;
  const double x2 = x * x;
  for (int i = 0; i < count; ++i) {
    AnalogSection& s = sections[i];
    s.b1 *= x;
    s.a1 *= x;
    s.b0 *= x2;
    s.a0 *= x2;
  }
}

double analogMagnitude(const AnalogSection* sections, int count, double hz) {
  double num = 1.0;
  double den = 1.0;
  for (int i = 0; i < count; ++i) {
    const SectionValue v = evaluateSection(sections[i], hz);
    num *= v.numRe * v.numRe + v.numIm * v.numIm;
    den *= v.denRe * v.denRe + v.denIm * v.denIm;
  }
  // Tested on the products, so a zero numerator in one section and a zero denominator in another
  // count together as 0/0 and give 1.
  if (den == 0.0) return num == 0.0 ? 1.0 : 0.0;
  return std::sqrt(num / den);
}

double analogPhase(const AnalogSection* sections, int count, double hz) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const SectionValue v = evaluateSection(sections[i], hz);
    // num · conj(den)
    const double re = v.numRe * v.denRe + v.numIm * v.denIm;
    const double im = v.numIm * v.denRe - v.numRe * v.denIm;
    // Adding angles keeps turns that the angle of the product would lose: two sections at −2 rad
    // sum to −4, where the product's angle would read 2.28.
    sum += std::atan2(im, re);
  }
  return sum;
}

AnalogProducts analogProducts(const AnalogPrototype& prototype, double hz) {
  AnalogProducts p{Complex(1.0, 0.0), Complex(1.0, 0.0)};
  // The clamp keeps the loop inside the array whatever the record holds; a count of 0 leaves both
  // products at 1.
  const int count = std::clamp(prototype.count, 0, kMaxAnalogSections);
  for (int i = 0; i < count; ++i) {
    const SectionValue v = evaluateSection(prototype.sections[i], hz);
    p.numerator *= Complex(v.numRe, v.numIm);
    p.denominator *= Complex(v.denRe, v.denIm);
  }
  return p;
}

BandResponse evaluateBandResponse(const AnalogPrototype& prototype, double hz) {
  const AnalogProducts p = analogProducts(prototype, hz);
  BandResponse r;
  const double n2 = std::norm(p.numerator);
  const double d2 = std::norm(p.denominator);
  if (d2 == 0.0) {
    r.magnitude = n2 == 0.0 ? 1.0 : 0.0;
    r.response = Complex(1.0, 0.0);
  } else {
    r.magnitude = std::sqrt(n2 / d2);
    r.response = p.numerator / p.denominator;
  }
  // analogPhase takes its count as given, so the clamp is repeated here.
  r.phase = analogPhase(prototype.sections, std::clamp(prototype.count, 0, kMaxAnalogSections), hz);
  return r;
}

Complex analogResponse(const AnalogPrototype& prototype, double hz) {
  const AnalogProducts p = analogProducts(prototype, hz);
  if (std::norm(p.denominator) == 0.0) return Complex(1.0, 0.0);
  return p.numerator / p.denominator;
}

UnitCircleTerms unitCircleTerms(double hz, double sampleRate) {
  // At 48000 Hz sampling, 12000 Hz gives ω = π/2 and the terms 0, 1, −1, 0 up to rounding.
  // sampleRate must not be zero.
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  return {std::cos(w), std::sin(w), std::cos(2.0 * w), std::sin(2.0 * w)};
}

double digitalMagnitude(const BiquadSection* sections, int count, double hz, double sampleRate) {
  return digitalMagnitudeAt(sections, count, unitCircleTerms(hz, sampleRate));
}

void digitalResponse(const BiquadSection* sections, int count, double hz, double sampleRate, double* re,
                     double* im) {
  digitalResponseAt(sections, count, unitCircleTerms(hz, sampleRate), re, im);
}

double digitalMagnitudeAt(const BiquadSection* sections, int count, const UnitCircleTerms& t) {
  double n = 1.0, d = 1.0;
  for (int s = 0; s < count; ++s) {
    const SectionTerms v = sectionTerms(sections[s], t);
    n *= v.num.re * v.num.re + v.num.im * v.num.im;
    d *= v.den.re * v.den.re + v.den.im * v.den.im;
  }
  return magnitudeQuotient(n, d);
}

void digitalResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t, double* re,
                       double* im) {
  Pair n{1.0, 0.0}, d{1.0, 0.0};
  for (int s = 0; s < count; ++s) {
    const SectionTerms v = sectionTerms(sections[s], t);
    n = multiply(n, v.num);
    d = multiply(d, v.den);
  }
  const Pair r = responseQuotient(n, d);
  // Either output may be null when only one part is wanted; digitalMagnitudeAndResponseAt has no
  // such test and needs three valid pointers.
  if (re != nullptr) *re = r.re;
  if (im != nullptr) *im = r.im;
}

void digitalMagnitudeAndResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t,
                                   double* magnitude, double* re, double* im) {
  double nm = 1.0, dm = 1.0;
  Pair n{1.0, 0.0}, d{1.0, 0.0};
  for (int s = 0; s < count; ++s) {
    const SectionTerms v = sectionTerms(sections[s], t);
    // The magnitude keeps its own products rather than being taken from re and im: the steps then
    // match digitalMagnitudeAt, and the two zero rules differ.
    nm *= v.num.re * v.num.re + v.num.im * v.num.im;
    dm *= v.den.re * v.den.re + v.den.im * v.den.im;
    n = multiply(n, v.num);
    d = multiply(d, v.den);
  }
  *magnitude = magnitudeQuotient(nm, dm);
  const Pair r = responseQuotient(n, d);
  *re = r.re;
  *im = r.im;
}
