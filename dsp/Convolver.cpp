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

// The full linear convolution of one block of G inputs with G taps, overlap-added to the tail the
// previous block left in out[G ... 2G - 1]. The first half reads the old tail before the second half
// replaces it.
template <int G>
void convolveDirect(const double* in, const double* tap, double* out) {
  double block[2 * G];
  for (int j = 0; j < 2 * G; ++j) {
    const int first = j < G ? 0 : j - G + 1;
    const int last = j < G ? j : G - 1;
    double s = 0.0;
    for (int k = first; k <= last; ++k) s += in[k] * tap[j - k];
    block[j] = s;
  }
  for (int j = 0; j < G; ++j) out[j] = block[j] + out[G + j];
  for (int j = G; j < 2 * G; ++j) out[j] = block[j];
}

void convolveDirect(int g, const double* in, const double* tap, double* out) {
  switch (g) {
    case 1:
      out[0] = in[0] * tap[0];  // a one-tap block has no tail
      break;
    case 2:
      convolveDirect<2>(in, tap, out);
      break;
    case 4:
      convolveDirect<4>(in, tap, out);
      break;
    case 8:
      convolveDirect<8>(in, tap, out);
      break;
    default:
      convolveDirect<16>(in, tap, out);
      break;
  }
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

// Bins 2g - k := conjugate of bins k, k = 1 ... g - 1: the spectrum of a real block of 2g points.
void mirrorConjugate(double* a, int g) {
  for (int k = 1; k < g; ++k) {
    a[2 * (2 * g - k)] = a[2 * k];
    a[2 * (2 * g - k) + 1] = -a[2 * k + 1];
  }
}

// The real parts only: a mono block's result has no imaginary part worth keeping.
void overlapAddReal(const double* a, double* out, int g) {
  for (int m = 0; m < g; ++m) {
    out[2 * m] = a[2 * m] + out[2 * (g + m)];
    out[2 * (g + m)] = a[2 * (g + m)];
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
  if (size_ >= kShortestTransforming) makeFftTables(size_ / 2, indexTable_.get(), twiddleTable_.get());
}

void Convolver::release() {
  twiddleTable_.reset();
  indexTable_.reset();
  inputHistory_.reset();
  outputHistory_.reset();
  kernelBufferA_.reset();
  kernelBufferB_.reset();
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

double Convolver::convolveLongMono(int g) {
  double* a = inputHistory_.get() + 4 * g;
  double* out = outputHistory_.get() + 4 * g;
  int* ip = indexTable_.get();
  double* w = twiddleTable_.get();
  const int nw = ip[0];
  std::memset(a + 2 * g, 0, 2 * static_cast<std::size_t>(g) * sizeof(double));
  fftBackward(4 * g, a, ip, nw, w);
  // A real block and a real kernel: bins 0 ... g carry everything, the rest is their mirror image.
  multiplySpectrum(a, activeKernel_ + 4 * g, g + 1, 0.5 / g);
  mirrorConjugate(a, g);
  fftForward(4 * g, a, ip, nw, w);
  overlapAddReal(a, out, g);
  return out[0];
}

void Convolver::convolveLongStereo(int g, double& yL, double& yR) {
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
  yL += out[0];
  yR += out[1];
}

double Convolver::process(double x) {
  if (size_ == 0) return 0.0;
  if (kernelPending_.load(std::memory_order_relaxed) == kReady) adoptPending();
  const double* kernel = activeKernel_;
  double* in = inputHistory_.get();
  double* out = outputHistory_.get();
  const int p = position_;
  double y = kernel[0] * x;
  in[p & 1] = x;
  // Every partition works on the previous input: with its block timing, tap g + j of partition g then
  // meets the input of exactly g + j samples before.
  const double e = in[(p & 1) ^ 1];
  int g = 1;
  for (; g < size_ && g <= kLongestDirect; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    double* blockIn = in + 4 * g;
    double* blockOut = out + 4 * g;
    blockIn[q] = e;
    if (q == g - 1) {
      convolveDirect(g, blockIn, kernel + 4 * g, blockOut);
      y += blockOut[0];
    } else {
      y += blockOut[q + 1];
    }
  }
  for (; g < size_; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    double* point = in + 4 * g + 2 * q;
    point[0] = e;
    point[1] = 0.0;
    if (q == g - 1) {
      y += convolveLongMono(g);
    } else {
      y += out[4 * g + 2 * (q + 1)];
    }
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
  double yL = kernel[0] * xL;
  double yR = kernel[0] * xR;
  in[p & 1] = xL;
  in[2 + (p & 1)] = xR;
  const double eL = in[(p & 1) ^ 1];
  const double eR = in[2 + ((p & 1) ^ 1)];
  int g = 1;
  for (; g < size_ && g <= kLongestDirect; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    double* blockIn = in + 4 * g;
    double* blockOut = out + 4 * g;
    const double* tap = kernel + 4 * g;
    blockIn[q] = eL;
    blockIn[2 * g + q] = eR;
    if (q == g - 1) {
      convolveDirect(g, blockIn, tap, blockOut);
      convolveDirect(g, blockIn + 2 * g, tap + 2 * g, blockOut + 2 * g);
      yL += blockOut[0];
      yR += blockOut[2 * g];
    } else {
      yL += blockOut[q + 1];
      yR += blockOut[2 * g + q + 1];
    }
  }
  for (; g < size_; g <<= 1) {
    const int q = (p + (g >> 1) - 1) & (g - 1);
    double* point = in + 4 * g + 2 * q;
    point[0] = eL;
    point[1] = eR;
    if (q == g - 1) {
      convolveLongStereo(g, yL, yR);
    } else {
      const double* o = out + 4 * g + 2 * (q + 1);
      yL += o[0];
      yR += o[1];
    }
  }
  position_ = (p + 1) & mask_;
  return {yL, yR};
}
