#pragma once
// The convolver's complex multiply-accumulate over spectra: the sum of many spectra, each times a
// kernel spectrum, bin by bin. It is the bulk of the work of long kernels once their far partitions
// share one block length (a frequency-domain delay line).
//
// Spectra are interleaved complex doubles. Every build (one lane at a time, SSE2, AVX2, AVX-512F)
// computes each bin with the same operations in the same order and no fused multiply-add, so all of
// them give the same bits; the limit IsaUser::kConvolver picks the build.
//
// Threads: pure functions of their arguments; any thread (the audio thread among them).

// out[k] = base[k] + sum over m < count of spectra[m][k] * kernels[m][k] for the complex bins k in
// begin ... end - 1, summed in the order of m, after base (when base is null the sum starts with the
// product of m = 0). The product of (zr, zi) and (hr, hi) is (zr hr - zi hi, zi hr + zr hi). out may
// be base; it must not overlap the spectra or kernels otherwise.
void multiplyAccumulateSpectra(double* out, const double* base, const double* const* spectra,
                               const double* const* kernels, int count, int begin, int end);

namespace spectrum_portable {
void multiplyAccumulate(double* out, const double* base, const double* const* spectra,
                        const double* const* kernels, int count, int begin, int end);
// One bin at a time: the reference, and the path under the limit kScalar.
void multiplyAccumulateOneLane(double* out, const double* base, const double* const* spectra,
                               const double* const* kernels, int count, int begin, int end);
}  // namespace spectrum_portable
#if defined(__x86_64__)
#define HALVORSTINE_SPECTRUM_WIDE 1
namespace spectrum_avx2 {
void multiplyAccumulate(double* out, const double* base, const double* const* spectra,
                        const double* const* kernels, int count, int begin, int end);
}  // namespace spectrum_avx2
namespace spectrum_avx512 {
void multiplyAccumulate(double* out, const double* base, const double* const* spectra,
                        const double* const* kernels, int count, int begin, int end);
}  // namespace spectrum_avx512
#endif
