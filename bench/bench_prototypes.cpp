// Cost of building analog prototypes. The graphs rebuild a band's prototype for every point they draw,
// so a whole curve is a few hundred builds per band.
#include <benchmark/benchmark.h>

#include <cmath>

#include "dsp/EQ.h"

namespace {

class Band : public EQ {
 public:
  Band(int type, int subtype, int order, float gain, float q) {
    setBypass(0);
    setType(type);
    setSubtype(subtype);
    setOrder(order);
    setGain(gain);
    setQ(q);
    setFrequency(700.0f);
  }
  void resetState() override {}
  void setUnity(bool) override {}
  void processDouble(double*, int32_t) override {}
  void processFloat(float*, int32_t) override {}
  int32_t getCoefficients(BiquadSection*) const override { return 0; }
  double getDigitalMagnitude(double) const override { return 1.0; }
  void getDigitalResponse(double, double*, double*) const override {}
  void setCoefficients(const BiquadSection*, int32_t) override {}
  void design() override {}
};

void prototype(benchmark::State& state, int type, int subtype, int order, float gain, float q) {
  const Band band(type, subtype, order, gain, q);
  AnalogPrototype p;
  for (auto _ : state) {
    band.computePrototype(p, true);
    benchmark::DoNotOptimize(p);
  }
}

// One 512-point magnitude curve of a band, as a graph draws it.
void curve(benchmark::State& state, int type, int subtype, int order, float gain, float q) {
  const Band band(type, subtype, order, gain, q);
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < 512; ++i) sum += band.getAnalogMagnitude(20.0 * std::pow(1000.0, i / 511.0), true);
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK_CAPTURE(prototype, butterworth8, kBandLowPass, 2, 8, 0.0f, 0.707f);
BENCHMARK_CAPTURE(prototype, elliptic8, kBandHighPass, 7, 8, 0.0f, 1.0f);
BENCHMARK_CAPTURE(prototype, elliptic3, kBandLowPass, 7, 3, 0.0f, 1.0f);
BENCHMARK_CAPTURE(prototype, peakQvn, kBandPeak, 0, 2, 6.0f, 1.0f);
BENCHMARK_CAPTURE(prototype, shelf4kgLow, kBandLowShelf, 1, 2, 6.0f, 1.0f);
BENCHMARK_CAPTURE(prototype, shelf110Low, kBandLowShelf, 2, 2, 6.0f, 1.0f);
BENCHMARK_CAPTURE(curve, elliptic8, kBandHighPass, 7, 8, 0.0f, 1.0f);
BENCHMARK_CAPTURE(curve, peakQvn, kBandPeak, 0, 2, 6.0f, 1.0f);
