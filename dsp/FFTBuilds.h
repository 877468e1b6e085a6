#pragma once
// The kernel builds behind fftForward / fftBackward, for complex transforms of 16 doubles and more
// with tables already built. fftForward picks one for the CPU it runs on; tests and benchmarks call each.

namespace fft_portable {
// SSE2, every x86-64 CPU (and plain vector code elsewhere).
void transformForward(int n, double* a, const int* ip, int nw, const double* w);
void transformBackward(int n, double* a, const int* ip, int nw, const double* w);
// n >= 64 only, as fftForwardAdd, fftBackwardPaddedMultiply and fftConvolvePadded.
void transformForwardAdd(int n, double* a, const int* ip, int nw, const double* w, double* out);
void transformBackwardPaddedMultiply(int n, const double* first, double* a, const int* ip, int nw,
                                     const double* w, const double* h, double scale);
void transformConvolvePadded(int n, const double* first, double* a, double* spare, const int* ip, int nw,
                             const double* w, const double* h, double scale, double* out);
}  // namespace fft_portable

#if defined(__x86_64__) || defined(__i386__)
#define HALVORSTINE_FFT_AVX2 1
namespace fft_avx2 {
// AVX2 and FMA: two complex values per instruction.
void transformForward(int n, double* a, const int* ip, int nw, const double* w);
void transformBackward(int n, double* a, const int* ip, int nw, const double* w);
void transformForwardAdd(int n, double* a, const int* ip, int nw, const double* w, double* out);
void transformBackwardPaddedMultiply(int n, const double* first, double* a, const int* ip, int nw,
                                     const double* w, const double* h, double scale);
void transformConvolvePadded(int n, const double* first, double* a, double* spare, const int* ip, int nw,
                             const double* w, const double* h, double scale, double* out);
}  // namespace fft_avx2

#define HALVORSTINE_FFT_AVX512 1
namespace fft_avx512 {
// AVX-512F: the AVX2 build's operations lane by lane, on vectors of four complex values where the
// stages allow it.
void transformForward(int n, double* a, const int* ip, int nw, const double* w);
void transformBackward(int n, double* a, const int* ip, int nw, const double* w);
void transformForwardAdd(int n, double* a, const int* ip, int nw, const double* w, double* out);
void transformBackwardPaddedMultiply(int n, const double* first, double* a, const int* ip, int nw,
                                     const double* w, const double* h, double scale);
void transformConvolvePadded(int n, const double* first, double* a, double* spare, const int* ip, int nw,
                             const double* w, const double* h, double scale, double* out);
}  // namespace fft_avx512
#endif
