/*
 * Checks the biquad magnitude fitter against responses computed independently with complex
 * arithmetic. Helpers build known sections and sample them on the fitter's own frequency grid, so
 * the right answer is known before a fit starts. The earlier tests drive FitState directly,
 * loading targets and parameters, calling error() and then reading back what it updated. The later
 * ones go through fitBiquad and judge the returned section by its response, its coefficients and
 * its pole radius. The state has to be prepared before its grid is read or targets are made from
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/MagnitudeFit.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Evaluates the section at z = e^(jw), with w in radians per sample. The leading denominator
// coefficient is taken as 1, so sections must already be normalised.
double biquadMagnitude(const BiquadSection& s, double w) {
  const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  return std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
}

// Largest pole radius of 1 + a1·z⁻¹ + a2·z⁻².
double poleRadius(double a1, double a2) {
  // The complex square root covers real and conjugate poles alike. For a1 = 0, a2 = 4 it gives 4i,
  // so the poles are ±2i and the radius is 2.
  const std::complex<double> disc = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2, 0.0));
  return std::max(std::abs((-a1 + disc) / 2.0), std::abs((-a1 - disc) / 2.0));
}

FitState preparedState() {
  FitState state;
  state.setSampleRate(44100.0);
  state.clear();
  state.prepare();
  return state;
}

// Needs a prepared state, since omega supplies the sampling points. Narrowing to float means that
// even the true section misses its own targets by rounding.
std::vector<float> targetsOf(const FitState& state, const BiquadSection& s) {
  std::vector<float> t(kFitGridSize);
  for (int k = 0; k < kFitGridSize; ++k) t[k] = static_cast<float>(biquadMagnitude(s, state.omega[k]));
  return t;
}

// A peaking biquad (cookbook form) as a convenient family of realistic sections.
BiquadSection peaking(double f0, double gainDb, double q, double fs) {
  // A is the square root of the linear peak gain, because it multiplies alpha in the numerator and
  // divides it in the denominator: at w0 the response is A². Dividing everything by a0 gives the
  // leading 1 that the section format implies.
  const double A = std::pow(10.0, gainDb / 40.0), w0 = 2.0 * kPi * f0 / fs, alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha / A;
  return {(1.0 + alpha * A) / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha * A) / a0, -2.0 * std::cos(w0) / a0,
          (1.0 - alpha / A) / a0};
}

BiquadSection lowpass(double f0, double q, double fs) {
  // The numerator is a double zero at z = −1, so the response vanishes at Nyquist. At DC numerator
  // and denominator both sum to 2(1 − c)/a0, which gives unit gain.
  const double w0 = 2.0 * kPi * f0 / fs, alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0), a0 = 1.0 + alpha;
  return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

bool finite(const BiquadSection& s) {
  return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1) &&
         std::isfinite(s.a2);
}

}  // namespace

TEST(MagnitudeFit, GridIsLogarithmicFromTwentyHertzToNyquist) {
  FitState state = preparedState();
  EXPECT_NEAR(state.omega[0], 2.0 * kPi * 20.0 / 44100.0, 1e-15);
  EXPECT_NEAR(state.omega[kFitGridSize - 1], kPi, 1e-12);
  const double ratio = state.omega[1] / state.omega[0];
  for (int k = 1; k < kFitGridSize; ++k) {
    EXPECT_NEAR(state.omega[k] / state.omega[k - 1], ratio, 1e-12);
    EXPECT_NEAR(state.cos2W[k], std::cos(2.0 * state.omega[k]), 1e-15);
    EXPECT_NEAR(state.sin2W[k], std::sin(2.0 * state.omega[k]), 1e-15);
  }
}

// Reflecting a pole to 1/r changes the magnitude only by a constant factor, so after stabilisation the
// closed-form gain makes the model fit the unstable section's own magnitude exactly.
TEST(MagnitudeFit, PolesOutsideTheCircleAreReflectedKeepingTheShape) {
  struct Case {
    double a1, a2;
  };
  // In order, the poles are 2 and 0.5; ±2i; a conjugate pair of radius 1.5; −1.4 and −1.6; 2 and
  // −1.5. This covers one or both poles outside, real and complex, on either side of zero.
  const Case cases[] = {{-2.5, 1.0}, {0.0, 4.0}, {-1.0, 2.25}, {3.0, 2.24}, {-0.5, -3.0}};
  for (const Case& c : cases) {
    FitState state = preparedState();
    const BiquadSection unstable{1.0, -0.3, 0.2, c.a1, c.a2};
    const std::vector<float> t = targetsOf(state, unstable);
    state.setTargetMagnitudes(t.data());
    // The parameters are b1, b2, a1, a2 relative to b0, which is 1 here; the overall gain is kept
    // apart from them.
    state.p[0] = -0.3;
    state.p[1] = 0.2;
    state.p[2] = c.a1;
    state.p[3] = c.a2;
    // error() writes the reflected poles back into p, so the radius check must come after this
    // call.
    const double e = state.error();
    EXPECT_LE(poleRadius(state.p[2], state.p[3]), 1.0 + 1e-12) << c.a1 << "," << c.a2;
    EXPECT_LT(e, 1e-9) << c.a1 << "," << c.a2;
  }
}

// The analytic gradient (gain held fixed) against central differences of the error.
TEST(MagnitudeFit, GradientMatchesFiniteDifferences) {
  FitState state = preparedState();
  const std::vector<float> t = targetsOf(state, peaking(1000.0, 9.0, 0.7, 44100.0));
  const double starts[][4] = {{-1.8, 0.85, -1.75, 0.8}, {0.3, -0.2, -0.5, 0.1}, {-1.0, 0.5, 0.2, 0.6}};
  for (const auto& start : starts) {
    state.setTargetMagnitudes(t.data());
    std::copy(start, start + 4, state.p);
    // error() runs first so that the gain and model belong to this start when the gradient is
    // taken and g is read.
    state.error();
    state.computeGradient();
    const double g = state.g;
    for (int i = 0; i < 4; ++i) {
      const double h = 1e-6;
      auto errorAt = [&](double offset) {
        // Each probe is a copy, so what error() changes in it does not disturb the state whose
        // gradient is being checked.
        FitState probe = state;
        probe.p[i] += offset;
        // E with the gain held at g, as the gradient assumes.
        probe.error();
        double e = 0.0;
        // model excludes the gain, hence the explicit factor g. The value returned by
        // probe.error() is ignored because it would not hold the gain at g.
        for (int k = 0; k < kFitGridSize; ++k) e += std::pow(g * probe.model[k] - probe.targets[k], 2);
        return e;
      };
      const double numeric = (errorAt(h) - errorAt(-h)) / (2.0 * h);
      // The tolerance is relative for large slopes and an absolute 1e-5 once the slope falls below
      // 1.
      EXPECT_NEAR(state.gradient[i], numeric, 1e-5 * std::max(1.0, std::fabs(numeric))) << "parameter " << i;
    }
  }
}

// Targets made by a known biquad: a fit started from a detuned section recovers the biquad's magnitude
// (and, since a minimum-phase biquad is fixed by its magnitude, its coefficients).
TEST(MagnitudeFit, RecoversKnownBiquads) {
  struct Case {
    const char* name;
    BiquadSection truth;
    BiquadSection start;
  };
  const Case cases[] = {
      {"peak +6 dB 1 kHz", peaking(1000.0, 6.0, 1.0, 44100.0), peaking(1300.0, 4.0, 1.5, 44100.0)},
      {"cut -12 dB 200 Hz", peaking(200.0, -12.0, 2.0, 44100.0), peaking(260.0, -9.0, 1.2, 44100.0)},
      {"peak +3 dB 8 kHz", peaking(8000.0, 3.0, 0.5, 44100.0), peaking(7000.0, 2.0, 0.8, 44100.0)},
      {"low-pass 5 kHz", lowpass(5000.0, 0.9, 44100.0), lowpass(4000.0, 0.7, 44100.0)},
  };
  for (const Case& c : cases) {
    FitState state = preparedState();
    const std::vector<float> t = targetsOf(state, c.truth);
    BiquadSection section = c.start;
    // The negative threshold turns off the acceptance limit, so the result shows how far the
    // search itself gets.
    fitBiquad(state, section, t.data(), -1.0, 100, 0.0);
    double worst = 0.0;
    for (int k = 0; k < kFitGridSize; ++k) {
      const double m = biquadMagnitude(section, state.omega[k]);
      // The low-pass zero at Nyquist has no level in dB; there the magnitude itself must vanish.
      worst = std::max(worst, t[k] > 1e-4f ? std::fabs(20.0 * std::log10(m / t[k])) : m * 1e3);
    }
    EXPECT_LT(worst, 0.01) << c.name;
    EXPECT_NEAR(section.a1, c.truth.a1, 1e-3) << c.name;
    EXPECT_NEAR(section.a2, c.truth.a2, 1e-3) << c.name;
    EXPECT_NEAR(section.b0, c.truth.b0, 1e-3) << c.name;
  }
}

TEST(MagnitudeFit, AcceptanceRules) {
  FitState state = preparedState();
  const BiquadSection truth = peaking(1000.0, 6.0, 1.0, 44100.0);
  const std::vector<float> t = targetsOf(state, truth);

  // Already within the tolerance: returned bit for bit, whatever the threshold.
  BiquadSection same = truth;
  // The float rounding in the targets leaves a tiny error even for the true section, so the
  // tolerance has to be above zero for this early return.
  fitBiquad(state, same, t.data(), 1.0, 50, 1e-12);
  EXPECT_TRUE(same == truth);

  // An improvement that stays above the threshold is refused; without a threshold it is taken.
  std::vector<float> impossible(kFitGridSize);
  // Neighbouring points jump between +20 dB and −20 dB, which two poles and two zeros cannot
  // follow, so the error stays far above the threshold of 1.
  for (int k = 0; k < kFitGridSize; ++k) impossible[k] = (k % 2) ? 10.0f : 0.1f;
  const BiquadSection start = peaking(3000.0, 3.0, 1.0, 44100.0);
  BiquadSection refused = start;
  fitBiquad(state, refused, impossible.data(), 1.0, 50, 0.0);
  EXPECT_TRUE(refused == start);
  BiquadSection taken = start;
  fitBiquad(state, taken, impossible.data(), -1.0, 50, 0.0);
  EXPECT_FALSE(taken == start);
  EXPECT_TRUE(finite(taken));
  EXPECT_LE(poleRadius(taken.a1, taken.a2), 1.0);
}

// Whatever it is given, the fit returns, and a section it changes is finite and stable.
TEST(MagnitudeFit, HostileInputTerminatesWithoutNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<std::vector<float>> targets;
  targets.emplace_back(kFitGridSize, 0.0f);
  targets.emplace_back(kFitGridSize, 1e30f);
  targets.emplace_back(kFitGridSize, -1.0f);
  // Together with 1e30 this probes both ends of the float range: the square of either value no
  // longer fits in a float.
  targets.emplace_back(kFitGridSize, 1e-30f);
  std::vector<float> spikes(kFitGridSize, 1.0f);
  spikes[0] = 1e20f;
  // Index 127 requires a grid of at least 128 points.
  spikes[127] = 0.0f;
  targets.push_back(spikes);
  std::vector<float> withNaN(kFitGridSize, 1.0f);
  withNaN[64] = nan;
  targets.push_back(withNaN);
  std::vector<float> withInf(kFitGridSize, 1.0f);
  withInf[3] = inf;
  targets.push_back(withInf);

  const double dnan = std::numeric_limits<double>::quiet_NaN();
  // These include b0 = 0, which cannot be divided out, a double pole on the unit circle cancelled
  // by zeros, values whose squares overflow a double, and poles at radius √50 ≈ 7.07.
  const BiquadSection sections[] = {
      {1.0, 0.0, 0.0, 0.0, 0.0},     {0.0, 1.0, 1.0, 0.5, 0.2},   {1.0, -2.0, 1.0, -2.0, 1.0},
      {1.0, 1e200, 1e200, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0, 50.0},  {1e-300, 1.0, 1.0, 0.1, 0.1},
      {1.0, dnan, 0.0, 0.0, 0.0},    {1.0, 0.0, 0.0, -1.9, 0.95},
  };
  const struct {
    double threshold;
    int limit;
    double tolerance;
  } settings[] = {{-1.0, 100, 0.0}, {1.0, 10, 1e-18}, {1.0, 50, 1e-18}};
  for (size_t ti = 0; ti < targets.size(); ++ti) {
    for (const BiquadSection& start : sections) {
      for (const auto& s : settings) {
        // A fresh state for every combination keeps a NaN from one run out of the next.
        FitState state = preparedState();
        BiquadSection section = start;
        fitBiquad(state, section, targets[ti].data(), s.threshold, s.limit, s.tolerance);
        // NaN never compares equal to itself, so an untouched NaN section would look changed; the
        // isnan test excludes that start.
        if (!(section == start) && !(std::isnan(start.b1))) {
          EXPECT_TRUE(finite(section)) << "targets " << ti;
          EXPECT_LE(poleRadius(section.a1, section.a2), 1.0 + 1e-12) << "targets " << ti;
        }
        // Applies whether or not the fit changed the section: a finite start must never come back
        // non-finite.
        if (finite(start)) {
          EXPECT_TRUE(finite(section)) << "targets " << ti;
        }
      }
    }
  }
}
