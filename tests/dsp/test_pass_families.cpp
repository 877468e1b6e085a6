#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/EQ.h"
#include "dsp/Elliptic.h"
#include "dsp/PassFamilies.h"
#include "tests/dsp/reference/prototypes_tables.h"

namespace {

using Complex = std::complex<double>;

struct Prototype {
  AnalogSection sections[kMaxAnalogSections];
  int count = 0;
};

Prototype build(int type, int subtype, int order, double q, double gainDb = 0.0) {
  Prototype p;
  for (AnalogSection& s : p.sections) s = {7.0, 7.0, 7.0, 7.0, 7.0, 7.0};  // stale data must be overwritten
  p.count = buildPassPrototype(p.sections, type, subtype, q, order, gainDb);
  return p;
}

// The response at s, straight from the definition of a section.
Complex response(const Prototype& p, Complex s) {
  Complex h = 1.0;
  for (int i = 0; i < p.count; ++i) {
    const AnalogSection& x = p.sections[i];
    if (x.b0 == 0.0 && x.a0 == 0.0)
      h *= (x.b2 * s + x.b1) / (x.a2 * s + x.a1);
    else
      h *= (x.b2 * s * s + x.b1 * s + x.b0) / (x.a2 * s * s + x.a1 * s + x.a0);
  }
  return h;
}

double dB(const Prototype& p, double w) { return 20.0 * std::log10(std::abs(response(p, Complex(0.0, w)))); }

// Roots of a·s² + b·s + c (or b·s + c when a = 0).
std::vector<Complex> roots(double a, double b, double c) {
  if (a == 0.0) return {Complex(-c / b, 0.0)};
  const Complex d = std::sqrt(Complex(b * b - 4.0 * a * c, 0.0));
  return {(-b + d) / (2.0 * a), (-b - d) / (2.0 * a)};
}

std::vector<Complex> poles(const Prototype& p) {
  std::vector<Complex> out;
  for (int i = 0; i < p.count; ++i) {
    const AnalogSection& x = p.sections[i];
    const auto r = x.isFirstOrder() ? roots(0.0, x.a2, x.a1) : roots(x.a2, x.a1, x.a0);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// One pole per conjugate pair, sorted as the reference tables are.
std::vector<Complex> upperPoles(const Prototype& p) {
  std::vector<Complex> out;
  for (Complex z : poles(p)) {
    if (std::abs(z.imag()) < 1e-12 * std::max(1.0, std::abs(z)))
      out.emplace_back(z.real(), 0.0);
    else if (z.imag() > 0.0)
      out.push_back(z);
  }
  std::sort(out.begin(), out.end(), [](Complex a, Complex b) {
    return a.imag() != b.imag() ? a.imag() < b.imag() : a.real() < b.real();
  });
  return out;
}

int familyIndex(const std::string& name) {
  if (name == "Butterworth") return kPassButterworth;
  if (name == "Chebyshev") return kPassChebyshev;
  if (name == "Bessel") return kPassBessel;
  if (name == "Legendre") return kPassLegendre;
  if (name == "Elliptic") return kPassElliptic;
  return -1;
}

constexpr int kFamilies[] = {kPassQvn,     kPassCoincident, kPassButterworth, kPassChebyshev,
                             kPassBessel,  kPassCritical,   kPassLegendre,    kPassElliptic,
                             kPassAllpass, kPassHarmonics};
constexpr double kQs[] = {0.1, 0.5, 0.707, 1.0, 3.0, 12.0, 50.0};
constexpr double kThreeDb = -3.0102999566398120;  // 10·log10(1/2)

}  // namespace

// Poles (and elliptic zeros) against tables computed independently with scipy.
TEST(PassFamilies, PolesAndZerosMatchReferenceTables) {
  for (const ReferencePrototype& ref : kReferencePrototypes) {
    const int family = familyIndex(ref.family);
    ASSERT_GE(family, 0) << ref.family;
    const double tolerance = family == kPassElliptic ? 1e-7 : 1e-9;
    const Prototype p = build(kBandLowPass, family, ref.order, ref.parameter);
    const auto got = upperPoles(p);
    SCOPED_TRACE(std::string(ref.family) + " order " + std::to_string(ref.order) + " parameter " +
                 std::to_string(ref.parameter));
    ASSERT_EQ(static_cast<int>(got.size()), ref.poleCount);
    for (int i = 0; i < ref.poleCount; ++i) {
      const Complex want(ref.poles[i].re, ref.poles[i].im);
      EXPECT_LE(std::abs(got[i] - want), tolerance * std::abs(want)) << "pole " << i << ": " << got[i];
    }
    if (family == kPassElliptic) {
      std::vector<double> zeros;
      for (int i = 0; i < p.count; ++i)
        if (!p.sections[i].isFirstOrder()) zeros.push_back(1.0 / std::sqrt(p.sections[i].b2));
      std::sort(zeros.begin(), zeros.end());
      ASSERT_EQ(static_cast<int>(zeros.size()), ref.zeroCount);
      for (int i = 0; i < ref.zeroCount; ++i) EXPECT_NEAR(zeros[i], ref.zeros[i], 1e-7 * ref.zeros[i]);
    }
  }
}

// Every family, order, Q and direction: the right number of sections, finite coefficients, poles in the
// left half-plane. Q covers the whole band-parameter range, ripple included.
TEST(PassFamilies, FiniteStableForEveryParameter) {
  for (int family : kFamilies)
    for (int type : {kBandLowPass, kBandHighPass})
      for (int order = 1; order <= 8; ++order)
        for (double q : kQs) {
          const Prototype p = build(type, family, order, q);
          SCOPED_TRACE("family " + std::to_string(family) + " type " + std::to_string(type) + " order " +
                       std::to_string(order) + " q " + std::to_string(q));
          ASSERT_EQ(p.count, (order + 1) / 2);
          for (int i = 0; i < p.count; ++i) {
            const AnalogSection& s = p.sections[i];
            for (double c : {s.b2, s.b1, s.b0, s.a2, s.a1, s.a0}) ASSERT_TRUE(std::isfinite(c));
            // The first-order section is always the last one.
            EXPECT_EQ(s.isFirstOrder(), order % 2 == 1 && i == p.count - 1) << "section " << i;
          }
          for (Complex z : poles(p)) EXPECT_LT(z.real(), 0.0) << z;
        }
}

// The root finder across the whole ripple range: a wrong factor would move the corner level.
TEST(PassFamilies, EllipticAcrossRippleRange) {
  for (int order = 1; order <= 8; ++order)
    for (double ripple = 0.1; ripple <= 50.0; ripple *= 1.03) {
      const Prototype p = build(kBandLowPass, kPassElliptic, order, ripple);
      for (Complex z : poles(p)) ASSERT_LT(z.real(), 0.0) << order << " " << ripple;
      EXPECT_NEAR(dB(p, 1.0), order % 2 == 0 ? 0.0 : -ripple, 1e-5) << order << " " << ripple;
      EXPECT_NEAR(dB(p, 0.0), 0.0, 1e-9) << order << " " << ripple;
    }
}

// Where the family defines its corner: −3 dB for the all-pole families normalised to it, 0 dB (the
// ripple edge) for Chebyshev and even elliptic orders, −R dB for odd elliptic orders.
TEST(PassFamilies, CornerLevel) {
  for (int order = 1; order <= 8; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    for (int family : {kPassButterworth, kPassBessel, kPassCritical, kPassLegendre})
      EXPECT_NEAR(dB(build(kBandLowPass, family, order, 0.707), 1.0), kThreeDb, 1e-6) << family;
    for (double ripple : {0.1, 1.0, 3.0, 12.0}) {
      EXPECT_NEAR(dB(build(kBandLowPass, kPassChebyshev, order, ripple), 1.0), 0.0, 1e-9) << ripple;
      const double elliptic = dB(build(kBandLowPass, kPassElliptic, order, ripple), 1.0);
      EXPECT_NEAR(elliptic, order % 2 == 0 ? 0.0 : -ripple, 1e-6) << ripple;
    }
  }
  // Coincident places the −3 dB point at the corner only to first order; QVN is not normalised at all.
  EXPECT_NEAR(dB(build(kBandLowPass, kPassCoincident, 2, 0.707), 1.0), kThreeDb, 1e-9);
  // Its common section frequency d solves m/d⁴ + c/d² = 1 (m pole pairs, c real poles).
  for (int order = 1; order <= 8; ++order) {
    const Prototype p = build(kBandLowPass, kPassCoincident, order, 0.707);
    const double d = order >= 2 ? std::sqrt(p.sections[0].a0) : p.sections[0].a1;
    EXPECT_NEAR((order / 2) / std::pow(d, 4) + (order % 2) / (d * d), 1.0, 1e-12) << order;
    EXPECT_LT(dB(p, 1.0), kThreeDb + 1e-9) << order;
    EXPECT_GT(dB(p, 1.0), kThreeDb - 1.0) << order;
  }
}

// The passband of Chebyshev lies between 0 and +R dB at every order, that of the elliptic family between
// 0 and +R (even) or −R and 0 (odd), and the elliptic stopband edge sits exactly at the attenuation the
// degree equation gives for the fixed edge.
TEST(PassFamilies, RippleBandsAndEllipticStopband) {
  for (int order = 1; order <= 8; ++order)
    for (double ripple : {0.1, 1.0, 3.0}) {
      SCOPED_TRACE("order " + std::to_string(order) + " ripple " + std::to_string(ripple));
      const Prototype cheb = build(kBandLowPass, kPassChebyshev, order, ripple);
      const Prototype ell = build(kBandLowPass, kPassElliptic, order, ripple);
      const double low = order % 2 == 0 ? 0.0 : -ripple;
      double chebMax = -1e9;
      double ellMax = -1e9;
      for (int i = 0; i <= 2000; ++i) {
        const double w = i / 2000.0;
        const double c = dB(cheb, w);
        const double e = dB(ell, w);
        EXPECT_GE(c, -1e-9);
        EXPECT_LE(c, ripple + 1e-9);
        EXPECT_GE(e, low - 1e-6);
        EXPECT_LE(e, low + ripple + 1e-6);
        chebMax = std::max(chebMax, c);
        ellMax = std::max(ellMax, e);
      }
      // The ripples do reach their bounds.
      EXPECT_NEAR(chebMax, ripple, 1e-3);
      if (order >= 2) {
        EXPECT_NEAR(ellMax, low + ripple, 1e-3);
      }
    }
  for (const ReferenceAttenuation& ref : kReferenceEllipticAttenuation) {
    const Prototype ell = build(kBandLowPass, kPassElliptic, ref.order, ref.ripple);
    const double top = ref.order % 2 == 0 ? ref.ripple : 0.0;
    EXPECT_NEAR(dB(ell, kEllipticStopbandEdge) - top, -ref.attenuationDb, 1e-5)
        << "order " << ref.order << " ripple " << ref.ripple;
    // Nothing beyond the edge rises above that floor.
    for (double w = kEllipticStopbandEdge; w < 200.0; w *= 1.01)
      EXPECT_LE(dB(ell, w) - top, -ref.attenuationDb + 1e-5) << w;
  }
}

// 6 dB per octave per order, far out of the passband, for every family that has an asymptote there.
TEST(PassFamilies, AsymptoticSlope) {
  for (int family : {kPassQvn, kPassCoincident, kPassButterworth, kPassChebyshev, kPassBessel, kPassCritical,
                     kPassLegendre})
    for (int order = 1; order <= 8; ++order) {
      const double perOctave = 20.0 * std::log10(2.0) * order;
      const Prototype lp = build(kBandLowPass, family, order, 1.0);
      const Prototype hp = build(kBandHighPass, family, order, 1.0);
      EXPECT_NEAR(dB(lp, 2e4) - dB(lp, 1e4), -perOctave, 1e-4) << family << " order " << order;
      EXPECT_NEAR(dB(hp, 1e-4) - dB(hp, 0.5e-4), perOctave, 1e-4) << family << " order " << order;
    }
}

// The high-pass is the low-pass with 1/s for s: H_hp(jw) = conj(H_lp(j/w)).
TEST(PassFamilies, HighPassMirrorsLowPass) {
  for (int family : kFamilies)
    for (int order = 1; order <= 8; ++order)
      for (double q : {0.5, 2.0}) {
        const Prototype lp = build(kBandLowPass, family, order, q);
        const Prototype hp = build(kBandHighPass, family, order, q);
        for (double w : {0.01, 0.3, 0.9, 1.0, 1.7, 5.0, 80.0}) {
          const Complex a = response(hp, Complex(0.0, w));
          const Complex b = std::conj(response(lp, Complex(0.0, 1.0 / w)));
          EXPECT_LE(std::abs(a - b), 1e-9 * std::max(1.0, std::abs(b)))
              << "family " << family << " order " << order << " w " << w;
        }
      }
}

TEST(PassFamilies, NamedShapes) {
  const double sqrt2 = std::numbers::sqrt2;
  // Butterworth, Coincident and Legendre agree at order 2.
  for (int family : {kPassButterworth, kPassCoincident, kPassLegendre}) {
    const AnalogSection s = build(kBandLowPass, family, 2, 0.707).sections[0];
    // The optimum-L table holds ten decimals.
    EXPECT_NEAR(s.b0, 1.0, 1e-9) << family;
    EXPECT_NEAR(s.a1, sqrt2, 1e-9) << family;
    EXPECT_NEAR(s.a0, 1.0, 1e-9) << family;
    EXPECT_EQ(s.b2, 0.0);
    EXPECT_EQ(s.b1, 0.0);
    EXPECT_EQ(s.a2, 1.0);
  }
  // Critical: equal real poles at 1/x.
  const Prototype critical = build(kBandLowPass, kPassCritical, 4, 0.707);
  const double x = std::sqrt(std::pow(2.0, 0.25) - 1.0);
  for (int i = 0; i < 2; ++i) {
    const AnalogSection& s = critical.sections[i];
    EXPECT_DOUBLE_EQ(s.a2, x * x);
    EXPECT_DOUBLE_EQ(s.a1, 2.0 * x);
    EXPECT_EQ(s.a0, 1.0);
  }
  // Chebyshev of odd order carries its ripple as DC gain.
  EXPECT_NEAR(std::abs(response(build(kBandLowPass, kPassChebyshev, 3, 1.0), 0.0)), std::pow(10.0, 0.05),
              1e-12);
  // QVN: every pole pair at 1 with the band Q.
  const Prototype qvn = build(kBandLowPass, kPassQvn, 5, 4.0);
  EXPECT_NEAR(dB(qvn, 1.0), 2.0 * 20.0 * std::log10(4.0) + 20.0 * std::log10(1.0 / sqrt2), 1e-9);
  // All-pass: unit magnitude, and a second-order section unchanged by the high-pass transform.
  for (int order = 1; order <= 8; ++order) {
    const Prototype lp = build(kBandLowPass, kPassAllpass, order, 0.8);
    const Prototype hp = build(kBandHighPass, kPassAllpass, order, 0.8);
    for (double w : {0.01, 1.0, 30.0}) {
      EXPECT_NEAR(std::abs(response(lp, Complex(0.0, w))), 1.0, 1e-12);
      EXPECT_NEAR(std::abs(response(hp, Complex(0.0, w))), 1.0, 1e-12);
    }
    for (int i = 0; i < order / 2; ++i) {
      const AnalogSection& a = lp.sections[i];
      const AnalogSection& b = hp.sections[i];
      EXPECT_EQ(std::vector<double>({a.b2, a.b1, a.b0, a.a2, a.a1, a.a0}),
                std::vector<double>({b.b2, b.b1, b.b0, b.a2, b.a1, b.a0}));
    }
  }
}

TEST(PassFamilies, HarmonicsResonances) {
  const double q = 4.0;
  const Prototype hp = build(kBandHighPass, kPassHarmonics, 4, q);
  ASSERT_EQ(hp.count, 2);
  auto sectionGain = [](const AnalogSection& s, double w) {
    Prototype one;
    one.sections[0] = s;
    one.count = 1;
    return std::abs(response(one, Complex(0.0, w)));
  };
  // A resonant high-pass: 1 at the corner, 1/q far above it.
  EXPECT_NEAR(sectionGain(hp.sections[0], 1.0), 1.0, 1e-12);
  EXPECT_NEAR(sectionGain(hp.sections[0], 1e5), 1.0 / q, 1e-9);
  // A resonance of gain q at twice the corner, flat far from it.
  EXPECT_NEAR(sectionGain(hp.sections[1], 2.0), q, 1e-12);
  EXPECT_NEAR(sectionGain(hp.sections[1], 1e-5), 1.0, 1e-6);
  EXPECT_NEAR(sectionGain(hp.sections[1], 1e5), 1.0, 1e-6);
  // Order 8: resonances at 2, 3 and 4 times the corner.
  const Prototype hp8 = build(kBandHighPass, kPassHarmonics, 8, q);
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(sectionGain(hp8.sections[k], k + 1.0), q, 1e-12) << k;
}

TEST(PassFamilies, EllipticNamedCases) {
  const Prototype two = build(kBandLowPass, kPassElliptic, 2, 1.0);
  ASSERT_EQ(two.count, 1);
  EXPECT_NEAR(1.0 / std::sqrt(two.sections[0].b2), 3.9507, 1e-4);
  EXPECT_NEAR(dB(two, 1.0), 0.0, 1e-6);
  EXPECT_NEAR(dB(two, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(dB(two, kEllipticStopbandEdge), -22.75, 0.1);
  const Prototype three = build(kBandLowPass, kPassElliptic, 3, 1.0);
  ASSERT_EQ(three.count, 2);
  EXPECT_NEAR(1.0 / std::sqrt(three.sections[0].b2), 3.2522, 1e-4);
  EXPECT_TRUE(three.sections[1].isFirstOrder());
  EXPECT_NEAR(dB(three, 1.0), -1.0, 1e-6);
}

TEST(PassFamilies, UnknownSubtypeIsUnity) {
  for (int subtype : {10, 11, 31, -1})
    for (int type : {kBandLowPass, kBandHighPass}) {
      const Prototype p = build(type, subtype, 4, 1.0, 6.0);
      ASSERT_EQ(p.count, 1);
      const AnalogSection& s = p.sections[0];
      EXPECT_EQ(std::vector<double>({s.b2, s.b1, s.b0, s.a2, s.a1, s.a0}),
                std::vector<double>({1, 0, 0, 1, 0, 0}));
    }
}

// An order outside 1..8 cannot overrun the four sections.
TEST(PassFamilies, OrderIsClampedToFourSections) {
  EXPECT_EQ(build(kBandLowPass, kPassButterworth, 12, 1.0).count, 4);
  EXPECT_EQ(build(kBandLowPass, kPassElliptic, 9, 1.0).count, 4);
  EXPECT_EQ(build(kBandLowPass, kPassButterworth, 0, 1.0).count, 1);
  EXPECT_EQ(build(kBandLowPass, kPassButterworth, -3, 1.0).count, 1);
}

TEST(PassFamilies, GainSpreadOverSecondOrderSections) {
  struct Case {
    int order;
    double gain;
    int carrying;  // sections whose numerator is scaled
  };
  for (const Case c :
       {Case{4, 12.0, 2}, Case{5, -9.0, 2}, Case{2, 6.0, 1}, Case{1, 6.0, 0}, Case{8, 0.0, 0}}) {
    const Prototype plain = build(kBandLowPass, kPassButterworth, c.order, 1.0);
    const Prototype gained = build(kBandLowPass, kPassButterworth, c.order, 1.0, c.gain);
    const double total = c.carrying == 0 ? 0.0 : c.gain;
    EXPECT_NEAR(dB(gained, 0.01) - dB(plain, 0.01), total, 1e-9) << c.order;
    for (int i = 0; i < plain.count; ++i) {
      const double ratio = i < c.carrying ? std::pow(10.0, c.gain / (20.0 * c.carrying)) : 1.0;
      EXPECT_NEAR(gained.sections[i].b0 + gained.sections[i].b1,
                  (plain.sections[i].b0 + plain.sections[i].b1) * ratio, 1e-12)
          << c.order << " section " << i;
      EXPECT_EQ(gained.sections[i].a0, plain.sections[i].a0);
    }
  }
}

// The optimum-L response never rises: a misprinted pole shows up as a tiny bump below the corner.
TEST(PassFamilies, LegendreIsMonotonic) {
  for (int order = 1; order <= 8; ++order) {
    const Prototype p = build(kBandLowPass, kPassLegendre, order, 0.707);
    double previous = std::abs(response(p, 0.0));
    for (int i = 1; i <= 3000; ++i) {
      const double m = std::abs(response(p, Complex(0.0, i / 2000.0)));
      EXPECT_LE(m, previous + 1e-12) << "order " << order << " w " << i / 2000.0;
      previous = m;
    }
  }
}

TEST(EllipticMath, CompleteIntegralAndSeries) {
  EXPECT_NEAR(completeEllipticIntegral(0.0), std::numbers::pi / 2.0, 1e-15);
  EXPECT_NEAR(completeEllipticIntegral(std::sqrt(0.5)), 1.8540746773013719, 1e-14);
  EXPECT_NEAR(completeEllipticIntegral(0.99), 3.3566005233611923, 1e-12);
  // sn(K, κ) = 1, so the series at u = K must give K/(2π·S(K)) = 1/κ.
  const double kappa = 1.0 / kEllipticStopbandEdge;
  const double K = completeEllipticIntegral(kappa);
  const double Kp = completeEllipticIntegral(std::sqrt(1.0 - kappa * kappa));
  const double nome = std::exp(-std::numbers::pi * Kp / K);
  EXPECT_NEAR(K / (2.0 * std::numbers::pi * jacobiEllipticSeries(K, K, nome)), 1.0 / kappa, 1e-7 / kappa);
}

TEST(EllipticMath, Expansions) {
  const double r[] = {0.5, 2.0};
  double p[8] = {};
  // (x + 1)(x + 0.5)²(x + 2)²
  ASSERT_EQ(expandPolynomial(r, 2, 1, p), 5);
  const double wantP[] = {1.0, 6.0, 13.25, 13.25, 6.0, 1.0};
  for (int i = 0; i <= 5; ++i) EXPECT_NEAR(p[i], wantP[i], 1e-12) << i;
  // −(y − 10)(y − 2.5)²(y − 40)²
  double v[8] = {};
  ASSERT_EQ(expandEllipticFactors(r, 2, 1, v), 5);
  auto value = [&](double y) {
    double s = 0.0;
    for (int i = 5; i >= 0; --i) s = s * y + v[i];
    return s;
  };
  for (double y : {0.0, 1.0, -3.0, 7.5})
    EXPECT_NEAR(value(y), -(y - 10.0) * (y - 2.5) * (y - 2.5) * (y - 40.0) * (y - 40.0),
                1e-9 * std::max(1.0, std::abs(value(y))))
        << y;
}

// Bairstow's factors multiply back to the polynomial; with no iterations allowed the fallback finds the
// same factors.
TEST(EllipticMath, BairstowFactorsAndFallback) {
  struct Case {
    std::vector<double> roots;   // real roots
    std::vector<Complex> pairs;  // one of each conjugate pair
  };
  const Case cases[] = {
      {{}, {{-1.0, 2.0}, {3.0, 0.5}}},
      {{-4.0}, {{0.5, 1.5}, {-2.0, 3.0}, {7.0, 1.0}}},
      {{}, {{-0.1, 0.2}, {-0.1, 0.3}, {40.0, 5.0}, {-12.0, 0.01}}},
      {{2.0}, {}},
      {{}, {{1.0, 1.0}}},
  };
  for (int cap : {500, 0}) {
    for (const Case& c : cases) {
      std::vector<Complex> all;
      for (double x : c.roots) all.emplace_back(x, 0.0);
      for (Complex z : c.pairs) {
        all.push_back(z);
        all.push_back(std::conj(z));
      }
      // Ascending coefficients of 3·Π(y − root), leading coefficient deliberately not 1.
      std::vector<Complex> poly = {3.0};
      for (Complex z : all) {
        std::vector<Complex> next(poly.size() + 1, 0.0);
        for (size_t i = 0; i < poly.size(); ++i) {
          next[i + 1] += poly[i];
          next[i] -= z * poly[i];
        }
        poly = next;
      }
      std::vector<double> coeffs;
      for (Complex z : poly) coeffs.push_back(z.real());
      const int degree = static_cast<int>(all.size());
      QuadraticFactor factors[5];
      double linear = 99.0;
      const int count = bairstowRoots(coeffs.data(), degree, factors, &linear, cap);
      ASSERT_EQ(count, degree / 2) << "cap " << cap;
      if (degree % 2 == 1) {
        EXPECT_NEAR(linear, c.roots[0], 1e-9);
      }
      // Each expected pair appears as one factor.
      for (Complex z : c.pairs) {
        bool found = false;
        for (int i = 0; i < count; ++i) {
          const double b = -2.0 * z.real();
          const double cc = std::norm(z);
          if (std::abs(factors[i].b - b) < 1e-7 * std::max(1.0, std::abs(b)) &&
              std::abs(factors[i].c - cc) < 1e-7 * std::max(1.0, cc))
            found = true;
        }
        EXPECT_TRUE(found) << "cap " << cap << " pair " << z;
      }
    }
  }
}
