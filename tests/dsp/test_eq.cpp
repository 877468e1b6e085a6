/*
 * Exercises the parameter side of an equaliser band: defaults, change tracking, the analog
 * prototype, and the magnitude, phase and control-flag answers. Setters store values and raise the
 * dirty flag, computePrototype turns the stored values into second-order sections, and the analog
 * queries evaluate such sections at a frequency in hertz. Expected values are exact literals where
 * the arithmetic allows it, and otherwise an independent complex evaluation of the same sections.
 * A new band starts dirty and bypassed, so tests call clearDirty before checking a setter and
 * setBypass(0) or force before expecting a real curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/EQ.h"
#include "dsp/PassFamilies.h"
#include "tests/dsp/EqTestBand.h"

namespace {

using TestBand = EqTestBand;

using Complex = std::complex<double>;

// Evaluates one section at s, with the degree encoded by trailing zeros: when b0 and a0 are both 0
// the section is first order with b2 and a2 as the factors of s, and when b1 and a1 are 0 as well
// it is the constant b2/a2. Treating {0, 2, 0, 1, 2, 0} as a quadratic would give the numerator a
// stray factor s that only happens to cancel. There is no guard against a zero denominator here.
Complex sectionValue(const AnalogSection& x, Complex s) {
  if (x.b0 == 0.0 && x.a0 == 0.0) {
    if (x.b1 == 0.0 && x.a1 == 0.0) return x.b2 / x.a2;
    return (x.b2 * s + x.b1) / (x.a2 * s + x.a1);
  }
  return (x.b2 * s * s + x.b1 * s + x.b0) / (x.a2 * s * s + x.a1 * s + x.a0);
}

// Flattens a section so that a single comparison covers all six values exactly and a failure
// prints them. The order matches the brace initialisers used below.
std::vector<double> coefficients(const AnalogSection& s) { return {s.b2, s.b1, s.b0, s.a2, s.a1, s.a0}; }

// Folds a phase difference into [−π, π], so two phases a whole number of turns apart compare as
// equal. Section phases of 2 + 2 + 2 = 6 rad and an std::arg of 6 − 2π differ by 2π, which folds
// to 0.
double wrap(double phase) { return std::remainder(phase, 2.0 * std::numbers::pi); }

}  // namespace

TEST(EQ, Defaults) {
  TestBand band;
  EXPECT_EQ(band.getType(), kBandFlat);
  EXPECT_EQ(band.getSubtype(), 0);
  EXPECT_EQ(band.getOrder(), 2);
  EXPECT_EQ(band.getBypass(), 1);
  // The flat flag is separate from the type: the type is kBandFlat here and the flag is still 0.
  EXPECT_EQ(band.isFlat(), 0);
  EXPECT_EQ(band.getFrequency(), 1000.0f);
  EXPECT_EQ(band.getGain(), 0.0f);
  EXPECT_EQ(band.getQ(), 0.707f);
  EXPECT_EQ(band.getShift(), 0.5f);
  EXPECT_EQ(band.getPhase(), 1.0f);
  EXPECT_EQ(band.storedSampleRate(), 44100.0f);
  EXPECT_FALSE(band.isParallel());
  EXPECT_TRUE(band.isDirty());
  EXPECT_TRUE(band.ownPrototypeChanged());
  EXPECT_EQ(band.ownPrototype().count, 1);
  EXPECT_EQ(coefficients(band.ownPrototype().sections[0]), coefficients(AnalogSection::unity()));
}

// Every setter: the same value leaves a clean band clean, another value or NaN marks it dirty, and the
// float setters report the change.
TEST(EQ, SettersTrackChanges) {
  struct Setter {
    const char* name;
    std::function<bool(TestBand&)> same;
    std::function<bool(TestBand&)> other;
    bool reports;  // returns whether it changed
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each "same" value must repeat the default checked above, or the clean-band check fails. Pairs
  // such as 0.707 and 0.7071 also show that a small difference still counts as a change.
  const std::vector<Setter> setters = {
      {"bypass",
       [](TestBand& b) {
         // The returned true only fills the signature; with reports set to false it is not
         // checked.
         b.setBypass(1);
         return true;
       },
       [](TestBand& b) {
         b.setBypass(0);
         return true;
       },
       false},
      {"type",
       [](TestBand& b) {
         b.setType(0);
         return true;
       },
       [](TestBand& b) {
         b.setType(3);
         return true;
       },
       false},
      {"subtype",
       [](TestBand& b) {
         b.setSubtype(0);
         return true;
       },
       [](TestBand& b) {
         b.setSubtype(4);
         return true;
       },
       false},
      {"order",
       [](TestBand& b) {
         b.setOrder(2);
         return true;
       },
       [](TestBand& b) {
         b.setOrder(8);
         return true;
       },
       false},
      {"parallel",
       [](TestBand& b) {
         b.setParallel(false);
         return true;
       },
       [](TestBand& b) {
         b.setParallel(true);
         return true;
       },
       false},
      {"frequency", [](TestBand& b) { return b.setFrequency(1000.0f); },
       [](TestBand& b) { return b.setFrequency(1000.5f); }, true},
      {"gain", [](TestBand& b) { return b.setGain(0.0f); }, [](TestBand& b) { return b.setGain(-0.25f); },
       true},
      {"q", [](TestBand& b) { return b.setQ(0.707f); }, [](TestBand& b) { return b.setQ(0.7071f); }, true},
      {"shift", [](TestBand& b) { return b.setShift(0.5f); }, [](TestBand& b) { return b.setShift(-20.0f); },
       true},
      {"phase", [](TestBand& b) { return b.setPhase(1.0f); }, [](TestBand& b) { return b.setPhase(0.0f); },
       true},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.name);
    TestBand band;
    // A new band is already dirty, so without this neither check of the flag would say anything
    // about the setter.
    band.clearDirty();
    const bool sameResult = s.same(band);
    EXPECT_FALSE(band.isDirty());
    if (s.reports) {
      EXPECT_FALSE(sameResult);
    }
    const bool otherResult = s.other(band);
    EXPECT_TRUE(band.isDirty());
    if (s.reports) {
      EXPECT_TRUE(otherResult);
    }
    // A later unchanged value never clears the flag; only the design does.
    s.other(band);
    EXPECT_TRUE(band.isDirty());
  }

  // NaN is a change every time, so a band that was fed NaN is never taken as up to date.
  const std::vector<std::function<bool(TestBand&, float)>> floatSetters = {
      [](TestBand& b, float v) { return b.setFrequency(v); },
      [](TestBand& b, float v) { return b.setGain(v); },
      [](TestBand& b, float v) { return b.setQ(v); },
      [](TestBand& b, float v) { return b.setShift(v); },
      [](TestBand& b, float v) { return b.setPhase(v); },
  };
  for (const auto& set : floatSetters) {
    TestBand band;
    band.clearDirty();
    EXPECT_TRUE(set(band, nan));
    EXPECT_TRUE(band.isDirty());
    band.clearDirty();
    // The stored value is now NaN too, and NaN compares unequal even to itself, so the repeat has
    // to count as a change.
    EXPECT_TRUE(set(band, nan));
    EXPECT_TRUE(band.isDirty());
    band.clearDirty();
    // Leaving NaN is a change as well, even for phase, where 1.0 is the default, because the
    // comparison is with the stored NaN.
    EXPECT_TRUE(set(band, 1.0f));
    EXPECT_TRUE(band.isDirty());
  }
  TestBand band;
  band.clearDirty();
  band.setSampleRate(nan);
  EXPECT_TRUE(band.isDirty());
}

TEST(EQ, SampleRateAlwaysClearsHistory) {
  TestBand band;
  band.clearDirty();
  // 44100 is the default rate, so the band stays clean, yet the reset count still goes up.
  band.setSampleRate(44100.0f);
  EXPECT_FALSE(band.isDirty());
  EXPECT_EQ(band.resets, 1);
  band.setSampleRate(48000.0f);
  EXPECT_TRUE(band.isDirty());
  EXPECT_EQ(band.resets, 2);
  EXPECT_EQ(band.storedSampleRate(), 48000.0f);
}

TEST(EQ, SetFlatLeavesDirtyAlone) {
  TestBand band;
  band.clearDirty();
  band.setFlat(1);
  EXPECT_EQ(band.isFlat(), 1);
  EXPECT_FALSE(band.isDirty());
}

// Without force a bypassed band is one unity section; forced, the views see its real curve. Neither
// touches the band's own prototype.
TEST(EQ, BypassAndForce) {
  TestBand band;
  band.setType(kBandNotch);
  band.setQ(2.0f);
  AnalogPrototype p = AnalogPrototype::unity();
  // A stale count, so the check below proves that the call sets the count itself and does not rely
  // on what the caller passed in.
  p.count = 3;
  band.computePrototype(p, false);
  ASSERT_EQ(p.count, 1);
  EXPECT_EQ(coefficients(p.sections[0]), coefficients(AnalogSection::unity()));
  EXPECT_DOUBLE_EQ(band.getAnalogMagnitude(1000.0, false), 1.0);

  band.computePrototype(p, true);
  ASSERT_EQ(p.count, 1);
  // A notch is (s² + f0²) / (s² + (f0/Q)·s + f0²) with s in hertz, without a factor 2π: f0 = 1000
  // and Q = 2 give 1000² = 1e6 and 1000/2 = 500, all exact in a double.
  EXPECT_EQ(coefficients(p.sections[0]), (std::vector<double>{1.0, 0.0, 1e6, 1.0, 500.0, 1e6}));
  EXPECT_EQ(band.getAnalogMagnitude(1000.0, true), 0.0);
  EXPECT_EQ(coefficients(band.ownPrototype().sections[0]), coefficients(AnalogSection::unity()));

  band.setBypass(0);
  band.computePrototype(p, false);
  EXPECT_EQ(p.sections[0].a1, 500.0);
}

TEST(EQ, NotchAllPassAndUnknownTypes) {
  TestBand band;
  band.setBypass(0);
  band.setType(kBandNotch);
  band.setQ(2.0f);
  band.setFrequency(1000.0f);
  // Numerator exactly 0 at the centre, denominator not.
  EXPECT_EQ(band.getAnalogMagnitude(1000.0, false), 0.0);
  // At 10 Hz the real part is 1e6 − 100 = 999900 and the damping term 500·10 = 5000, so the
  // magnitude falls short of 1 by about 1.25e-5, inside the tolerance.
  EXPECT_NEAR(band.getAnalogMagnitude(10.0, false), 1.0, 1e-4);
  EXPECT_NEAR(band.getAnalogMagnitude(1e5, false), 1.0, 1e-4);

  band.setType(kBandAllPass);
  band.setQ(0.9f);
  for (double f : {1.0, 100.0, 999.0, 1000.0, 1001.0, 20000.0})
    EXPECT_NEAR(band.getAnalogMagnitude(f, false), 1.0, 1e-12) << f;
  // Each section's phase lies in (−π, π]: from 0 down towards −π below the band, from +π down to 0 above.
  EXPECT_NEAR(band.getAnalogPhase(1.0), 0.0, 0.01);
  // The phase jumps by 2π at the centre: about −3.105 at 990 Hz and +3.106 at 1010 Hz.
  EXPECT_LT(band.getAnalogPhase(990.0), -2.9);
  EXPECT_GT(band.getAnalogPhase(1010.0), 2.9);
  EXPECT_NEAR(band.getAnalogPhase(1e6), 0.0, 0.01);
  double previous = band.getAnalogPhase(10.0);
  // The sweep stops short of the centre because the jump there would break the strict fall.
  for (double f = 20.0; f < 990.0; f *= 1.1) {
    const double phase = band.getAnalogPhase(f);
    EXPECT_LT(phase, previous) << f;
    previous = phase;
  }

  for (int type : {9, -1, 100}) {
    band.setType(type);
    AnalogPrototype p = AnalogPrototype::unity();
    band.computePrototype(p, false);
    // An unknown type yields no sections at all, unlike bypass, which yields one unity section.
    // The empty product still gives magnitude 1 and phase 0.
    EXPECT_EQ(p.count, 0) << type;
    EXPECT_EQ(band.getAnalogMagnitude(500.0, false), 1.0);
    EXPECT_EQ(band.getAnalogPhase(500.0), 0.0);
  }
  band.setType(kBandFlat);
  EXPECT_EQ(band.getAnalogMagnitude(500.0, false), 1.0);
}

// The band's magnitude and phase equal a direct complex evaluation of the family's normalised sections
// at f / f0, for pass bands of every family and order in both directions.
TEST(EQ, PassBandQueriesMatchDirectEvaluation) {
  TestBand band;
  band.setBypass(0);
  band.setFrequency(700.0f);
  // 700 and 1.5 are exact in float, so the double literals used for the reference below equal what
  // the band stores.
  band.setQ(1.5f);
  for (int type : {kBandLowPass, kBandHighPass})
    for (int subtype = 0; subtype < 10; ++subtype)
      for (int order = 1; order <= 8; ++order) {
        band.setType(type);
        band.setSubtype(subtype);
        band.setOrder(order);
        AnalogSection normalised[kMaxAnalogSections];
        const int count = buildPassPrototype(normalised, type, subtype, 1.5, order, 0.0);
        AnalogPrototype p;
        band.computePrototype(p, false);
        ASSERT_EQ(p.count, count);
        for (double f : {20.0, 350.0, 700.0, 1400.0, 19000.0}) {
          Complex h = 1.0;
          // The sections are normalised to a corner of 1, so the frequency is divided by f0: 350
          // Hz is evaluated at s = 0.5j.
          for (int i = 0; i < count; ++i) h *= sectionValue(normalised[i], Complex(0.0, f / 700.0));
          SCOPED_TRACE("type " + std::to_string(type) + " subtype " + std::to_string(subtype) + " order " +
                       std::to_string(order) + " f " + std::to_string(f));
          // The tolerance is relative because stop-band values can be tiny; the added 1e-300 keeps
          // it above zero when the reference itself is 0.
          EXPECT_NEAR(band.getAnalogMagnitude(f, false), std::abs(h), 1e-9 * std::abs(h) + 1e-300);
          // The band's phase can run past one turn when several sections add up, while std::arg of
          // the product cannot, hence the wrap.
          EXPECT_NEAR(wrap(band.getAnalogPhase(f) - std::arg(h)), 0.0, 1e-9);
        }
      }
}

TEST(EQ, ScaleSectionsToFrequency) {
  AnalogSection s[2] = {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {1.0, 2.0, 0.0, 4.0, 5.0, 0.0}};
  // b1 and a1 are multiplied by the frequency and b0 and a0 by its square, so 2 becomes 20 and 3
  // becomes 300. Zeros stay zero, which keeps the first-order form of the second section
  // recognisable.
  scaleSectionsToFrequency(3, s, 10.0);  // (3 + 1) / 2 = 2 sections
  EXPECT_EQ(coefficients(s[0]), (std::vector<double>{1.0, 20.0, 300.0, 4.0, 50.0, 600.0}));
  EXPECT_EQ(coefficients(s[1]), (std::vector<double>{1.0, 20.0, 0.0, 4.0, 50.0, 0.0}));
  // This scales the already scaled values in place: 20·0.5 = 10 and 300·0.25 = 75. Order 1 gives
  // (1 + 1) / 2 = 1 section, so the second must stay as it was.
  scaleSectionsToFrequency(1, s, 0.5);  // one section only
  EXPECT_EQ(coefficients(s[0]), (std::vector<double>{1.0, 10.0, 75.0, 4.0, 25.0, 150.0}));
  EXPECT_EQ(coefficients(s[1]), (std::vector<double>{1.0, 20.0, 0.0, 4.0, 50.0, 0.0}));
}

// A zero denominator answers 1 over a zero numerator and 0 otherwise; a constant section is b2/a2.
TEST(EQ, MagnitudeOfDegenerateSections) {
  struct Case {
    AnalogSection section;
    double hz;
    double magnitude;
  };
  // The frequency enters as s = j·hz, so at 2 the term s² + 4 vanishes. In the last row the
  // section is first order: 2 / (2j + 2) has magnitude 2/√8 = √0.5.
  const Case cases[] = {
      {{1.0, 0.0, 4.0, 1.0, 0.0, 4.0}, 2.0, 1.0},   // 0/0 at the shared resonance
      {{1.0, 1.0, 4.0, 1.0, 0.0, 4.0}, 2.0, 0.0},   // x/0
      {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 10.0, 1.0},  // all zero: 0/0
      {{3.0, 0.0, 0.0, 2.0, 0.0, 0.0}, 10.0, 1.5},  // constant
      {{0.0, 2.0, 0.0, 1.0, 2.0, 0.0}, 2.0, std::sqrt(0.5)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(analogMagnitude(&c.section, 1, c.hz), c.magnitude);
  // With a count of 0 no section is read, so a null pointer is allowed and the empty product
  // answers.
  EXPECT_EQ(analogMagnitude(nullptr, 0, 100.0), 1.0);
  EXPECT_EQ(analogPhase(nullptr, 0, 100.0), 0.0);
}

TEST(EQ, ControlFlagsAndExtraLabels) {
  struct Case {
    int type;
    int subtype;
    BandControlFlags flags;
    const char* label;
  };
  // In these rows the label is non-empty exactly where bit 0x8 is set, and bit 0x10 appears only
  // for the low and high pass. The unknown type 9 answers like the flat band.
  const Case cases[] = {
      {kBandFlat, 0, 0x2, ""},      {kBandBandPass, 11, 0x2, ""},      {kBandAllPass, 0, 0x2, ""},
      {kBandHighPass, 0, 0x16, ""}, {kBandHighPass, 1, 0x12, ""},      {kBandHighPass, 2, 0x12, ""},
      {kBandLowPass, 3, 0x16, ""},  {kBandLowPass, 4, 0x12, ""},       {kBandLowPass, 5, 0x12, ""},
      {kBandLowPass, 6, 0x12, ""},  {kBandLowPass, 7, 0x16, ""},       {kBandHighPass, 8, 0x16, ""},
      {kBandHighPass, 9, 0x16, ""}, {kBandHighPass, 10, 0x12, ""},     {kBandLowShelf, 0, 0xF, "SHIFT"},
      {kBandLowShelf, 1, 0x3, ""},  {kBandLowShelf, 4, 0xB, "CUT"},    {kBandLowShelf, 5, 0xB, "BOOST"},
      {kBandLowShelf, 7, 0x3, ""},  {kBandHighShelf, 0, 0xF, "SHIFT"}, {kBandHighShelf, 4, 0x7, ""},
      {kBandHighShelf, 5, 0x3, ""}, {kBandPeak, 0, 0xF, "GAIN->Q"},    {kBandPeak, 1, 0x7, ""},
      {kBandPeak, 10, 0x7, ""},     {kBandPeak, 11, 0xF, "SOFTEN"},    {kBandPeak, 13, 0x7, ""},
      {kBandNotch, 0, 0x6, ""},     {kBandBandPass, 0, 0x2, ""},       {9, 0, 0x2, ""},
  };
  for (const Case& c : cases) {
    TestBand band;
    band.setType(c.type);
    band.setSubtype(c.subtype);
    EXPECT_EQ(band.getControlFlags(), c.flags) << c.type << "/" << c.subtype;
    // Converting to std::string compares the text; two char pointers would be compared by address.
    EXPECT_EQ(std::string(band.getExtraLabel()), c.label) << c.type << "/" << c.subtype;
  }
}
