#include "core/BlockFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/AudioProcessed.h"
#include "core/Meters.h"
#include "dsp/DoublePair.h"

namespace {

constexpr std::uint32_t kRingMask = BlockFrame::kRingSize - 1;
static_assert((BlockFrame::kRingSize & kRingMask) == 0, "the ring size must be a power of two");

constexpr std::uint32_t kIdentityMap = 0x76543210u;
constexpr int kMapBits = 4;

std::unique_ptr<double[]> zeroedArray(std::size_t count) {
  return count ? std::make_unique<double[]>(count) : nullptr;  // value-initialised: zeros
}

double loadRing(double* slot) { return std::atomic_ref<double>(*slot).load(std::memory_order_relaxed); }
void storeRing(double* slot, double value) {
  std::atomic_ref<double>(*slot).store(value, std::memory_order_relaxed);
}

// The audio thread's presence: odd while inside a block. Sequentially consistent, so a rebuild that
// swaps the buffer pointer and then finds the count even knows every later block sees the new set.
class AudioScope {
 public:
  explicit AudioScope(std::atomic<std::uint64_t>& sequence) : sequence_(sequence) { sequence_.fetch_add(1); }
  ~AudioScope() { sequence_.fetch_add(1); }
  AudioScope(const AudioScope&) = delete;
  AudioScope& operator=(const AudioScope&) = delete;

 private:
  std::atomic<std::uint64_t>& sequence_;
};

// The bypass line is a ring of kBypassLineLength samples. Calls f(offset in the piece, position in the
// line, count) for the spans of n samples from `position` on: up to the line's end, then on from its start.
template <typename F>
void forLineSpans(int position, int n, F&& f) {
  for (int done = 0; done < n;) {
    const int span = std::min(n - done, BlockFrame::kBypassLineLength - position);
    f(done, position, static_cast<std::size_t>(span));
    done += span;
    position = (position + span) % BlockFrame::kBypassLineLength;
  }
}

// Two channels' samples, or two samples of one channel, side by side.
using Pair = DoublePair;
using PairMask = DoublePairMask;
typedef float FloatPair __attribute__((vector_size(8)));

// Two consecutive samples as doubles, and back.
Pair loadSamples(const double* p) { return loadPair(p); }
Pair loadSamples(const float* p) {
  FloatPair f;
  std::memcpy(&f, p, sizeof f);
  return __builtin_convertvector(f, Pair);
}
void storeSamples(double* p, Pair v) { storePair(p, v); }
void storeSamples(float* p, Pair v) {
  const FloatPair f = __builtin_convertvector(v, FloatPair);
  std::memcpy(p, &f, sizeof f);
}

// w[k] = in[k] as a double.
template <typename T>
void convertIn(const T* in, double* w, int n) {
  int k = 0;
  for (; k + 2 <= n; k += 2) storePair(w + k, loadSamples(in + k));
  for (; k < n; ++k) w[k] = static_cast<double>(in[k]);
}

// out[k] = w[k] in the host's precision.
template <typename T>
void convertOut(const double* w, T* out, int n) {
  int k = 0;
  for (; k + 2 <= n; k += 2) storeSamples(out + k, loadPair(w + k));
  for (; k < n; ++k) out[k] = static_cast<T>(w[k]);
}

// One meter step on two levels: a level moves towards |x| by `attack` of the distance when rising, by
// `release` when falling. Whether it rises is read from |x| > level rather than from the distance, so the
// choice does not wait for the subtraction: the two agree for every input (a distance flushed to zero
// moves the level by zero either way).
Pair followStep(Pair level, Pair x, Pair attack, Pair release) {
  const Pair d = x - level;
  const Pair k = x > level ? attack : release;
  return level + k * d;
}

// What follows the bank for one or two channels with meters after the equaliser and no select sum,
// in one pass: each sample is read once, takes its channel gain, and goes to its analyser ring, its
// channel meter, the mid/side decode, its master meter, the clip check and the output. Two samples a step
// for everything but the meters; a sample's channels share a vector in the meter steps, so the channel
// and master meters are two independent chains (for one channel, one chain of two lanes). Every value is
// the one the separate passes compute.
template <typename T, int C, bool kDecode>
void finishAfterBank(double* const* work, const double* gains, double* const* rings, std::uint32_t position,
                     T* const* out, int n, double* channelLevels, double* masterLevels, double attack,
                     double release, double clipThreshold, bool& over) {
  static_assert(C == 1 || C == 2, "one or two channels");
  const Pair a = splat(attack), r = splat(release), threshold = splat(clipThreshold);
  PairMask o = {0, 0};
  auto slot = [position](int k) { return (position + static_cast<std::uint32_t>(k)) & kRingMask; };
  if constexpr (C == 1) {
    // Lane 0 the channel meter, lane 1 the master meter: both follow the same sample.
    Pair level = {channelLevels[0], masterLevels[0]};
    const double* w = work[0];
    double* ring = rings[0];
    T* y = out[0];
    int k = 0;
    for (; k + 2 <= n; k += 2) {
      const Pair x = loadPair(w + k) * splat(gains[0]);
      storeRing(ring + slot(k), x[0]);
      storeRing(ring + slot(k + 1), x[1]);
      const Pair v = magnitude(x);
      level = followStep(level, __builtin_shufflevector(v, v, 0, 0), a, r);
      level = followStep(level, __builtin_shufflevector(v, v, 1, 1), a, r);
      o |= v > threshold;
      storeSamples(y + k, x);
    }
    for (; k < n; ++k) {
      const double x = w[k] * gains[0];
      storeRing(ring + slot(k), x);
      const Pair v = magnitude(splat(x));
      level = followStep(level, v, a, r);
      o |= v > threshold;
      y[k] = static_cast<T>(x);
    }
    channelLevels[0] = level[0];
    masterLevels[0] = level[1];
  } else {
    Pair cl = {channelLevels[0], channelLevels[1]};
    Pair ml = {masterLevels[0], masterLevels[1]};
    const double* w0 = work[0];
    const double* w1 = work[1];
    int k = 0;
    for (; k + 2 <= n; k += 2) {
      // Two samples of each channel.
      const Pair x0 = loadPair(w0 + k) * splat(gains[0]);
      const Pair x1 = loadPair(w1 + k) * splat(gains[1]);
      storeRing(rings[0] + slot(k), x0[0]);
      storeRing(rings[0] + slot(k + 1), x0[1]);
      storeRing(rings[1] + slot(k), x1[0]);
      storeRing(rings[1] + slot(k + 1), x1[1]);
      const Pair v0 = magnitude(x0), v1 = magnitude(x1);
      cl = followStep(cl, __builtin_shufflevector(v0, v1, 0, 2), a, r);
      cl = followStep(cl, __builtin_shufflevector(v0, v1, 1, 3), a, r);
      Pair b0 = x0, b1 = x1;
      if constexpr (kDecode) {
        b0 = (x0 + x1) * splat(0.5);
        b1 = (x0 - x1) * splat(0.5);
      }
      const Pair u0 = magnitude(b0), u1 = magnitude(b1);
      ml = followStep(ml, __builtin_shufflevector(u0, u1, 0, 2), a, r);
      ml = followStep(ml, __builtin_shufflevector(u0, u1, 1, 3), a, r);
      o |= (u0 > threshold) | (u1 > threshold);
      storeSamples(out[0] + k, b0);
      storeSamples(out[1] + k, b1);
    }
    for (; k < n; ++k) {
      const Pair x = Pair{w0[k] * gains[0], w1[k] * gains[1]};
      storeRing(rings[0] + slot(k), x[0]);
      storeRing(rings[1] + slot(k), x[1]);
      cl = followStep(cl, magnitude(x), a, r);
      Pair b = x;
      if constexpr (kDecode) b = Pair{(x[0] + x[1]) * 0.5, (x[0] - x[1]) * 0.5};
      const Pair v = magnitude(b);
      ml = followStep(ml, v, a, r);
      o |= v > threshold;
      out[0][k] = static_cast<T>(b[0]);
      out[1][k] = static_cast<T>(b[1]);
    }
    for (int c = 0; c < 2; ++c) {
      channelLevels[c] = cl[c];
      masterLevels[c] = ml[c];
    }
  }
  over = (o[0] | o[1]) != 0;
}

template <typename T>
void passThrough(T* const* inputs, T* const* outputs, int channels, int frames) {
  for (int c = 0; c < channels; ++c)
    if (inputs[c] != outputs[c])
      std::memmove(outputs[c], inputs[c], sizeof(T) * static_cast<std::size_t>(frames));
}

}  // namespace

// One complete set of the audio thread's buffers for one block size and channel count.
struct BlockFrame::Buffers {
  Buffers(int blockSize_, int channels_, bool withPre) : blockSize(blockSize_), channels(channels_) {
    const auto ch = static_cast<std::size_t>(channels);
    if (blockSize > 0) {
      work = zeroedArray(ch * static_cast<std::size_t>(blockSize));
      lines = zeroedArray(ch * kBypassLineLength);
    }
    post = zeroedArray(ch * kRingSize);
    for (int c = 0; c < channels; ++c)
      if (work) workChannels[c] = work.get() + static_cast<std::size_t>(c) * blockSize;
    if (withPre) addPreRings();
  }

  // Called at construction or, under the frame's lock, by a view's first ask; the pointer is published
  // only once the zeroed rings are complete.
  void addPreRings() {
    if (pre.load(std::memory_order_relaxed) || channels == 0) return;
    preStorage = zeroedArray(static_cast<std::size_t>(channels) * kRingSize);
    pre.store(preStorage.get(), std::memory_order_release);
  }

  double* postRing(int c) const { return post.get() + static_cast<std::size_t>(c) * kRingSize; }
  double* line(int c) const { return lines.get() + static_cast<std::size_t>(c) * kBypassLineLength; }

  const int blockSize;
  const int channels;
  std::unique_ptr<double[]> work;
  std::unique_ptr<double[]> post;
  std::unique_ptr<double[]> lines;  // per channel the newest kBypassLineLength inputs
  std::unique_ptr<double[]> preStorage;
  std::atomic<double*> pre{nullptr};
  std::atomic<std::uint32_t> ringPosition{0};
  int linePosition = 0;  // audio thread only
  std::array<double*, kMaxChannels> workChannels{};
};

// What one block reads once of the values other threads change.
struct BlockFrame::BlockControls {
  std::array<int, kMaxChannels> map;
  int channels;
  std::int32_t pairMask;
  std::int32_t sumMask;  // the listen or solo mask while "Select" sums them to the first channels, else 0
  bool pre;
  double clipThreshold;
  double attack;
  double release;
};

BlockFrame::BlockFrame(BlockFrameHost& host) : host_(host), hostMap_(kIdentityMap) {
  for (int c = 0; c < kMaxChannels; ++c) {
    targetGains_[c].store(1.0);
    smoothedGains_[c].store(1.0);
    channelLevels_[c].store(0.0);
    masterLevels_[c].store(0.0);
  }
}

BlockFrame::~BlockFrame() = default;

// ---- Buffers -------------------------------------------------------------------------------------------

void BlockFrame::prepareBuffers(int blockSize, int channels) {
  blockSize = std::max(blockSize, 0);
  channels = std::clamp(channels, 0, kMaxChannels);
  std::lock_guard<std::mutex> guard(configLock_);
  if (blockSize != 0 && blockSize <= blockSize_ && channels == ringChannels_) return;
  blockSize_ = blockSize;
  ringChannels_ = channels;
  rebuild();
}

int BlockFrame::getBlockSize() {
  std::lock_guard<std::mutex> guard(configLock_);
  return blockSize_;
}

int BlockFrame::getRingChannels() {
  std::lock_guard<std::mutex> guard(configLock_);
  return ringChannels_;
}

void BlockFrame::resetState() {
  std::lock_guard<std::mutex> guard(configLock_);
  for (int c = 0; c < kMaxChannels; ++c) {
    channelLevels_[c].store(0.0, std::memory_order_relaxed);
    masterLevels_[c].store(0.0, std::memory_order_relaxed);
    smoothedGains_[c].store(targetGains_[c].load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  // The audio thread owns the levels while it runs a block; it clears its copies at its next one.
  resetPending_.store(true, std::memory_order_release);
  rebuild();
}

void BlockFrame::rebuild() {
  std::unique_ptr<Buffers> fresh;
  if (ringChannels_ > 0)
    fresh = std::make_unique<Buffers>(blockSize_, ringChannels_, preWanted_.load(std::memory_order_relaxed));
  active_.exchange(fresh.get());
  waitForAudioThread();
  owned_ = std::move(fresh);  // frees the set the audio thread no longer sees
}

void BlockFrame::waitForAudioThread() {
  const std::uint64_t seen = audioSequence_.load();
  if ((seen & 1u) == 0) return;
  while (audioSequence_.load() == seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// ---- Values from the filter update ---------------------------------------------------------------------

void BlockFrame::setChannelGain(int channel, double gain) {
  if (channel < 0 || channel >= kMaxChannels || !std::isfinite(gain)) return;
  targetGains_[channel].store(gain, std::memory_order_relaxed);
}

double BlockFrame::getChannelGain(int channel) const {
  if (channel < 0 || channel >= kMaxChannels) return 0.0;
  return targetGains_[channel].load(std::memory_order_relaxed);
}

double BlockFrame::getSmoothedChannelGain(int channel) const {
  if (channel < 0 || channel >= kMaxChannels) return 0.0;
  return smoothedGains_[channel].load(std::memory_order_relaxed);
}

void BlockFrame::setHostChannelMap(const std::int32_t* map, int count) {
  std::uint32_t packed = kIdentityMap;
  if (map) {
    for (int c = 0; c < std::min(count, kMaxChannels); ++c) {
      // An entry out of range cannot be part of a permutation; 0xF makes the block fall back to the host's
      // order.
      const std::uint32_t entry =
          (map[c] >= 0 && map[c] < kMaxChannels) ? static_cast<std::uint32_t>(map[c]) : 0xFu;
      packed = (packed & ~(0xFu << (kMapBits * c))) | (entry << (kMapBits * c));
    }
  }
  hostMap_.store(packed, std::memory_order_relaxed);
}

void BlockFrame::setBallistics(std::int32_t type, double sampleRate) {
  const std::int32_t t = ((type % kMeterBallisticTypes) + kMeterBallisticTypes) % kMeterBallisticTypes;
  const MeterCoefficients k = meterCoefficients(t, sampleRate);
  ballisticType_.store(t, std::memory_order_relaxed);
  attack_.store(k.attack, std::memory_order_relaxed);
  release_.store(k.release, std::memory_order_relaxed);
}

// ---- Meters and analyser -------------------------------------------------------------------------------

float BlockFrame::getChannelMeter(int channel) const {
  return static_cast<float>(
      channelLevels_[static_cast<unsigned>(channel) % kMaxChannels].load(std::memory_order_relaxed));
}

float BlockFrame::getMasterMeter(int channel) const {
  return static_cast<float>(
      masterLevels_[static_cast<unsigned>(channel) % kMaxChannels].load(std::memory_order_relaxed));
}

std::int32_t BlockFrame::writeAnalyserRing(double* ring, const double* source, std::int32_t position,
                                           std::int32_t n) {
  std::uint32_t p = static_cast<std::uint32_t>(position) & kRingMask;
  if (!ring || n <= 0) return static_cast<std::int32_t>(p);
  // In spans up to the ring's end, so the inner loop has no wrap to test.
  for (std::int32_t done = 0; done < n;) {
    const std::int32_t span = std::min<std::int32_t>(n - done, static_cast<std::int32_t>(kRingSize - p));
    double* to = ring + p;
    if (source) {
      const double* from = source + done;
      for (std::int32_t k = 0; k < span; ++k) storeRing(to + k, from[k]);
    } else {
      for (std::int32_t k = 0; k < span; ++k) storeRing(to + k, 0.0);
    }
    done += span;
    p = (p + static_cast<std::uint32_t>(span)) & kRingMask;
  }
  return static_cast<std::int32_t>(p);
}

void BlockFrame::getAnalyserSamples(double* destination, int count, int channel) {
  if (!destination || count <= 0) return;
  const int wanted = count;
  count = std::min(count, kRingSize);
  std::fill(destination, destination + wanted, 0.0);
  std::lock_guard<std::mutex> guard(configLock_);  // keeps the rings alive while they are copied
  Buffers* buffers = active_.load();
  const int channels = buffers ? buffers->channels : 0;
  if (channel < 0) return;
  double* ring = nullptr;
  if (channel < channels) {
    ring = buffers->postRing(channel);
  } else {
    // From now on every buffer set has the rings before the equaliser; the current one gets them now.
    preWanted_.store(true, std::memory_order_release);
    if (buffers) buffers->addPreRings();
    const int preChannel = (channel - channels) % kMaxChannels;
    double* pre = buffers ? buffers->pre.load(std::memory_order_acquire) : nullptr;
    if (pre && preChannel < channels) ring = pre + static_cast<std::size_t>(preChannel) * kRingSize;
  }
  if (!ring) return;
  const std::uint32_t position = buffers->ringPosition.load(std::memory_order_acquire);
  const std::uint32_t first = position - static_cast<std::uint32_t>(count);
  for (int i = 0; i < count; ++i)
    destination[i] = loadRing(ring + ((first + static_cast<std::uint32_t>(i)) & kRingMask));
}

// ---- Block body ----------------------------------------------------------------------------------------

void BlockFrame::processReplacing(float** inputs, float** outputs, int numInputs, int numOutputs,
                                  int frames) {
  processBlock(inputs, outputs, numInputs, numOutputs, frames);
  if (frames > 0) sampleCounter_.fetch_add(static_cast<std::uint32_t>(frames), std::memory_order_relaxed);
}

void BlockFrame::processDoubleReplacing(double** inputs, double** outputs, int numInputs, int numOutputs,
                                        int frames) {
  processBlock(inputs, outputs, numInputs, numOutputs, frames);
  if (frames > 0) sampleCounter_.fetch_add(static_cast<std::uint32_t>(frames), std::memory_order_relaxed);
}

template <typename T>
void BlockFrame::processBlock(T* const* inputs, T* const* outputs, int numInputs, int numOutputs,
                              int frames) {
  markAudioProcessed();
  const int channels = numOutputs;
  if (numInputs != channels || channels <= 0 || !inputs || !outputs) return;
  for (int c = 0; c < channels; ++c)
    if (!inputs[c] || !outputs[c]) return;
  if (frames <= 0) return;

  AudioScope scope(audioSequence_);
  Buffers* buffers = active_.load();
  // Buffers are never made here: a block the prepared set does not fit passes through untouched.
  if (!buffers || buffers->channels != channels || buffers->blockSize <= 0 || !buffers->work) {
    passThrough(inputs, outputs, channels, frames);
    return;
  }

  if (resetPending_.exchange(false, std::memory_order_acq_rel)) {
    for (int c = 0; c < kMaxChannels; ++c) {
      smoothedGains_[c].store(targetGains_[c].load(std::memory_order_relaxed), std::memory_order_relaxed);
      channelLevels_[c].store(0.0, std::memory_order_relaxed);
      masterLevels_[c].store(0.0, std::memory_order_relaxed);
    }
  }

  BlockControls controls;
  controls.channels = channels;
  const std::uint32_t packed = hostMap_.load(std::memory_order_relaxed);
  std::uint32_t used = 0;
  for (int c = 0; c < channels; ++c) {
    controls.map[c] = static_cast<int>((packed >> (kMapBits * c)) & 0xFu);
    if (controls.map[c] < channels) used |= 1u << controls.map[c];
  }
  if (used != (1u << channels) - 1u)
    for (int c = 0; c < channels; ++c) controls.map[c] = c;
  controls.pairMask = pairMask_.load(std::memory_order_relaxed);
  const std::int32_t listen = listenMask_.load(std::memory_order_relaxed);
  const std::int32_t solo = soloMask_.load(std::memory_order_relaxed);
  controls.sumMask = selectMode_.load(std::memory_order_relaxed) ? (listen != 0 ? listen : solo) : 0;
  controls.pre = meterPre_.load(std::memory_order_relaxed);
  controls.clipThreshold = clipThreshold_.load(std::memory_order_relaxed);
  controls.attack = attack_.load(std::memory_order_relaxed);
  controls.release = release_.load(std::memory_order_relaxed);

  const int pieceLimit = std::min(kMaxPiece, buffers->blockSize);
  for (int offset = 0; offset < frames; offset += pieceLimit)
    processPiece(*buffers, controls, inputs, outputs, offset, std::min(pieceLimit, frames - offset));
}

template <typename T>
void BlockFrame::processPiece(Buffers& buffers, const BlockControls& controls, T* const* inputs,
                              T* const* outputs, int offset, int n) {
  const int channels = controls.channels;
  double* const* work = buffers.workChannels.data();

  for (int c = 0; c < channels; ++c) convertIn(inputs[controls.map[c]] + offset, work[c], n);

  std::array<double, kMaxChannels> channelLevels;
  std::array<double, kMaxChannels> masterLevels;
  for (int c = 0; c < kMaxChannels; ++c) {
    channelLevels[c] = channelLevels_[c].load(std::memory_order_relaxed);
    masterLevels[c] = masterLevels_[c].load(std::memory_order_relaxed);
  }

  if (controls.pre) followMeters(masterLevels.data(), work, channels, n, controls.attack, controls.release);

  // Mid/side without scaling on the way in; the decode halves.
  for (int p = 0; 2 * p + 1 < channels && p < kMaxChannels / 2; ++p) {
    if (!(controls.pairMask & (1 << p))) continue;
    double* l = work[2 * p];
    double* r = work[2 * p + 1];
    int k = 0;
    for (; k + 2 <= n; k += 2) {
      const Pair x = loadPair(l + k), y = loadPair(r + k);
      storePair(l + k, x + y);
      storePair(r + k, x - y);
    }
    for (; k < n; ++k) {
      const double m = l[k] + r[k];
      const double s = l[k] - r[k];
      l[k] = m;
      r[k] = s;
    }
  }

  if (controls.pre) followMeters(channelLevels.data(), work, channels, n, controls.attack, controls.release);

  const std::uint32_t position = buffers.ringPosition.load(std::memory_order_relaxed);
  if (double* pre = buffers.pre.load(std::memory_order_acquire))
    for (int c = 0; c < channels; ++c)
      writeAnalyserRing(pre + static_cast<std::size_t>(c) * kRingSize, work[c],
                        static_cast<std::int32_t>(position), n);

  // The line always holds the newest inputs, bypassed or not, so the bypass path can hand on the input
  // delayed by whatever latency the bank plays, from the very piece its kernels arrive in.
  const int start = buffers.linePosition;
  for (int c = 0; c < channels; ++c) {
    double* line = buffers.line(c);
    const double* w = work[c];
    forLineSpans(start, n, [&](int k, int p, std::size_t span) {
      std::memcpy(line + p, w + k, sizeof(double) * span);
    });
  }
  buffers.linePosition = (start + n) % kBypassLineLength;

  // With latency (in hand or handed over) the bank runs in both states: bypass then hands on exactly
  // what the bank delays, and when bypass ends the bank continues from the signal it has been hearing
  // all along. Without any, a bypassed bank rests and the input passes as it is.
  const bool bypassed = host_.isBypassed();
  const bool bankRuns = !bypassed || host_.handedOverLatency() > 0;
  if (bankRuns) host_.processBank(buffers.workChannels.data(), n, channels);
  const bool fused = !controls.pre && controls.sumMask == 0 && channels <= 2;
  // The one pass after the bank applies gains that hold; ramping ones are applied first (x · 1 is x).
  double gains[2] = {1.0, 1.0};
  if (!bypassed) {
    bool steady = fused;
    for (int c = 0; c < channels && steady; ++c) {
      gains[c] = targetGains_[c].load(std::memory_order_relaxed);
      steady = smoothedGains_[c].load(std::memory_order_relaxed) == gains[c];
    }
    if (!steady) {
      gains[0] = gains[1] = 1.0;
      applyGains(work, channels, n);
    }
  } else if (bankRuns) {
    const int latency = std::clamp(host_.playedLatency(), 0, kMaxBypassDelay);
    const int from = (start - latency + kBypassLineLength) % kBypassLineLength;
    for (int c = 0; c < channels; ++c) {
      const double* line = buffers.line(c);
      double* w = work[c];
      forLineSpans(from, n, [&](int k, int p, std::size_t span) {
        std::memcpy(w + k, line + p, sizeof(double) * span);
      });
    }
  }

  if (fused) {
    double* rings[2] = {buffers.postRing(0), channels > 1 ? buffers.postRing(1) : nullptr};
    T* out[2] = {outputs[controls.map[0]] + offset,
                 channels > 1 ? outputs[controls.map[1]] + offset : nullptr};
    bool over = false;
    if (channels == 1) {
      finishAfterBank<T, 1, false>(work, gains, rings, position, out, n, channelLevels.data(),
                                   masterLevels.data(), controls.attack, controls.release,
                                   controls.clipThreshold, over);
    } else if (controls.pairMask & 1) {
      finishAfterBank<T, 2, true>(work, gains, rings, position, out, n, channelLevels.data(),
                                  masterLevels.data(), controls.attack, controls.release,
                                  controls.clipThreshold, over);
    } else {
      finishAfterBank<T, 2, false>(work, gains, rings, position, out, n, channelLevels.data(),
                                   masterLevels.data(), controls.attack, controls.release,
                                   controls.clipThreshold, over);
    }
    buffers.ringPosition.store((position + static_cast<std::uint32_t>(n)) & kRingMask,
                               std::memory_order_release);
    if (over && !clip_.load(std::memory_order_relaxed)) clip_.store(true, std::memory_order_relaxed);
    storeMeterLevels(channelLevels.data(), masterLevels.data());
    return;
  }

  if (!controls.pre) followMeters(channelLevels.data(), work, channels, n, controls.attack, controls.release);

  for (int c = 0; c < channels; ++c)
    writeAnalyserRing(buffers.postRing(c), work[c], static_cast<std::int32_t>(position), n);
  buffers.ringPosition.store((position + static_cast<std::uint32_t>(n)) & kRingMask,
                             std::memory_order_release);

  if (controls.sumMask != 0) {
    // "Select" solo or listen: the chosen channels summed at half level on the first two outputs; the other
    // outputs keep their own signal, and the sum stays in the mid/side domain.
    double* first = work[0];
    if (!(controls.sumMask & 1)) std::fill(first, first + n, 0.0);
    for (int t = 1; t < channels; ++t) {
      if (!(controls.sumMask & (1 << t))) continue;
      const double* x = work[t];
      for (int k = 0; k < n; ++k) first[k] += x[k];
    }
    for (int k = 0; k < n; ++k) first[k] *= 0.5;
    if (channels > 1) std::memcpy(work[1], first, sizeof(double) * static_cast<std::size_t>(n));
  } else {
    for (int p = 0; 2 * p + 1 < channels && p < kMaxChannels / 2; ++p) {
      if (!(controls.pairMask & (1 << p))) continue;
      double* m = work[2 * p];
      double* s = work[2 * p + 1];
      int k = 0;
      for (; k + 2 <= n; k += 2) {
        const Pair x = loadPair(m + k), y = loadPair(s + k);
        storePair(m + k, (x + y) * splat(0.5));
        storePair(s + k, (x - y) * splat(0.5));
      }
      for (; k < n; ++k) {
        const double l = (m[k] + s[k]) * 0.5;
        const double r = (m[k] - s[k]) * 0.5;
        m[k] = l;
        s[k] = r;
      }
    }
  }

  if (!controls.pre) followMeters(masterLevels.data(), work, channels, n, controls.attack, controls.release);

  if (!clip_.load(std::memory_order_relaxed)) {
    bool over = false;
    for (int c = 0; c < channels && !over; ++c) {
      const double* w = work[c];
      const Pair threshold = splat(controls.clipThreshold);
      PairMask o = {0, 0};
      int k = 0;
      for (; k + 2 <= n; k += 2) o |= magnitude(loadPair(w + k)) > threshold;
      over = (o[0] | o[1]) != 0;
      for (; k < n; ++k) over |= std::fabs(w[k]) > controls.clipThreshold;
    }
    if (over) clip_.store(true, std::memory_order_relaxed);
  }

  for (int c = 0; c < channels; ++c) convertOut(work[c], outputs[controls.map[c]] + offset, n);

  storeMeterLevels(channelLevels.data(), masterLevels.data());
}

void BlockFrame::storeMeterLevels(const double* channelLevels, const double* masterLevels) {
  for (int c = 0; c < kMaxChannels; ++c) {
    channelLevels_[c].store(flushMeterLevel(channelLevels[c]), std::memory_order_relaxed);
    masterLevels_[c].store(flushMeterLevel(masterLevels[c]), std::memory_order_relaxed);
  }
}

void BlockFrame::applyGains(double* const* work, int channels, int n) {
  for (int c = 0; c < channels; ++c) {
    double* w = work[c];
    const double target = targetGains_[c].load(std::memory_order_relaxed);
    double smoothed = smoothedGains_[c].load(std::memory_order_relaxed);
    if (smoothed != target) {
      for (int k = 0; k < n; ++k) {
        smoothed += (target - smoothed) * 0.01;
        w[k] *= smoothed;
      }
      if (std::fabs(target - smoothed) < kGainSnap) smoothed = target;
      smoothedGains_[c].store(smoothed, std::memory_order_relaxed);
    } else {
      int k = 0;
      for (; k + 2 <= n; k += 2) storePair(w + k, loadPair(w + k) * splat(target));
      for (; k < n; ++k) w[k] *= target;
    }
  }
}
