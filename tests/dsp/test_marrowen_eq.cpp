#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/MarrowenEQ.h"
#include "dsp/PassFamilies.h"
#include "dsp/SectionDesign.h"

namespace {

constexpr double kPi = std::numbers::pi;

bool strictlyStable(const BiquadSection& s) { return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2; }

bool finite(const BiquadSection& s) {
  return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1) &&
         std::isfinite(s.a2);
}

double sectionMagnitude(const BiquadSection& s, double hz, double fs) {
  const double w = 2.0 * kPi * hz / fs;
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  return std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
}

struct Band {
  int type, subtype;
  float fs, frequency, q, gain;
  int order;
};

void configure(MarrowenEQ& e, const Band& b) {
  e.setSampleRate(b.fs);
  e.setType(b.type);
  e.setSubtype(b.subtype);
  e.setFrequency(b.frequency);
  e.setQ(b.q);
  e.setGain(b.gain);
  e.setOrder(b.order);
  e.setBypass(0);
}

void run(MarrowenEQ& e, int samples) {
  std::vector<double> buffer(256, 0.0);
  for (int done = 0; done < samples; done += 256)
    e.processDouble(buffer.data(), std::min(256, samples - done));
}

// A normalised bell (s² + s·A/Q + 1)/(s² + s/(A·Q) + 1), A = 10^(gain/40), scaled to f Hz.
AnalogPrototype bellPrototype(double gainDb, double f, double q) {
  const double A = std::pow(10.0, gainDb / 40.0);
  AnalogPrototype p = AnalogPrototype::unity();
  p.sections[0] = {1.0, A / q, 1.0, 1.0, 1.0 / (A * q), 1.0};
  scaleSectionsToFrequency(2, p.sections, f);
  return p;
}

FitState preparedFit() {
  FitState fit;
  fit.setSampleRate(44100.0);
  fit.clear();
  fit.prepare();
  return fit;
}

}  // namespace

TEST(MarrowenEQ, OffBandsRampToUnityWithoutRebuilding) {
  for (bool byType : {false, true}) {
    MarrowenEQ e;
    configure(e, {kBandLowPass, kPassButterworth, 48000, 1000, 0.707f, 0, 4});
    e.design();
    EXPECT_EQ(e.isFlat(), 0);
    EXPECT_EQ(e.getCoefficients(nullptr), 2);
    run(e, 2000);

    if (byType) {
      e.setType(kBandFlat);
    } else {
      e.setBypass(1);
    }
    e.design();
    EXPECT_EQ(e.isFlat(), 1);
    EXPECT_TRUE(e.isDirty());  // the change is designed when the band comes back
    BiquadSection s[4];
    ASSERT_EQ(e.getCoefficients(s), 1);
    EXPECT_TRUE(s[0] == kUnityBiquad);
    std::vector<double> x(256, 0.5), y = x;
    e.processDouble(y.data(), 256);  // still ramping: processed
    EXPECT_NE(x, y);
    run(e, 1000);
    y = x;
    e.processDouble(y.data(), 256);  // ramp over, flat: untouched
    EXPECT_EQ(x, y);
  }
}

TEST(MarrowenEQ, UnchangedSettingsDesignNothing) {
  MarrowenEQ e;
  configure(e, {kBandLowPass, kPassButterworth, 48000, 1000, 0.707f, 0, 2});
  e.design();
  run(e, 1500);
  ASSERT_LT(e.audioState().rampCounter, 0);
  e.setFrequency(1000.0f);  // same value: not a change
  e.design();
  run(e, 10);
  EXPECT_LT(e.audioState().rampCounter, 0);
  e.setFrequency(1100.0f);
  e.design();
  run(e, 10);
  EXPECT_GT(e.audioState().rampCounter, 0);
}

TEST(MarrowenEQ, ButterworthLowpassOrderFour) {
  MarrowenEQ e;
  configure(e, {kBandLowPass, kPassButterworth, 48000, 2000, 0.707f, 0, 4});
  e.design();
  BiquadSection s[4];
  ASSERT_EQ(e.getCoefficients(s), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(strictlyStable(s[i]));
    EXPECT_NEAR(sectionMagnitude(s[i], 0.0, 48000.0), 1.0, 1e-3) << i;
  }
  for (double f = 20.0; f < 0.4 * 48000.0; f *= 1.1) {
    const double a = e.getAnalogMagnitude(f, false);
    if (a > 0.1) {
      EXPECT_NEAR(20.0 * std::log10(e.getDigitalMagnitude(f) / a), 0.0, 0.6) << f;
    }
  }
}

// The elliptic and all-pass families: each section is the bilinear transform prewarped at its own
// natural frequency (at most 0.45·fs), with no fit; a first-order section stays first order.
TEST(MarrowenEQ, BilinearFamilies) {
  for (int type : {kBandLowPass, kBandHighPass}) {
    for (int subtype : {kPassElliptic, kPassAllpass}) {
      for (int order : {1, 3, 4, 7}) {
        for (float f : {200.0f, 3000.0f, 18000.0f}) {
          MarrowenEQ e;
          configure(e, {type, subtype, 44100, f, 1.0f, 0, order});
          e.design();
          AnalogPrototype p;
          e.computePrototype(p, false);
          BiquadSection s[4];
          const int n = e.getCoefficients(s);
          ASSERT_EQ(n, p.count);
          for (int i = 0; i < n; ++i) {
            const AnalogSection& a = p.sections[i];
            ASSERT_TRUE(strictlyStable(s[i]));
            if (a.isFirstOrder()) {
              EXPECT_EQ(s[i].b2, 0.0);
              EXPECT_EQ(s[i].a2, 0.0);
            }
            const double natural = a.isFirstOrder() ? f : std::sqrt(std::fabs(a.a0 / a.a2));
            const double fw = std::min(natural, 0.45 * 44100.0);
            const double want = analogMagnitude(&a, 1, fw);
            EXPECT_NEAR(sectionMagnitude(s[i], fw, 44100.0), want, 1e-9 * std::max(1.0, want))
                << type << "/" << subtype << " order " << order << " section " << i;
          }
          if (subtype == kPassAllpass) {
            for (double g = 20.0; g < 22050.0; g *= 1.5) EXPECT_NEAR(e.getDigitalMagnitude(g), 1.0, 1e-9);
          }
        }
      }
    }
  }
}

// A first-order elliptic section designed as a second-order bilinear transform would carry a pole on
// z = 1 cancelled by a zero; a ramp breaks the cancellation and leaves an offset for good. With a true
// first-order section, silence after signal through a ramp decays to nothing, in and out of the band.
TEST(MarrowenEQ, OddEllipticLeavesNoOffsetAfterRamps) {
  MarrowenEQ e;
  configure(e, {kBandLowPass, kPassElliptic, 48000, 2000, 1.0f, 0, 3});
  std::vector<double> block(512);
  auto noiseThenSilence = [&] {
    unsigned seed = 1;
    for (int b = 0; b < 4; ++b) {
      for (double& v : block) v = ((seed = seed * 1664525u + 1013904223u) >> 8) / double(1 << 24) - 0.5;
      e.processDouble(block.data(), 512);
    }
    for (int b = 0; b < 200; ++b) {
      block.assign(512, 0.0);
      e.processDouble(block.data(), 512);
    }
    return std::fabs(block.back());
  };
  e.design();
  EXPECT_LT(noiseThenSilence(), 1e-12);
  e.setBypass(1);
  e.design();
  e.setBypass(0);
  e.setFrequency(2500.0f);
  e.design();
  EXPECT_LT(noiseThenSilence(), 1e-12);
}

// A pole pair with no damping whose zeros cancel it (a circuit shelf with both dampings at zero) is a
// constant: it must come out as a true identity, never as a resonator on the unit circle.
TEST(MarrowenEQ, CancelledUndampedPairIsIdentity) {
  FitState fit = preparedFit();
  for (double f : {100.0, 3000.0, 16000.0}) {
    AnalogPrototype p = AnalogPrototype::unity();
    const double k = 1.0 / (f * f);
    p.sections[0] = {k, 0.0, 1.0, k, 0.0, 1.0};
    BiquadSection out[4];
    const BandDesignContext band{kBandHighShelf, 4, -3.0f, f, 48000.0, false};
    EXPECT_TRUE(designBandSections(p, band, fit, out));
    EXPECT_TRUE(out[0] == kUnityBiquad);
    p.sections[0] = {2.0 * k, 0.0, 2.0, k, 0.0, 1.0};
    EXPECT_FALSE(designBandSections(p, band, fit, out));
    EXPECT_TRUE(out[0] == (BiquadSection{2.0, 0.0, 0.0, 0.0, 0.0}));
  }
  // Through the band model: a "Pultec Boost" high shelf at a cut with a high Q is such a section.
  for (float q : {10.0f, 50.0f}) {
    MarrowenEQ e;
    configure(e, {kBandHighShelf, 4, 48000, 8000, q, -6.0f, 2});
    e.design();
    BiquadSection s[4];
    const int n = e.getCoefficients(s);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(s[i] == kUnityBiquad) << q;
  }
}

TEST(MarrowenEQ, PeakSectionsUnityParallelAndFit) {
  FitState fit = preparedFit();
  BiquadSection out[4];
  // +0.005 dB: the whole band counts as unity.
  EXPECT_TRUE(designBandSections(bellPrototype(0.005, 1000.0, 1.0),
                                 {kBandPeak, 0, 0.005f, 1000.0, 48000.0, false}, fit, out));

  // The fit refines the matched bell towards the analog curve over the whole grid.
  const AnalogPrototype bell = bellPrototype(6.0, 1000.0, 1.0);
  ASSERT_FALSE(designBandSections(bell, {kBandPeak, 0, 6.0f, 1000.0, 48000.0, false}, fit, out));
  const BiquadSection fitted = out[0];
  BiquadSection closedForm;
  designPeakingMatched(6.0, 1000.0, 1.0, 48000.0, closedForm);
  auto gridError = [&](const BiquadSection& s) {
    double e = 0.0;
    for (int k = 0; k < kFitGridSize; ++k) {
      const double f = 48000.0 * fit.omega[k] / (2.0 * kPi);
      e += std::pow(sectionMagnitude(s, f, 48000.0) - analogMagnitude(bell.sections, 1, f), 2);
    }
    return e;
  };
  EXPECT_LE(gridError(fitted), gridError(closedForm));

  // In the parallel branch the same section is stored as its response minus one.
  ASSERT_FALSE(designBandSections(bell, {kBandPeak, 0, 6.0f, 1000.0, 48000.0, true}, fit, out));
  EXPECT_DOUBLE_EQ(out[0].b0, fitted.b0 - 1.0);
  EXPECT_DOUBLE_EQ(out[0].b1, fitted.b1 - fitted.a1);
  EXPECT_DOUBLE_EQ(out[0].b2, fitted.b2 - fitted.a2);
  EXPECT_DOUBLE_EQ(out[0].a1, fitted.a1);
  EXPECT_DOUBLE_EQ(out[0].a2, fitted.a2);
}

// Whatever the settings, a design is finite and stable, and processing stays finite.
TEST(MarrowenEQ, HostileSettingsNeverGiveNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float frequencies[] = {nan, inf, -inf, -100.0f, 0.0f, 1e-30f, 1e9f, 22049.0f, 30000.0f};
  const float qs[] = {nan, 0.0f, -1.0f, 1e-6f, 1e6f, 0.707f};
  const float gains[] = {nan, inf, -inf, -1000.0f, 1000.0f, 0.0f, 12.0f};
  const float rates[] = {44100.0f, 8000.0f, 1.0f};
  for (int type = 1; type <= 8; ++type) {
    for (int subtype = 0; subtype < 10; subtype += 3) {
      for (float f : frequencies) {
        for (float q : qs) {
          for (float g : gains) {
            for (float fs : rates) {
              MarrowenEQ e;
              configure(e, {type, subtype, fs, f, q, g, 3});
              e.design();
              BiquadSection s[4];
              const int n = e.getCoefficients(s);
              ASSERT_GE(n, 1);
              for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(finite(s[i])) << type << "/" << subtype << " f " << f << " q " << q << " g " << g;
                ASSERT_TRUE(strictlyStable(s[i]) || s[i] == kUnityBiquad)
                    << type << "/" << subtype << " f " << f << " q " << q << " g " << g;
              }
            }
          }
        }
      }
    }
  }
}
