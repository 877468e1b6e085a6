#pragma once
// The smallest concrete band for tests: the digital side does nothing, and a test can clear the dirty
// flag as a design would.

#include "dsp/EQ.h"

class EqTestBand : public EQ {
 public:
  void resetState() override { ++resets; }
  void setUnity(bool) override {}
  void processDouble(double*, int32_t) override {}
  void processFloat(float*, int32_t) override {}
  int32_t getCoefficients(BiquadSection*) const override { return 0; }
  double getDigitalMagnitude(double) const override { return 1.0; }
  void getDigitalResponse(double, double*, double*) const override {}
  void setCoefficients(const BiquadSection*, int32_t) override {}
  void design() override {}

  void clearDirty() { dirty = false; }
  const AnalogPrototype& ownPrototype() const { return prototype; }
  bool ownPrototypeChanged() const { return prototypeChanged; }
  float storedSampleRate() const { return sampleRate; }

  int resets = 0;
};
