#pragma once
// A stand-in filter bank for the block frame, and helpers that push a signal through the frame in host
// blocks of chosen sizes.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/BlockFrame.h"

// Delays every channel by `delay` samples and scales it by `gain`, and reports that delay as its latency
// (or `reportedLatency` when that is set); records the piece sizes it sees and the first sample of each
// channel of its last piece. Allocates only in setDelay, never while processing.
class FakeBank : public BlockFrameHost {
 public:
  static constexpr int kMaxRecorded = 256;

  void setDelay(int samples, int channels = kMaxChannels) {
    delay_ = samples;
    position_ = 0;
    lines_.assign(static_cast<std::size_t>(channels),
                  std::vector<double>(static_cast<std::size_t>(samples), 0.0));
  }
  int delay() const { return delay_; }

  bool isBypassed() override { return bypass.load(std::memory_order_relaxed); }
  int handedOverLatency() override { return reportedLatency >= 0 ? reportedLatency : delay_; }
  int playedLatency() override { return handedOverLatency(); }
  void processBank(double** channels, int frames, int channelCount) override {
    if (pieceCount < kMaxRecorded) pieces[static_cast<std::size_t>(pieceCount)] = frames;
    ++pieceCount;
    for (int c = 0; c < channelCount && c < kMaxChannels; ++c)
      firstSamples[static_cast<std::size_t>(c)] = channels[c][0];
    int end = position_;
    for (int c = 0; c < channelCount; ++c) {
      double* x = channels[c];
      int p = position_;
      for (int k = 0; k < frames; ++k) {
        double y = x[k];
        if (delay_ > 0) {
          double& slot = lines_[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)];
          std::swap(y, slot);
          if (++p == delay_) p = 0;
        }
        x[k] = y * gain;
      }
      end = p;
    }
    position_ = end;
  }

  std::atomic<bool> bypass{false};
  double gain = 1.0;
  int reportedLatency = -1;
  std::array<int, kMaxRecorded> pieces{};
  int pieceCount = 0;
  std::array<double, kMaxChannels> firstSamples{};

 private:
  int delay_ = 0;
  int position_ = 0;
  std::vector<std::vector<double>> lines_;
};

using Signal = std::vector<std::vector<double>>;  // [channel][sample]

inline Signal noise(int channels, int length, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Signal s(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(length)));
  for (auto& channel : s)
    for (double& x : channel) x = dist(random);
  return s;
}

inline Signal constant(int channels, int length, double value) {
  return Signal(static_cast<std::size_t>(channels),
                std::vector<double>(static_cast<std::size_t>(length), value));
}

// Runs `input` through the frame in host blocks of the given sizes (repeated until the signal ends) with
// sample type T; `beforeBlock`(index, offset) may change the frame's settings between blocks. The host
// buffers are made before each call, so nothing the test allocates falls inside a block entry.
template <typename T>
Signal processStream(BlockFrame& frame, const Signal& input, const std::vector<int>& blockSizes,
                     const std::function<void(int, int)>& beforeBlock = {}) {
  const int channels = static_cast<int>(input.size());
  const int length = channels ? static_cast<int>(input[0].size()) : 0;
  Signal output(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(length)));
  int offset = 0;
  for (int block = 0; offset < length; ++block) {
    const int n = std::min(blockSizes[static_cast<std::size_t>(block) % blockSizes.size()], length - offset);
    std::vector<std::vector<T>> in(static_cast<std::size_t>(channels)),
        out(static_cast<std::size_t>(channels));
    std::vector<T*> inPointers, outPointers;
    for (int c = 0; c < channels; ++c) {
      for (int k = 0; k < n; ++k)
        in[c].push_back(static_cast<T>(input[c][static_cast<std::size_t>(offset + k)]));
      out[c].assign(static_cast<std::size_t>(n), T(-99));
      inPointers.push_back(in[c].data());
      outPointers.push_back(out[c].data());
    }
    if (beforeBlock) beforeBlock(block, offset);
    if constexpr (std::is_same_v<T, float>)
      frame.processReplacing(inPointers.data(), outPointers.data(), channels, channels, n);
    else
      frame.processDoubleReplacing(inPointers.data(), outPointers.data(), channels, channels, n);
    for (int c = 0; c < channels; ++c)
      for (int k = 0; k < n; ++k)
        output[c][static_cast<std::size_t>(offset + k)] = static_cast<double>(out[c][k]);
    offset += n;
  }
  return output;
}
