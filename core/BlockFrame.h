#pragma once
// The audio thread's side of the effect: the frame around the filter bank. It takes a host block of
// single- or double-precision channel buffers, cuts it into pieces of at most 1024 samples, converts them
// to double, encodes mid/side, feeds the meters and the analyser rings, runs the filter bank (or the
// bypass path) and the channel gains, decodes mid/side or forms the solo/listen sum, watches for clipping
// and converts back. It also answers the meter, clip and analyser queries of the editor and the views.
//
// Threads. The block entries run on the host's audio thread: they take no lock, allocate nothing and never
// wait. Everything the audio thread uses that another thread may change is either an atomic value (gains,
// masks, map, thresholds, coefficients, meter levels, clip flag, sample counter) or part of one buffer set
// that is built whole off the audio thread and published with one atomic pointer. A replaced set is freed
// only once the audio thread has left any block that could still be using it. The non-audio operations
// (prepareBuffers, resetState, getAnalyserSamples) serialise among themselves with the frame's own lock,
// so a view never copies from a ring that is being freed.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/Parameters.h"

// What the frame needs of the effect on the audio thread. Every call comes from inside a block entry.
class BlockFrameHost {
 public:
  virtual ~BlockFrameHost() = default;
  // Whether the effect is bypassed (its bypass parameter is not 0).
  virtual bool isBypassed() = 0;
  // Filters channels 0..channelCount-1 in place over `frames` samples (at most 1024), in processing order.
  virtual void processBank(double** channels, int frames, int channelCount) = 0;
  // The delay in samples of the newest kernels handed to the bank, which its next processBank plays.
  virtual int handedOverLatency() = 0;
  // The delay of what the last processBank call played.
  virtual int playedLatency() = 0;

 protected:
  BlockFrameHost() = default;
  BlockFrameHost(const BlockFrameHost&) = default;
  BlockFrameHost& operator=(const BlockFrameHost&) = default;
};

class BlockFrame {
 public:
  static constexpr int kMaxPiece = 1024;
  static constexpr int kRingSize = 8192;  // samples per analyser ring; a power of two
  // The bank's longest latency: half its longest kernel (262144). The bypass line holds this many inputs
  // besides a piece, so the bypass path can follow any latency from the block it comes in; a longer one
  // reported is a bad value and clamped.
  static constexpr int kMaxBypassDelay = 131072;
  static constexpr int kBypassLineLength = kMaxBypassDelay + kMaxPiece;
  // A gain ramp ends when it is this close to its target.
  static constexpr double kGainSnap = 0.000001;

  explicit BlockFrame(BlockFrameHost& host);
  ~BlockFrame();
  BlockFrame(const BlockFrame&) = delete;
  BlockFrame& operator=(const BlockFrame&) = delete;

  // Block entries (audio thread). numInputs and numOutputs are the effect record's channel counts; the
  // block is skipped, outputs untouched, when they differ or a channel pointer is missing. A block for
  // another channel count than the buffers were prepared for passes through unchanged. Each adds `frames`
  // to the sample counter.
  void processReplacing(float** inputs, float** outputs, int numInputs, int numOutputs, int frames);
  void processDoubleReplacing(double** inputs, double** outputs, int numInputs, int numOutputs, int frames);

  // Buffers (never on the audio thread). Nothing happens when blockSize is not 0, does not exceed the
  // current block size and channels is the current ring channel count; otherwise every buffer is made
  // anew, zeroed, for the new sizes. (0, 0) frees everything. Ring and delay contents do not survive a
  // rebuild. The bypass path needs none: it hands on the input delayed by the latency the bank plays in
  // each piece (playedLatency), so switching bypass keeps the timeline of the processed signal.
  void prepareBuffers(int blockSize, int channels);
  int getBlockSize();
  int getRingChannels();
  // Clears the meters, both ring sets, the ring position and the delay lines; the smoothed gains jump to
  // their targets now and again at the next block (in case a block in flight ramped them), so a resumed
  // effect starts without a ramp.
  void resetState();

  // Values the filter update prepares (any thread; each written whole).
  void setChannelGain(int channel, double gain);  // out-of-range channels and non-finite gains refused
  double getChannelGain(int channel) const;
  double getSmoothedChannelGain(int channel) const;
  void setSoloChannelMask(std::int32_t mask) { soloMask_.store(mask, std::memory_order_relaxed); }
  void setListenChannelMask(std::int32_t mask) { listenMask_.store(mask, std::memory_order_relaxed); }
  std::int32_t getSoloChannelMask() const { return soloMask_.load(std::memory_order_relaxed); }
  std::int32_t getListenChannelMask() const { return listenMask_.load(std::memory_order_relaxed); }
  void setSelectMode(bool on) { selectMode_.store(on, std::memory_order_relaxed); }
  // Bit p: processing channels 2p and 2p+1 are a mid/side pair.
  void setMidSidePairMask(std::int32_t mask) { pairMask_.store(mask, std::memory_order_relaxed); }
  // Processing channel c reads host input map[c] and writes host output map[c]; entries from `count` on
  // keep the host's order. A map that is not a permutation of the block's channels is not used.
  void setHostChannelMap(const std::int32_t* map, int count);
  void setClipThreshold(double threshold) { clipThreshold_.store(threshold, std::memory_order_relaxed); }
  // The ballistic type (modulo 4) and the coefficients it gives at the sample rate.
  void setBallistics(std::int32_t type, double sampleRate);
  std::int32_t getBallisticType() const { return ballisticType_.load(std::memory_order_relaxed); }

  // Meters and clip light (any thread). Levels are linear; the channel is taken modulo 8.
  float getChannelMeter(int channel) const;
  float getMasterMeter(int channel) const;
  bool getClipFlag() const { return clip_.load(std::memory_order_relaxed); }
  void setClipFlag(bool value) { clip_.store(value, std::memory_order_relaxed); }
  // Set: the meters measure before the equaliser ("pre"); clear: after it.
  void setMeterPrePost(bool pre) { meterPre_.store(pre, std::memory_order_relaxed); }
  bool getMeterPrePost() const { return meterPre_.load(std::memory_order_relaxed); }

  // The newest `count` (at most 8192) samples of one ring, oldest first (never on the audio thread).
  // Channels 0..C-1 are after the equaliser; C and above before it, channel (channel - C) mod 8. The first
  // ask for a ring before the equaliser makes that set exist; until then, and for channels the buffers do
  // not have, the answer is zeros.
  void getAnalyserSamples(double* destination, int count, int channel);
  bool hasPreRings() const { return preWanted_.load(std::memory_order_acquire); }
  // Copies n samples into a ring of 8192 from position on, wrapping; zeros without a source. Answers the
  // position after them. Entries are written whole, for readers on other threads.
  static std::int32_t writeAnalyserRing(double* ring, const double* source, std::int32_t position,
                                        std::int32_t n);

  // Samples processed since the filter update's throttle last reset the count.
  std::uint32_t getSampleCounter() const { return sampleCounter_.load(std::memory_order_relaxed); }
  void resetSampleCounter() { sampleCounter_.store(0, std::memory_order_relaxed); }

 private:
  struct Buffers;
  struct BlockControls;

  template <typename T>
  void processBlock(T* const* inputs, T* const* outputs, int numInputs, int numOutputs, int frames);
  template <typename T>
  void processPiece(Buffers& buffers, const BlockControls& controls, T* const* inputs, T* const* outputs,
                    int offset, int n);
  void applyGains(double* const* work, int channels, int n);
  // The piece's meter levels, with values too small to show flushed to 0.
  void storeMeterLevels(const double* channelLevels, const double* masterLevels);
  // Builds a new buffer set for the current sizes and swaps it in; the caller holds configLock_.
  void rebuild();
  // Returns once the audio thread is outside any block it entered before this call.
  void waitForAudioThread();

  BlockFrameHost& host_;

  // Buffer sets: owned here, published to the audio thread through active_.
  std::mutex configLock_;  // never taken by the audio thread
  std::unique_ptr<Buffers> owned_;
  std::atomic<Buffers*> active_{nullptr};
  // Odd while the audio thread is inside a block.
  std::atomic<std::uint64_t> audioSequence_{0};
  int blockSize_ = 0;     // guarded by configLock_
  int ringChannels_ = 0;  // guarded by configLock_
  std::atomic<bool> preWanted_{false};

  // From the filter update.
  std::array<std::atomic<double>, kMaxChannels> targetGains_;
  std::array<std::atomic<double>, kMaxChannels> smoothedGains_;  // written by the audio thread
  std::atomic<std::int32_t> soloMask_{0};
  std::atomic<std::int32_t> listenMask_{0};
  std::atomic<bool> selectMode_{true};
  std::atomic<std::int32_t> pairMask_{0};
  std::atomic<std::uint32_t> hostMap_;  // four bits per processing channel
  std::atomic<double> clipThreshold_{1.0};

  // Meters.
  std::atomic<std::int32_t> ballisticType_{0};
  std::atomic<double> attack_{1.0};
  std::atomic<double> release_{1.0};
  std::array<std::atomic<double>, kMaxChannels> channelLevels_;
  std::array<std::atomic<double>, kMaxChannels> masterLevels_;
  std::atomic<bool> meterPre_{false};
  std::atomic<bool> clip_{false};
  // Set by resetState, taken by the audio thread at its next block.
  std::atomic<bool> resetPending_{false};

  std::atomic<std::uint32_t> sampleCounter_{0};
};
