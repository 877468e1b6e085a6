// The spectrum multiply-accumulate for AVX2: 4 doubles a vector. Only this file is built for
// that target, and the dispatcher in ComplexMacKernel.cpp calls it only on CPUs that have it.
// Contraction stays off, so every bin equals the portable build's to the bit.
#include "dsp/ComplexMacKernel.h"

// The vector types never cross a call between files built for different instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifdef HALVORSTINE_SPECTRUM_WIDE
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC optimize("fp-contract=off")

namespace spectrum_avx2 {
namespace {
#define SPECTRUM_LANES 4
#include "dsp/ComplexMacKernels.inc"
#undef SPECTRUM_LANES
}  // namespace

void multiplyAccumulate(double* out, const double* base, const double* const* spectra,
                        const double* const* kernels, int count, int begin, int end) {
  multiplyAccumulateWide(out, base, spectra, kernels, count, begin, end);
}
}  // namespace spectrum_avx2

#pragma GCC pop_options
#endif
