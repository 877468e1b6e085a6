#pragma once
// The audio-thread half of a band's biquad cascade: coefficients in use, ramp targets and steps, the
// per-section direct-form I histories, and the slot through which complete coefficient sets arrive
// from the design thread.

#include "dsp/BiquadSection.h"
#include "dsp/HandOver.h"
#include "dsp/Ramp.h"

constexpr int kMaxCascadeSections = 4;

// Everything the audio thread needs from one design, handed over whole.
struct CoefficientSet {
  BiquadSection sections[kMaxCascadeSections];
  int count = 1;
  bool flat = false;
  bool bypass = false;
  // Take `sections` as new ramp targets.
  bool ramp = false;
  // Make every section pass-through at once before anything else (an immediate switch to unity).
  bool snapToUnity = false;
};

// The pending set between the design thread and the audio thread (HandOver.h): a set written while an
// earlier one is still pending replaces it, and the writer merges with what the earlier one asked for.
using CoefficientSlot = HandOver<CoefficientSet>;

struct CascadeKernel {
  struct History {
    double x1, x2, y1, y2;
  };
  History history[kMaxCascadeSections] = {};
  BiquadSection current[kMaxCascadeSections] = {kUnityBiquad, kUnityBiquad, kUnityBiquad, kUnityBiquad};
  BiquadSection target[kMaxCascadeSections] = {kUnityBiquad, kUnityBiquad, kUnityBiquad, kUnityBiquad};
  BiquadSection delta[kMaxCascadeSections] = {};
  int sectionCount = 1;
  // Samples left in the ramp: kCoefficientRampLength when one starts, negative once it has run out.
  int rampCounter = 0;
  bool flat = false;
  bool bypass = false;

  void clearHistory();
  // Takes over a set from the design side. New ramp targets are compared with the coefficients in use
  // (possibly mid-ramp), so a change during a ramp starts a fresh ramp from where the coefficients are.
  void adopt(const CoefficientSet& set);
  void processDouble(double* samples, int count);
  void processFloat(float* samples, int count);
};
