#include "dsp/Convolver.h"

#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALVORSTINE_CONVOLVER_X86 1
#endif

#include "dsp/FFT.h"

namespace {

constexpr std::align_val_t kAlignment{64};
// Partitions up to this length are convolved directly; the first transformed one has twice as many taps.
constexpr int kLongestDirect = 16;
// The shortest convolver that transforms a partition, and so builds its FFT tables in init.
constexpr int kShortestTransforming = 4 * kLongestDirect;

int roundedSize(int size) {
  if (size <= 1) return 1;
  if (size >= Convolver::kMaxSize) return Convolver::kMaxSize;
  int s = 1;
  while (s < size) s <<= 1;
  return s;
}

// Two doubles in one register: the left and right channel of a stereo pair, or the real and
// imaginary part of a complex value (the GCC vector extension: SSE2 on x86, scalar elsewhere).
typedef double Pair __attribute__((vector_size(16)));

// The full linear convolution of one block of G inputs with G taps, overlap-added to the tail the
// previous block left in out[G ... 2G - 1]: output j sums the taps k <= j, output G + j the taps k > j.
// Each output is a sum of its own in registers (unrolled: the bounds are constants), and the first
// half reads the old tail before the second half replaces it.
template <int G>
void convolveDirectMono(const double* in, const double* tap, double* out) {
  double low[G], high[G];
#pragma GCC unroll 16
  for (int j = 0; j < G; ++j) {
    double a = 0.0, b = 0.0;
#pragma GCC unroll 16
    for (int k = 0; k <= j; ++k) a += in[k] * tap[j - k];
#pragma GCC unroll 16
    for (int k = j + 1; k < G; ++k) b += in[k] * tap[G + j - k];
    low[j] = a;
    high[j] = b;
  }
  for (int j = 0; j < G; ++j) {
    out[j] = low[j] + out[G + j];
    out[G + j] = high[j];
  }
}

// Both channels of a stereo slot at once (first channel's block, taps and output at 0, the second's at
// 2G), the pair of samples sharing each tap.
template <int G>
void convolveDirectStereo(const double* in, const double* tap, double* out) {
  Pair v[G];
  for (int k = 0; k < G; ++k) v[k] = Pair{in[k], in[2 * G + k]};
  Pair low[G], high[G];
#pragma GCC unroll 16
  for (int j = 0; j < G; ++j) {
    Pair a = {0.0, 0.0}, b = {0.0, 0.0};
#pragma GCC unroll 16
    for (int k = 0; k <= j; ++k) a += v[k] * tap[j - k];
#pragma GCC unroll 16
    for (int k = j + 1; k < G; ++k) b += v[k] * tap[G + j - k];
    low[j] = a;
    high[j] = b;
  }
  for (int j = 0; j < G; ++j) {
    out[j] = low[j][0] + out[G + j];
    out[2 * G + j] = low[j][1] + out[3 * G + j];
    out[G + j] = high[j][0];
    out[3 * G + j] = high[j][1];
  }
}

template <bool Stereo>
void convolveDirect(int g, const double* in, const double* tap, double* out) {
  switch (g) {
    case 2:
      Stereo ? convolveDirectStereo<2>(in, tap, out) : convolveDirectMono<2>(in, tap, out);
      break;
    case 4:
      Stereo ? convolveDirectStereo<4>(in, tap, out) : convolveDirectMono<4>(in, tap, out);
      break;
    case 8:
      Stereo ? convolveDirectStereo<8>(in, tap, out) : convolveDirectMono<8>(in, tap, out);
      break;
    case 16:
      Stereo ? convolveDirectStereo<16>(in, tap, out) : convolveDirectMono<16>(in, tap, out);
      break;
    default:
      break;
  }
}

// The one partition of two taps or more whose block ends at position p: the one whose length is twice
// the lowest set bit of p. None at position 0 and at size / 2 (whose partition would be the whole size).
int completingPartition(int p, int size) {
  const int g = 2 * (p & -p);
  return g < size ? g : 0;
}

// The pointwise work of a transformed partition, over interleaved complex doubles. SSE2 is the baseline
// of every x86-64 CPU; AVX2 takes two complex values per instruction where the CPU has it. Both give
// the same products (no fused multiply-add), so the choice never changes a result.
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

// out[i] := a[i] + out[half + i], then out[half + i] := a[half + i], for i < half doubles.
void overlapAddSse2(const double* a, double* out, int half) {
  for (int i = 0; i < half; i += 2) {
    _mm_store_pd(out + i, _mm_add_pd(_mm_load_pd(a + i), _mm_load_pd(out + half + i)));
    _mm_store_pd(out + half + i, _mm_load_pd(a + half + i));
  }
}

__attribute__((target("avx2"))) void overlapAddAvx2(const double* a, double* out, int half) {
  int i = 0;
  for (; i + 4 <= half; i += 4) {
    _mm256_store_pd(out + i, _mm256_add_pd(_mm256_load_pd(a + i), _mm256_load_pd(out + half + i)));
    _mm256_store_pd(out + half + i, _mm256_load_pd(a + half + i));
  }
  if (i < half) overlapAddSse2(a + i, out + i, half - i);
}

bool haveAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

void multiplySpectrum(double* a, const double* h, int count, double scale) {
  if (haveAvx2()) {
    multiplySpectrumAvx2(a, h, count, scale);
  } else {
    multiplySpectrumSse2(a, h, count, scale);
  }
}

void overlapAddComplex(const double* a, double* out, int g) {
  if (haveAvx2()) {
    overlapAddAvx2(a, out, 2 * g);
  } else {
    overlapAddSse2(a, out, 2 * g);
  }
}
#else
void multiplySpectrum(double* a, const double* h, int count, double scale) {
  for (int k = 0; k < count; ++k) {
    const double ar = a[2 * k], ai = a[2 * k + 1], hr = h[2 * k], hi = h[2 * k + 1];
    a[2 * k] = (ar * hr - ai * hi) * scale;
    a[2 * k + 1] = (ai * hr + ar * hi) * scale;
  }
}

void overlapAddComplex(const double* a, double* out, int g) {
  const int half = 2 * g;
  for (int i = 0; i < half; ++i) {
    out[i] = a[i] + out[half + i];
    out[half + i] = a[half + i];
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

// out[2m] := y[m] + out[2(g + m)], then out[2(g + m)] := y[g + m]: dense real results into the real
// parts of the output points, where a stereo stream keeps its first channel.
void overlapAddReal(const double* y, double* out, int g) {
  for (int m = 0; m < g; ++m) {
    out[2 * m] = y[m] + out[2 * (g + m)];
    out[2 * (g + m)] = y[g + m];
  }
}

}  // namespace

void Convolver::AlignedFree::operator()(double* p) const { ::operator delete[](p, kAlignment); }

Convolver::DoubleArray Convolver::allocateDoubles(std::size_t count) {
  auto* p = static_cast<double*>(::operator new[](count * sizeof(double), kAlignment));
  std::memset(p, 0, count * sizeof(double));
  return DoubleArray(p);
}

Convolver::~Convolver() = default;

void Convolver::init(int size) {
  release();
  size_ = roundedSize(size);
  mask_ = size_ - 1;
  log2Size_ = 0;
  while ((1 << log2Size_) < size_) ++log2Size_;
  const std::size_t slots = 4 * static_cast<std::size_t>(size_);
  twiddleTable_ = allocateDoubles(2 * static_cast<std::size_t>(size_));
  indexTable_ = std::make_unique<int[]>(size_ + 2);  // value-initialised: entry 0 is 0, tables not built
  inputHistory_ = allocateDoubles(slots);
  outputHistory_ = allocateDoubles(slots);
  kernelBufferA_ = allocateDoubles(slots);
  kernelBufferB_ = allocateDoubles(slots);
  activeKernel_ = kernelBufferA_.get();
  pendingKernel_ = kernelBufferB_.get();
  position_ = 0;
  kernelPending_.store(kEmpty, std::memory_order_release);
  // Built here, before any other thread can use them, so that the audio and the designing thread only
  // ever read them.
  if (size_ >= kShortestTransforming) {
    makeFftTables(size_ / 2, indexTable_.get(), twiddleTable_.get());
    // W^k = exp(-2 pi i k / size), k = 0 ... size / 4, for the mono blocks' real transforms.
    const int roots = size_ / 4 + 1;
    realRoots_ = allocateDoubles(2 * static_cast<std::size_t>(roots));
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
  activeKernel_ = nullptr;
  pendingKernel_ = nullptr;
  position_ = 0;
  size_ = 0;
  mask_ = 0;
  log2Size_ = 0;
  kernelPending_.store(kEmpty, std::memory_order_release);
}

void Convolver::reset() {
  if (size_ == 0) return;
  const std::size_t bytes = 4 * static_cast<std::size_t>(size_) * sizeof(double);
  std::memset(inputHistory_.get(), 0, bytes);
  std::memset(outputHistory_.get(), 0, bytes);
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
  int state = kernelPending_.load(std::memory_order_acquire);
  for (;;) {
    if (state == kAdopting || state == kWriting) {
      std::this_thread::yield();
      state = kernelPending_.load(std::memory_order_acquire);
      continue;
    }
    if (kernelPending_.compare_exchange_weak(state, kWriting, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
      break;
  }
  layOutKernel(h, pendingKernel_);
  kernelPending_.store(kReady, std::memory_order_release);
  return true;
}

void Convolver::adoptPending() {
  int expected = kReady;
  if (!kernelPending_.compare_exchange_strong(expected, kAdopting, std::memory_order_acquire,
                                              std::memory_order_relaxed))
    return;
  // The old active buffer becomes the next pending one; the histories stay, so the tails convolved
  // with the old kernel still play out.
  std::swap(activeKernel_, pendingKernel_);
  kernelPending_.store(kEmpty, std::memory_order_release);
}

void Convolver::convolveLongMono(int g) {
  double* a = inputHistory_.get() + 4 * g;
  double* out = outputHistory_.get() + 4 * g;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  const int stride = size_ / (2 * g);
  // The block sits in the real parts of its points, as a stereo stream keeps its first channel, so
  // that switching between process and processStereo carries the first channel on. Packed densely
  // (in place: each sample moves down), it is the g complex points of the half-length transform.
  for (int m = 0; m < g; ++m) a[m] = a[2 * m];
  std::memset(a + g, 0, static_cast<std::size_t>(g) * sizeof(double));
  fftBackward(2 * g, a, ip, nw, w);
  splitRealSpectrum(a, g, realRoots_.get(), stride);
  // A real block and a real kernel: bins 0 ... g carry everything, the rest is their mirror image.
  multiplySpectrum(a, activeKernel_ + 4 * g, g + 1, 0.5 / g);
  mergeRealSpectrum(a, g, realRoots_.get(), stride);
  fftForward(2 * g, a, ip, nw, w);
  overlapAddReal(a, out, g);
}

void Convolver::convolveLongStereo(int g) {
  double* a = inputHistory_.get() + 4 * g;
  double* out = outputHistory_.get() + 4 * g;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  std::memset(a + 2 * g, 0, 2 * static_cast<std::size_t>(g) * sizeof(double));
  fftBackward(4 * g, a, ip, nw, w);
  multiplySpectrum(a, activeKernel_ + 4 * g, 2 * g, 0.5 / g);
  fftForward(4 * g, a, ip, nw, w);
  overlapAddComplex(a, out, g);
}

double Convolver::process(double x) {
  if (size_ == 0) return 0.0;
  if (kernelPending_.load(std::memory_order_relaxed) == kReady) adoptPending();
  const double* kernel = activeKernel_;
  double* in = inputHistory_.get();
  double* out = outputHistory_.get();
  const int p = position_;
  const int size = size_;  // a local: the stores below may alias any member
  double y = kernel[0] * x;
  in[p & 1] = x;
  // Every partition works on the previous input: with its block timing, tap g + j of partition g then
  // meets the input of exactly g + j samples before.
  const double e = in[(p & 1) ^ 1];
  if (size == 1) return y;
  // The one-tap partition completes a block at every sample; a one-tap block has no tail.
  in[4] = e;
  out[4] = e * kernel[4];
  y += out[4];
  // At most one longer partition completes here; its block is finished first, so that the loops below
  // read every partition's output for this sample without a branch.
  if (const int g = completingPartition(p, size)) {
    if (g <= kLongestDirect) {
      in[4 * g + g - 1] = e;
      convolveDirect<false>(g, in + 4 * g, kernel + 4 * g, out + 4 * g);
    } else {
      double* point = in + 4 * g + 2 * (g - 1);
      point[0] = e;
      point[1] = 0.0;
      convolveLongMono(g);
    }
  }
  int g = 2;
  for (; g < size && g <= kLongestDirect; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    in[4 * g + q] = e;
    y += out[4 * g + ((q + 1) & (g - 1))];
  }
  const Pair input = {e, 0.0};
  for (; g < size; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    __builtin_memcpy(in + 4 * g + 2 * q, &input, sizeof input);
    y += out[4 * g + 2 * ((q + 1) & (g - 1))];
  }
  position_ = (p + 1) & mask_;
  return y;
}

std::pair<double, double> Convolver::processStereo(double xL, double xR) {
  if (size_ == 0) return {0.0, 0.0};
  if (kernelPending_.load(std::memory_order_relaxed) == kReady) adoptPending();
  const double* kernel = activeKernel_;
  double* in = inputHistory_.get();
  double* out = outputHistory_.get();
  const int p = position_;
  const int size = size_;  // a local: the stores below may alias any member
  double yL = kernel[0] * xL;
  double yR = kernel[0] * xR;
  in[p & 1] = xL;
  in[2 + (p & 1)] = xR;
  const double eL = in[(p & 1) ^ 1];
  const double eR = in[2 + ((p & 1) ^ 1)];
  if (size == 1) return {yL, yR};
  in[4] = eL;
  in[6] = eR;
  out[4] = eL * kernel[4];
  out[6] = eR * kernel[6];
  yL += out[4];
  yR += out[6];
  if (const int g = completingPartition(p, size)) {
    if (g <= kLongestDirect) {
      in[4 * g + g - 1] = eL;
      in[4 * g + 3 * g - 1] = eR;
      convolveDirect<true>(g, in + 4 * g, kernel + 4 * g, out + 4 * g);
    } else {
      double* point = in + 4 * g + 2 * (g - 1);
      point[0] = eL;
      point[1] = eR;
      convolveLongStereo(g);
    }
  }
  int g = 2;
  for (; g < size && g <= kLongestDirect; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    const int r = (q + 1) & (g - 1);
    in[4 * g + q] = eL;
    in[4 * g + 2 * g + q] = eR;
    yL += out[4 * g + r];
    yR += out[4 * g + 2 * g + r];
  }
  // The long partitions hold the pair as one complex stream: one store and one add per partition.
  const Pair input = {eL, eR};
  Pair sum = {yL, yR};
  for (; g < size; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    __builtin_memcpy(in + 4 * g + 2 * q, &input, sizeof input);
    Pair o;
    __builtin_memcpy(&o, out + 4 * g + 2 * ((q + 1) & (g - 1)), sizeof o);
    sum += o;
  }
  position_ = (p + 1) & mask_;
  return {sum[0], sum[1]};
}
