// The bank's response queries: the whole bank on one channel as it processes, from the bands'
// prototypes and their designs.
#include <complex>

#include "dsp/EQBank.h"

namespace {

using Complex = std::complex<double>;

// The band's analogue response at f from its unforced prototype (a bypassed band answers 1), with a
// vanishing denominator product answered as 1.
Complex analogResponse(const EQ& filter, double hz) {
  AnalogPrototype p = AnalogPrototype::unity();
  filter.computePrototype(p, false);
  Complex n{1.0, 0.0}, d{1.0, 0.0};
  for (int i = 0; i < p.count; ++i) {
    const AnalogSection& s = p.sections[i];
    if (s.b0 != 0.0 || s.a0 != 0.0) {
      n *= Complex(s.b0 - s.b2 * hz * hz, s.b1 * hz);
      d *= Complex(s.a0 - s.a2 * hz * hz, s.a1 * hz);
    } else if (s.b1 != 0.0 || s.a1 != 0.0) {
      n *= Complex(s.b1, s.b2 * hz);
      d *= Complex(s.a1, s.a2 * hz);
    } else {
      n *= s.b2;
      d *= s.a2;
    }
  }
  if (std::norm(d) == 0.0) return {1.0, 0.0};
  return n / d;
}

Complex digitalResponse(const EQ& filter, double hz) {
  double re = 1.0, im = 0.0;
  filter.getDigitalResponse(hz, &re, &im);
  return {re, im};
}

}  // namespace

float EQBank::getAnalogMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  double serial = 1.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += analogResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      serial *= f.getAnalogMagnitude(hz, false);
    }
  }
  return static_cast<float>(anyParallel ? serial * std::abs(sum) : serial);
}

float EQBank::getAnalogPhase(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 0.0f;
  double phase = 0.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += analogResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      phase += f.getAnalogPhase(hz);
    }
  }
  if (anyParallel) phase += std::arg(sum);
  return static_cast<float>(phase);
}

float EQBank::getDigitalMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  double serial = 1.0;
  Complex sum{1.0, 0.0};
  bool anyParallel = false;
  for (int b = 0; b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    if (f.isParallel()) {
      sum += digitalResponse(f, hz) - 1.0;
      anyParallel = true;
    } else {
      serial *= f.getDigitalMagnitude(hz);
    }
  }
  return static_cast<float>(anyParallel ? serial * std::abs(sum) : serial);
}

float EQBank::getAnalogDigitalRatio(float hz, int channel) {
  const float analog = getAnalogMagnitude(hz, channel);
  const float digital = getDigitalMagnitude(hz, channel);
  if (analog != digital && digital != 0.0f) return analog / digital;
  return 1.0f;
}
