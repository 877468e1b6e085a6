// Real-time factor of the filter bank's recursive processing: 48 kHz, blocks of 512 samples unless a
// case says otherwise, double precision, one core. Each case reports "xRT", seconds of audio processed per
// second of CPU. Also the time of the graph's batched curves (32 bands by 1300 frequencies).
//
// Arguments: channels, instruction-set limit (0 one lane at a time, 1 SSE2, 2 AVX2, 3 AVX-512; capped
// to what the CPU has), and for the peaks the block size.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dsp/EQBank.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

enum class Load { kPeaks, kPeaksRamping, kInactive, kFlat, kEmpty, kPeaksParallel, kMixed };

std::unique_ptr<EQBank> makeBank(int channels, Load load) {
  auto bank = std::make_unique<EQBank>(8192, 32, 64, channels);
  bank->setSampleRate(static_cast<float>(kRate));
  for (int b = 0; b < 32; ++b) {
    const float hz = 30.0f * std::pow(600.0f, b / 31.0f);
    switch (load) {
      case Load::kEmpty:
        break;
      case Load::kInactive:  // switched off
        bank->setBandType(kBandPeak, b, -1);
        bank->setBandGain(6.0f, b, -1);
        bank->setBandBypass(1, b, -1);
        break;
      case Load::kFlat:  // on, at 0 dB
        bank->setBandBypass(0, b, -1);
        bank->setBandType(kBandPeak, b, -1);
        bank->setBandGain(0.0f, b, -1);
        bank->setBandFrequency(hz, b, -1);
        break;
      case Load::kMixed:
        bank->setBandBypass(0, b, -1);
        bank->setBandType(b % 8 == 0 ? kBandLowPass : kBandPeak, b, -1);
        bank->setBandOrder(b % 8 == 0 ? 4 : 2, b, -1);
        bank->setBandFrequency(b % 8 == 0 ? 18000.0f : hz, b, -1);
        bank->setBandGain(b % 2 ? 3.0f : -4.0f, b, -1);
        bank->setBandQ(1.2f, b, -1);
        break;
      default:
        bank->setBandBypass(0, b, -1);
        bank->setBandType(kBandPeak, b, -1);
        bank->setBandFrequency(hz, b, -1);
        bank->setBandGain(b % 2 ? 3.0f : -4.0f, b, -1);
        bank->setBandQ(1.2f, b, -1);
        break;
    }
  }
  bank->setParallelMode(load == Load::kPeaksParallel ? kPeaksParallel : kAllSeries);
  bank->setMode(0);
  return bank;
}

void runBank(benchmark::State& state, Load load, int block = kBlock) {
  const int channels = static_cast<int>(state.range(0));
  setBankIsaLimit(static_cast<BankIsa>(state.range(1)));
  auto bank = makeBank(channels, load);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  std::vector<std::vector<double>> buffers(channels, std::vector<double>(block));
  for (auto& b : buffers) {
    for (double& v : b) v = u(rng);
  }
  std::vector<double*> pointers(channels);
  for (int c = 0; c < channels; ++c) pointers[c] = buffers[c].data();
  // Settle the first ramps.
  for (int i = 0; i < 4; ++i) bank->process(pointers.data(), block, channels);
  int flip = 0;
  for (auto _ : state) {
    if (load == Load::kPeaksRamping) {
      // Every band gets a new design before each block, so every block ramps all 32 bands.
      state.PauseTiming();
      ++flip;
      for (int b = 0; b < 32; ++b) bank->setBandGain((flip & 1) ? 4.0f : -4.0f, b, -1);
      bank->setMode(0);
      state.ResumeTiming();
    }
    bank->process(pointers.data(), block, channels);
    benchmark::DoNotOptimize(buffers[0][0]);
    // Keep the signal bounded whatever the gains do to it over many blocks.
    for (auto& b : buffers) b[0] = u(rng);
  }
  state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate,
                                             benchmark::Counter::kIsRate);
  state.SetLabel(std::string("isa ") + std::to_string(static_cast<int>(bankIsaLimit())));
  setBankIsaLimit(bankIsaAvailable());
}

void peaks(benchmark::State& s) { runBank(s, Load::kPeaks, static_cast<int>(s.range(2))); }
void peaksRamping(benchmark::State& s) { runBank(s, Load::kPeaksRamping); }
void peaksParallel(benchmark::State& s) { runBank(s, Load::kPeaksParallel); }
void mixed(benchmark::State& s) { runBank(s, Load::kMixed); }
void inactive(benchmark::State& s) { runBank(s, Load::kInactive); }
void flat(benchmark::State& s) { runBank(s, Load::kFlat); }
void empty(benchmark::State& s) { runBank(s, Load::kEmpty); }

// The graph's curves: the whole bank on one channel over 1300 log-spaced frequencies, 32 active bands.
// Arguments: 0 analogue magnitude and phase, 1 digital magnitude and phase, 2 all four, 3 both
// magnitudes (the frequency-response graph's pair, target 1 ms); then whether the peaks are parallel.
void curves(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int parallel = static_cast<int>(state.range(1));
  auto bank = makeBank(2, parallel != 0 ? Load::kPeaksParallel : Load::kMixed);
  constexpr int kPoints = 1300;
  std::vector<double> hz(kPoints), am(kPoints), ap(kPoints), dm(kPoints), dp(kPoints);
  for (int i = 0; i < kPoints; ++i) hz[i] = 10.0 * std::pow(2400.0, i / (kPoints - 1.0));
  EQBank::Curves out;
  if (which != 1) out.analogMagnitude = am.data();
  if (which != 0) out.digitalMagnitude = dm.data();
  if (which <= 2) {
    if (which != 1) out.analogPhase = ap.data();
    if (which != 0) out.digitalPhase = dp.data();
  }
  for (auto _ : state) {
    bank->getCurves(hz.data(), kPoints, 0, out);
    benchmark::DoNotOptimize(am.data());
    benchmark::DoNotOptimize(dm.data());
  }
  static const char* const kLabels[] = {"analogue", "digital", "analogue and digital",
                                        "analogue and digital magnitudes"};
  state.SetLabel(kLabels[which]);
}

// The same curves asked one frequency at a time, as before the batched call.
void curvesPerFrequency(benchmark::State& state) {
  auto bank = makeBank(2, Load::kMixed);
  constexpr int kPoints = 1300;
  std::vector<float> hz(kPoints);
  for (int i = 0; i < kPoints; ++i) hz[i] = static_cast<float>(10.0 * std::pow(2400.0, i / (kPoints - 1.0)));
  for (auto _ : state) {
    float sum = 0.0f;
    for (float f : hz) sum += bank->getAnalogMagnitude(f, 0) + bank->getDigitalMagnitude(f, 0);
    benchmark::DoNotOptimize(sum);
  }
}

void isaArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"channels", "isa", "block"});
  for (int channels : {1, 2, 8}) {
    for (int isa = 0; isa <= static_cast<int>(bankIsaAvailable()); ++isa) b->Args({channels, isa, kBlock});
    b->Args({channels, static_cast<int>(bankIsaAvailable()), 1024});
  }
}

void bestArgs(benchmark::internal::Benchmark* b) {
  for (int channels : {2, 8}) b->Args({channels, static_cast<int>(bankIsaAvailable())});
}

}  // namespace

BENCHMARK(peaks)->Apply(isaArgs);
BENCHMARK(peaksRamping)->Apply(bestArgs);
BENCHMARK(peaksParallel)->Apply(bestArgs);
BENCHMARK(mixed)->Apply(bestArgs);
BENCHMARK(inactive)->Apply(bestArgs);
BENCHMARK(flat)->Apply(bestArgs);
BENCHMARK(empty)->Apply(bestArgs);
BENCHMARK(curves)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({3, 1})->Unit(
    benchmark::kMicrosecond);
BENCHMARK(curvesPerFrequency)->Unit(benchmark::kMicrosecond);
