// The transform's kernels compiled for AVX2 and FMA. Only this file is built for that target, and the
// dispatcher in FFT.cpp calls it only on CPUs that have both. Headers come first so that none of their
// inline functions is compiled for AVX2 here.
#include "dsp/FFTBuilds.h"

#ifdef HALVORSTINE_FFT_AVX2
#include <immintrin.h>

#include <cstdint>

#pragma GCC push_options
#pragma GCC target("avx2,fma")

namespace fft_avx2 {
namespace {
#define FFT_NATIVE_VEC4 1
#include "dsp/FFTKernels.inc"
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
}  // namespace fft_avx2

#pragma GCC pop_options
#endif
