#pragma once
// The band filter the filter bank holds for every band and channel: the direct-form cascade plus the
// design step that turns the band's analog prototype into digital sections. Each analog section gets a
// closed-form design chosen by its shape (or a prewarped bilinear transform for the elliptic and all-pass
// families), then a least-squares refinement of its magnitude on a fixed log grid.

#include "dsp/DF1Cascade.h"
#include "dsp/MagnitudeFit.h"

// What the section design needs to know about the band besides its prototype.
struct BandDesignContext {
  int32_t type;
  int32_t subtype;
  float gain;
  double frequency;
  double sampleRate;
  // Design H − 1 per section (a one-section band summed onto the serial chain's input) instead of H.
  bool parallelBranch;
};

// Designs the prototype's sections (s in Hz) into `out` and returns true when the whole band came out as
// unity (nothing to process). `fit` is the fit state with its grid prepared.
bool designBandSections(const AnalogPrototype& prototype, const BandDesignContext& band, FitState& fit,
                        BiquadSection* out);

class MarrowenEQ : public DF1Cascade {
 public:
  MarrowenEQ();
  ~MarrowenEQ() override;

  void design() override;

 private:
  // Designs `section` (rad/s) into `out`; returns false when the section leaves the band at unity so far
  // (allUnity stays as it was).
  void designSections();

  FitState fit_;
};
