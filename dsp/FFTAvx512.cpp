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

#define FFT_ENTRY_BODY 1
#include "dsp/FFTEntryPoints.inc"
#undef FFT_ENTRY_BODY
}  // namespace fft_avx512

#pragma GCC pop_options
#endif
