#include "dsp/FFT.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/CpuFeatures.h"
#include "dsp/FFTBuilds.h"

namespace fft_portable {
namespace {
#include "dsp/FFTKernels.inc"
}  // namespace

#define FFT_ENTRY_BODY 1
#include "dsp/FFTEntryPoints.inc"
#undef FFT_ENTRY_BODY
}  // namespace fft_portable

namespace {

#ifdef HALVORSTINE_FFT_AVX2
// The AVX2 build where the CPU has it and the limit allows it (the convolver runs transforms on the
// audio thread: the limit is one relaxed load).
bool useAvx2() { return isaLimit(IsaUser::kFft) >= CpuIsa::kAvx2; }
#endif
#ifdef HALVORSTINE_FFT_AVX512
bool useAvx512() { return isaLimit(IsaUser::kFft) >= CpuIsa::kAvx512; }
#endif

bool validLength(int n, int nw) {
  return n >= 4 && n <= kFftMaxLength && (n & (n - 1)) == 0 && n <= 4 * static_cast<long long>(nw);
}

// Two complex values: the 2-point transform is the same in both directions.
void fft2Point(double* a) {
  const double xr = a[0] - a[2], xi = a[1] - a[3];
  a[0] += a[2];
  a[1] += a[3];
  a[2] = xr;
  a[3] = xi;
}

// Direct 4-point transforms, natural order; sign +1 for the forward direction, -1 for the backward.
void fft4Point(double* a, double sign) {
  const double x0r = a[0] + a[4], x0i = a[1] + a[5];
  const double x1r = a[0] - a[4], x1i = a[1] - a[5];
  const double x2r = a[2] + a[6], x2i = a[3] + a[7];
  const double x3r = a[2] - a[6], x3i = a[3] - a[7];
  a[0] = x0r + x2r;
  a[1] = x0i + x2i;
  a[4] = x0r - x2r;
  a[5] = x0i - x2i;
  // x1 ± sign·i·x3
  a[2] = x1r - sign * x3i;
  a[3] = x1i + sign * x3r;
  a[6] = x1r + sign * x3i;
  a[7] = x1i - sign * x3r;
}

void realFftForwardTwiddle(int n, double* a, int nc, const double* c) {
  const int m = n >> 1;
  const int ks = 2 * nc / m;
  int kk = 0;
  for (int j = 2; j < m; j += 2) {
    const int k = n - j;
    kk += ks;
    const double wkr = 0.5 - c[nc - kk];
    const double wki = c[kk];
    const double xr = a[j] - a[k];
    const double xi = a[j + 1] + a[k + 1];
    const double yr = wkr * xr - wki * xi;
    const double yi = wkr * xi + wki * xr;
    a[j] -= yr;
    a[j + 1] -= yi;
    a[k] += yr;
    a[k + 1] -= yi;
  }
}

}  // namespace

void makeBitReverseIndex(int nw, int* ip) {
  ip[2] = 0;
  ip[3] = 16;
  int m = 2;
  for (int l = nw; l > 32; l >>= 2) {
    const int m2 = m << 1;
    const int q = m2 << 3;
    for (int j = m; j < m2; ++j) {
      const int p = ip[j] << 2;
      ip[m + j] = p;
      ip[m2 + j] = p + q;
    }
    m = m2;
  }
}

void makeFftTables(int nw, int* ip, double* w) {
  ip[0] = nw;
  ip[1] = 1;
  if (nw <= 2) return;
  int nwh = nw >> 1;
  const double delta = std::atan(1.0) / nwh;
  const double wn4r = std::cos(delta * nwh);
  w[0] = 1;
  w[1] = wn4r;
  if (nwh == 4) {
    w[2] = std::cos(delta * 2);
    w[3] = std::sin(delta * 2);
  } else if (nwh > 4) {
    makeBitReverseIndex(nw, ip);
    w[2] = 0.5 / std::cos(delta * 2);
    w[3] = 0.5 / std::cos(delta * 6);
    for (int j = 4; j < nwh; j += 4) {
      w[j] = std::cos(delta * j);
      w[j + 1] = std::sin(delta * j);
      w[j + 2] = std::cos(3 * delta * j);
      w[j + 3] = -std::sin(3 * delta * j);
    }
  }
  // Every halved size gets its own copy so that each stage reads consecutive entries.
  int nw0 = 0;
  while (nwh > 2) {
    const int nw1 = nw0 + nwh;
    nwh >>= 1;
    w[nw1] = 1;
    w[nw1 + 1] = wn4r;
    if (nwh == 4) {
      w[nw1 + 2] = w[nw0 + 4];
      w[nw1 + 3] = w[nw0 + 5];
    } else if (nwh > 4) {
      w[nw1 + 2] = 0.5 / w[nw0 + 4];
      w[nw1 + 3] = 0.5 / w[nw0 + 6];
      for (int j = 4; j < nwh; j += 4) {
        w[nw1 + j] = w[nw0 + 2 * j];
        w[nw1 + j + 1] = w[nw0 + 2 * j + 1];
        w[nw1 + j + 2] = w[nw0 + 2 * j + 2];
        w[nw1 + j + 3] = w[nw0 + 2 * j + 3];
      }
    }
    nw0 = nw1;
  }
}

void makeRealFftTable(int nc, int* ip, double* c) {
  ip[1] = nc;
  if (nc <= 1) return;
  const int nch = nc >> 1;
  const double delta = std::atan(1.0) / nch;
  c[0] = std::cos(delta * nch);
  c[nch] = 0.5 * c[0];
  for (int j = 1; j < nch; ++j) {
    c[j] = 0.5 * std::cos(delta * j);
    c[nc - j] = 0.5 * std::sin(delta * j);
  }
}

void fftForward(int n, double* a, int* ip, int nw, double* w) {
  if (!a || !validLength(n, nw)) return;
  if (n == 4) {
    fft2Point(a);
  } else if (n == 8) {
    fft4Point(a, 1.0);
#ifdef HALVORSTINE_FFT_AVX512
  } else if (useAvx512()) {
    fft_avx512::transformForward(n, a, ip, nw, w);
#endif
#ifdef HALVORSTINE_FFT_AVX2
  } else if (useAvx2()) {
    fft_avx2::transformForward(n, a, ip, nw, w);
#endif
  } else {
    fft_portable::transformForward(n, a, ip, nw, w);
  }
}

void fftBackward(int n, double* a, int* ip, int nw, double* w) {
  if (!a || !validLength(n, nw)) return;
  if (n == 4) {
    fft2Point(a);
  } else if (n == 8) {
    fft4Point(a, -1.0);
#ifdef HALVORSTINE_FFT_AVX512
  } else if (useAvx512()) {
    fft_avx512::transformBackward(n, a, ip, nw, w);
#endif
#ifdef HALVORSTINE_FFT_AVX2
  } else if (useAvx2()) {
    fft_avx2::transformBackward(n, a, ip, nw, w);
#endif
  } else {
    fft_portable::transformBackward(n, a, ip, nw, w);
  }
}

void fftForwardAdd(int n, double* a, int* ip, int nw, double* w, double* out) {
  if (!a || !out || !validLength(n, nw)) return;
  if (n < 64) {
    fftForward(n, a, ip, nw, w);
    for (int i = 0; i < n; ++i) out[i] += a[i];
#ifdef HALVORSTINE_FFT_AVX512
  } else if (useAvx512()) {
    fft_avx512::transformForwardAdd(n, a, ip, nw, w, out);
#endif
#ifdef HALVORSTINE_FFT_AVX2
  } else if (useAvx2()) {
    fft_avx2::transformForwardAdd(n, a, ip, nw, w, out);
#endif
  } else {
    fft_portable::transformForwardAdd(n, a, ip, nw, w, out);
  }
}

void fftBackwardPaddedMultiply(int n, const double* first, double* a, int* ip, int nw, double* w,
                               const double* h, double scale) {
  if (!a || !first || !h || !validLength(n, nw)) return;
  if (n < 64) {
    std::memcpy(a, first, static_cast<std::size_t>(n / 2) * sizeof(double));
    std::memset(a + n / 2, 0, static_cast<std::size_t>(n / 2) * sizeof(double));
    fftBackward(n, a, ip, nw, w);
    for (int k = 0; k < n; k += 2) {
      const double re = a[k], im = a[k + 1];
      a[k] = (re * h[k] - im * h[k + 1]) * scale;
      a[k + 1] = (im * h[k] + re * h[k + 1]) * scale;
    }
#ifdef HALVORSTINE_FFT_AVX512
  } else if (useAvx512()) {
    fft_avx512::transformBackwardPaddedMultiply(n, first, a, ip, nw, w, h, scale);
#endif
#ifdef HALVORSTINE_FFT_AVX2
  } else if (useAvx2()) {
    fft_avx2::transformBackwardPaddedMultiply(n, first, a, ip, nw, w, h, scale);
#endif
  } else {
    fft_portable::transformBackwardPaddedMultiply(n, first, a, ip, nw, w, h, scale);
  }
}

void fftConvolvePadded(int n, const double* first, double* a, double* spare, int* ip, int nw, double* w,
                       const double* h, double scale, double* out) {
  if (!a || !spare || !first || !h || !out || !validLength(n, nw)) return;
  if (n < 64) {
    fftBackwardPaddedMultiply(n, first, a, ip, nw, w, h, scale);
    fftForwardAdd(n, a, ip, nw, w, out);
#ifdef HALVORSTINE_FFT_AVX512
  } else if (useAvx512()) {
    fft_avx512::transformConvolvePadded(n, first, a, spare, ip, nw, w, h, scale, out);
#endif
#ifdef HALVORSTINE_FFT_AVX2
  } else if (useAvx2()) {
    fft_avx2::transformConvolvePadded(n, first, a, spare, ip, nw, w, h, scale, out);
#endif
  } else {
    fft_portable::transformConvolvePadded(n, first, a, spare, ip, nw, w, h, scale, out);
  }
}

void realFft8192(double* a, int* ip, double* w) {
  constexpr int n = 8192;
  if (ip[0] * 4 < n) makeFftTables(n >> 2, ip, w);
  const int nw = ip[0];
  if (ip[1] * 4 < n) makeRealFftTable(n >> 2, ip, w + nw);
  const int nc = ip[1];
  fftForward(n, a, ip, nw, w);
  realFftForwardTwiddle(n, a, nc, w + nw);
  const double xi = a[0] - a[1];
  a[0] += a[1];
  a[1] = xi;
}
