// The bank's response queries: the whole bank on one channel as it processes, and one band on one
// channel, over arrays of frequencies, from the bands' prototypes and their designs. The per-frequency
// queries are the one-frequency case.
#include <complex>
#include <vector>

#include "dsp/EQBank.h"

namespace {

using Complex = std::complex<double>;

}  // namespace

void EQBank::getCurves(const double* hz, int count, int channel, const Curves& out) {
  if (hz == nullptr || count <= 0) return;
  const bool valid = channel >= 0 && channel < channels;
  const bool analog = out.analogMagnitude != nullptr || out.analogPhase != nullptr;
  const bool digital = out.digitalMagnitude != nullptr || out.digitalPhase != nullptr;
  const size_t n = static_cast<size_t>(count);
  // Serial bands multiply, and in a parallel arrangement the serial product multiplies 1 + Σ(H − 1) of
  // the parallel bands.
  std::vector<double> analogSerial, analogPhase, digitalSerial, digitalPhase;
  std::vector<Complex> analogSum, digitalSum, response;
  std::vector<double> magnitude;
  std::vector<UnitCircleTerms> terms;
  bool anyParallel = false;
  if (analog) {
    analogSerial.assign(n, 1.0);
    analogPhase.assign(n, 0.0);
    analogSum.assign(n, Complex(1.0, 0.0));
  }
  if (digital) {
    digitalSerial.assign(n, 1.0);
    digitalPhase.assign(n, 0.0);
    digitalSum.assign(n, Complex(1.0, 0.0));
    magnitude.resize(n);
    response.resize(n);
    terms.resize(n);
    for (size_t i = 0; i < n; ++i) terms[i] = unitCircleTerms(hz[i], sampleRate);
  }
  const FrequencyGrid grid{hz, terms.data(), count, sampleRate};
  for (int b = 0; valid && b < bands; ++b) {
    const EQ& f = *getFilter(b, channel);
    // Membership as the bank told the filter (the curves show the bank as the views are told it runs).
    const bool parallelBand = f.isParallel();
    anyParallel |= parallelBand;
    if (analog) {
      AnalogPrototype p = AnalogPrototype::unity();
      f.computePrototype(p, false);
      for (size_t i = 0; i < n; ++i) {
        if (parallelBand) {
          analogSum[i] += analogResponse(p, hz[i]) - 1.0;
        } else {
          if (out.analogMagnitude != nullptr) analogSerial[i] *= analogMagnitude(p.sections, p.count, hz[i]);
          if (out.analogPhase != nullptr) analogPhase[i] += ::analogPhase(p.sections, p.count, hz[i]);
        }
      }
    }
    if (digital) {
      const bool wantMagnitude = !parallelBand && out.digitalMagnitude != nullptr;
      const bool wantResponse = parallelBand || out.digitalPhase != nullptr;
      f.getDigitalCurves(grid, wantMagnitude ? magnitude.data() : nullptr,
                         wantResponse ? response.data() : nullptr);
      for (size_t i = 0; i < n; ++i) {
        if (parallelBand) {
          digitalSum[i] += response[i] - 1.0;
        } else {
          if (wantMagnitude) digitalSerial[i] *= magnitude[i];
          if (out.digitalPhase != nullptr) digitalPhase[i] += std::arg(response[i]);
        }
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (out.analogMagnitude != nullptr)
      out.analogMagnitude[i] = anyParallel ? analogSerial[i] * std::abs(analogSum[i]) : analogSerial[i];
    if (out.analogPhase != nullptr)
      out.analogPhase[i] = anyParallel ? analogPhase[i] + std::arg(analogSum[i]) : analogPhase[i];
    if (out.digitalMagnitude != nullptr)
      out.digitalMagnitude[i] = anyParallel ? digitalSerial[i] * std::abs(digitalSum[i]) : digitalSerial[i];
    if (out.digitalPhase != nullptr)
      out.digitalPhase[i] = anyParallel ? digitalPhase[i] + std::arg(digitalSum[i]) : digitalPhase[i];
  }
}

void EQBank::getBandCurves(int band, int channel, const double* hz, int count, bool force,
                           const Curves& out) {
  if (hz == nullptr || count <= 0) return;
  const EQ* f = getFilter(band, channel);
  const size_t n = static_cast<size_t>(count);
  if (f == nullptr) {
    for (size_t i = 0; i < n; ++i) {
      if (out.analogMagnitude != nullptr) out.analogMagnitude[i] = 1.0;
      if (out.analogPhase != nullptr) out.analogPhase[i] = 0.0;
      if (out.digitalMagnitude != nullptr) out.digitalMagnitude[i] = 1.0;
      if (out.digitalPhase != nullptr) out.digitalPhase[i] = 0.0;
    }
    return;
  }
  if (out.analogMagnitude != nullptr || out.analogPhase != nullptr)
    f->getAnalogCurves(hz, count, force, out.analogMagnitude, out.analogPhase);
  if (out.digitalMagnitude != nullptr || out.digitalPhase != nullptr) {
    std::vector<UnitCircleTerms> terms(n);
    for (size_t i = 0; i < n; ++i) terms[i] = unitCircleTerms(hz[i], sampleRate);
    std::vector<Complex> response(out.digitalPhase != nullptr ? n : 0);
    f->getDigitalCurves({hz, terms.data(), count, sampleRate}, out.digitalMagnitude,
                        out.digitalPhase != nullptr ? response.data() : nullptr);
    if (out.digitalPhase != nullptr) {
      for (size_t i = 0; i < n; ++i) out.digitalPhase[i] = std::arg(response[i]);
    }
  }
}

float EQBank::getAnalogMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  const double f = hz;
  double magnitude = 1.0;
  getCurves(&f, 1, channel, {.analogMagnitude = &magnitude});
  return static_cast<float>(magnitude);
}

float EQBank::getAnalogPhase(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 0.0f;
  const double f = hz;
  double phase = 0.0;
  getCurves(&f, 1, channel, {.analogPhase = &phase});
  return static_cast<float>(phase);
}

float EQBank::getDigitalMagnitude(float hz, int channel) {
  if (channel < 0 || channel >= channels) return 1.0f;
  const double f = hz;
  double magnitude = 1.0;
  getCurves(&f, 1, channel, {.digitalMagnitude = &magnitude});
  return static_cast<float>(magnitude);
}

float EQBank::getAnalogDigitalRatio(float hz, int channel) {
  const float analog = getAnalogMagnitude(hz, channel);
  const float digital = getDigitalMagnitude(hz, channel);
  if (analog != digital && digital != 0.0f) return analog / digital;
  return 1.0f;
}
