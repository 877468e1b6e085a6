// Cost of the block frame itself around a bank that does nothing: conversion, mid/side, meters, rings,
// gains and clip watch per channel and sample, for host blocks of 1024 (stereo and 7.1) and for a long
// block cut into pieces; and the bypass path with the longest latency.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/BlockFrame.h"

namespace {

class FlatBank : public BlockFrameHost {
 public:
  bool isBypassed() override { return bypass; }
  void processBank(double** channels, int, int) override { benchmark::DoNotOptimize(channels[0][0]); }
  int handedOverLatency() override { return latency; }
  int playedLatency() override { return latency; }
  bool bypass = false;
  int latency = 0;
};

struct HostBuffers {
  HostBuffers(int channels, int frames) : data(channels, std::vector<float>(frames)), out(data) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.9f, 0.9f);
    for (auto& c : data)
      for (float& x : c) x = u(rng);
    for (int c = 0; c < channels; ++c) {
      in.push_back(data[c].data());
      outs.push_back(out[c].data());
    }
  }
  std::vector<std::vector<float>> data, out;
  std::vector<float*> in, outs;
};

// Seconds per channel and sample (printed with an SI prefix: n for nanoseconds).
void countChannelSamples(benchmark::State& state, int channels, int frames) {
  state.counters["per_channel_sample"] =
      benchmark::Counter(static_cast<double>(channels) * frames,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameProcess(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  const bool preRings = state.range(2) != 0;
  FlatBank bank;
  BlockFrame frame(bank);
  frame.prepareBuffers(1024, channels);
  frame.setMidSidePairMask(1);
  frame.setBallistics(1, 48000.0);
  if (preRings) {
    double probe;
    frame.getAnalyserSamples(&probe, 1, channels);
  }
  HostBuffers buffers(channels, frames);
  for (auto _ : state)
    frame.processReplacing(buffers.in.data(), buffers.outs.data(), channels, channels, frames);
  countChannelSamples(state, channels, frames);
}
BENCHMARK(BM_FrameProcess)
    ->ArgNames({"channels", "frames", "pre_rings"})
    ->Args({2, 1024, 0})
    ->Args({2, 1024, 1})
    ->Args({8, 1024, 1})
    ->Args({2, 4096, 1})
    ->Args({2, 64, 0});

void BM_FrameBypassWithLatency(benchmark::State& state) {
  FlatBank bank;
  bank.bypass = true;
  bank.latency = BlockFrame::kMaxBypassDelay;
  BlockFrame frame(bank);
  frame.prepareBuffers(1024, 2);
  HostBuffers buffers(2, 1024);
  for (auto _ : state) frame.processReplacing(buffers.in.data(), buffers.outs.data(), 2, 2, 1024);
  countChannelSamples(state, 2, 1024);
}
BENCHMARK(BM_FrameBypassWithLatency);

}  // namespace
