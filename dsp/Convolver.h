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

  Convolver() = default;
  ~Convolver();
  Convolver(const Convolver&) = delete;
  Convolver& operator=(const Convolver&) = delete;

  // Allocates and clears everything for kernels of `size` taps (rounded up to a power of two and
  // clamped to 1 ... kMaxSize). Outputs silence until the first kernel.
  void init(int size);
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
  double* activeKernel_ = nullptr;
  // The buffer behind the pending kernel, handed over by swapping it with the active one.
  HandOver<double*> pendingKernel_{nullptr};
  int position_ = 0;
  int size_ = 0;
  int mask_ = 0;
  int log2Size_ = 0;
};
