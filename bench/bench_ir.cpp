// Cost of the impulse-response designs on the updating thread.
//
// DesignKernel: one channel's FIR kernel in the analogue-phase mode (32 active peak bands, padding 1)
// for every kernel length the impulse length allows; the update thread spends this per designed
// channel while the audio keeps running the previous kernels.
// DesignCompensation: one channel's compensation kernel at every compensation length.
//
// BankWorstBlock: the bank in the linear-phase mode with eight active bands, for every impulse length:
// the longest single block of 1024 samples (wall time on the calling thread, against the 21333 us a
// block lasts at 48 kHz) over two whole cycles of the convolvers' schedule after one cycle of warm-up;
// linked stereo and eight channels. Fresh input every block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "dsp/Convolver.h"
#include "dsp/EQ.h"
#include "dsp/EQBank.h"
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

void BankWorstBlock(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));  // 2 = linked stereo pair
  const int mode = static_cast<int>(state.range(2));
  constexpr int block = 1024;
  EQBank bank(length, 32, 64, channels);
  bank.setSampleRate(48000.0f);
  for (int b = 0; b < 8; ++b) {
    bank.setBandBypass(0, b, -1);
    bank.setBandType(kBandPeak, b, -1);
    bank.setBandFrequency(60.0f * static_cast<float>(1 << b), b, -1);
    bank.setBandGain(b % 2 ? 4.0f : -3.0f, b, -1);
    bank.setBandQ(1.2f, b, -1);
  }
  bank.setLinked(channels == 2);
  bank.setMode(mode);

  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<std::vector<double>> source(channels, std::vector<double>(block));
  for (auto& ch : source) {
    for (double& v : ch) v = u(rng);
  }
  std::vector<std::vector<double>> buffers = source;
  std::vector<double*> pointers(channels);
  for (int c = 0; c < channels; ++c) pointers[c] = buffers[c].data();

  const int cycle = std::max(length, block);
  const int warmBlocks = cycle / block;
  const int timedBlocks = std::max(32, 2 * cycle / block);
  double worst = 0.0, total = 0.0;
  for (auto _ : state) {
    for (int b = 0; b < warmBlocks + timedBlocks; ++b) {
      for (int c = 0; c < channels; ++c) std::copy(source[c].begin(), source[c].end(), buffers[c].begin());
      const auto t0 = std::chrono::steady_clock::now();
      bank.process(pointers.data(), block, channels);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(buffers[0].data());
      if (b >= warmBlocks) {
        worst = std::max(worst, us);
        total += us;
      }
    }
  }
  state.counters["worst_us"] = worst;
  state.counters["mean_us"] = total / timedBlocks;
  state.counters["worst_of_period"] = worst / (1e6 * block / 48000.0);
}
BENCHMARK(BankWorstBlock)
    ->ArgsProduct({{1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144}, {2, 8}, {5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
