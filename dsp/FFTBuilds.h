#pragma once
// The kernel builds behind fftForward / fftBackward, for complex transforms of 16 doubles and more
// with tables already built. fftForward picks one for the CPU it runs on; tests and benchmarks call each.

namespace fft_portable {
// SSE2, every x86-64 CPU (and plain vector code elsewhere).
#include "dsp/FFTEntryPoints.inc"
}  // namespace fft_portable

#if defined(__x86_64__) || defined(__i386__)
#define HALVORSTINE_FFT_AVX2 1
namespace fft_avx2 {
// AVX2 and FMA: two complex values per instruction.
#include "dsp/FFTEntryPoints.inc"
}  // namespace fft_avx2

#define HALVORSTINE_FFT_AVX512 1
namespace fft_avx512 {
// AVX-512F: the AVX2 build's operations lane by lane, on vectors of four complex values where the
// stages allow it.
#include "dsp/FFTEntryPoints.inc"
}  // namespace fft_avx512
#endif
