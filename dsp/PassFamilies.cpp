/*
 * Builds normalised low-pass prototypes for the pass-filter families as cascades of analog
 * sections, with coefficients ordered b2, b1, b0, a2, a1, a0. buildPassPrototype() clamps the
 * order, runs the builder for the subtype, mirrors the result for a high-pass, spreads the gain
 * and returns the section count. An order n fills (n + 1)/2 sections: the pole pairs first, then
 * for odd orders a one-pole section. That last section is stored multiplied by s above and below,
 * so its a2 is not zero; lowpassToHighpass() and the digital design both depend on this form.
 */
#include "dsp/PassFamilies.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kPi = std::numbers::pi;

struct Pole {
  double re, im;
};

// Normalised to −3 dB at s = 1 (magnitude-normalised Bessel poles).
constexpr Pole kBesselComplex[9][4] = {
    {},
    {},
    {{-1.10160133059, 0.636009824757}},
    {{-1.04740916101, 0.999264436281}},
    {{-1.37006783055, 0.410249717494}, {-0.99520876435, 1.25710573945}},
    {{-1.38087732586, 0.717909587627}, {-0.957676548563, 1.47112432073}},
    {{-1.57149040362, 0.320896374221}, {-1.3818580976, 0.971471890712}, {-0.930656522947, 1.66186326894}},
    {{-1.61203876622, 0.589244506931}, {-1.3789032168, 1.1915667778}, {-0.909867780623, 1.83645135304}},
    {{-1.7574084004, 0.272867575103},
     {-1.63693941813, 0.822795625139},
     {-1.37384121764, 1.38835657588},
     {-0.892869718847, 1.99832584364}},
};
// Indexed by order. The zeros at even orders are placeholders that fromPoleTable() does not read.
constexpr double kBesselReal[9] = {0.0, -1.0,           0.0, -1.32267579991, 0.0, -1.50231627145,
                                   0.0, -1.68436817927, 0.0};

// Optimum-L (Legendre) poles, normalised to −3 dB at s = 1. The second pole pair of order 7 has the real
// part −0.2374397572 that the optimum-L polynomial gives; the value −0.2374347572 found in older tables
// leaves the corner at −3.01023 dB and puts a small bump into the otherwise monotonic passband.
constexpr Pole kLegendreComplex[9][4] = {
    {},
    {},
    {{-0.7071067812, 0.7071067812}},
    {{-0.345185619, 0.9008656355}},
    {{-0.2316887227, 0.9455106639}, {-0.5497434238, 0.3585718162}},
    {{-0.1535867376, 0.9681464078}, {-0.3881398518, 0.5886323381}},
    {{-0.115192679, 0.9779222345}, {-0.3089608853, 0.6981674628}, {-0.4389015496, 0.2399813521}},
    {{-0.0862085483, 0.9843698067}, {-0.2374397572, 0.7783008922}, {-0.3492317849, 0.4289961167}},
    {{-0.0689421576, 0.9879709681},
     {-0.1942758813, 0.8247667245},
     {-0.3002840049, 0.5410422454},
     {-0.3671763101, 0.1808791995}},
};
constexpr double kLegendreReal[9] = {0.0, -1.0,          0.0, -0.6203318171, 0.0, -0.4680898756,
                                     0.0, -0.3821033151, 0.0};

void clearSections(AnalogSection* out, int order) {
  for (int i = 0; i < (order + 1) / 2; ++i) out[i] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
}

// Both tables are indexed by order, so it must lie in 0..8. Each complex entry stands for a
// conjugate pair, whose product is s² − 2·re·s + |p|²; using |p|² as numerator too gives every
// section unity gain at DC. The Legendre pair −0.7071 ± 0.7071j becomes s² + 1.4142·s + 1.
void fromPoleTable(AnalogSection* out, int order, const Pole (&complex)[9][4], const double (&real)[9]) {
  clearSections(out, order);
  const int m = order / 2;
  for (int k = 0; k < m; ++k) {
    const Pole p = complex[order][k];
    const double w2 = p.re * p.re + p.im * p.im;
    out[k] = {0.0, 0.0, w2, 1.0, -2.0 * p.re, w2};
  }
  if (order % 2 != 0) {
    const double r = real[order];
    out[m] = {0.0, -r, 0.0, 1.0, -r, 0.0};
  }
}

}  // namespace

// Every pair gets the same q, so the level at s = 1 falls with the order: each pair has gain q
// there, and order 4 with q = 0.7071 is 6.02 dB down. q must not be zero.
void buildPassQvn(AnalogSection* out, int order, double q) {
  clearSections(out, order);
  const int m = order / 2;
  for (int k = 0; k < m; ++k) out[k] = {0.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0};
  if (order % 2 != 0) out[m] = {0.0, 1.0, 0.0, 1.0, 1.0, 0.0};
}

void buildPassCoincident(AnalogSection* out, int order) {
  clearSections(out, order);
  const int m = order / 2;
  // c is 1 when a one-pole section exists. Order 4 gives m = 2, c = 0 and d = 1.189, so d⁴ = 2 and
  // each pair loses 1.76 dB at s = 1, 3.52 dB in total. Order 1 has m = 0, where the formula would
  // be 0/0, so d is set to 1.
  const double c = (order % 2 != 0) ? 1.0 : 0.0;
  // d solves m/d⁴ + c/d² = 1: to first order, the sections together are 3 dB down at s = 1.
  const double d = (m == 0) ? 1.0 : std::sqrt(2.0 * m / (std::sqrt(c * c + 4.0 * m) - c));
  for (int k = 0; k < m; ++k) out[k] = {0.0, 0.0, d * d, 1.0, kSqrt2 * d, d * d};
  if (order % 2 != 0) out[m] = {0.0, d, 0.0, 1.0, d, 0.0};
}

void buildPassButterworth(AnalogSection* out, int order) {
  clearSections(out, order);
  const int m = order / 2;
  for (int k = 0; k < m; ++k) {
    // The poles lie evenly spaced on the unit circle, sharpest pair first: order 4 gives a1 =
    // 0.765 and then 1.848.
    const double a1 = -2.0 * std::cos((2.0 * k + 1.0 + order) * kPi / (2.0 * order));
    out[k] = {0.0, 0.0, 1.0, 1.0, a1, 1.0};
  }
  if (order % 2 != 0) out[m] = {0.0, 1.0, 0.0, 1.0, 1.0, 0.0};
}

void buildPassChebyshev(AnalogSection* out, int order, double rippleDb) {
  clearSections(out, order);
  const int m = order / 2;
  const double r = std::pow(10.0, rippleDb / 20.0);
  double eps = 1.0;
  double sh = 1.0;
  double ch = 1.0;
  // Zero ripple would make eps zero and 1/eps infinite, so the preset values stay in force unless
  // r exceeds 1.
  if (r > 1.0) {
    eps = std::sqrt(r * r - 1.0);
    // This is asinh(1/eps)/order written out; its sinh and cosh are the half-axes of the ellipse
    // that carries the poles.
    const double v = std::log(std::sqrt(1.0 / (eps * eps) + 1.0) + 1.0 / eps) / order;
    sh = (std::exp(v) - std::exp(-v)) / 2.0;
    ch = (std::exp(v) + std::exp(-v)) / 2.0;
  }
  for (int k = 0; k < m; ++k) {
    // For order 2 and 3.01 dB ripple, eps is 1, sh 0.455 and ch 1.099. The pole is then −0.322 ±
    // 0.777j, giving a1 = 0.644 and p = 0.707.
    const double theta = (k + 0.5) * kPi / order;
    const double sigma = std::sin(theta) * sh;
    const double c = std::cos(theta) * ch;
    const double p = c * c + sigma * sigma;
    out[k] = {0.0, 0.0, p, 1.0, 2.0 * sigma, p};
  }
  // The real pole's section carries the DC gain √(ε² + 1), so that every order ripples between 0 dB
  // and +R dB.
  if (order % 2 != 0) out[m] = {0.0, std::sqrt(eps * eps + 1.0) * sh, 0.0, 1.0, sh, 0.0};
}

void buildPassBessel(AnalogSection* out, int order) {
  fromPoleTable(out, order, kBesselComplex, kBesselReal);
}

void buildPassLegendre(AnalogSection* out, int order) {
  fromPoleTable(out, order, kLegendreComplex, kLegendreReal);
}

void buildPassCritical(AnalogSection* out, int order) {
  clearSections(out, order);
  const int m = order / 2;
  // All poles coincide at −1/x. Each contributes 1 + x² = 2^(1/order) to the squared loss at s =
  // 1, so together they reach exactly 2, or −3 dB. Order 2 gives x = 0.644.
  const double x = std::sqrt(std::pow(2.0, 1.0 / order) - 1.0);
  for (int k = 0; k < m; ++k) out[k] = {0.0, 0.0, 1.0, x * x, 2.0 * x, 1.0};
  if (order % 2 != 0) out[m] = {0.0, 1.0, 0.0, x, 1.0, 0.0};
}

void buildPassAllpass(AnalogSection* out, int order, double q) {
  clearSections(out, order);
  const int m = order / 2;
  // The numerator mirrors the denominator with the sign of the s term reversed, so the magnitude
  // is 1 everywhere and only the phase changes.
  for (int k = 0; k < m; ++k) out[k] = {1.0, -1.0 / q, 1.0, 1.0, 1.0 / q, 1.0};
  if (order % 2 != 0) out[m] = {1.0, -1.0, 0.0, 1.0, 1.0, 0.0};
}

void buildPassHarmonics(AnalogSection* out, int order, double q) {
  clearSections(out, order);
  const int m = order / 2;
  if (m >= 1) out[0] = {0.0, 0.0, 1.0 / q, 1.0, 1.0 / q, 1.0};
  for (int k = 1; k < m; ++k) {
    // Here h·s² + 1 vanishes at s = j/(k + 1), where the section's gain is q, while it is 1 at DC
    // and at high frequencies. As a low-pass the resonances fall at 1/2, 1/3 and so on; mirrored
    // to a high-pass they fall at 2, 3 and so on.
    const double h = (k + 1.0) * (k + 1.0);
    out[k] = {h, 1.0, 1.0, h, 1.0 / q, 1.0};
  }
  if (order % 2 != 0) out[m] = {0.0, 1.0, 0.0, 1.0, 1.0, 0.0};
}

void lowpassToHighpass(int order, AnalogSection* sections) {
  for (int i = 0; i < (order + 1) / 2; ++i) {
    AnalogSection& s = sections[i];
    // Replacing s by 1/s reverses the coefficients. A one-pole section has b0 = a0 = 0 because of
    // its spare factor s, so only the upper two swap; the full reversal would leave a2 = 0, which
    // designBandSections() replaces with unity.
    if (s.b0 != 0.0 || s.a0 != 0.0) {
      std::swap(s.b2, s.b0);
      std::swap(s.a2, s.a0);
    } else {
      std::swap(s.b2, s.b1);
      std::swap(s.a2, s.a1);
    }
  }
}

void spreadGainOverSections(int order, AnalogSection* sections, double gainDb) {
  const int c = order / 2;
  // The gain is shared by the second-order sections only: 12 dB at order 5 puts 6 dB on each of
  // two pairs. Order 1 has none and is left as it is, which also avoids dividing by zero.
  if (gainDb == 0.0 || c == 0) return;
  const double factor = std::pow(10.0, gainDb / (20.0 * c));
  for (int i = 0; i < c; ++i) {
    sections[i].b2 *= factor;
    sections[i].b1 *= factor;
    sections[i].b0 *= factor;
  }
}

int buildPassPrototype(AnalogSection* out, int32_t type, int32_t subtype, double q, int32_t order,
                       double gainDb) {
  // A slope outside 6..48 dB/oct cannot come from the band parameter; clamp rather than overrun the four
  // sections of a prototype.
  const int n = std::clamp<int32_t>(order, 1, kMaxPassOrder);
  // q changes its meaning with the family: buildPassChebyshev() takes it as ripple in dB, and
  // families with fixed pole positions ignore it.
  switch (subtype) {
    case kPassQvn:
      buildPassQvn(out, n, q);
      break;
    case kPassCoincident:
      buildPassCoincident(out, n);
      break;
    case kPassButterworth:
      buildPassButterworth(out, n);
      break;
    case kPassChebyshev:
      buildPassChebyshev(out, n, q);
      break;
    case kPassBessel:
      buildPassBessel(out, n);
      break;
    case kPassCritical:
      buildPassCritical(out, n);
      break;
    case kPassLegendre:
      buildPassLegendre(out, n);
      break;
    case kPassElliptic:
      buildPassElliptic(out, n, q);
      break;
    case kPassAllpass:
      buildPassAllpass(out, n, q);
      break;
    case kPassHarmonics:
      buildPassHarmonics(out, n, q);
      break;
    default:
      // An unknown subtype yields one unity section and returns before the mirroring and the gain.
      out[0] = AnalogSection::unity();
      return 1;
  }
  if (type == kBandHighPass) lowpassToHighpass(n, out);
  spreadGainOverSections(n, out, gainDb);
  return (n + 1) / 2;
}
