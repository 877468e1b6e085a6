#pragma once
// Zero-latency convolution of one channel, or of a linked stereo pair, with an impulse response of a
// power-of-two length, sample by sample.
//
// The response is cut into partitions of doubling length: the first tap alone, then 1, 2, 4, ... size/2
// taps. Partitions of up to 16 taps are convolved directly; longer ones by overlap-add with transforms
// of twice their length. Each partition works on blocks of its own length, and the block boundaries are
// staggered (a partition of g >= 2 taps completes where the position has g/2 as its lowest set bit), so
// that at most one transform pair falls on any sample.
//
// Kernels of 4 * kUniformBlock taps and more keep the doubling partitions only up to their far block
// length (kUniformBlock, or an eighth of a longer kernel, at most 4 * kUniformBlock); from there on the
// response is cut into partitions of that length, which share one transform
// of each input block: the spectra of the recent blocks are kept (a frequency-domain delay line), and
// each block's output is the sum of their products with the partitions' spectra. Only the newest
// product waits for its block; the sum of the older ones is built in pieces at spaced samples during
// the block before, so that the long kernels' work spreads over time instead of falling on one sample.
//
// Threads: process / processStereo run on the audio thread; setKernel on the designing thread. They
// share only the pending kernel, its atomic state and the FFT tables (complete from init for every
// convolver that transforms partitions, read-only afterwards). init, reset and release run only while
// the audio thread is not inside this convolver. A convolver of another length is built and loaded
// completely (init, setKernel) off the audio thread and can then be swapped in whole at a block
// boundary: it adopts its kernel at its first sample.

#include <cstddef>
#include <memory>
#include <utility>

#include "dsp/HandOver.h"

class Convolver {
 public:
  // Longest kernel: its largest transform (size complex points) is the longest the FFT allows.
  static constexpr int kMaxSize = 1 << 21;
  // Shortest block of the far partitions of long kernels (those of 4 * kUniformBlock taps).
  static constexpr int kUniformBlock = 1 << 13;

  Convolver() = default;
  ~Convolver();
  Convolver(const Convolver&) = delete;
  Convolver& operator=(const Convolver&) = delete;

  // Allocates and clears everything for kernels of `size` taps (rounded up to a power of two and
  // clamped to 1 ... kMaxSize). Outputs silence until the first kernel. `stagger` (the channel, for
  // the convolvers of one bank) shifts the blocks of the far partitions by an eighth of their length
  // per step, so that the channels' longest transforms fall on different host blocks.
  void init(int size, int stagger = 0);
  // Lays out the first size() samples of h as the pending kernel, adopted at the next sample with the
  // histories kept. A null h, a call before init, or a kernel with a non-finite tap is refused (false)
  // and the previous kernel stays.
  bool setKernel(const double* h);
  double process(double x);
  std::pair<double, double> processStereo(double xL, double xR);
  // Clears both histories and the position; the kernels stay.
  void reset();
  // Frees the arrays; the convolver is then as if never initialised (its output is 0).
  void release();

  int size() const { return size_; }

  // The FFT tables, for transforms of up to 2 * size doubles once init has built them (size >= 64).
  // A convolver shorter than that never transforms a partition; its tables (2 * size doubles,
  // size + 2 ints) are then free for the designing thread's own transforms.
  int* indexTable() { return indexTable_.get(); }
  double* twiddleTable() { return twiddleTable_.get(); }

 private:
  struct AlignedFree {
    void operator()(double* p) const;
  };
  using DoubleArray = std::unique_ptr<double[], AlignedFree>;
  static DoubleArray allocateDoubles(std::size_t count);

  // Audio thread: takes a ready kernel by exchanging the two kernel buffers.
  void adoptPending();
  void layOutKernel(const double* h, double* kernel);
  // Partition g completes a block at position p: convolve it and add its output to the output ring.
  void completeBlockMono(int g, int p);
  void completeBlockStereo(int g, int p);
  // The far partitions at position p: completes their block (offset 0 in the block's period) or builds
  // a piece of the sum of the older products.
  void runUniform(int p, bool stereo);
  void completeUniformBlock(int p, bool stereo);
  // Brings the sum of the older products up to `pieces` pieces in the given form (false: the first
  // channel's bins 0 ... uniformBlock_; true: the pair's 2 * uniformBlock_ bins).
  void buildOlderSum(int pieces, bool stereo);
  // A spectrum of the delay line written by processStereo, made the first channel's alone.
  void keepFirstChannel(double* spectrum);

  DoubleArray twiddleTable_;
  std::unique_ptr<int[]> indexTable_;
  // Rings of 2 * size complex points (first channel in the real, second in the imaginary parts), so
  // that every block works on one contiguous span: the inputs (each written at p and p + size), followed
  // by the work area of the one transform that can fall on a sample (2 * size doubles); and the sum of
  // the outputs every partition still has to play (points p and p + size both belong to position p).
  DoubleArray inputHistory_;
  DoubleArray outputHistory_;
  // Two buffers behind the active and pending kernels; adoption swaps the pointers.
  DoubleArray kernelBufferA_;
  DoubleArray kernelBufferB_;
  // exp(-2 pi i k / size) for k = 0 ... size / 4 (size >= 64 only): a mono block of 2g real samples
  // is transformed as g complex points, and these split and merge the two halves of its spectrum.
  DoubleArray realRoots_;
  // A second work area for the stereo blocks' fused transforms (their longest, 4g doubles).
  DoubleArray transformSpare_;
  double* activeKernel_ = nullptr;
  // The buffer behind the pending kernel, handed over by swapping it with the active one.
  HandOver<double*> pendingKernel_{nullptr};
  // The far partitions (none below 4 * kUniformBlock taps): the delay line of the spectra of the
  // recent input blocks (2 * uniformBlock_ complex points each, newest at uniformNewest_), whether each
  // holds a second channel, and the sum of the older products for the coming block.
  DoubleArray uniformSpectra_;
  std::unique_ptr<bool[]> uniformStereo_;
  DoubleArray olderSum_;
  int uniformBlock_ = kUniformBlock;  // taps of a far partition
  int uniformPartitions_ = 0;         // far partitions, from tap uniformBlock_ on
  int uniformNewest_ = 0;
  int uniformPhase_ = 0;    // the far blocks complete where (position - uniformBlock_ / 2) % block is this
  int olderSumPieces_ = 0;  // pieces of olderSum_ built for the coming block
  int olderSumForm_ = -1;   // -1: none yet; 0: mono; 1: stereo
  int position_ = 0;
  int size_ = 0;
  int mask_ = 0;
  int log2Size_ = 0;
};
