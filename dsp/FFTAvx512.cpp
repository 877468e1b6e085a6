// The transform's kernels compiled for AVX-512F. Only this file is built for that target, and the
// dispatcher in FFT.cpp calls it only on CPUs that have it. Every lane does what the AVX2 build's lane
// does, in the same order and with the same fused multiply-adds, so the two give the same bits.
#include "dsp/FFTBuilds.h"

#ifdef HALVORSTINE_FFT_AVX512
#include <immintrin.h>

#include <cstdint>

#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma")

namespace fft_avx512 {
namespace {
#define FFT_NATIVE_VEC4 1
#define FFT_NATIVE_VEC8 1
#include "dsp/FFTKernels.inc"
#undef FFT_NATIVE_VEC8
#undef FFT_NATIVE_VEC4
}  // namespace

void transformForward(int n, double* a, const int* ip, int nw, const double* w) {
  runForward(n, a, ip, nw, w);
}
void transformBackward(int n, double* a, const int* ip, int nw, const double* w) {
  runBackward(n, a, ip, nw, w);
}
void transformForwardAdd(int n, double* a, const int* ip, int nw, const double* w, double* out) {
  runForwardAdd(n, a, ip, nw, w, out);
}
void transformBackwardPaddedMultiply(int n, const double* first, double* a, const int* ip, int nw,
                                     const double* w, const double* h, double scale) {
  runBackwardPaddedMultiply(n, first, a, ip, nw, w, h, scale);
}
void transformConvolvePadded(int n, const double* first, double* a, double* spare, const int* ip, int nw,
                             const double* w, const double* h, double scale, double* out) {
  runConvolvePadded(n, first, a, spare, ip, nw, w, h, scale, out);
}
}  // namespace fft_avx512

#pragma GCC pop_options
#endif
