// Throughput of the biquad cascade per section and sample (settled, ramping, decaying into silence) and
// the time of one band design for each design kind.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dsp/MarrowenEQ.h"
#include "dsp/PassFamilies.h"

namespace {

constexpr int kBlock = 512;

class BenchCascade : public DF1Cascade {
 public:
  void design() override {}
};

const BiquadSection kSetA[4] = {{1.045277, -1.897627, 0.868696, -1.895154, 0.9115},
                                {0.0036216815, 0.007243363, 0.0036216815, -1.8226949, 0.83718165},
                                {1.2, -1.5, 0.6, -1.4, 0.55},
                                {0.9, -0.2, 0.3, -0.1, 0.25}};
const BiquadSection kSetB[4] = {{1.03, -1.89, 0.87, -1.887, 0.905},
                                {0.0041, 0.0082, 0.0041, -1.81, 0.83},
                                {1.1, -1.45, 0.62, -1.38, 0.56},
                                {0.92, -0.22, 0.31, -0.12, 0.26}};

std::vector<double> noise(int n) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = u(rng);
  return x;
}

// Seconds per section and sample (printed with an SI prefix: n for nanoseconds).
void countSectionSamples(benchmark::State& state, int sections) {
  state.counters["per_section_sample"] =
      benchmark::Counter(static_cast<double>(kBlock) * sections,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CascadeSettled(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  BenchCascade c;
  c.setSampleRate(48000.0f);
  c.setCoefficients(kSetA, sections);
  std::vector<double> x = noise(kBlock), buffer = x;
  for (int i = 0; i < 4; ++i) c.processDouble(buffer.data(), kBlock);  // ramp out of the way
  for (auto _ : state) {
    buffer = x;
    c.processDouble(buffer.data(), kBlock);
    benchmark::DoNotOptimize(buffer.data());
  }
  countSectionSamples(state, sections);
}

void BM_CascadeRamping(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  BenchCascade c;
  c.setSampleRate(48000.0f);
  std::vector<double> x = noise(kBlock), buffer = x;
  bool flip = false;
  for (auto _ : state) {
    // A new target every block keeps the 1000-sample ramp running all the time.
    c.setCoefficients(flip ? kSetA : kSetB, sections);
    flip = !flip;
    buffer = x;
    c.processDouble(buffer.data(), kBlock);
    benchmark::DoNotOptimize(buffer.data());
  }
  countSectionSamples(state, sections);
}

// A slowly decaying resonance fed silence: the per-block flush keeps the tail out of denormal
// arithmetic, so this runs as fast as the settled case.
void BM_CascadeSilenceTail(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const BiquadSection ringing{0.001, 0.0, 0.0, -2.0 * 0.9999 * 0.99875, 0.9999 * 0.9999};
  const BiquadSection set[4] = {ringing, ringing, ringing, ringing};
  BenchCascade c;
  c.setSampleRate(48000.0f);
  c.setCoefficients(set, sections);
  std::vector<double> buffer(kBlock, 0.0);
  for (int i = 0; i < 4; ++i) c.processDouble(buffer.data(), kBlock);
  buffer[0] = 1.0;
  for (auto _ : state) {
    c.processDouble(buffer.data(), kBlock);
    std::fill(buffer.begin(), buffer.end(), 0.0);
    benchmark::DoNotOptimize(buffer.data());
  }
  countSectionSamples(state, sections);
}

BENCHMARK(BM_CascadeSettled)->DenseRange(1, 4);
BENCHMARK(BM_CascadeRamping)->DenseRange(1, 4);
BENCHMARK(BM_CascadeSilenceTail)->DenseRange(1, 4);

struct DesignKind {
  const char* name;
  int type, subtype, order;
  float frequency, q, gain;
};

// One band of each design kind: the section classes and the bilinear families.
const DesignKind kKinds[] = {
    {"peak", kBandPeak, 0, 2, 1000.0f, 1.0f, 6.0f},
    {"band-pass", kBandBandPass, 0, 2, 1000.0f, 2.0f, 0.0f},
    {"notch", kBandNotch, 0, 2, 1000.0f, 4.0f, 0.0f},
    {"low-pass", kBandLowPass, kPassButterworth, 2, 1000.0f, 0.707f, 0.0f},
    {"high-pass", kBandHighPass, kPassButterworth, 2, 1000.0f, 0.707f, 0.0f},
    {"first-order", kBandLowShelf, 6, 2, 1000.0f, 0.707f, 6.0f},
    {"general (shelf)", kBandLowShelf, 0, 2, 1000.0f, 0.707f, 6.0f},
    {"bilinear (elliptic)", kBandLowPass, kPassElliptic, 2, 1000.0f, 1.0f, 0.0f},
    {"low-pass order 8", kBandLowPass, kPassButterworth, 8, 1000.0f, 0.707f, 0.0f},
};

void BM_Design(benchmark::State& state) {
  const DesignKind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  MarrowenEQ e;
  e.setSampleRate(48000.0f);
  e.setType(k.type);
  e.setSubtype(k.subtype);
  e.setOrder(k.order);
  e.setQ(k.q);
  e.setGain(k.gain);
  e.setBypass(0);
  bool flip = false;
  for (auto _ : state) {
    e.setFrequency(flip ? k.frequency : k.frequency * 1.01f);  // a change, so the design runs in full
    flip = !flip;
    e.design();
  }
}

BENCHMARK(BM_Design)->DenseRange(0, static_cast<int>(std::size(kKinds)) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
