/*
 * Turns a band's analog prototype into digital biquads for the cascade. design() rebuilds the
 * prototype when dirty is set, and designSections() passes it with the band's settings to
 * designBandSections(). There each section is scaled to rad/s; elliptic and all-pass sections go
 * straight to a bilinear transform, while the others are classified by their coefficients, given a
 * closed-form or fitted start, usually refined by fitBiquad(), and checked by guardSection(). The
 * band ends up either flat and set to unity, or with new coefficients. One fit state, set up in
 * the constructor, serves all sections, so its grid must exist before the first design.
 */
#include "dsp/MarrowenEQ.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/PassFamilies.h"
#include "dsp/SectionDesign.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFitGridRate = 44100.0;

enum class SectionClass {
  kConstant,
  kCancelledPair,
  kFirstOrder,
  kPeak,
  kBandPass,
  kNotch,
  kLowPass,
  kHighPass,
  kGeneral
};

struct FitSettings {
  double threshold;
  int limit;
  double tolerance;
};

// The first match wins, so the order of the tests matters. The arguments are the coefficients
// after division by a2. The comparisons with exact zero work because the pass builders write
// literal zeros, and a zero survives both scaling and division.
SectionClass classify(double B2, double B1, double B0, double A1, double A0) {
  if (B0 == 0.0 && A0 == 0.0) return A1 == 0.0 ? SectionClass::kConstant : SectionClass::kFirstOrder;
  // Undamped poles whose zeros cancel them exactly (a circuit model with both dampings at zero): the
  // section is a constant, and designing it as a resonance would put poles on the unit circle.
  if (A1 == 0.0 && B1 == 0.0 && std::fabs(B0 - A0 * B2) <= 1e-12 * std::fabs(A0 * B2)) {
    return SectionClass::kCancelledPair;
  }
  // A band-pass has B0 = B2 = 0 and would pass the first two tests as well; the limit on B2 keeps
  // it out, and also protects the later division by B2.
  if (std::fabs(B0 - A0 * B2) < 1e-5 && A1 * B1 > 0.0 && std::fabs(B2) > 1e-5) return SectionClass::kPeak;
  if (B0 == 0.0 && B2 == 0.0) return SectionClass::kBandPass;
  if (B1 == 0.0 && B0 != 0.0 && B2 != 0.0) return SectionClass::kNotch;
  if (B1 == 0.0 && B2 == 0.0) return SectionClass::kLowPass;
  if (B0 == 0.0 && B1 == 0.0) return SectionClass::kHighPass;
  return SectionClass::kGeneral;
}

// A limit of 50 allows at most 49 steps. The negative threshold for low-passes lifts the bound on
// the final error, so there any improvement is accepted.
FitSettings fitSettings(SectionClass c) {
  switch (c) {
    case SectionClass::kPeak:
      return {1.0, 50, 1e-18};
    case SectionClass::kLowPass:
      return {-1.0, 100, 0.0};
    case SectionClass::kHighPass:
      return {1.0, 100, 0.0};
    case SectionClass::kGeneral:
      return {1.0, 10, 1e-18};
    default:
      return {1.0, 10, 0.0};
  }
}

bool finite(const BiquadSection& s) {
  return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1) &&
         std::isfinite(s.a2);
}

// Both poles of 1 + a1·z⁻¹ + a2·z⁻² strictly inside the unit circle.
bool stable(const BiquadSection& s) { return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2; }

// The section's natural frequency in Hz, or `fallback` when it has none.
double naturalFrequency(const AnalogSection& s, double fallback) {
  // A one-pole section has a0 = 0 here and no resonance to report, so the caller's frequency in Hz
  // is used. Otherwise the coefficients must already be in rad/s, which the division by 2π turns
  // into Hz.
  if (s.a2 == 0.0 || s.a0 == 0.0) return fallback;
  return std::sqrt(std::fabs(s.a0 / s.a2)) / (2.0 * kPi);
}

// Never hands a runaway or non-finite section to the audio thread: falls back to the plain prewarped
// bilinear transform (stable for every stable analog section), or else to pass-through.
void guardSection(const AnalogSection& a, BiquadSection& section, double fs, double bandHz) {
  if (finite(section) && stable(section)) return;
  // Prewarping uses a tangent that grows without bound at fs/2, so the frequency is capped at
  // 0.45·fs, which is 19845 Hz at 44.1 kHz.
  designBilinearPrewarped(a, section, fs, std::min(naturalFrequency(a, bandHz), 0.45 * fs));
  if (!finite(section) || !stable(section)) section = kUnityBiquad;
}

}  // namespace

MarrowenEQ::MarrowenEQ() {
  // The rate is set first because clear() keeps it while zeroing everything else.
  fit_.setSampleRate(kFitGridRate);
  fit_.clear();
  fit_.prepare();
}

MarrowenEQ::~MarrowenEQ() = default;

void MarrowenEQ::design() {
  // This path leaves dirty untouched, so a parameter change still pending here is not lost.
  if (type == kBandFlat || bypass != 0) {
    flat = 1;
    sectionCount = 1;
    setUnity(false);
    return;
  }
  if (dirty) {
    computePrototype(prototype, false);
    dirty = false;
    prototypeChanged = true;
  }
  // Tested apart from dirty, so a set prototypeChanged alone is enough to redesign the sections.
  if (!prototypeChanged) return;
  prototypeChanged = false;
  designSections();
}

bool designBandSections(const AnalogPrototype& prototype, const BandDesignContext& band, FitState& fit,
                        BiquadSection* out) {
  if (prototype.count < 1) return true;
  const int n = std::min(prototype.count, static_cast<int32_t>(kMaxAnalogSections));
  const int32_t type = band.type, subtype = band.subtype;
  const float gain = band.gain;
  const double frequency = band.frequency;
  const bool parallel = band.parallelBranch;
  AnalogSection analog[kMaxAnalogSections];
  for (int i = 0; i < n; ++i) analog[i] = prototype.sections[i];
  scaleSectionsToFrequency(2 * n, analog, 2.0 * kPi);  // s in rad/s from here on

  const double fs = band.sampleRate;
  // Starts true and is only ever cleared, so one section with an audible effect makes the whole
  // band active.
  bool allUnity = true;

  const bool bilinear = (type == kBandHighPass || type == kBandLowPass) &&
                        (subtype == kPassElliptic || subtype == kPassAllpass);
  for (int i = 0; i < n; ++i) {
    const AnalogSection& a = analog[i];
    BiquadSection& section = out[i];

    if (bilinear) {
      const double fw = std::min(naturalFrequency(a, frequency), 0.45 * fs);
      designBilinearPrewarped(a, section, fs, fw);
      allUnity = false;
    } else if (a.a2 == 0.0) {
      // No builder writes such a section; it has no realisable digital form here.
      section = kUnityBiquad;
      allUnity = false;
    } else {
      // With a2 scaled to 1 the section reads (B2·s² + B1·s + B0)/(s² + A1·s + A0). One-pole
      // sections are stored with a spare factor s above and below, which shows up as B0 = A0 = 0.
      const double B2 = a.b2 / a.a2, B1 = a.b1 / a.a2, B0 = a.b0 / a.a2, A1 = a.a1 / a.a2, A0 = a.a0 / a.a2;
      const SectionClass kind = classify(B2, B1, B0, A1, A0);
      bool invert = false;
      bool skipRefinement = false;
      switch (kind) {
        case SectionClass::kConstant:
          section = {B2, 0.0, 0.0, 0.0, 0.0};
          allUnity = false;
          break;
        case SectionClass::kCancelledPair:
          // Treated like the peak it degenerates from: a constant of 1 keeps the band flat.
          section = {B2, 0.0, 0.0, 0.0, 0.0};
          if (std::fabs(20.0 * std::log10(std::fabs(B2))) > 0.01) allUnity = false;
          skipRefinement = true;
          break;
        case SectionClass::kFirstOrder:
          // Once the spare s is cancelled, (B2·s + B1)/(s + A1) has its corner at A1 rad/s, the
          // gain B2 at high frequencies and B1/A1 at DC.
          designFirstOrderMatched(std::fabs(A1) / (2.0 * kPi), B2, B1 / A1, fs, section);
          allUnity = false;
          break;
        case SectionClass::kPeak: {
          // At the centre s² + A0 vanishes, leaving the ratio of the dampings as gain: B2 = 1, B1
          // = 2 and A1 = 1 give 6.02 dB. Q uses the geometric mean of the two dampings, and B2 is
          // multiplied back in afterwards.
          const double g = 20.0 * std::log10((B1 / B2) / A1);
          designPeakingMatched(g, std::sqrt(A0) / (2.0 * kPi), std::sqrt(A0) / std::sqrt(A1 * B1 / B2), fs,
                               section);
          section.b0 *= B2;
          section.b1 *= B2;
          section.b2 *= B2;
          if (std::fabs(g) > 0.01) allUnity = false;
          // A quiet peak skips the fit only while all sections so far are unity; after an active
          // section it is refined like the rest.
          skipRefinement = allUnity;
          break;
        }
        case SectionClass::kBandPass:
          // Adding 1 to a band-pass gives a peak with numerator damping A1 + B1, so that peak is
          // designed and 1 is subtracted again. With B1 = A1 the peak has gain 2, and the
          // band-pass is left with gain 1 at its centre.
          designPeakingMatched(20.0 * std::log10((A1 + B1) / A1), std::sqrt(A0) / (2.0 * kPi),
                               std::sqrt(A0) / std::sqrt((A1 + B1) * A1), fs, section);
          section.b0 -= 1.0;
          section.b1 -= section.a1;
          section.b2 -= section.a2;
          allUnity = false;
          break;
        case SectionClass::kNotch:
          // A cut of 120 dB makes the numerator damping 1e-6·A1; its geometric mean with A1 is
          // 0.001·A1, hence the factor in Q.
          designPeakingMatched(-120.0, std::sqrt(A0) / (2.0 * kPi), std::sqrt(A0) / (0.001 * A1), fs,
                               section);
          allUnity = false;
          break;
        case SectionClass::kLowPass:
          designLowpassMatched(std::sqrt(A0) / (2.0 * kPi), std::sqrt(A0) / std::fabs(A1), fs, section);
          // B0/A0 is the analog gain at DC. The high-pass below uses B2 instead, its gain at high
          // frequencies.
          section.b0 *= B0 / A0;
          section.b1 *= B0 / A0;
          section.b2 *= B0 / A0;
          allUnity = false;
          break;
        case SectionClass::kHighPass:
          designHighpassMatched(std::sqrt(A0) / (2.0 * kPi), std::sqrt(A0) / std::fabs(A1), fs, section);
          section.b0 *= B2;
          section.b1 *= B2;
          section.b2 *= B2;
          allUnity = false;
          break;
        case SectionClass::kGeneral: {
          invert = designSectionByMagnitudeFit(a, section, fs);
          const bool quietShelf =
              (type == kBandLowShelf || type == kBandHighShelf) && std::fabs(gain) <= 0.01f;
          if (!quietShelf) allUnity = false;
          skipRefinement = allUnity;
          break;
        }
      }

      if (!skipRefinement && kind != SectionClass::kConstant && finite(section)) {
        float targets[kFitGridSize];
        for (int k = 0; k < kFitGridSize; ++k) {
          // omega is in radians per sample, so the grid follows the band's rate: at 88.2 kHz it
          // spans 40 Hz to 44.1 kHz rather than 20 Hz to 22.05 kHz.
          const double t = analogMagnitude(&a, 1, fs * fit.omega[k]);
          targets[k] = static_cast<float>(invert ? 1.0 / t : t);
        }
        const FitSettings s = fitSettings(kind);
        fitBiquad(fit, section, targets, s.threshold, s.limit, s.tolerance);
      }
      if (invert) {
        // The inverse was designed (and fitted to inverted targets); turn it back.
        const BiquadSection v = section;
        // Numerator and denominator change places, and dividing by b0 brings the new leading
        // denominator coefficient back to 1.
        section = {1.0 / v.b0, v.a1 / v.b0, v.a2 / v.b0, v.b1 / v.b0, v.b2 / v.b0};
      }
      // Must come after the inversion, which turns fitted zeros into poles that the fit never kept
      // inside the unit circle, and before the subtraction below, because the bilinear fallback
      // realises H and not H − 1.
      guardSection(a, section, fs, frequency);
      if (!skipRefinement && parallel) {
        // The parallel branch sums (H − 1)·x onto the serial chain's input.
        section.b0 -= 1.0;
        section.b1 -= section.a1;
        section.b2 -= section.a2;
      }
      continue;
    }
    guardSection(a, section, fs, frequency);
  }

  return allUnity;
}

void MarrowenEQ::designSections() {
  const int n = prototype.count;
  BiquadSection out[kMaxCascadeSections] = {};
  if (n < 1 || n > kMaxAnalogSections) {
    // A type without a prototype has nothing to realise: pass-through.
    flat = 1;
    sectionCount = 1;
    setUnity(false);
    return;
  }
  sectionCount = n;
  // Positional initialisation: the values must stay in the order in which BandDesignContext
  // declares its fields.
  const BandDesignContext band{type, subtype, gain, frequency, sampleRate, designsForParallelBranch()};
  if (designBandSections(prototype, band, fit_, out)) {
    flat = 1;
    setUnity(false);
  } else {
    flat = 0;
    setCoefficients(out, n);
  }
}
