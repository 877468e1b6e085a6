#pragma once
// A band on one channel realised as up to four direct-form I biquads in double precision. Every new
// coefficient set is reached by a linear ramp over 1000 samples.
//
// Two copies of the coefficients exist. The design side keeps the newest design (`target`,
// `sectionCount`): copies to other channels, the compensation design and the response queries read that.
// The audio side (the kernel) holds the coefficients in use and the ramp; it receives each new design
// whole, through a pending slot that processDouble adopts at the start of a block, so it never sees a
// half-written set and the design side never reads one in transit.

#include <atomic>

#include "dsp/CascadeKernel.h"
#include "dsp/EQ.h"

class DF1Cascade : public EQ {
 public:
  DF1Cascade();
  ~DF1Cascade() override;

  // The flat flag travels with the coefficient set it belongs to.
  void setFlat(int32_t value) override;

  void resetState() override;
  void setUnity(bool immediate) override;
  void processDouble(double* samples, int32_t count) override;
  void processFloat(float* samples, int32_t count) override;
  int32_t getCoefficients(BiquadSection* out) const override;
  double getDigitalMagnitude(double hz) const override;
  void getDigitalResponse(double hz, double* re, double* im) const override;
  void getDigitalCurves(const FrequencyGrid& grid, double* magnitude,
                        std::complex<double>* response) const override;
  // Count 1..4 (more is clamped to 4); a set with fewer than one section or a non-finite coefficient is
  // refused and the previous design stays.
  void setCoefficients(const BiquadSection* sections, int32_t count) override;

  // The audio side's state, for inspection on the audio thread (or when no audio runs).
  const CascadeKernel& audioState() const { return kernel_; }

 protected:
  // The newest design.
  BiquadSection target[kMaxCascadeSections];
  int32_t sectionCount = 1;

 private:
  void publish(bool ramp, bool snapToUnity);
  void adoptPending();

  CascadeKernel kernel_;
  CoefficientSlot slot_;
  std::atomic<bool> resetPending_{false};
};
