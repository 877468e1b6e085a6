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

#define FFT_ENTRY_BODY 1
#include "dsp/FFTEntryPoints.inc"
#undef FFT_ENTRY_BODY
}  // namespace fft_avx2

#pragma GCC pop_options
#endif
