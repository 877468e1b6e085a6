#include "dsp/ComplexMacKernel.h"

#include "dsp/CpuFeatures.h"

// The vector types never cross a call between files built for different instruction sets.
#pragma GCC diagnostic ignored "-Wpsabi"

// The portable build: SSE2 on every x86-64 CPU, plain vector code elsewhere; the one-lane loop is the
// reference every build equals.
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
namespace spectrum_portable {
namespace {
#define SPECTRUM_LANES 2
#include "dsp/ComplexMacKernels.inc"
#undef SPECTRUM_LANES
}  // namespace

void multiplyAccumulate(double* out, const double* base, const double* const* spectra,
                        const double* const* kernels, int count, int begin, int end) {
  multiplyAccumulateWide(out, base, spectra, kernels, count, begin, end);
}

void multiplyAccumulateOneLane(double* out, const double* base, const double* const* spectra,
                               const double* const* kernels, int count, int begin, int end) {
  multiplyAccumulateTail(out, base, spectra, kernels, count, begin, end);
}
}  // namespace spectrum_portable
#pragma GCC pop_options

void multiplyAccumulateSpectra(double* out, const double* base, const double* const* spectra,
                               const double* const* kernels, int count, int begin, int end) {
  if (begin >= end || (count <= 0 && !base)) return;
  switch (isaLimit(IsaUser::kConvolver)) {
#ifdef HALVORSTINE_SPECTRUM_WIDE
    case CpuIsa::kAvx512:
      return spectrum_avx512::multiplyAccumulate(out, base, spectra, kernels, count, begin, end);
    case CpuIsa::kAvx2:
      return spectrum_avx2::multiplyAccumulate(out, base, spectra, kernels, count, begin, end);
#endif
    case CpuIsa::kScalar:
      return spectrum_portable::multiplyAccumulateOneLane(out, base, spectra, kernels, count, begin, end);
    default:
      return spectrum_portable::multiplyAccumulate(out, base, spectra, kernels, count, begin, end);
  }
}
