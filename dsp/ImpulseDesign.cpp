#include "dsp/ImpulseDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/Convolver.h"
#include "dsp/FFT.h"
#include "dsp/Windows.h"

namespace {

using Complex = std::complex<double>;

constexpr int kModeFullMinimum = 2;
constexpr int kModeZeroLatencyAnalogue = 3;
constexpr int kModeLinear = 5;
constexpr int kModeFree = 6;
constexpr int kMaxPoints = kFftMaxLength / 2;

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// FFT work tables owned by one design call, for transforms of up to `doubles` doubles.
struct FftTables {
  explicit FftTables(int doubles)
      : ip(static_cast<std::size_t>(std::max(4, doubles / 4)) + 2, 0),
        w(static_cast<std::size_t>(std::max(4, doubles / 4)), 0.0) {
    makeFftTables(doubles / 4, ip.data(), w.data());
  }
  std::vector<int> ip;
  std::vector<double> w;
};

double* asDoubles(Complex* c) { return reinterpret_cast<double*>(c); }

// The value the applied window takes where time zero falls (the centre of the whole window, or the
// first value of the falling half): far from 1 for the flat-top window, and a little below 1 for every
// symmetric window of even length, whose centre lies half a sample before time zero.
double windowGainAtTimeZero(const WindowShape& window, int L, bool half) {
  const int n = half ? 2 * L : L;
  const auto w = makeWindow(window.type, window.parameter, n);
  if (!w) return 1.0;
  const double v = half ? w[L] : w[L / 2];
  return v > 0.0 ? v : 1.0;
}

// Hands the first convolver.size() samples over; a convolver of another size than the kernel gets the
// kernel cut or zero-padded to its own size rather than a read past the design's array.
bool loadKernel(Convolver& convolver, const double* kernel, int L) {
  const int size = convolver.size();
  if (size <= 0) return false;
  if (size == L) return convolver.setKernel(kernel);
  std::vector<double> fitted(static_cast<std::size_t>(size), 0.0);
  std::copy(kernel, kernel + std::min(size, L), fitted.begin());
  return convolver.setKernel(fitted.data());
}

bool validList(EQ** filters, int bands, int channels, int channel, float fs) {
  return filters != nullptr && bands >= 0 && channels > 0 && channel >= 0 && channel < channels &&
         fs > 0.0f && std::isfinite(fs);
}

AnalogPrototype prototypeOf(const EQ& filter) {
  AnalogPrototype record = AnalogPrototype::unity();
  filter.computePrototype(record, false);
  return record;
}

}  // namespace

bool designImpulse(Convolver& convolver, int L, EQ** filters, int bands, int channels, float fs, int mode,
                   WindowShape& window, int padding, int channel, double* impulseOut) {
  if (!isPowerOfTwo(L) || L < 4 || L > kMaxPoints) return false;
  if (padding != 1 && padding != 2 && padding != 4 && padding != 8) return false;
  if (static_cast<long long>(L) * padding > kMaxPoints) return false;
  if (mode < kModeFullMinimum || mode > kModeFree) return false;
  if (!validList(filters, bands, channels, channel, fs)) return false;

  const int N = L * padding;
  const int half = N / 2;
  // Bin k sits at k times the spacing; the spacing is taken in single precision.
  const float spacing = fs / static_cast<float>(N);

  std::vector<double> magnitude(static_cast<std::size_t>(half) + 1, 1.0 / N);
  std::vector<double> phase(static_cast<std::size_t>(half) + 1, 0.0);
  std::vector<Complex> parallelSum;
  bool anyParallel = false;

  for (int b = 0; b < bands; ++b) {
    const EQ* filter = filters[static_cast<std::size_t>(b) * channels + channel];
    if (filter == nullptr) continue;
    const AnalogPrototype prototype = prototypeOf(*filter);
    if (filter->isParallel()) {
      // Summed as complex values so that the parallel bands' phases interact as they do in the audio.
      if (!anyParallel) parallelSum.assign(static_cast<std::size_t>(half) + 1, Complex(1.0, 0.0));
      anyParallel = true;
      for (int k = 0; k <= half; ++k)
        parallelSum[k] += evaluateBandResponse(prototype, k * static_cast<double>(spacing)).response - 1.0;
      continue;
    }
    double weight = 1.0;
    if (mode == kModeLinear) weight = 0.0;
    if (mode == kModeFree) weight = std::clamp(static_cast<double>(filter->getPhase()), -1.0, 1.0);
    for (int k = 0; k <= half; ++k) {
      const BandResponse r = evaluateBandResponse(prototype, k * static_cast<double>(spacing));
      magnitude[k] *= r.magnitude;
      if (weight != 0.0) phase[k] += weight * r.phase;
    }
  }

  // N complex points: bins 0 ... N/2 are filled here, the rest mirrored by spectrumToImpulse.
  std::unique_ptr<Complex[]> spectrum(new Complex[static_cast<std::size_t>(N)]);
  double largestPhase = 0.0;
  for (int k = 0; k <= half; ++k) {
    spectrum[k] = std::polar(magnitude[k], phase[k]);
    largestPhase = std::max(largestPhase, std::fabs(phase[k]));
  }
  if (anyParallel) {
    for (int k = 0; k <= half; ++k) {
      const Complex p = mode == kModeLinear ? Complex(std::abs(parallelSum[k]), 0.0) : parallelSum[k];
      spectrum[k] *= p;
    }
  }
  magnitude = {};
  phase = {};
  parallelSum = {};

  spectrumToImpulse(spectrum.get(), N, convolver, window, mode == kModeZeroLatencyAnalogue,
                    largestPhase / std::numbers::pi, padding);
  double* kernel = asDoubles(spectrum.get());
  if (mode == kModeFullMinimum) makeMinimumPhase(kernel, L);

  loadKernel(convolver, kernel, L);
  if (impulseOut != nullptr) std::copy(kernel, kernel + L, impulseOut);
  return true;
}

bool designCompensation(Convolver& convolver, int M, EQ** filters, int bands, int channels, float fs,
                        WindowShape& window, int channel) {
  if (!isPowerOfTwo(M) || M < 4 || M > kMaxPoints) return false;
  if (!validList(filters, bands, channels, channel, fs)) return false;

  const int half = M / 2;
  const float spacing = fs / static_cast<float>(M);
  std::vector<double> analogue(static_cast<std::size_t>(half) + 1, 1.0);
  std::vector<double> digital(static_cast<std::size_t>(half) + 1, 1.0);
  std::vector<Complex> analogueSum, digitalSum;
  bool anyParallel = false;

  for (int b = 0; b < bands; ++b) {
    const EQ* filter = filters[static_cast<std::size_t>(b) * channels + channel];
    if (filter == nullptr) continue;
    const AnalogPrototype prototype = prototypeOf(*filter);
    const bool parallel = filter->isParallel();
    if (parallel && !anyParallel) {
      analogueSum.assign(static_cast<std::size_t>(half) + 1, Complex(1.0, 0.0));
      digitalSum.assign(static_cast<std::size_t>(half) + 1, Complex(1.0, 0.0));
      anyParallel = true;
    }
    for (int k = 0; k <= half; ++k) {
      const double hz = k * static_cast<double>(spacing);
      const BandResponse r = evaluateBandResponse(prototype, hz);
      if (parallel) {
        analogueSum[k] += r.response - 1.0;
        // The bank's filters design a parallel band's whole response H and the branch forms H - 1
        // itself (a cascade of H - 1 sections would not sum to it), so the contribution is taken here.
        double re = 1.0, im = 0.0;
        filter->getDigitalResponse(hz, &re, &im);
        digitalSum[k] += Complex(re, im) - 1.0;
      } else {
        analogue[k] *= r.magnitude;
        digital[k] *= filter->getDigitalMagnitude(hz);
      }
    }
  }

  std::unique_ptr<Complex[]> bins(new Complex[static_cast<std::size_t>(M)]);
  for (int k = 0; k <= half; ++k) {
    double a = analogue[k];
    double d = digital[k];
    if (anyParallel) {
      a *= std::abs(analogueSum[k]);
      d *= std::abs(digitalSum[k]);
    }
    // The floors keep the ratio finite; the cap limits the correction to +40 dB. A non-finite
    // response (a filter that blew up) gets no correction rather than a non-finite kernel.
    double ratio = std::min(100.0, std::max(a, 0.0001) / std::max(d, 0.0001));
    if (!std::isfinite(ratio)) ratio = 1.0;
    bins[k] = Complex(ratio, 0.0);
  }

  spectrumToImpulse(bins.get(), M, convolver, window, false, 0.0, 1);
  double* kernel = asDoubles(bins.get());
  makeMinimumPhase(kernel, M);
  // The bins were not scaled by 1/M. A flat equaliser must give a unit kernel: the Kaiser window's value
  // at time zero falls short of 1 by an amount that depends on M (0.2 dB at 16 taps, 0.013 dB at 64), so
  // it is divided out exactly rather than by one fixed trim that fits a single length.
  const double atTimeZero = window.type == kWindowFlatTop ? 1.0 : windowGainAtTimeZero(window, M, false);
  const double scale = 1.0 / (M * atTimeZero);
  for (int i = 0; i < M; ++i) kernel[i] *= scale;
  return loadKernel(convolver, kernel, M);
}

void spectrumToImpulse(Complex* X, int N, Convolver& convolver, WindowShape& window, bool zeroLatency,
                       double shift, int padding) {
  if (X == nullptr || !isPowerOfTwo(N) || N < 4 || N > kMaxPoints) return;
  if (padding != 1 && padding != 2 && padding != 4 && padding != 8) return;
  const int L = N / padding;
  if (L < 2) return;

  const int half = N / 2;
  for (int k = 1; k < half; ++k) X[N - k] = std::conj(X[k]);
  X[half] = Complex(std::abs(X[half]), 0.0);
  X[0] = Complex(X[0].real(), 0.0);

  double* a = asDoubles(X);
  const int n = 2 * N;
  // The convolver's own tables serve when they reach this length (they are read, never rebuilt: the
  // audio thread may be using them); otherwise this call builds its own.
  int* ip = convolver.indexTable();
  double* w = convolver.twiddleTable();
  std::unique_ptr<FftTables> own;
  if (padding != 1 || ip == nullptr || w == nullptr || ip[0] * 4 < n) {
    own = std::make_unique<FftTables>(n);
    ip = own->ip.data();
    w = own->w.data();
  }
  fftForward(n, a, ip, ip[0], w);
  own.reset();

  // The real parts become the samples, compacted to the start of the array.
  for (int i = 0; i < N; ++i) a[i] = a[2 * i];

  const bool flatTop = window.type == kWindowFlatTop;
  if (zeroLatency) {
    double s = std::isfinite(shift) ? std::floor(shift) : 0.0;
    const int t = static_cast<int>(std::clamp(s, 0.0, static_cast<double>(N - 1)));
    if (t > 0) std::rotate(a, a + (N - t), a + N);
    window.applyHalf(a, L);
    if (flatTop) {
      const double g = 1.0 / windowGainAtTimeZero(window, L, true);
      for (int i = 0; i < L; ++i) a[i] *= g;
    }
    return;
  }
  for (int i = 0; i < half; ++i) std::swap(a[i], a[i + half]);
  if (padding > 1) std::memmove(a, a + static_cast<std::size_t>(padding - 1) * (L / 2), sizeof(double) * L);
  window.apply(a, L);
  if (flatTop) {
    const double g = 1.0 / windowGainAtTimeZero(window, L, false);
    for (int i = 0; i < L; ++i) a[i] *= g;
  }
}

void makeMinimumPhase(double* x, int L) {
  if (x == nullptr || L < 1 || L > kMaxPoints / 2) return;
  int p = 1;
  while (p < L) p <<= 1;
  const int n = 2 * p;  // complex points
  std::vector<Complex> c(static_cast<std::size_t>(n), Complex(0.0, 0.0));
  for (int i = 0; i < L; ++i) c[i] = Complex(x[i], 0.0);
  FftTables tables(2 * n);
  double* a = asDoubles(c.data());
  int* ip = tables.ip.data();
  double* w = tables.w.data();

  fftBackward(2 * n, a, ip, ip[0], w);
  // The floor keeps the logarithm finite at spectral zeros.
  constexpr double kFloor = 3.720075976020836e-44;  // e^-100
  for (auto& v : c) v = Complex(std::log(std::max(std::abs(v), kFloor)), 0.0);
  fftForward(2 * n, a, ip, ip[0], w);
  // Fold the real cepstrum onto its causal half.
  const double inverse = 1.0 / n;
  c[0] = Complex(c[0].real() * inverse, 0.0);
  c[n / 2] = Complex(c[n / 2].real() * inverse, 0.0);
  for (int i = 1; i < n / 2; ++i) c[i] = Complex(c[i].real() * 2.0 * inverse, 0.0);
  for (int i = n / 2 + 1; i < n; ++i) c[i] = Complex(0.0, 0.0);
  fftBackward(2 * n, a, ip, ip[0], w);
  for (auto& v : c) v = std::exp(v.real()) * Complex(std::cos(v.imag()), std::sin(v.imag()));
  fftForward(2 * n, a, ip, ip[0], w);
  for (int i = 0; i < L; ++i) x[i] = c[i].real() * inverse;
}
