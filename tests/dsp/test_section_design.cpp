/*
 * Designs digital biquads from corner, Q, gain or an analog section, then judges the finished
 * coefficients by their response rather than by the formulas that produced them. The expected
 * value is mostly an analog magnitude worked out in the test itself, compared at DC, at Nyquist
 * and at the frequencies where the design has to be exact. Designers take Hz, while the digital
 * evaluation works in rad/sample. Stability is asserted before the response, because a section
 * with poles outside the unit circle can still show the right magnitude.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/SectionDesign.h"
#include "reference/design_bilinear_tables.h"

namespace {

constexpr double kPi = std::numbers::pi;

// z1 and z2 are z⁻¹ and z⁻² on the unit circle, and the leading 1 of the denominator is implied,
// not stored. At w = 0 this reduces to (b0 + b1 + b2)/(1 + a1 + a2), at w = π to (b0 − b1 + b2)/(1
// − a1 + a2), the two forms that later tests write out directly.
std::complex<double> digital(const BiquadSection& s, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

double digitalMagnitude(const BiquadSection& s, double hz, double fs) {
  return std::abs(digital(s, 2.0 * kPi * hz / fs));
}

// Both poles of z² + a1·z + a2 lie inside the unit circle exactly when these two inequalities
// hold. They are strict, so a double pole on z = 1 (a1 = −2, a2 = 1) fails, and so does a NaN
// coefficient.
bool strictlyStable(const BiquadSection& s) { return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2; }

// |H| of (b2·s² + b1·s + b0)/(a2·s² + a1·s + a0) at s = j·w.
double analogMagnitude2(double b2, double b1, double b0, double a2, double a1, double a0, double w) {
  // The result is the magnitude itself, not its square. w only has to share the unit of the
  // coefficients: rad/sample for the bell, rad/s for the magnitude fit.
  const std::complex<double> s(0.0, w);
  return std::abs((b2 * s * s + b1 * s + b0) / (a2 * s * s + a1 * s + a0));
}

}  // namespace

// The prewarped bilinear transform against scipy.signal.bilinear at the prewarped rate, for the
// second-order shapes of the families and for first-order sections (which must stay first order).
TEST(SectionDesign, BilinearMatchesScipy) {
  for (const auto& c : bilinear_reference::kCases) {
    // Analog sections list the highest power first, numerator then denominator; BiquadSection
    // starts at b0 and leaves out a0.
    const AnalogSection a{c.b2, c.b1, c.b0, c.a2, c.a1, c.a0};
    BiquadSection out;
    designBilinearPrewarped(a, out, c.fs, c.fw);
    const double got[5] = {out.b0, out.b1, out.b2, out.a1, out.a2};
    for (int i = 0; i < 5; ++i) {
      // The tolerance is absolute for coefficients below 1 and relative above.
      EXPECT_NEAR(got[i], c.z[i], 1e-12 * std::max(1.0, std::fabs(c.z[i])))
          << "fs " << c.fs << " fw " << c.fw << " coefficient " << i;
    }
    if (c.firstOrder) {
      EXPECT_EQ(out.b2, 0.0);
      EXPECT_EQ(out.a2, 0.0);
    }
    // fw maps exactly: the digital response there is the analog response at fw.
    const std::complex<double> s(0.0, 2.0 * kPi * c.fw);
    // A first-order section sits in the upper coefficients and carries a common factor s, so the
    // reference divides it out.
    const std::complex<double> h = c.firstOrder
                                       ? (c.b2 * s + c.b1) / (c.a2 * s + c.a1)
                                       : (c.b2 * s * s + c.b1 * s + c.b0) / (c.a2 * s * s + c.a1 * s + c.a0);
    // The bilinear transform bends the frequency axis, so between DC and Nyquist only the
    // prewarped frequency is guaranteed to land on its analog value.
    EXPECT_NEAR(std::abs(digital(out, 2.0 * kPi * c.fw / c.fs)), std::abs(h),
                1e-9 * std::max(1.0, std::abs(h)));
  }
  // 3s²/2s² is the constant 1.5: it must become a plain gain with no leftover poles or zeros,
  // hence the exact comparison.
  BiquadSection constant;
  designBilinearPrewarped({3.0, 0.0, 0.0, 2.0, 0.0, 0.0}, constant, 48000.0, 1000.0);
  EXPECT_TRUE(constant == (BiquadSection{1.5, 0.0, 0.0, 0.0, 0.0}));
}

TEST(SectionDesign, PeakingMatchedHitsTheAnalogBell) {
  // The reference design: coefficients to six places, exactly +6 dB at the centre, the bell's own
  // +0.01128 dB at Nyquist.
  BiquadSection ref;
  designPeakingMatched(6.0, 1000.0, 1.0, 48000.0, ref);
  const double expected[5] = {1.045277, -1.897627, 0.868696, -1.895154, 0.9115};
  const double got[5] = {ref.b0, ref.b1, ref.b2, ref.a1, ref.a2};
  // 5e-7 is half a unit in the sixth decimal place.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], expected[i], 5e-7) << i;
  EXPECT_NEAR(20.0 * std::log10(digitalMagnitude(ref, 1000.0, 48000.0)), 6.0, 1e-8);
  // A plain bilinear bell would give 0 dB here, since it maps infinite analog frequency onto
  // Nyquist.
  EXPECT_NEAR(20.0 * std::log10(digitalMagnitude(ref, 24000.0, 48000.0)), 0.01128, 1e-5);

  struct Case {
    double gainDb, f0, q, fs;
  };
  const Case cases[] = {{12, 100, 0.7, 44100},    {-12, 100, 0.7, 44100},  {6, 3000, 2, 48000},
                        {-9, 3000, 2, 48000},     {18, 12000, 0.5, 48000}, {-18, 12000, 0.5, 48000},
                        {3, 18000, 4, 96000},     {-3, 40, 8, 192000},     {24, 15000, 1.5, 44100},
                        {-120, 2000, 1000, 48000}};
  for (const Case& c : cases) {
    BiquadSection s;
    designPeakingMatched(c.gainDb, c.f0, c.q, c.fs, s);
    ASSERT_TRUE(strictlyStable(s)) << c.gainDb << " dB at " << c.f0;
    // The analog bell in rad/sample with its boost G; a cut is the boost's inverse.
    const double w0 = 2.0 * kPi * c.f0 / c.fs;
    // The absolute value lets a cut share the formula of its boost: both +12 and −12 dB give G ≈
    // 3.98.
    const double G = std::pow(10.0, std::fabs(c.gainDb) / 20.0);
    // At w = w0 the s² and w0² terms cancel and the ratio of the damping terms is √G / (1/√G) = G,
    // the full boost.
    auto bell = [&](double w) {
      const double boost =
          analogMagnitude2(1, std::sqrt(G) * w0 / c.q, w0 * w0, 1, w0 / (c.q * std::sqrt(G)), w0 * w0, w);
      return c.gainDb >= 0 ? boost : 1.0 / boost;
    };
    // The lower frequency where the bell reaches √G, half its gain in dB. For Q = 0.7 it is
    // w0·(1.2289 − 0.7143) ≈ 0.515·w0.
    const double edge = w0 * (std::sqrt(1.0 / (4.0 * c.q * c.q) + 1.0) - 1.0 / (2.0 * c.q));
    for (double w : {0.0, w0, edge, kPi}) {
      const double want = bell(w), have = std::abs(digital(s, w));
      // Comparing the ratio keeps deep cuts meaningful: −120 dB is a magnitude of 1e-6, which an
      // absolute tolerance would hardly test. That extreme case gets a looser bound.
      EXPECT_NEAR(have / want, 1.0, c.gainDb == -120 ? 1e-4 : 1e-8)
          << c.gainDb << " dB " << c.f0 << " Hz Q " << c.q << " at w " << w;
    }
  }
}

TEST(SectionDesign, LowpassMatchedKeepsDcAndNyquist) {
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (double f0 : {20.0, 100.0, 1000.0, 5000.0, 15000.0}) {
      // The Q values cover real poles (below 0.5), the double pole at 0.5, and both sides of √½ as
      // well as √½ itself.
      for (double q : {0.3, 0.5, std::sqrt(0.5), 0.707, 0.75, 1.0, 3.0, 10.0}) {
        BiquadSection s;
        designLowpassMatched(f0, q, fs, s);
        ASSERT_TRUE(strictlyStable(s)) << f0 << " " << q;
        EXPECT_NEAR((s.b0 + s.b1 + s.b2) / (1.0 + s.a1 + s.a2), 1.0, 1e-9) << f0 << " Hz Q " << q;
        // r is Nyquist relative to the corner. With f0 = 1000 and fs = 48000, r = 24, and at Q = 1
        // the analog gain there is about 0.00174.
        const double r = fs / 2.0 / f0;
        const double nyquist = 1.0 / std::sqrt(std::pow(1.0 - r * r, 2) + r * r / (q * q));
        // The floor of 1e-3 turns the tolerance absolute for tiny gains: at 20 Hz and 192 kHz the
        // target is only about 4e-8.
        EXPECT_NEAR(std::fabs(s.b0 - s.b1 + s.b2) / (1.0 - s.a1 + s.a2), nyquist,
                    1e-6 * std::max(nyquist, 1e-3))
            << f0 << " Hz Q " << q << " fs " << fs;
      }
    }
  }
}

// At Q = √½ the closed form meets 0/0; taking the limit keeps a proper low-pass (no double pole on
// z = 1) and the design continuous on both sides of √½.
TEST(SectionDesign, LowpassMatchedAtButterworthQ) {
  const double butterworth = std::sqrt(0.5);
  BiquadSection s;
  designLowpassMatched(100.0, butterworth, 48000.0, s);
  // a2 is the product of the poles, so a double pole on z = 1 would make it 1.
  EXPECT_LT(s.a2, 1.0 - 1e-3);
  for (double f = 20.0; f < 10000.0; f *= 1.05) {
    const double r = f / 100.0;
    // With Q² = ½ the damping term r²/Q² becomes 2r².
    const double analog = 1.0 / std::sqrt(std::pow(1.0 - r * r, 2) + 2.0 * r * r);
    EXPECT_NEAR(20.0 * std::log10(digitalMagnitude(s, f, 48000.0) / analog), 0.0, 0.5) << f << " Hz";
  }
  for (double f0 : {30.0, 1000.0, 12000.0}) {
    BiquadSection at, below, above;
    designLowpassMatched(f0, butterworth, 48000.0, at);
    designLowpassMatched(f0, butterworth * (1.0 - 1e-9), 48000.0, below);
    designLowpassMatched(f0, butterworth * (1.0 + 1e-9), 48000.0, above);
    // A relative step of 1e-9 in Q may barely move the coefficients; a jump between the limit and
    // the general formula would show up here.
    for (const BiquadSection* n : {&below, &above}) {
      EXPECT_NEAR(n->a1, at.a1, 1e-6) << f0;
      EXPECT_NEAR(n->a2, at.a2, 1e-6) << f0;
      EXPECT_NEAR(n->b0, at.b0, 1e-6) << f0;
    }
  }
}

TEST(SectionDesign, HighpassMatchedKeepsDcAndNyquist) {
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (double f0 : {20.0, 100.0, 1000.0, 5000.0, 15000.0}) {
      for (double q : {0.3, 0.5, 0.707, 0.72, 1.0, 3.0, 10.0}) {
        BiquadSection s;
        designHighpassMatched(f0, q, fs, s);
        ASSERT_TRUE(strictlyStable(s)) << f0 << " " << q;
        // A zero sum puts a zero on z = 1, which blocks DC completely.
        EXPECT_NEAR(s.b0 + s.b1 + s.b2, 0.0, 1e-12);
        const double g = fs / 2.0 / f0;
        const double nyquist = g * g / std::sqrt(std::pow(1.0 - g * g, 2) + g * g / (q * q));
        EXPECT_NEAR(std::fabs(s.b0 - s.b1 + s.b2) / (1.0 - s.a1 + s.a2), nyquist, 1e-9 * nyquist)
            << f0 << " Hz Q " << q << " fs " << fs;
      }
    }
  }
  // Just above Butterworth damping the corner stays where it belongs (prewarped at the corner, not
  // close to Nyquist).
  for (double fs : {96000.0, 192000.0}) {
    BiquadSection s;
    designHighpassMatched(10700.0, 0.71, fs, s);
    // The sweep starts at the corner and stops at 0.4·fs, so it catches a misplaced corner that
    // the exact DC and Nyquist checks would let through.
    for (double f = 10700.0; f < 0.4 * fs; f *= 1.1) {
      const double r = f / 10700.0;
      const double analog = r * r / std::sqrt(std::pow(1.0 - r * r, 2) + r * r / (0.71 * 0.71));
      EXPECT_NEAR(20.0 * std::log10(digitalMagnitude(s, f, fs) / analog), 0.0, 1.0) << f << " Hz at " << fs;
    }
  }
}

TEST(SectionDesign, FirstOrderMatchedKeepsDcAndNyquist) {
  struct Case {
    double fc, hf, dc, fs;
  };
  const Case cases[] = {
      {1000, 0, 1, 48000},    {1000, 1, 0, 48000},  {200, 4, 1, 44100},   {200, 1, 4, 44100},
      {8000, 0.25, 1, 96000}, {15000, 2, 1, 44100}, {50, 1, 0.1, 192000}, {3000, 0.5, 0.5, 48000},
  };
  for (const Case& c : cases) {
    BiquadSection s;
    designFirstOrderMatched(c.fc, c.hf, c.dc, c.fs, s);
    EXPECT_EQ(s.b2, 0.0);
    EXPECT_EQ(s.a2, 0.0);
    // With a2 = 0 the only pole is −a1, so this is the whole stability condition.
    EXPECT_LT(std::fabs(s.a1), 1.0);
    EXPECT_NEAR(std::fabs((s.b0 + s.b1) / (1.0 + s.a1)), c.dc, 1e-12);
    const double n = c.fs / (2.0 * c.fc);
    // The squared gain moves from dc² to hf² with weights 1 and n². For fc = 1000, hf = 0, dc = 1
    // at 48 kHz, n = 24 and the result is 1/√577 ≈ 0.0416.
    const double nyquist = std::sqrt((c.hf * c.hf * n * n + c.dc * c.dc) / (n * n + 1.0));
    EXPECT_NEAR(std::fabs((s.b0 - s.b1) / (1.0 - s.a1)), nyquist, 1e-12 * std::max(1.0, nyquist)) << c.fc;
  }
}

TEST(SectionDesign, MagnitudeExtrema) {
  const double w0 = 2.0 * kPi * 1000.0;
  // Starting at −1 exposes a call that leaves its outputs unwritten.
  double r = -1, t = -1;
  // A bell's extremum is its centre.
  findMagnitudeExtrema({1.0, 2.0 * w0, w0 * w0, 1.0, 0.5 * w0, w0 * w0}, r, t);
  // Either output may hold the centre. Coefficients are in rad/s, but the results are in Hz.
  EXPECT_TRUE(std::fabs(r - 1000.0) < 1e-6 || std::fabs(t - 1000.0) < 1e-6) << r << " " << t;
  // A resonant low-pass peaks at w0·√(1 − 1/(2Q²)).
  const double q = 4.0;
  findMagnitudeExtrema({0.0, 0.0, w0 * w0, 1.0, w0 / q, w0 * w0}, r, t);
  // For Q = 4 the peak lies at 1000·√0.96875 ≈ 984.25 Hz, just below the corner.
  EXPECT_NEAR(std::max(r, t), 1000.0 * std::sqrt(1.0 - 1.0 / (2.0 * q * q)), 1e-6);
  // With a2 = 0 both outputs are expected to be exactly 0.
  findMagnitudeExtrema({1.0, 1.0, 1.0, 0.0, 1.0, 1.0}, r, t);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(t, 0.0);
}

// Shelf-like sections: gain l at DC and the analog gain at Nyquist; more gain on top is designed as the
// inverse (and reported so).
TEST(SectionDesign, MagnitudeFitDesignKeepsDcAndNyquist) {
  struct Case {
    double k, f0, q, fs;
    bool high;
  };
  const Case cases[] = {{4.0, 200, 0.7, 48000, false},   {4.0, 200, 0.7, 48000, true},
                        {0.25, 3000, 1.2, 44100, false}, {0.25, 3000, 1.2, 44100, true},
                        {2.0, 9000, 0.5, 96000, true},   {8.0, 60, 2.0, 192000, false}};
  for (const Case& c : cases) {
    const double w0 = 2.0 * kPi * c.f0;
    // (K s² + √K·w0/q s + w0²)/(s² + w0/q s + w0²) for a high shelf, (s² + √K·w0/q s + K w0²)/(…) low.
    const AnalogSection a =
        c.high ? AnalogSection{c.k, std::sqrt(c.k) * w0 / c.q, w0 * w0, 1.0, w0 / c.q, w0 * w0}
               : AnalogSection{1.0, std::sqrt(c.k) * w0 / c.q, c.k * w0 * w0, 1.0, w0 / c.q, w0 * w0};
    BiquadSection s;
    // A true result means that s realises 1/H, so the gains below are inverted before they are
    // compared.
    const bool inverted = designSectionByMagnitudeFit(a, s, c.fs);
    ASSERT_TRUE(strictlyStable(s));
    const double dc = c.high ? 1.0 : c.k;
    const double hf = c.high ? c.k : 1.0;
    // Inversion depends on which end is louder, not on the shelf type: k = 4 high and k = 0.25 low
    // both rise towards Nyquist and are inverted.
    EXPECT_EQ(inverted, hf > dc) << c.k << " " << c.high;
    // The analog coefficients are in rad/s, where Nyquist is π·fs.
    const double nyquist = analogMagnitude2(a.b2, a.b1, a.b0, a.a2, a.a1, a.a0, kPi * c.fs);
    const double gotDc = std::abs(digital(s, 0.0)), gotNyquist = std::abs(digital(s, kPi));
    EXPECT_NEAR(inverted ? 1.0 / gotDc : gotDc, dc, 1e-9 * dc);
    EXPECT_NEAR(inverted ? 1.0 / gotNyquist : gotNyquist, nyquist, 1e-9 * nyquist);
  }
}
