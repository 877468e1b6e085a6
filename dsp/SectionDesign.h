#pragma once
// Closed-form digital designs of single analog sections. Each keeps the analog magnitude exactly at DC
// and at Nyquist and matches it at chosen frequencies in between, so the digital curve does not cramp
// towards Nyquist the way a plain bilinear transform does. Frequencies are in Hz, gains as stated.

#include "dsp/BandType.h"
#include "dsp/BiquadSection.h"

// A bell of `gainDb` at f0 with the analog bell's gain at Nyquist; a cut is the exact inverse of the
// boost of the same size.
void designPeakingMatched(double gainDb, double f0, double q, double sampleRate, BiquadSection& out);

// Second-order low-pass with gain 1 at DC and the analog gain at Nyquist.
void designLowpassMatched(double f0, double q, double sampleRate, BiquadSection& out);

// Second-order high-pass with gain 0 at DC and the analog gain at Nyquist; the damping is refitted by
// least squares at a few frequencies around the corner.
void designHighpassMatched(double f0, double q, double sampleRate, BiquadSection& out);

// First-order section with magnitude `dcGain` at DC and the analog section's magnitude at Nyquist, for
// the analog (highGain·s + dcGain·ωc)/(s + ωc) with corner fc; b2 = a2 = 0.
void designFirstOrderMatched(double fc, double highGain, double dcGain, double sampleRate,
                             BiquadSection& out);

// The remaining functions take an analog section in rad/s (s = j·ω).

// Any other second-order section (shelves, circuit models): matched at DC, Nyquist, the magnitude
// extrema and around the natural frequency, the two dampings refitted by least squares. Returns true
// when it designed the inverse section (more gain at high frequencies is designed as its reciprocal).
bool designSectionByMagnitudeFit(const AnalogSection& section, BiquadSection& out, double sampleRate);

// Bilinear transform prewarped so that `prewarpHz` maps exactly. A first-order section gets the
// first-order transform (b2 = a2 = 0) and a constant stays a constant, so no cancelled pole is left
// on z = 1.
void designBilinearPrewarped(const AnalogSection& section, BiquadSection& out, double sampleRate,
                             double prewarpHz);

// The frequencies in Hz at which |H| has a stationary point, 0 for none.
void findMagnitudeExtrema(const AnalogSection& section, double& first, double& second);
