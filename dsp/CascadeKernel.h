#pragma once
// The audio-thread half of a band's biquad cascade: coefficients in use, ramp targets and steps, the
// per-section direct-form I histories, and the slot through which complete coefficient sets arrive
// from the design thread.

#include <atomic>

#include "dsp/BiquadSection.h"

constexpr int kMaxCascadeSections = 4;
// Samples over which a new coefficient set is reached.
constexpr int kCoefficientRampLength = 1000;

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

// Single pending set with an atomic state. Writers (any non-audio thread) wait only while the audio
// thread copies the set out; the audio thread never waits: a set being written is picked up at the next
// block. A set written while an earlier one is still pending replaces it.
class CoefficientSlot {
 public:
  // Locks the slot for writing and returns its storage; `wasPending` tells whether it still holds a set
  // the audio thread has not taken (the writer merges with it). Must be followed by endWrite().
  CoefficientSet& beginWrite(bool& wasPending);
  void endWrite();
  // Audio thread: copies a ready set out and empties the slot; false when none is ready.
  bool take(CoefficientSet& out);

 private:
  enum State : int { kEmpty, kWriting, kReady, kAdopting };
  std::atomic<int> state_{kEmpty};
  CoefficientSet set_;
};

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
