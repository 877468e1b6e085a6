// The section evaluations every layer shares: the zero rule at the edges, and the short forms (the
// response alone, magnitude and response at once, terms shared across bands) giving exactly what the
// full evaluations give, since the per-frequency and the batched curves rest on them alike.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "dsp/Sections.h"

namespace {

bool sameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct ZeroCase {
  const char* name;
  AnalogSection section;
  double hz;
  double magnitude;
  std::complex<double> response;
};

// At s = j·f: a 0/0 answers magnitude 1 and response 1; a vanishing denominator alone magnitude 0 and
// response 1; a common factor s (first order) or s² (a constant) is cancelled before evaluating.
const ZeroCase kZeroCases[] = {
    {"constant 0/0", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 100.0, 1.0, {1.0, 0.0}},
    {"constant over zero", {2.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 100.0, 0.0, {1.0, 0.0}},
    {"constant gain", {2.0, 0.0, 0.0, 4.0, 0.0, 0.0}, 100.0, 0.5, {0.5, 0.0}},
    {"first order at its pole's frequency zero", {0.0, 1.0, 0.0, 1.0, 0.0, 0.0}, 0.0, 0.0, {1.0, 0.0}},
    {"first order, s cancelled", {1.0, 1.0, 0.0, 1.0, 1.0, 0.0}, 5.0, 1.0, {1.0, 0.0}},
    {"second order resonance with no damping", {0.0, 0.0, 1.0, 1.0, 0.0, 1.0}, 1.0, 0.0, {1.0, 0.0}},
};

}  // namespace

TEST(Sections, ZeroRuleTable) {
  for (const ZeroCase& c : kZeroCases) {
    SCOPED_TRACE(c.name);
    const AnalogPrototype p{
        {c.section, AnalogSection::unity(), AnalogSection::unity(), AnalogSection::unity()}, 1};
    const BandResponse r = evaluateBandResponse(p, c.hz);
    EXPECT_DOUBLE_EQ(r.magnitude, c.magnitude);
    EXPECT_DOUBLE_EQ(analogMagnitude(p.sections, 1, c.hz), c.magnitude);
    EXPECT_NEAR(r.response.real(), c.response.real(), 1e-15);
    EXPECT_NEAR(r.response.imag(), c.response.imag(), 1e-15);
  }
}

TEST(Sections, ShortFormsGiveTheFullEvaluationsToTheBit) {
  const AnalogPrototype analog{{{1.0, 300.0, 90000.0, 1.0, 150.0, 90000.0},
                                {0.5, 20.0, 0.0, 1.0, 40.0, 0.0},
                                {3.0, 0.0, 0.0, 2.0, 0.0, 0.0},
                                AnalogSection::unity()},
                               3};
  const BiquadSection digital[3] = {
      {1.02, -1.9, 0.91, -1.88, 0.93}, {0.7, 0.2, 0.0, -0.3, 0.0}, BiquadSection::unity()};
  for (double rate : {44100.0, 96000.0}) {
    for (double hz = 5.0; hz < rate / 2; hz *= 1.37) {
      SCOPED_TRACE(hz);
      const BandResponse full = evaluateBandResponse(analog, hz);
      const std::complex<double> alone = analogResponse(analog, hz);
      EXPECT_TRUE(sameBits(alone.real(), full.response.real()) &&
                  sameBits(alone.imag(), full.response.imag()));
      EXPECT_TRUE(sameBits(full.phase, analogPhase(analog.sections, analog.count, hz)));
      const AnalogProducts products = analogProducts(analog, hz);
      EXPECT_TRUE(sameBits(std::sqrt(std::norm(products.numerator) / std::norm(products.denominator)),
                           full.magnitude));

      const UnitCircleTerms t = unitCircleTerms(hz, rate);
      double re = 0.0, im = 0.0, magnitude = 0.0, fusedRe = 0.0, fusedIm = 0.0;
      digitalResponse(digital, 3, hz, rate, &re, &im);
      digitalMagnitudeAndResponseAt(digital, 3, t, &magnitude, &fusedRe, &fusedIm);
      EXPECT_TRUE(sameBits(magnitude, digitalMagnitude(digital, 3, hz, rate)));
      EXPECT_TRUE(sameBits(magnitude, digitalMagnitudeAt(digital, 3, t)));
      EXPECT_TRUE(sameBits(fusedRe, re) && sameBits(fusedIm, im));
      // The magnitude agrees with the response it comes with.
      EXPECT_NEAR(magnitude, std::hypot(re, im), 1e-12 * std::max(1.0, magnitude));
    }
  }
}
