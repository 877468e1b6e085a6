// Cost of the impulse-response designs on the updating thread.
//
// DesignKernel: one channel's FIR kernel in the analogue-phase mode (32 active peak bands, padding 1)
// for every kernel length the impulse length allows; the update thread spends this per designed
// channel while the audio keeps running the previous kernels.
// DesignCompensation: one channel's compensation kernel at every compensation length.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dsp/Convolver.h"
#include "dsp/EQ.h"
#include "dsp/ImpulseDesign.h"
#include "dsp/Windows.h"

namespace {

// A band with a real analogue side and a plain digital one; the design reads nothing else.
class PeakBand : public EQ {
 public:
  void resetState() override {}
  void setUnity(bool) override {}
  void processDouble(double*, int32_t) override {}
  void processFloat(float*, int32_t) override {}
  int32_t getCoefficients(BiquadSection*) const override { return 0; }
  double getDigitalMagnitude(double hz) const override { return 0.98 * getAnalogMagnitude(hz, false); }
  void getDigitalResponse(double, double* re, double* im) const override { *re = *im = 0.0; }
  void setCoefficients(const BiquadSection*, int32_t) override {}
  void design() override {}
};

struct Bands {
  Bands() {
    for (int b = 0; b < 32; ++b) {
      owned.push_back(std::make_unique<PeakBand>());
      EQ& f = *owned.back();
      f.setSampleRate(48000.0f);
      f.setBypass(0);
      f.setType(kBandPeak);
      f.setFrequency(30.0f * static_cast<float>(b + 1) * static_cast<float>(b + 1));
      f.setGain(b % 2 ? 4.0f : -3.0f);
      f.setQ(1.5f);
      list.push_back(&f);
    }
  }
  std::vector<std::unique_ptr<PeakBand>> owned;
  std::vector<EQ*> list;
};

void DesignKernel(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  Bands bands;
  Convolver conv;
  conv.init(length);
  WindowShape window;
  window.type = kWindowKaiser;
  window.parameter = 12.0f;
  std::vector<double> impulse(length);
  for (auto _ : state) {
    designImpulse(conv, length, bands.list.data(), 32, 1, 48000.0f, 4, window, 1, 0, impulse.data());
    benchmark::DoNotOptimize(impulse.data());
  }
}
BENCHMARK(DesignKernel)->RangeMultiplier(2)->Range(1024, 262144)->Unit(benchmark::kMillisecond);

void DesignCompensation(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  Bands bands;
  Convolver conv;
  conv.init(length);
  WindowShape window;
  window.type = kWindowKaiser;
  window.parameter = 12.0f;
  for (auto _ : state)
    benchmark::DoNotOptimize(designCompensation(conv, length, bands.list.data(), 32, 1, 48000.0f, window, 0));
}
BENCHMARK(DesignCompensation)->RangeMultiplier(2)->Range(16, 512)->Unit(benchmark::kMicrosecond);

}  // namespace
