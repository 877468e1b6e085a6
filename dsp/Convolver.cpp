#include "dsp/Convolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALVORSTINE_CONVOLVER_X86 1
#endif

#include "dsp/ComplexMacKernel.h"
#include "dsp/CpuFeatures.h"
#include "dsp/FFT.h"

namespace {

constexpr std::align_val_t kAlignment{64};
// Partitions up to this length are convolved directly; the first transformed one has twice as many taps.
constexpr int kLongestDirect = 16;
// The longest stereo transform (in doubles) whose permutation multiplies or accumulates into a second
// array: it visits both arrays at scattered pages, and beyond a few megabytes the page translations
// cost more than the separate sequential passes it saves.
constexpr int kLongestFused = 1 << 18;
// The shortest convolver that transforms a partition, and so builds its FFT tables in init.
constexpr int kShortestTransforming = 4 * kLongestDirect;
// The far partitions: blocks of N taps from the kernels of 4N taps on (shorter ones keep the doubling
// partitions throughout). The sum of the older products is built in kOlderSumPieces pieces, spaced
// a sixteenth of the block apart from the sample after a block completes; the pieces fall on odd
// positions, where only the two-tap direct partition completes.
constexpr int kUniform = Convolver::kUniformBlock;
constexpr int kShortestUniform = 4 * kUniform;
constexpr int kOlderSumPieces = 16;
constexpr int kLongestUniform = 1 << 15;
// Most far partitions: those of the longest kernel.
constexpr int kMostUniformPartitions = Convolver::kMaxSize / kUniform - 1;

int roundedSize(int size) {
  if (size <= 1) return 1;
  if (size >= Convolver::kMaxSize) return Convolver::kMaxSize;
  int s = 1;
  while (s < size) s <<= 1;
  return s;
}

// Two doubles in one register: the left and right channel of a stereo pair, or the real and
// imaginary part of a complex value (the GCC vector extension: SSE2 on x86, scalar elsewhere).
// It may alias the doubles of the rings, which are read and written as pairs in place.
typedef double Pair __attribute__((vector_size(16), may_alias));

// The full linear convolution of one block of G inputs with G taps, added to 2G outputs: output j sums
// the taps k <= j, output G + j the taps k > j. T is a double (one channel; S = 2 steps over the real
// parts of a ring, S = 1 over a plain array) or a Pair (a stereo pair sharing each tap, S = 1). Each
// output is a sum of its own in registers (unrolled: the bounds are constants).
template <int G, int S, typename T>
void convolveDirectBlock(const T* in, const double* tap, T* out) {
#pragma GCC unroll 16
  for (int j = 0; j < G; ++j) {
    T a{}, b{};
#pragma GCC unroll 16
    for (int k = 0; k <= j; ++k) a += in[S * k] * tap[j - k];
#pragma GCC unroll 16
    for (int k = j + 1; k < G; ++k) b += in[S * k] * tap[G + j - k];
    out[S * j] += a;
    out[S * (G + j)] += b;
  }
}

template <int S, typename T>
void convolveDirect(int g, const T* in, const double* tap, T* out) {
  switch (g) {
    case 2:
      convolveDirectBlock<2, S>(in, tap, out);
      break;
    case 4:
      convolveDirectBlock<4, S>(in, tap, out);
      break;
    case 8:
      convolveDirectBlock<8, S>(in, tap, out);
      break;
    case 16:
      convolveDirectBlock<16, S>(in, tap, out);
      break;
    default:
      break;
  }
}

// The one doubling partition of two taps or more whose block ends at position p: the one whose length
// is twice the lowest set bit of p, when it is shorter than `limit` (the kernel length, or the block of
// the far partitions). None at position 0 and at size / 2 (whose partition would be the whole size).
int completingPartition(int p, int limit) {
  const int g = 2 * (p & -p);
  return g < limit ? g : 0;
}

// The pointwise work of a transformed partition, over interleaved complex doubles. SSE2 is the baseline
// of every x86-64 CPU; AVX2 takes two complex values per instruction where the CPU has it. Both give
// the same products (no fused multiply-add). The direct stereo partitions' AVX2 form does fuse, so it
// rounds differently from the portable one, by far less than the transforms' own rounding.
#ifdef HALVORSTINE_CONVOLVER_X86
// a[k] := a[k] * h[k] * scale for count complex values.
void multiplySpectrumSse2(double* a, const double* h, int count, double scale) {
  const __m128d sign = _mm_set_pd(1.0, -1.0);
  const __m128d s = _mm_set1_pd(scale);
  for (int k = 0; k < count; ++k) {
    const __m128d va = _mm_load_pd(a + 2 * k);
    const __m128d vh = _mm_load_pd(h + 2 * k);
    const __m128d re = _mm_unpacklo_pd(vh, vh);
    const __m128d im = _mm_unpackhi_pd(vh, vh);
    const __m128d swapped = _mm_shuffle_pd(va, va, 1);
    const __m128d prod = _mm_add_pd(_mm_mul_pd(va, re), _mm_mul_pd(_mm_mul_pd(swapped, im), sign));
    _mm_store_pd(a + 2 * k, _mm_mul_pd(prod, s));
  }
}

__attribute__((target("avx2"))) void multiplySpectrumAvx2(double* a, const double* h, int count,
                                                          double scale) {
  const __m256d s = _mm256_set1_pd(scale);
  int k = 0;
  for (; k + 2 <= count; k += 2) {
    const __m256d va = _mm256_load_pd(a + 2 * k);
    const __m256d vh = _mm256_load_pd(h + 2 * k);
    const __m256d re = _mm256_movedup_pd(vh);
    const __m256d im = _mm256_permute_pd(vh, 0xF);
    const __m256d swapped = _mm256_permute_pd(va, 0x5);
    const __m256d prod = _mm256_addsub_pd(_mm256_mul_pd(va, re), _mm256_mul_pd(swapped, im));
    _mm256_store_pd(a + 2 * k, _mm256_mul_pd(prod, s));
  }
  if (k < count) multiplySpectrumSse2(a + 2 * k, h + 2 * k, count - k, scale);
}

// The AVX2 and FMA forms where the CPU has them and the limit allows them (one relaxed load).
bool haveAvx2() { return isaLimit(IsaUser::kConvolver) >= CpuIsa::kAvx2; }

// The stereo form of convolveDirectBlock in AVX2 and FMA: the outputs j and j + 1 of both channels
// share one register, out[j ... j + 1] += sum_k in[k] * (tap[j - k], tap[j + 1 - k]) with the taps 0
// outside 0 ... G - 1 (the full convolution is the one sum over all 2G outputs).
template <int G>
__attribute__((target("avx2,fma"))) void convolveDirectStereoAvx2(const double* in, const double* tap,
                                                                  double* out) {
  // pairTap[m + 1] = (tap[m], tap[m], tap[m + 1], tap[m + 1]) for m = -1 ... G - 1.
  __m256d pairTap[G + 1];
  const __m256d last = _mm256_set_pd(0.0, 0.0, tap[G - 1], tap[G - 1]);
  pairTap[0] = _mm256_set_pd(tap[0], tap[0], 0.0, 0.0);
#pragma GCC unroll 16
  for (int m = 0; m + 1 < G; ++m)
    pairTap[m + 1] = _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(tap + m)), 0x50);
  pairTap[G] = last;
  __m256d pairIn[G];
#pragma GCC unroll 16
  for (int k = 0; k < G; ++k) pairIn[k] = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(in + 2 * k));
#pragma GCC unroll 16
  for (int j = 0; j < 2 * G; j += 2) {
    __m256d sum = _mm256_setzero_pd();
#pragma GCC unroll 16
    for (int k = 0; k < G; ++k) {
      if (j - k >= -1 && j - k <= G - 1) sum = _mm256_fmadd_pd(pairIn[k], pairTap[j - k + 1], sum);
    }
    _mm256_storeu_pd(out + 2 * j, _mm256_add_pd(_mm256_loadu_pd(out + 2 * j), sum));
  }
}

// Stereo direct partitions on interleaved pairs; false when the CPU lacks AVX2 and FMA.
bool convolveDirectStereoFast(int g, const double* in, const double* tap, double* out) {
  if (!haveAvx2()) return false;
  switch (g) {
    case 2:
      convolveDirectStereoAvx2<2>(in, tap, out);
      return true;
    case 4:
      convolveDirectStereoAvx2<4>(in, tap, out);
      return true;
    case 8:
      convolveDirectStereoAvx2<8>(in, tap, out);
      return true;
    case 16:
      convolveDirectStereoAvx2<16>(in, tap, out);
      return true;
    default:
      return false;
  }
}

void multiplySpectrum(double* a, const double* h, int count, double scale) {
  if (haveAvx2()) {
    multiplySpectrumAvx2(a, h, count, scale);
  } else {
    multiplySpectrumSse2(a, h, count, scale);
  }
}

#else
bool convolveDirectStereoFast(int, const double*, const double*, double*) { return false; }

void multiplySpectrum(double* a, const double* h, int count, double scale) {
  for (int k = 0; k < count; ++k) {
    const double ar = a[2 * k], ai = a[2 * k + 1], hr = h[2 * k], hi = h[2 * k + 1];
    a[2 * k] = (ar * hr - ai * hi) * scale;
    a[2 * k + 1] = (ai * hr + ar * hi) * scale;
  }
}

#endif

// A real block of N = 2g samples is transformed as g complex points z[m] = x[2m] + i x[2m + 1]: half
// the work of a transform of N points with zero imaginary parts. These two steps turn the transform
// of z into the real block's bins X[0 ... g] and back; W^k = exp(-2 pi i k / N) comes from the table of
// the largest partition, at `stride` = size / N.

// In place: Z[0 ... g - 1] -> X[0 ... g] (X[g] in point g).
void splitRealSpectrum(double* a, int g, const double* root, int stride) {
  const double z0r = a[0], z0i = a[1];
  a[0] = z0r + z0i;
  a[1] = 0.0;
  a[2 * g] = z0r - z0i;
  a[2 * g + 1] = 0.0;
  for (int k = 1, j = g - 1; k < j; ++k, --j) {
    const double ar = a[2 * k], ai = a[2 * k + 1];
    const double br = a[2 * j], bi = -a[2 * j + 1];  // conj(Z[g - k])
    // E = (a + b) / 2, O = (a - b) / 2i
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const double odr = 0.5 * (ai - bi), odi = -0.5 * (ar - br);
    const double wr = root[2 * k * stride], wi = root[2 * k * stride + 1];
    const double tr = wr * odr - wi * odi, ti = wr * odi + wi * odr;  // W^k O
    a[2 * k] = er + tr;
    a[2 * k + 1] = ei + ti;
    a[2 * j] = er - tr;  // X[g - k] = conj(E - W^k O)
    a[2 * j + 1] = -(ei - ti);
  }
  a[g + 1] = -a[g + 1];  // X[g / 2] = conj(Z[g / 2])
}

// In place: Y[0 ... g] -> the g points whose inverse transform holds y[2m] + i y[2m + 1].
void mergeRealSpectrum(double* a, int g, const double* root, int stride) {
  const double y0r = a[0], y0i = a[1], ygr = a[2 * g], ygi = a[2 * g + 1];
  // A = Y[0] + conj(Y[g]), B = Y[0] - conj(Y[g]); Z = A + iB
  a[0] = (y0r + ygr) - (y0i + ygi);
  a[1] = (y0i - ygi) + (y0r - ygr);
  for (int k = 1, j = g - 1; k < j; ++k, --j) {
    const double yr = a[2 * k], yi = a[2 * k + 1];
    const double cr = a[2 * j], ci = -a[2 * j + 1];  // conj(Y[g - k])
    const double ar = yr + cr, ai = yi + ci;
    const double dr = yr - cr, di = yi - ci;
    const double wr = root[2 * k * stride], wi = -root[2 * k * stride + 1];  // W^-k
    const double br = dr * wr - di * wi, bi = dr * wi + di * wr;
    a[2 * k] = ar - bi;  // A + iB
    a[2 * k + 1] = ai + br;
    a[2 * j] = ar + bi;  // conj(A) + i conj(B)
    a[2 * j + 1] = -ai + br;
  }
  a[g] = 2.0 * a[g];  // Z[g / 2] = 2 conj(Y[g / 2])
  a[g + 1] = -2.0 * a[g + 1];
}

// The histories are rings of complex points indexed by position (the first channel in the real parts,
// the second in the imaginary parts): the inputs, and the sum of every partition's outputs still to be
// played. Each is twice the kernel length, so that no block and no output of up to `size` points ever
// runs past its end: an input is written at p and at p + size, and the blocks read the span that ends at
// p + size; an output for the position p + m (m < size) is added at p + m, and the sample at p takes
// the points p and p + size (the second from blocks of the cycle before).

}  // namespace

void Convolver::AlignedFree::operator()(double* p) const { ::operator delete[](p, kAlignment); }

Convolver::DoubleArray Convolver::allocateDoubles(std::size_t count) {
  auto* p = static_cast<double*>(::operator new[](count * sizeof(double), kAlignment));
  std::memset(p, 0, count * sizeof(double));
  return DoubleArray(p);
}

Convolver::~Convolver() = default;

void Convolver::init(int size, int stagger) {
  release();
  size_ = roundedSize(size);
  mask_ = size_ - 1;
  log2Size_ = 0;
  while ((1 << log2Size_) < size_) ++log2Size_;
  const std::size_t slots = 4 * static_cast<std::size_t>(size_);
  twiddleTable_ = allocateDoubles(2 * static_cast<std::size_t>(size_));
  indexTable_ = std::make_unique<int[]>(size_ + 2);  // value-initialised: entry 0 is 0, tables not built
  // The input ring and the transform's work area behind it; the ring of outputs still to be played.
  inputHistory_ = allocateDoubles(slots + slots / 2);
  outputHistory_ = allocateDoubles(slots);
  kernelBufferA_ = allocateDoubles(slots);
  kernelBufferB_ = allocateDoubles(slots);
  activeKernel_ = kernelBufferA_.get();
  pendingKernel_.unguarded() = kernelBufferB_.get();
  position_ = 0;
  pendingKernel_.clear();
  if (size_ >= kShortestUniform) {
    // Longer kernels take longer blocks: fewer partitions to multiply and keep, for longer transforms.
    uniformBlock_ = std::clamp(size_ / 8, kUniform, kLongestUniform);
    uniformPartitions_ = size_ / uniformBlock_ - 1;
    // A shifted block completes on an odd position, where only the two-tap partition completes too
    // (and its pieces on positions where only the four-tap one does).
    const int step = stagger & 7;
    uniformPhase_ = step == 0 ? 0 : step * (uniformBlock_ / 8) + 1;
    // The newest block's spectrum is kept too, for the older sums of the blocks to come; the oldest
    // partition's block is needed no longer once the coming block's older sum is complete.
    const int kept = uniformPartitions_ - 1;
    uniformSpectra_ = allocateDoubles(static_cast<std::size_t>(kept) * 4 * uniformBlock_);
    uniformStereo_ = std::make_unique<bool[]>(kept);
    olderSum_ = allocateDoubles(4 * static_cast<std::size_t>(uniformBlock_));
  }
  // Built here, before any other thread can use them, so that the audio and the designing thread only
  // ever read them.
  if (size_ >= kShortestTransforming) {
    makeFftTables(size_ / 2, indexTable_.get(), twiddleTable_.get());
    // W^k = exp(-2 pi i k / size), k = 0 ... size / 4, for the mono blocks' real transforms.
    const int roots = size_ / 4 + 1;
    realRoots_ = allocateDoubles(2 * static_cast<std::size_t>(roots));
    // The second work area of the fused stereo blocks: their longest transform.
    transformSpare_ = allocateDoubles(static_cast<std::size_t>(std::min(2 * size_, kLongestFused)));
    const double step = -2.0 * std::acos(-1.0) / size_;
    for (int k = 0; k < roots; ++k) {
      realRoots_[2 * k] = std::cos(step * k);
      realRoots_[2 * k + 1] = std::sin(step * k);
    }
  }
}

void Convolver::release() {
  twiddleTable_.reset();
  indexTable_.reset();
  inputHistory_.reset();
  outputHistory_.reset();
  kernelBufferA_.reset();
  kernelBufferB_.reset();
  realRoots_.reset();
  transformSpare_.reset();
  uniformSpectra_.reset();
  uniformStereo_.reset();
  olderSum_.reset();
  uniformBlock_ = kUniformBlock;
  uniformPartitions_ = 0;
  uniformNewest_ = 0;
  uniformPhase_ = 0;
  olderSumPieces_ = 0;
  olderSumForm_ = -1;
  activeKernel_ = nullptr;
  pendingKernel_.unguarded() = nullptr;
  position_ = 0;
  size_ = 0;
  mask_ = 0;
  log2Size_ = 0;
  pendingKernel_.clear();
}

void Convolver::reset() {
  if (size_ == 0) return;
  const std::size_t bytes = 4 * static_cast<std::size_t>(size_) * sizeof(double);
  std::memset(inputHistory_.get(), 0, bytes + bytes / 2);
  std::memset(outputHistory_.get(), 0, bytes);
  if (uniformPartitions_ > 0) {
    const int kept = uniformPartitions_ - 1;
    std::memset(uniformSpectra_.get(), 0,
                static_cast<std::size_t>(kept) * 4 * uniformBlock_ * sizeof(double));
    std::fill_n(uniformStereo_.get(), kept, false);
    uniformNewest_ = 0;
    olderSumForm_ = -1;
    olderSumPieces_ = 0;
  }
  position_ = 0;
}

void Convolver::layOutKernel(const double* h, double* kernel) {
  std::memset(kernel, 0, 4 * static_cast<std::size_t>(size_) * sizeof(double));
  kernel[0] = h[0];
  kernel[2] = h[0];
  for (int g = 1; g < size_; g <<= 1) {
    double* slot = kernel + 4 * g;
    if (g <= kLongestDirect) {
      for (int j = 0; j < g; ++j) slot[j] = slot[2 * g + j] = h[g + j];
    } else if (uniformPartitions_ > 0 && g >= uniformBlock_) {
      // Partitions of N taps, each the spectrum of its taps zero-padded to 2N points, scaled by the
      // inverse transform's 1 / 2N (and the 1/2 of the real blocks' spectra): a power of two, exact.
      for (int start = 0; start < g; start += uniformBlock_) {
        double* part = slot + 4 * start;
        for (int j = 0; j < uniformBlock_; ++j) part[2 * j] = h[g + start + j];
        fftBackward(4 * uniformBlock_, part, indexTable_.get(), indexTable_[0], twiddleTable_.get());
        for (int i = 0; i < 4 * uniformBlock_; ++i) part[i] *= 0.5 / uniformBlock_;
      }
    } else {
      for (int j = 0; j < g; ++j) slot[2 * j] = h[g + j];
      fftBackward(4 * g, slot, indexTable_.get(), indexTable_[0], twiddleTable_.get());
    }
  }
}

bool Convolver::setKernel(const double* h) {
  if (!h || size_ == 0) return false;
  for (int i = 0; i < size_; ++i) {
    if (!std::isfinite(h[i])) return false;
  }
  // Claim the pending buffer. The audio thread holds it only for the instant of a pointer exchange, so
  // the wait is short; a second writer waits for the first.
  double* pending = pendingKernel_.claim();
  layOutKernel(h, pending);
  pendingKernel_.publish();
  return true;
}

void Convolver::adoptPending() {
  // The old active buffer becomes the next pending one; the histories stay, so the tails convolved
  // with the old kernel still play out.
  if (pendingKernel_.adopt([&](double*& pending) { std::swap(activeKernel_, pending); })) {
    // A half-built older sum holds the old kernel's partitions: it is built anew with the new one.
    olderSumForm_ = -1;
  }
}

void Convolver::keepFirstChannel(double* z) {
  // The first channel's spectrum X[k] = (Z[k] + conj Z[2N - k]) / 2, stored whole (mirrored), so that it
  // serves either form. For a spectrum of a single channel this gives back the same bits.
  const int n = 2 * uniformBlock_;
  z[1] = 0.0;
  z[n + 1] = 0.0;
  for (int k = 1; k < uniformBlock_; ++k) {
    const double re = 0.5 * (z[2 * k] + z[2 * (n - k)]);
    const double im = 0.5 * (z[2 * k + 1] - z[2 * (n - k) + 1]);
    z[2 * k] = re;
    z[2 * k + 1] = im;
    z[2 * (n - k)] = re;
    z[2 * (n - k) + 1] = -im;
  }
}

void Convolver::buildOlderSum(int pieces, bool stereo) {
  const int form = stereo ? 1 : 0;
  if (olderSumForm_ != form) {
    olderSumForm_ = form;
    olderSumPieces_ = 0;
  }
  if (olderSumPieces_ >= pieces) return;
  const int kept = uniformPartitions_ - 1;
  // The spectrum of age a (0 the newest) meets partition a + 2 (partition 1 takes the block that
  // completes next).
  const double* spectra[kMostUniformPartitions];
  const double* kernels[kMostUniformPartitions];
  for (int a = 0; a < kept; ++a) {
    const int slot = (uniformNewest_ - a + kept) % kept;
    double* spectrum = uniformSpectra_.get() + static_cast<std::size_t>(slot) * 4 * uniformBlock_;
    if (!stereo && uniformStereo_[slot]) {
      keepFirstChannel(spectrum);
      uniformStereo_[slot] = false;
    }
    spectra[a] = spectrum;
    kernels[a] = activeKernel_ + static_cast<std::size_t>(a + 2) * 4 * uniformBlock_;
  }
  const int bins = stereo ? 2 * uniformBlock_ : uniformBlock_ + 1;
  for (; olderSumPieces_ < pieces; ++olderSumPieces_) {
    const int begin = olderSumPieces_ * bins / kOlderSumPieces;
    const int end = (olderSumPieces_ + 1) * bins / kOlderSumPieces;
    multiplyAccumulateSpectra(olderSum_.get(), nullptr, spectra, kernels, kept, begin, end);
  }
}

void Convolver::runUniform(int p, bool stereo) {
  const int r = (p - uniformBlock_ / 2 - uniformPhase_) & (uniformBlock_ - 1);
  if (r == 0) {
    completeUniformBlock(p, stereo);
  } else if ((r & (uniformBlock_ / kOlderSumPieces - 1)) == 1) {
    buildOlderSum(r / (uniformBlock_ / kOlderSumPieces) + 1, stereo);
  }
}

void Convolver::completeUniformBlock(int p, bool stereo) {
  buildOlderSum(kOlderSumPieces, stereo);
  const int kept = uniformPartitions_ - 1;
  // The oldest spectrum has served its last partition: the new block's takes its place.
  uniformNewest_ = (uniformNewest_ + 1) % kept;
  double* spectrum = uniformSpectra_.get() + static_cast<std::size_t>(uniformNewest_) * 4 * uniformBlock_;
  uniformStereo_[uniformNewest_] = stereo;
  const double* block = inputHistory_.get() + 2 * (p - uniformBlock_ + size_);
  double* out = outputHistory_.get() + 2 * p;
  const double* first = activeKernel_ + 4 * uniformBlock_;
  double* a = inputHistory_.get() + 4 * size_;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  if (stereo) {
    std::memcpy(spectrum, block, 2 * static_cast<std::size_t>(uniformBlock_) * sizeof(double));
    std::memset(spectrum + 2 * uniformBlock_, 0,
                2 * static_cast<std::size_t>(uniformBlock_) * sizeof(double));
    fftBackward(4 * uniformBlock_, spectrum, ip, nw, w);
    multiplyAccumulateSpectra(a, olderSum_.get(), &spectrum, &first, 1, 0, 2 * uniformBlock_);
    fftForwardAdd(4 * uniformBlock_, a, ip, nw, w, out);
  } else {
    // The real block as N complex points of a half-length transform, as the doubling partitions do.
    const int stride = size_ / (2 * uniformBlock_);
    for (int m = 0; m < uniformBlock_; ++m) a[m] = block[2 * m];
    std::memset(a + uniformBlock_, 0, static_cast<std::size_t>(uniformBlock_) * sizeof(double));
    fftBackward(2 * uniformBlock_, a, ip, nw, w);
    splitRealSpectrum(a, uniformBlock_, realRoots_.get(), stride);
    // Bins 0 ... N, and their mirror image above, for the sums to come.
    std::memcpy(spectrum, a, (2 * static_cast<std::size_t>(uniformBlock_) + 2) * sizeof(double));
    for (int k = 1; k < uniformBlock_; ++k) {
      spectrum[2 * (2 * uniformBlock_ - k)] = a[2 * k];
      spectrum[2 * (2 * uniformBlock_ - k) + 1] = -a[2 * k + 1];
    }
    multiplyAccumulateSpectra(a, olderSum_.get(), &spectrum, &first, 1, 0, uniformBlock_ + 1);
    mergeRealSpectrum(a, uniformBlock_, realRoots_.get(), stride);
    fftForward(2 * uniformBlock_, a, ip, nw, w);
    for (int m = 0; m < 2 * uniformBlock_; ++m) out[2 * m] += a[m];
  }
  olderSumForm_ = -1;
}

// The work area behind the input ring holds the transform of the completing partition (at most one
// per sample): 2g complex points for a stereo block, g (plus the bin g) for a mono one.

void Convolver::completeBlockMono(int g, int p) {
  // The block holds the inputs of the g samples before this one; its convolution, 2g samples long,
  // plays from this sample on.
  const double* block = inputHistory_.get() + 2 * (p - g + size_);
  double* out = outputHistory_.get() + 2 * p;
  const double* kernel = activeKernel_ + 4 * g;
  if (g <= kLongestDirect) {
    convolveDirect<2>(g, block, kernel, out);
    return;
  }
  double* a = inputHistory_.get() + 4 * size_;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  const int stride = size_ / (2 * g);
  // The block and its zero padding, 2g real samples, are the g complex points of a half-length
  // transform.
  for (int m = 0; m < g; ++m) a[m] = block[2 * m];
  std::memset(a + g, 0, static_cast<std::size_t>(g) * sizeof(double));
  fftBackward(2 * g, a, ip, nw, w);
  splitRealSpectrum(a, g, realRoots_.get(), stride);
  // A real block and a real kernel: bins 0 ... g carry everything, the rest is their mirror image.
  multiplySpectrum(a, kernel, g + 1, 0.5 / g);
  mergeRealSpectrum(a, g, realRoots_.get(), stride);
  fftForward(2 * g, a, ip, nw, w);
  for (int m = 0; m < 2 * g; ++m) out[2 * m] += a[m];
}

void Convolver::completeBlockStereo(int g, int p) {
  const double* block = inputHistory_.get() + 2 * (p - g + size_);
  double* out = outputHistory_.get() + 2 * p;
  const double* kernel = activeKernel_ + 4 * g;
  if (g <= kLongestDirect) {
    if (!convolveDirectStereoFast(g, block, kernel, out))
      convolveDirect<1>(g, reinterpret_cast<const Pair*>(block), kernel, reinterpret_cast<Pair*>(out));
    return;
  }
  double* a = inputHistory_.get() + 4 * size_;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  // The pair rides as one complex block: first channel in the real, second in the imaginary parts.
  if (4 * g <= kLongestFused) {
    // The transforms read the block straight from the ring, multiply by the kernel spectrum on the
    // way out and add the result straight into the output ring.
    fftConvolvePadded(4 * g, block, a, transformSpare_.get(), ip, nw, w, kernel, 0.5 / g, out);
    return;
  }
  std::memcpy(a, block, 2 * static_cast<std::size_t>(g) * sizeof(double));
  std::memset(a + 2 * g, 0, 2 * static_cast<std::size_t>(g) * sizeof(double));
  fftBackward(4 * g, a, ip, nw, w);
  multiplySpectrum(a, kernel, 2 * g, 0.5 / g);
  fftForward(4 * g, a, ip, nw, w);
  for (int i = 0; i < 4 * g; i += 2) {
    Pair sum, add;
    __builtin_memcpy(&sum, out + i, sizeof sum);
    __builtin_memcpy(&add, a + i, sizeof add);
    sum += add;
    __builtin_memcpy(out + i, &sum, sizeof sum);
  }
}

double Convolver::process(double x) {
  if (size_ == 0) return 0.0;
  if (pendingKernel_.isPending()) adoptPending();
  const double* kernel = activeKernel_;
  double* in = inputHistory_.get();
  double* acc = outputHistory_.get();
  const int p = position_;
  // The second channel's input stays 0, so that a switch to processStereo finds a clean history.
  const int size = size_;  // a local: the stores below may alias any member
  const Pair input = {x, 0.0};
  __builtin_memcpy(in + 2 * p, &input, sizeof input);
  __builtin_memcpy(in + 2 * (p + size), &input, sizeof input);
  double y = kernel[0] * x;
  if (size == 1) return y;
  // The one-tap partition works on the previous input alone.
  y += in[2 * (p + size - 1)] * kernel[4];
  // At most one longer partition completes a block here; its output joins the ring from this sample.
  if (const int g = completingPartition(p, uniformPartitions_ > 0 ? uniformBlock_ : size))
    completeBlockMono(g, p);
  if (uniformPartitions_ > 0) runUniform(p, false);
  y += acc[2 * p] + acc[2 * (p + size)];
  const Pair zero = {0.0, 0.0};
  __builtin_memcpy(acc + 2 * p, &zero, sizeof zero);
  __builtin_memcpy(acc + 2 * (p + size), &zero, sizeof zero);
  position_ = (p + 1) & mask_;
  return y;
}

std::pair<double, double> Convolver::processStereo(double xL, double xR) {
  if (size_ == 0) return {0.0, 0.0};
  if (pendingKernel_.isPending()) adoptPending();
  const double* kernel = activeKernel_;
  double* in = inputHistory_.get();
  double* acc = outputHistory_.get();
  const int p = position_;
  const int size = size_;  // a local: the stores below may alias any member
  const Pair input = {xL, xR};
  __builtin_memcpy(in + 2 * p, &input, sizeof input);
  __builtin_memcpy(in + 2 * (p + size), &input, sizeof input);
  Pair y = input * kernel[0];
  if (size == 1) return {y[0], y[1]};
  Pair previous;
  __builtin_memcpy(&previous, in + 2 * (p + size - 1), sizeof previous);
  y += previous * kernel[4];
  if (const int g = completingPartition(p, uniformPartitions_ > 0 ? uniformBlock_ : size))
    completeBlockStereo(g, p);
  if (uniformPartitions_ > 0) runUniform(p, true);
  Pair now, late;
  __builtin_memcpy(&now, acc + 2 * p, sizeof now);
  __builtin_memcpy(&late, acc + 2 * (p + size), sizeof late);
  y += now + late;
  const Pair zero = {0.0, 0.0};
  __builtin_memcpy(acc + 2 * p, &zero, sizeof zero);
  __builtin_memcpy(acc + 2 * (p + size), &zero, sizeof zero);
  position_ = (p + 1) & mask_;
  return {y[0], y[1]};
}
