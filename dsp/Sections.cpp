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

}  // namespace

void scaleSectionsToFrequency(int order, AnalogSection* sections, double x) {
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
    sum += std::atan2(im, re);
  }
  return sum;
}

AnalogProducts analogProducts(const AnalogPrototype& prototype, double hz) {
  AnalogProducts p{Complex(1.0, 0.0), Complex(1.0, 0.0)};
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
  r.phase = analogPhase(prototype.sections, std::clamp(prototype.count, 0, kMaxAnalogSections), hz);
  return r;
}

Complex analogResponse(const AnalogPrototype& prototype, double hz) {
  const AnalogProducts p = analogProducts(prototype, hz);
  if (std::norm(p.denominator) == 0.0) return Complex(1.0, 0.0);
  return p.numerator / p.denominator;
}

UnitCircleTerms unitCircleTerms(double hz, double sampleRate) {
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
  const double c1 = t.c1, s1 = t.s1, c2 = t.c2, s2 = t.s2;
  double n = 1.0, d = 1.0;
  for (int s = 0; s < count; ++s) {
    const BiquadSection& b = sections[s];
    const double nr = b.b0 + b.b1 * c1 + b.b2 * c2, ni = -(b.b1 * s1 + b.b2 * s2);
    const double dr = 1.0 + b.a1 * c1 + b.a2 * c2, di = -(b.a1 * s1 + b.a2 * s2);
    n *= nr * nr + ni * ni;
    d *= dr * dr + di * di;
  }
  if (d == 0.0) return n == 0.0 ? 1.0 : 0.0;
  return std::sqrt(n / d);
}

void digitalResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t, double* re,
                       double* im) {
  const double c1 = t.c1, s1 = t.s1, c2 = t.c2, s2 = t.s2;
  Pair n{1.0, 0.0}, d{1.0, 0.0};
  for (int s = 0; s < count; ++s) {
    const BiquadSection& b = sections[s];
    n = multiply(n, {b.b0 + b.b1 * c1 + b.b2 * c2, -(b.b1 * s1 + b.b2 * s2)});
    d = multiply(d, {1.0 + b.a1 * c1 + b.a2 * c2, -(b.a1 * s1 + b.a2 * s2)});
  }
  const Pair ndc = multiply(n, {d.re, -d.im});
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

void digitalMagnitudeAndResponseAt(const BiquadSection* sections, int count, const UnitCircleTerms& t,
                                   double* magnitude, double* re, double* im) {
  const double c1 = t.c1, s1 = t.s1, c2 = t.c2, s2 = t.s2;
  double nm = 1.0, dm = 1.0;
  Pair n{1.0, 0.0}, d{1.0, 0.0};
  for (int s = 0; s < count; ++s) {
    const BiquadSection& b = sections[s];
    const double nr = b.b0 + b.b1 * c1 + b.b2 * c2, ni = -(b.b1 * s1 + b.b2 * s2);
    const double dr = 1.0 + b.a1 * c1 + b.a2 * c2, di = -(b.a1 * s1 + b.a2 * s2);
    nm *= nr * nr + ni * ni;
    dm *= dr * dr + di * di;
    n = multiply(n, {nr, ni});
    d = multiply(d, {dr, di});
  }
  *magnitude = dm == 0.0 ? (nm == 0.0 ? 1.0 : 0.0) : std::sqrt(nm / dm);
  const Pair ndc = multiply(n, {d.re, -d.im});
  const double d2 = d.re * d.re + d.im * d.im;
  if (d2 == 0.0) {
    *re = ndc.re == 0.0 ? 1.0 : 0.0;
    *im = ndc.im == 0.0 ? 1.0 : 0.0;
  } else {
    *re = ndc.re / d2;
    *im = ndc.im / d2;
  }
}
