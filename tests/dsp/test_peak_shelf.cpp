#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/EQ.h"
#include "dsp/PeakModels.h"
#include "dsp/ShelfModels.h"
#include "dsp/SubtypeNames.h"
#include "tests/dsp/EqTestBand.h"

namespace {

using Complex = std::complex<double>;

struct Sections {
  AnalogSection s[kMaxAnalogSections];
  int count = 0;
};

Complex sectionValue(const AnalogSection& x, Complex s) {
  if (x.b0 == 0.0 && x.a0 == 0.0) {
    if (x.b1 == 0.0 && x.a1 == 0.0) return x.b2 / x.a2;
    return (x.b2 * s + x.b1) / (x.a2 * s + x.a1);
  }
  return (x.b2 * s * s + x.b1 * s + x.b0) / (x.a2 * s * s + x.a1 * s + x.a0);
}

// Response at w (in units of the band frequency for normalised sections, Hz for a band's prototype).
double magnitude(const Sections& p, double w) {
  Complex h = 1.0;
  for (int i = 0; i < p.count; ++i) h *= sectionValue(p.s[i], Complex(0.0, w));
  return std::abs(h);
}
double dB(const Sections& p, double w) { return 20.0 * std::log10(magnitude(p, w)); }

Sections peak(int type, int subtype, double gain, double q, double shift = 0.0) {
  Sections p;
  p.count = buildPeakPrototype(p.s, type, subtype, gain, q, shift);
  return p;
}

Sections shelf(int type, int subtype, double gain, double frequency, double q = 0.707, double shift = 0.0) {
  Sections p;
  p.count = buildShelfPrototype(p.s, type, subtype, gain, frequency, q, shift);
  return p;
}

// A band's own prototype, through the dispatch and frequency scaling.
Sections bandPrototype(int type, int subtype, float gain, float frequency, float q, float shift) {
  EqTestBand band;
  band.setBypass(0);
  band.setType(type);
  band.setSubtype(subtype);
  band.setGain(gain);
  band.setFrequency(frequency);
  band.setQ(q);
  band.setShift(shift);
  AnalogPrototype proto;
  band.computePrototype(proto, false);
  Sections p;
  p.count = proto.count;
  for (int i = 0; i < proto.count; ++i) p.s[i] = proto.sections[i];
  return p;
}

bool isConstant(const AnalogSection& s) { return s.b0 == 0.0 && s.a0 == 0.0 && s.b1 == 0.0 && s.a1 == 0.0; }

// Every root of the denominator strictly in the left half-plane.
bool stableDenominator(const AnalogSection& s) {
  if (isConstant(s)) return s.a2 != 0.0;
  if (s.isFirstOrder()) return s.a2 != 0.0 && s.a1 / s.a2 > 0.0;
  return s.a2 != 0.0 && s.a1 / s.a2 > 0.0 && s.a0 / s.a2 > 0.0;
}

struct Model {
  int type;
  int subtypeCount;
};
constexpr Model kModels[] = {{kBandPeak, kPeakSubtypeCount},
                             {kBandBandPass, kPeakSubtypeCount},
                             {kBandLowShelf, kShelfSubtypeCount},
                             {kBandHighShelf, kShelfSubtypeCount}};

}  // namespace

// Every type × subtype (and indices beyond the name tables) × gain × Q × shift × frequency of the
// parameter ranges: finite coefficients and poles in the left half-plane.
TEST(PeakShelf, FiniteAndStableOverParameterRanges) {
  for (const Model& m : kModels) {
    std::vector<int> subtypes;
    for (int i = 0; i < m.subtypeCount; ++i) subtypes.push_back(i);
    for (int extra : {m.subtypeCount, 31, -1}) subtypes.push_back(extra);
    for (int subtype : subtypes)
      for (float gain : {-36.0f, -18.0f, -0.01f, 0.0f, 0.01f, 6.0f, 18.0f, 36.0f})
        for (float q : {0.1f, 0.707f, 5.0f, 50.0f})
          for (float shift : {-100.0f, 0.0f, 100.0f})
            for (float frequency : {5.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 22000.0f, 44000.0f}) {
              const Sections p = bandPrototype(m.type, subtype, gain, frequency, q, shift);
              SCOPED_TRACE("type " + std::to_string(m.type) + " subtype " + std::to_string(subtype) +
                           " gain " + std::to_string(gain) + " q " + std::to_string(q) + " shift " +
                           std::to_string(shift) + " f " + std::to_string(frequency));
              ASSERT_GE(p.count, 1);
              ASSERT_LE(p.count, 2);
              for (int i = 0; i < p.count; ++i) {
                const AnalogSection& s = p.s[i];
                for (double c : {s.b2, s.b1, s.b0, s.a2, s.a1, s.a0}) ASSERT_TRUE(std::isfinite(c));
                EXPECT_TRUE(stableDenominator(s)) << "section " << i;
              }
            }
  }
}

// At 0 dB (and no shift) every peak and nearly every shelf passes the signal unchanged. The "4kg" low
// shelf is a circuit whose two quartics differ slightly even at the centre position.
TEST(PeakShelf, TransparentAtZeroGain) {
  for (int subtype = 0; subtype < kPeakSubtypeCount + 2; ++subtype)
    for (double q : {0.1, 1.0, 50.0}) {
      const Sections p = peak(kBandPeak, subtype, 0.0, q);
      for (double w : {0.001, 0.3, 1.0, 3.0, 1000.0})
        EXPECT_NEAR(magnitude(p, w), 1.0, 1e-12) << "peak subtype " << subtype << " q " << q << " w " << w;
    }
  for (int type : {kBandLowShelf, kBandHighShelf})
    for (int subtype = 0; subtype < kShelfSubtypeCount + 2; ++subtype)
      for (double frequency : {20.0, 1000.0, 15000.0})
        for (double q : {0.1, 1.0, 50.0}) {
          const Sections p = shelf(type, subtype, 0.0, frequency, q);
          const double tolerance = (subtype == kShelf4kg && type == kBandLowShelf) ? 1e-6 : 1e-12;
          for (double w : {0.001, 0.3, 1.0, 3.0, 1000.0})
            EXPECT_NEAR(magnitude(p, w), 1.0, tolerance)
                << "shelf type " << type << " subtype " << subtype << " f " << frequency << " w " << w;
        }
  // The models whose 0 dB setting is the constant 1 outright.
  for (const Sections& p :
       {shelf(kBandLowShelf, kShelf550, 0.0, 100.0), shelf(kBandHighShelf, kShelf550, 0.0, 8000.0),
        shelf(kBandLowShelf, kShelfPultecBoost, -6.0, 60.0, 1.0, 0.0),
        shelf(kBandHighShelf, kShelfPultecCut, 0.0, 8000.0),
        shelf(kBandLowShelf, kShelfPultecCut, 0.0, 60.0, 1.0, 0.0)}) {
    ASSERT_EQ(p.count, 1);
    EXPECT_TRUE(isConstant(p.s[0]));
    EXPECT_EQ(p.s[0].b2 / p.s[0].a2, 1.0);
  }
}

// Boost and cut of the same size are exact inverses for the models built symmetric in the gain.
TEST(PeakShelf, BoostAndCutMirror) {
  struct Case {
    int type;
    int subtype;
  };
  const Case cases[] = {
      {kBandPeak, kPeakQvn},
      {kBandPeak, kPeak4kg},
      {kBandPeak, kPeakOx3},
      {kBandPeak, kPeak110},
      {kBandPeak, kPeak550},
      {kBandPeak, kPeak88},
      {kBandPeak, kPeak32},
      {kBandPeak, kPeakFlatTop},
      {kBandPeak, kPeak250},
      {kBandLowShelf, kShelfQvn},
      {kBandHighShelf, kShelfQvn},
      {kBandLowShelf, kShelf110},
      {kBandHighShelf, kShelf110},
      {kBandLowShelf, kShelf550},
      {kBandHighShelf, kShelf550},
      {kBandLowShelf, kShelfFirstOrder},
      {kBandHighShelf, kShelfFirstOrder},
      {kBandLowShelf, kShelfTilt},
      {kBandHighShelf, kShelfTilt},
      {kBandHighShelf, kShelf4kg},
  };
  for (const Case& c : cases)
    for (double gain : {3.0, 12.0, 18.0})
      for (double q : {0.5, 1.0, 4.0})
        for (double shift : {0.0, 60.0}) {
          const bool isPeak = c.type == kBandPeak;
          const Sections boost = isPeak ? peak(c.type, c.subtype, gain, q, shift)
                                        : shelf(c.type, c.subtype, gain, 1000.0, q, shift);
          const Sections cut = isPeak ? peak(c.type, c.subtype, -gain, q, shift)
                                      : shelf(c.type, c.subtype, -gain, 1000.0, q, shift);
          for (double w : {0.01, 0.4, 1.0, 2.5, 100.0})
            EXPECT_NEAR(dB(boost, w) + dB(cut, w), 0.0, 1e-9) << "type " << c.type << " subtype " << c.subtype
                                                              << " gain " << gain << " q " << q << " w " << w;
        }
}

// The bell, whatever its Q law, and the band-pass reach the gain exactly at the centre.
TEST(PeakShelf, CentreGainEqualsGainParameter) {
  const int bellSubtypes[] = {kPeakQvn, kPeakOx1, kPeakOx2, kPeakOx3,         kPeakOx4, kPeak550,
                              kPeak88,  kPeak32,  kPeakEE,  kPeakButterworth, 14,       31};
  for (double gain : {-18.0, -6.0, 6.0, 18.0})
    for (double q : {0.3, 1.0, 8.0})
      for (double shift : {-50.0, 0.0, 50.0}) {
        for (int subtype : bellSubtypes)
          EXPECT_NEAR(dB(peak(kBandPeak, subtype, gain, q, shift), 1.0), gain, 1e-9)
              << "subtype " << subtype << " gain " << gain << " q " << q;
        for (int subtype = 0; subtype < kPeakSubtypeCount; ++subtype) {
          if (subtype == kPeak110) continue;  // its law replaces the amplitude
          EXPECT_NEAR(dB(peak(kBandBandPass, subtype, gain, q, shift), 1.0), gain, 1e-9)
              << "band-pass subtype " << subtype;
        }
      }
}

// QVN, First Order and Tilt shelves reach the gain at their far end; Tilt is ±gain at the two ends
// and 0 dB at the band frequency.
TEST(PeakShelf, ShelfAsymptotes) {
  for (double gain : {-18.0, -5.0, 7.0, 18.0})
    for (double q : {0.3, 0.707, 2.0}) {
      for (int subtype : {kShelfQvn, kShelfFirstOrder, kShelfTilt}) {
        const Sections low = shelf(kBandLowShelf, subtype, gain, 1000.0, q, 40.0);
        const Sections high = shelf(kBandHighShelf, subtype, gain, 1000.0, q, 40.0);
        EXPECT_NEAR(dB(low, 1e-7), gain, 1e-6) << subtype;
        EXPECT_NEAR(dB(high, 1e7), gain, 1e-6) << subtype;
        const double otherEnd = subtype == kShelfTilt ? -gain : 0.0;
        EXPECT_NEAR(dB(low, 1e7), otherEnd, 1e-6) << subtype;
        EXPECT_NEAR(dB(high, 1e-7), otherEnd, 1e-6) << subtype;
      }
      EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelfTilt, gain, 1000.0), 1.0), 0.0, 1e-12);
      EXPECT_NEAR(dB(shelf(kBandHighShelf, kShelfTilt, gain, 1000.0), 1.0), 0.0, 1e-12);
    }
  // Below the corner Q the QVN shelf's shift does nothing.
  for (double shift : {-100.0, 50.0}) {
    const Sections a = shelf(kBandLowShelf, kShelfQvn, 9.0, 1000.0, 0.5, shift);
    const Sections b = shelf(kBandLowShelf, kShelfQvn, 9.0, 1000.0, 0.5, 0.0);
    EXPECT_EQ(a.s[0].b1, b.s[0].b1);
    EXPECT_EQ(a.s[0].a1, b.s[0].a1);
  }
}

// The circuit models' own end gains, from their component values.
TEST(PeakShelf, CircuitEndGains) {
  auto dBof = [](double ratio) { return 20.0 * std::log10(ratio); };
  // "550": 1 + Ra/Rb at the 12 dB step; a cut is the inverse; between steps both resistors interpolate.
  EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelf550, 12.0, 100.0), 1e-6), dBof(1.0 + 23180.0 / 6340.0), 1e-9);
  EXPECT_NEAR(dB(shelf(kBandHighShelf, kShelf550, 12.0, 8000.0), 1e6), dBof(1.0 + 23180.0 / 6650.0), 1e-9);
  EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelf550, -12.0, 100.0), 1e-6), -dBof(1.0 + 23180.0 / 6340.0), 1e-9);
  const double ra7 = 13780.0 + (18310.0 - 13780.0) / 3.0;
  const double rb7 = 12810.0 + (8890.0 - 12810.0) / 3.0;
  EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelf550, 7.0, 100.0), 1e-6), dBof(1.0 + ra7 / rb7), 1e-9);
  // Its time constant uses the capacitor interpolated at the band frequency (150 Hz: between 100 and 200).
  EXPECT_NEAR(shelf(kBandLowShelf, kShelf550, 12.0, 150.0).s[0].b2,
              2.0 * std::numbers::pi * 150.0 * 32.5 * 23180.0 * 1e-9, 1e-12);

  // "110" high shelf: the pot position is solved so that the top end is exactly the gain.
  for (double gain : {-18.0, -4.0, 6.0, 18.0})
    for (double frequency : {2000.0, 5000.0, 12000.0, 20000.0})
      EXPECT_NEAR(dB(shelf(kBandHighShelf, kShelf110, gain, frequency), 1e6), gain, 1e-9) << gain;
  // "110" low shelf: the constant terms' ratio (e + 3.4)/(f + 3.4) of the two quartics.
  const double G = (12.0 + 18.0) / 36.0;
  EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelf110, 12.0, 100.0), 1e-7),
              dBof((22.0 * G + 3.4) / (22.0 * (1.0 - G) + 3.4)), 1e-6);
  EXPECT_NEAR(dB(shelf(kBandLowShelf, kShelf110, 12.0, 100.0), 1e7), 0.0, 1e-6);

  // Pultec high boost: the resonance at the band frequency, damped by the bandwidth.
  for (double boost : {0.25, 1.0})
    for (double bandwidth : {0.0, 0.5, 1.0}) {
      const double ra = boost * 10000.0;
      const double rg = (1.0 - bandwidth) * 2200.0;
      const double peakGain = (rg + ra) / ((1.0 - 3.0 * ra / 32750.0) * ra + rg);
      const Sections p =
          shelf(kBandHighShelf, kShelfPultecBoost, boost * 18.0, 7000.0, 0.4 + 9.6 * bandwidth);
      EXPECT_NEAR(magnitude(p, 1.0), peakGain, 1e-9) << boost << " " << bandwidth;
      EXPECT_NEAR(magnitude(p, 1e-5), 1.0, 1e-6);
      EXPECT_NEAR(magnitude(p, 1e5), 1.0, 1e-6);
    }
  // Pultec low shelf: boost alone lifts DC to 13.1·(12000a + 1e7)/(12000a + 1.31e8); the cut alone
  // lowers it to 1.31e8/(1.31e8 + 11000b).
  const double a = 10000.0;
  EXPECT_NEAR(magnitude(shelf(kBandLowShelf, kShelfPultecBoost, 18.0, 60.0, 1.0, 0.0), 1e-7),
              13.1 * (12000.0 * a + 1e7) / (12000.0 * a + 1.31e8), 1e-9);
  const double b = 100000.0;
  EXPECT_NEAR(magnitude(shelf(kBandLowShelf, kShelfPultecCut, -18.0, 60.0, 1.0, 0.0), 1e-7),
              1.31e8 / (1.31e8 + 11000.0 * b), 1e-9);
  // Pultec high cut at full cut: the top end falls to num/den.
  EXPECT_NEAR(magnitude(shelf(kBandHighShelf, kShelfPultecCut, -18.0, 8000.0), 1e7),
              75000.0 * 13.1 / ((4400.0 * 1000.0 + 393000.0) * 2.5), 1e-9);
}

// Switched components: the next step at or above the band frequency, the last step beyond the table.
TEST(PeakShelf, CircuitStepSelection) {
  struct Case {
    double frequency;
    double capacitor;  // nF
    double inductor;   // mH
  };
  const Case cases[] = {{1000.0, 15.0, 175.0}, {3000.0, 15.0, 175.0}, {4000.0, 15.0, 100.0},
                        {4001.0, 10.0, 90.0},  {9000.0, 6.8, 35.0},   {30000.0, 3.3, 19.0}};
  for (const Case& c : cases) {
    AnalogSection s;
    buildPultecHighBoost(&s, 0.5, 0.5, c.frequency);
    // The damping relative to the resonance depends on the selected parts only: (rg + ra)·√(C/L).
    const double damping = s.b1 / std::sqrt(s.b0 * s.b2);
    EXPECT_NEAR(damping, (1100.0 + 5000.0) * std::sqrt(c.capacitor * 1e-9 / (c.inductor * 1e-3)), 1e-9)
        << c.frequency;
    EXPECT_NEAR(std::sqrt(s.b0 / s.b2), 2.0 * std::numbers::pi * c.frequency, 1e-6 * c.frequency);
  }
  // Zero boost with the widest bandwidth leaves both dampings at 0: the section is the constant 1, not a
  // pair of poles on the axis.
  AnalogSection s;
  buildPultecHighBoost(&s, 0.0, 1.0, 5000.0);
  EXPECT_TRUE(isConstant(s));
  EXPECT_EQ(s.b2, s.a2);
}

TEST(PeakShelf, QLawsAndTrueQ) {
  auto trueQ = [](int type, int subtype, float gain, float q, float shift) {
    EqTestBand band;
    band.setType(type);
    band.setSubtype(subtype);
    band.setGain(gain);
    band.setQ(q);
    band.setShift(shift);
    return band.getTrueQ();
  };
  EXPECT_NEAR(trueQ(kBandPeak, kPeakEE, 12.0f, 1.0f, 0.0f), 1.0 / std::pow(10.0, 12.0 / 40.0), 1e-6);
  EXPECT_NEAR(trueQ(kBandPeak, kPeakEE, 12.0f, 1.0f, 0.0f), 0.501, 1e-3);
  for (int type : {kBandHighPass, kBandLowShelf, kBandHighShelf, kBandNotch, kBandLowPass, kBandAllPass})
    EXPECT_EQ(trueQ(type, kPeakEE, 12.0f, 2.5f, 30.0f), 2.5f) << type;
  // Subtypes without a law, in the table or beyond it, keep the band Q.
  for (int subtype : {int{kPeak4kg}, int{kPeakFlatTop}, int{kPeakButterworth}, int{kPeak250}, 14, 31, -1})
    EXPECT_EQ(trueQ(kBandPeak, subtype, 9.0f, 3.0f, 20.0f), 3.0f) << subtype;
  // QVN: shift 0 keeps the Q at every gain; with a shift boost and cut of one size agree, and the Q
  // moves away from the band Q as the gain grows, up for a positive shift and down for a negative one.
  for (float gain : {-18.0f, -3.0f, 3.0f, 18.0f})
    EXPECT_NEAR(trueQ(kBandPeak, kPeakQvn, gain, 2.0f, 0.0f), 2.0, 1e-5);
  EXPECT_NEAR(trueQ(kBandPeak, kPeakQvn, 6.0f, 2.0f, 50.0f), trueQ(kBandPeak, kPeakQvn, -6.0f, 2.0f, 50.0f),
              1e-5);
  EXPECT_GT(trueQ(kBandPeak, kPeakQvn, 6.0f, 2.0f, 50.0f), 2.0f);
  EXPECT_GT(trueQ(kBandPeak, kPeakQvn, 12.0f, 2.0f, 50.0f), trueQ(kBandPeak, kPeakQvn, 6.0f, 2.0f, 50.0f));
  EXPECT_LT(trueQ(kBandPeak, kPeakQvn, 12.0f, 2.0f, -50.0f), trueQ(kBandPeak, kPeakQvn, 6.0f, 2.0f, -50.0f));
  EXPECT_LT(trueQ(kBandPeak, kPeakQvn, 6.0f, 2.0f, -50.0f), 2.0f);
  // The 0 dB cases: "Ox" laws answer 1, "550" and QVN the band Q.
  for (int subtype : {kPeakOx1, kPeakOx2, kPeakOx3, kPeakOx4}) {
    double g = 1.0;
    EXPECT_EQ(peakQLaw(subtype, g, 3.0, 1.0), 1.0) << subtype;
  }
  double g = 1.0;
  EXPECT_EQ(peakQLaw(kPeak550, g, 3.0, 1.0), 3.0);
  EXPECT_EQ(peakQLaw(kPeakQvn, g, 3.0, 0.5), 3.0);
  // "550": q·√((e − 1)/e) with e the linear centre gain or its inverse.
  g = std::pow(10.0, 12.0 / 40.0);
  const double e = g * g;
  EXPECT_NEAR(peakQLaw(kPeak550, g, 2.0, 1.0), 2.0 * std::sqrt((e - 1.0) / e), 1e-12);
  // "110" replaces the amplitude too, and its centre gain follows the circuit rather than the parameter.
  g = std::pow(10.0, 12.0 / 40.0);
  peakQLaw(kPeak110, g, 2.0, 1.0);
  EXPECT_NE(g, std::pow(10.0, 12.0 / 40.0));
  // Each "Ox" law puts the bell's band-edge gain where it says: at the lower edge of a bell of Q q.
  for (double gain : {-12.0, 12.0}) {
    double amp = std::pow(10.0, gain / 40.0);
    const double q = 1.5;
    const double qe = peakQLaw(kPeakOx3, amp, q, 1.0);
    const double d = amp * amp;
    const double w = 2.0 * q / (1.0 + std::sqrt(4.0 * q * q + 1.0));
    Sections bell;
    bell.count = 1;
    bell.s[0] = {1.0, amp / qe, 1.0, 1.0, 1.0 / (qe * amp), 1.0};
    EXPECT_NEAR(magnitude(bell, w), std::pow(d, 0.83205), 1e-9) << gain;
  }
}

TEST(PeakShelf, NamedPeakShapes) {
  // "EE" at +12 dB, Q 1: the numerator's damping carries the whole gain.
  const Sections ee = peak(kBandPeak, kPeakEE, 12.0, 1.0);
  EXPECT_NEAR(ee.s[0].b1, std::pow(10.0, 12.0 / 20.0), 1e-12);
  EXPECT_NEAR(ee.s[0].a1, 1.0, 1e-12);
  EXPECT_NEAR(ee.s[0].b1, 3.98, 0.01);

  // "FlatTop" without soften: two identical half-gain bells at the band frequency.
  for (double shift : {-50.0, 0.0}) {
    const Sections ft = peak(kBandPeak, kPeakFlatTop, 10.0, 2.0, shift);
    ASSERT_EQ(ft.count, 2);
    const Sections half = peak(kBandPeak, kPeakQvn, 5.0, 2.0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(ft.s[i].b1, half.s[0].b1, 1e-12);
      EXPECT_NEAR(ft.s[i].a1, half.s[0].a1, 1e-12);
      EXPECT_EQ(ft.s[i].b0, 1.0);
    }
  }
  // With soften the two bells split to reciprocal frequencies.
  const Sections soft = peak(kBandPeak, kPeakFlatTop, 10.0, 2.0, 100.0);
  EXPECT_GT(soft.s[0].a0, 1.0);
  EXPECT_NEAR(soft.s[0].a0 * soft.s[1].a0, 1.0, 1e-12);

  // "Butterworth": numerator and denominator frequencies are reciprocal pairs.
  for (double gain : {-12.0, 12.0}) {
    const Sections bw = peak(kBandPeak, kPeakButterworth, gain, 1.0);
    ASSERT_EQ(bw.count, 2);
    EXPECT_NEAR(bw.s[0].b0 * bw.s[1].b0, 1.0, 1e-12);
    EXPECT_NEAR(bw.s[0].a0 * bw.s[1].a0, 1.0, 1e-12);
  }

  // "4kg": the circuit's centre sits at √(4.84e8/(Ra·Rb + 4.84e8)), √0.8 at the centre position.
  for (double gain : {-18.0, 0.0, 9.0, 18.0}) {
    const Sections k = peak(kBandPeak, kPeak4kg, gain, 1.0);
    const double G = (gain + 18.0) / 36.0;
    const double RaRb = (1.0 - G) * 22000.0 * G * 22000.0;
    EXPECT_NEAR(std::sqrt(k.s[0].a0 / k.s[0].a2), std::sqrt(4.84e8 / (RaRb + 4.84e8)), 1e-12) << gain;
  }
  // Its gain position is clamped: beyond ±18 dB the circuit stays at its end.
  const Sections end = peak(kBandPeak, kPeak4kg, 18.0, 1.0);
  const Sections beyond = peak(kBandPeak, kPeak4kg, 30.0, 1.0);
  EXPECT_EQ(end.s[0].b1, beyond.s[0].b1);
}
