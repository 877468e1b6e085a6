#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/Convolver.h"
#include "dsp/ImpulseDesign.h"
#include "dsp/Windows.h"
#include "tests/dsp/EqTestBand.h"

namespace {

using Complex = std::complex<double>;
constexpr float kRate = 48000.0f;
constexpr int kModeMinimum = 2, kModeZeroLatency = 3, kModeAnalogue = 4, kModeLinear = 5, kModeFree = 6;

struct BandSetting {
  int type;
  float hz;
  float dB;
  float q;
  float phase = 1.0f;
  bool parallel = false;
};

// A band-major filter list of test bands (entry band * channels + channel).
struct FilterList {
  FilterList(int bands, int channels) : bands(bands), channels(channels) {
    for (int i = 0; i < bands * channels; ++i) {
      owned.push_back(std::make_unique<EqTestBand>());
      owned.back()->setSampleRate(kRate);
      pointers.push_back(owned.back().get());
    }
  }
  EQ& at(int band, int channel) { return *owned[band * channels + channel]; }
  void set(int band, int channel, const BandSetting& s) {
    EQ& f = at(band, channel);
    f.setBypass(0);
    f.setType(s.type);
    f.setFrequency(s.hz);
    f.setGain(s.dB);
    f.setQ(s.q);
    f.setPhase(s.phase);
    f.setParallel(s.parallel);
  }
  EQ** list() { return pointers.data(); }

  // What the channel's kernel stands for at f: serial bands multiplied, each with its phase weighted,
  // times 1 + Σ(H - 1) of the parallel bands (its magnitude only where phases are discarded).
  Complex target(double hz, int channel, int mode) {
    Complex serial(1.0, 0.0), sum(1.0, 0.0);
    for (int b = 0; b < bands; ++b) {
      const EQ& f = at(b, channel);
      const double m = f.getAnalogMagnitude(hz, false);
      const double p = f.getAnalogPhase(hz);
      if (f.isParallel()) {
        sum += std::polar(m, p) - 1.0;
        continue;
      }
      const double weight = mode == kModeLinear ? 0.0 : mode == kModeFree ? f.getPhase() : 1.0;
      serial *= std::polar(m, weight * p);
    }
    if (mode == kModeLinear) sum = std::abs(sum);
    return serial * sum;
  }

  int bands, channels;
  std::vector<std::unique_ptr<EqTestBand>> owned;
  std::vector<EQ*> pointers;
};

// DFT (e^-jωn) of the kernel zero-padded to n points, bins 0 ... n/2.
std::vector<Complex> spectrumOf(const std::vector<double>& h, int n) {
  std::vector<double> in(n, 0.0);
  std::copy(h.begin(), h.begin() + std::min<int>(n, h.size()), in.begin());
  std::vector<Complex> out(n / 2 + 1);
  fftw_plan plan =
      fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return out;
}

std::vector<double> design(FilterList& f, int mode, int L, int windowType, int padding = 1, int channel = 0) {
  Convolver conv;
  conv.init(L);
  WindowShape window;
  window.type = windowType;
  window.parameter = mapWindowParameter(windowType, 0.5f);
  std::vector<double> h(L, std::nan(""));
  EXPECT_TRUE(
      designImpulse(conv, L, f.list(), f.bands, f.channels, kRate, mode, window, padding, channel, h.data()));
  return h;
}

struct Mismatch {
  double worst;  // largest |kernel - target| / max(|target|, 0.1) over the checked band
  double hz;
};

// Compares the kernel's spectrum, with its delay taken out, against the analogue target from 20 Hz to
// 18 kHz on a grid four times finer than the kernel's own.
Mismatch compare(FilterList& f, const std::vector<double>& h, int mode, int delay, double topHz = 18000.0,
                 int channel = 0) {
  const int n = 4 * static_cast<int>(h.size());
  const auto s = spectrumOf(h, n);
  Mismatch m{0.0, 0.0};
  for (int k = 1; k <= n / 2; ++k) {
    const double hz = k * static_cast<double>(kRate) / n;
    if (hz < 20.0 || hz > topHz) continue;
    const Complex unDelayed = s[k] * std::polar(1.0, 2.0 * std::numbers::pi * k * delay / n);
    const Complex t = f.target(hz, channel, mode);
    const double e = std::abs(unDelayed - t) / std::max(std::abs(t), 0.1);
    if (e > m.worst) m = {e, hz};
  }
  return m;
}

// Shelves and peaks with a serial low shelf, a peak and, optionally, a parallel peak; `highShelf` adds
// a band whose response is far from real at half the sampling rate, which a zero-latency kernel cannot
// follow near the top (its pre-ringing from that edge is cut off).
FilterList typicalBands(bool withParallel, bool highShelf) {
  FilterList f(4, 1);
  f.set(0, 0, {kBandLowShelf, 300.0f, 4.0f, 0.707f, 0.5f});
  f.set(1, 0, {kBandPeak, 1000.0f, 6.0f, 2.0f, 1.0f});
  if (highShelf) f.set(2, 0, {kBandHighShelf, 8000.0f, -3.0f, 0.707f, 0.0f});
  if (withParallel) f.set(3, 0, {kBandPeak, 2500.0f, -5.0f, 1.5f, 1.0f, true});
  return f;
}

double dB(double x) { return 20.0 * std::log10(x); }

}  // namespace

TEST(ImpulseDesign, KernelSpectrumMatchesTheAnalogueTargetInEveryMode) {
  struct Case {
    int mode, padding, window;
    bool parallel;
  };
  const Case cases[] = {
      {kModeLinear, 1, kWindowKaiser, false},      {kModeLinear, 4, kWindowKaiser, true},
      {kModeAnalogue, 1, kWindowKaiser, false},    {kModeAnalogue, 8, kWindowHann, true},
      {kModeFree, 2, kWindowKaiser, false},        {kModeFree, 1, kWindowBlackman, true},
      {kModeZeroLatency, 1, kWindowKaiser, false}, {kModeZeroLatency, 2, kWindowHann, true},
      {kModeMinimum, 1, kWindowKaiser, false},     {kModeMinimum, 4, kWindowKaiser, true},
  };
  constexpr int L = 4096;
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " padding " + std::to_string(c.padding) + " window " +
                 std::to_string(c.window) + (c.parallel ? " parallel" : ""));
    const bool zeroLatency = c.mode == kModeZeroLatency;
    FilterList f = typicalBands(c.parallel, !zeroLatency);
    const auto h = design(f, c.mode, L, c.window, c.padding);
    if (c.mode == kModeMinimum) {
      // Minimum phase keeps the magnitude only.
      const int n = 4 * L;
      const auto s = spectrumOf(h, n);
      double worst = 0.0;
      for (int k = 1; k <= n / 2; ++k) {
        const double hz = k * static_cast<double>(kRate) / n;
        if (hz < 20.0 || hz > 18000.0) continue;
        worst = std::max(worst, std::fabs(dB(std::abs(s[k]) / std::abs(f.target(hz, 0, kModeAnalogue)))));
      }
      EXPECT_LT(worst, 0.05) << "dB";
    } else {
      // 0.5 % of the target (0.04 dB, 0.3 degrees): what the window's smoothing leaves of a 1 kHz peak.
      // A zero-latency kernel loses the pre-ringing of the response's edge at half the sampling rate,
      // which shows towards the top and in the dips; it is held to 1 % below 12 kHz.
      const Mismatch m = compare(f, h, c.mode, zeroLatency ? 0 : L / 2, zeroLatency ? 12000.0 : 18000.0);
      EXPECT_LT(m.worst, zeroLatency ? 1e-2 : 5e-3) << "at " << m.hz << " Hz";
    }
  }
}

namespace {

// A band whose digital side is given by functions, as a compensation design reads it.
class DigitalBand : public EqTestBand {
 public:
  double getDigitalMagnitude(double hz) const override { return magnitude ? magnitude(hz) : 1.0; }
  void getDigitalResponse(double hz, double* re, double* im) const override {
    const Complex r = response ? response(hz) : Complex(1.0, 0.0);
    *re = r.real();
    *im = r.imag();
  }
  std::function<double(double)> magnitude;
  std::function<Complex(double)> response;
};

// The kernel as the convolver plays it: its answer to a unit impulse.
std::vector<double> playedKernel(Convolver& conv) {
  std::vector<double> y(conv.size());
  for (int i = 0; i < conv.size(); ++i) y[i] = conv.process(i == 0 ? 1.0 : 0.0);
  return y;
}

WindowShape windowOf(int type) {
  WindowShape w;
  w.type = type;
  w.parameter = mapWindowParameter(type, 0.5f);
  return w;
}

// The real-cepstrum reconstruction done independently with FFTW on a grid of n points: the minimum-phase
// sequence with the magnitude spectrum of h.
std::vector<double> minimumPhaseReference(const std::vector<double>& h, int n) {
  std::vector<Complex> a(n, 0.0);
  std::copy(h.begin(), h.end(), a.begin());
  auto transform = [&](int sign) {
    auto* p = reinterpret_cast<fftw_complex*>(a.data());
    fftw_plan plan = fftw_plan_dft_1d(n, p, p, sign, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
  };
  transform(FFTW_FORWARD);
  for (auto& v : a) v = std::log(std::max(std::abs(v), 1e-300));
  transform(FFTW_BACKWARD);
  for (int i = 0; i < n; ++i) {
    const double fold = i == 0 || i == n / 2 ? 1.0 : i < n / 2 ? 2.0 : 0.0;
    a[i] = fold * a[i].real() / n;
  }
  transform(FFTW_FORWARD);
  for (auto& v : a) v = std::exp(v);
  transform(FFTW_BACKWARD);
  std::vector<double> out(h.size());
  for (std::size_t i = 0; i < h.size(); ++i) out[i] = a[i].real() / n;
  return out;
}

}  // namespace

TEST(ImpulseDesign, FlatEqualiserIsTransparentInEveryModeAtEveryWindow) {
  constexpr int L = 1024;
  for (int type = 0; type < kWindowTypeCount; ++type) {
    for (int mode = kModeMinimum; mode <= kModeFree; ++mode) {
      SCOPED_TRACE("window " + std::to_string(type) + " mode " + std::to_string(mode));
      // Bypassed bands, a flat band and a peak of 0 dB all leave the response flat.
      FilterList f(3, 1);
      f.set(1, 0, {kBandFlat, 1000.0f, 0.0f, 1.0f});
      f.set(2, 0, {kBandPeak, 3000.0f, 0.0f, 1.0f});
      const auto h = design(f, mode, L, type, mode == kModeLinear ? 4 : 1);
      const int at = mode == kModeAnalogue || mode == kModeLinear || mode == kModeFree ? L / 2 : 0;
      // The flat-top window's cosine terms sum to 4.64 at its centre; scaled, it must add no gain.
      // Mode 2 reshapes the centred kernel, mode 3 starts under the falling half window.
      const bool half = mode == kModeZeroLatency;
      const auto w = makeWindow(type, mapWindowParameter(type, 0.5f), half ? 2 * L : L);
      const double expected = type == kWindowFlatTop ? 1.0 : w[half ? L : L / 2];
      EXPECT_NEAR(h[at], expected, 1e-9);
      double rest = 0.0;
      for (int i = 0; i < L; ++i)
        if (i != at) rest = std::max(rest, std::fabs(h[i]));
      EXPECT_LT(rest, 1e-9);
      // Transparent within the window's own deviation from 1 where time zero falls.
      for (const Complex& v : spectrumOf(h, L)) ASSERT_NEAR(dB(std::abs(v)), 0.0, 0.01);
    }
  }
}

TEST(ImpulseDesign, LinearPhaseKernelIsSymmetricAndAnaloguePhaseIsNot) {
  constexpr int L = 2048;
  for (int padding : {1, 8}) {
    for (int type : {kWindowRectangular, kWindowKaiser, kWindowBlackmanHarris}) {
      SCOPED_TRACE("padding " + std::to_string(padding) + " window " + std::to_string(type));
      FilterList f = typicalBands(true, true);
      const auto linear = design(f, kModeLinear, L, type, padding);
      const auto analogue = design(f, kModeAnalogue, L, type, padding);
      // The window is symmetric about (L - 1) / 2, the kernel about L / 2: compare the kernels with the
      // window divided out (a rectangular window shows the symmetry as it stands).
      const auto w = makeWindow(type, mapWindowParameter(type, 0.5f), L);
      double peak = 0.0, linearAsymmetry = 0.0, analogueAsymmetry = 0.0;
      for (int m = 0; m < L / 2; ++m) peak = std::max(peak, std::fabs(linear[L / 2 + m]));
      for (int m = 1; m < L / 2 - 64; ++m) {
        const int a = L / 2 + m, b = L / 2 - m;
        linearAsymmetry = std::max(linearAsymmetry, std::fabs(linear[a] / w[a] - linear[b] / w[b]));
        analogueAsymmetry = std::max(analogueAsymmetry, std::fabs(analogue[a] / w[a] - analogue[b] / w[b]));
      }
      EXPECT_LT(linearAsymmetry, 1e-12 * peak);
      EXPECT_GT(analogueAsymmetry, 1e-3 * peak);
    }
  }
}

TEST(ImpulseDesign, MinimumPhaseModeKeepsTheMagnitudeWithItsEnergyFirst) {
  constexpr int L = 2048;
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "serial");
    FilterList f = typicalBands(parallel, true);
    const auto minimum = design(f, kModeMinimum, L, kWindowKaiser);
    const auto analogue = design(f, kModeAnalogue, L, kWindowKaiser);
    const auto linear = design(f, kModeLinear, L, kWindowKaiser);
    const auto zeroLatency = design(f, kModeZeroLatency, L, kWindowKaiser);

    // |DFT| preserved: the analogue-phase kernel is the one the reconstruction started from.
    const auto sm = spectrumOf(minimum, 4 * L), sa = spectrumOf(analogue, 4 * L);
    double worst = 0.0;
    for (std::size_t k = 0; k < sm.size(); ++k)
      worst = std::max(worst, std::fabs(dB(std::abs(sm[k]) / std::abs(sa[k]))));
    EXPECT_LT(worst, 0.01);

    // Cepstral check: reconstructing the minimum phase of the result again changes nothing.
    const auto again = minimumPhaseReference(minimum, 16 * L);
    double peak = 0.0, change = 0.0;
    for (int i = 0; i < L; ++i) {
      peak = std::max(peak, std::fabs(minimum[i]));
      change = std::max(change, std::fabs(again[i] - minimum[i]));
    }
    EXPECT_LT(change, 1e-4 * peak);

    // No sequence with this magnitude gathers its energy sooner: at every length the minimum-phase
    // kernel's partial energy is at least that of the others, the zero-latency one included (these
    // shelves and peaks are minimum phase themselves, so it comes close). The kernels' magnitudes agree
    // to 0.01 dB, which leaves a few parts in 10^4 of their energies.
    double em = 0.0, ea = 0.0, el = 0.0, ez = 0.0;
    double shortfall = 0.0;
    for (int i = 0; i < L; ++i) {
      em += minimum[i] * minimum[i];
      ea += analogue[i] * analogue[i];
      el += linear[i] * linear[i];
      ez += zeroLatency[i] * zeroLatency[i];
      shortfall = std::max(shortfall, std::max({ea, el, ez}) - em);
    }
    EXPECT_LT(shortfall, 1e-3 * em);
    EXPECT_GT(minimum[0] * minimum[0] + minimum[1] * minimum[1], 0.5 * em);
  }
}

TEST(ImpulseDesign, FreeModeScalesEachBandsPhaseByItsAmount) {
  constexpr int L = 2048;
  struct Case {
    float amount;
    int sameAs;
  };
  for (const Case c : {Case{0.0f, kModeLinear}, Case{1.0f, kModeAnalogue}}) {
    SCOPED_TRACE("amount " + std::to_string(c.amount));
    FilterList f = typicalBands(false, true);
    for (int b = 0; b < 3; ++b) f.at(b, 0).setPhase(c.amount);
    const auto free = design(f, kModeFree, L, kWindowKaiser);
    const auto reference = design(f, c.sameAs, L, kWindowKaiser);
    for (int i = 0; i < L; ++i) ASSERT_NEAR(free[i], reference[i], 1e-12) << i;
  }
}

TEST(ImpulseDesign, DesignsTheRequestedChannelAndLoadsItsConvolver) {
  constexpr int L = 4096;
  FilterList f(2, 2);
  f.set(0, 1, {kBandPeak, 2000.0f, 9.0f, 1.0f});
  f.set(1, 1, {kBandLowShelf, 200.0f, -6.0f, 0.707f});
  Convolver conv;
  conv.init(L);
  WindowShape window = windowOf(kWindowKaiser);
  std::vector<double> h(L);
  ASSERT_TRUE(designImpulse(conv, L, f.list(), 2, 2, kRate, kModeAnalogue, window, 1, 1, h.data()));
  EXPECT_LT(compare(f, h, kModeAnalogue, L / 2, 18000.0, 1).worst, 5e-3);
  EXPECT_GT(compare(f, h, kModeAnalogue, L / 2, 18000.0, 0).worst, 0.1);
  const auto played = playedKernel(conv);
  for (int i = 0; i < L; ++i) ASSERT_NEAR(played[i], h[i], 1e-12) << i;
}

TEST(ImpulseDesign, RefusesWhatItCannotDesign) {
  FilterList f(2, 1);
  f.set(0, 0, {kBandPeak, 1000.0f, 6.0f, 1.0f});
  struct Case {
    const char* what;
    int L, mode, padding, channel, channels;
    float fs;
    bool nullList;
  };
  const Case cases[] = {
      {"length not a power of two", 1000, kModeLinear, 1, 0, 1, kRate, false},
      {"length zero", 0, kModeLinear, 1, 0, 1, kRate, false},
      {"padding 3", 1024, kModeLinear, 3, 0, 1, kRate, false},
      {"grid beyond the transform", 1 << 19, kModeLinear, 8, 0, 1, kRate, false},
      {"recursive mode", 1024, 0, 1, 0, 1, kRate, false},
      {"compensation mode", 1024, 1, 1, 0, 1, kRate, false},
      {"mode 7", 1024, 7, 1, 0, 1, kRate, false},
      {"channel outside", 1024, kModeLinear, 1, 1, 1, kRate, false},
      {"negative channel", 1024, kModeLinear, 1, -1, 1, kRate, false},
      {"rate zero", 1024, kModeLinear, 1, 0, 1, 0.0f, false},
      {"rate not a number", 1024, kModeLinear, 1, 0, 1, std::nanf(""), false},
      {"no list", 1024, kModeLinear, 1, 0, 1, kRate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Convolver conv;
    conv.init(1024);
    WindowShape window = windowOf(kWindowKaiser);
    std::vector<double> out(1024, 7.0);
    EXPECT_FALSE(designImpulse(conv, c.L, c.nullList ? nullptr : f.list(), 2, c.channels, c.fs, c.mode,
                               window, c.padding, c.channel, out.data()));
    EXPECT_EQ(out[0], 7.0);
    if (c.mode == kModeLinear && c.L == 1024 && c.padding == 1) {
      EXPECT_FALSE(designCompensation(conv, 64, c.nullList ? nullptr : f.list(), 2, c.channels, c.fs, window,
                                      c.channel));
    }
    // Nothing reached the convolver: it still plays silence.
    for (double v : playedKernel(conv)) ASSERT_EQ(v, 0.0);
  }
}

TEST(ImpulseDesign, SpectrumToImpulsePlacesTimeZero) {
  constexpr int N = 256;
  struct Case {
    const char* what;
    int delay;  // of the spectrum's impulse, modulo N; even, so that the real Nyquist bin stays exact
    bool zeroLatency;
    double shift;
    int padding;
    int expectedAt;
  };
  const Case cases[] = {
      {"centred", 0, false, 0.0, 1, N / 2},
      {"centred, padded: the middle L samples kept", 4, false, 0.0, 4, N / 8 + 4},
      {"zero latency", 0, true, 0.0, 1, 0},
      {"rotated right by floor(shift)", 0, true, 3.5, 1, 3},
      {"the last samples come round to the front", N - 2, true, 3.5, 1, 1},
      {"zero latency, padded", 6, true, 0.0, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Complex> x(N);
    for (int k = 0; k <= N / 2; ++k) x[k] = std::polar(1.0 / N, -2.0 * std::numbers::pi * k * c.delay / N);
    Convolver conv;  // never initialised: the call builds its own tables
    WindowShape window = windowOf(kWindowRectangular);
    spectrumToImpulse(x.data(), N, conv, window, c.zeroLatency, c.shift, c.padding);
    const double* h = reinterpret_cast<const double*>(x.data());
    for (int i = 0; i < N / c.padding; ++i) ASSERT_NEAR(h[i], i == c.expectedAt ? 1.0 : 0.0, 1e-12) << i;
  }
}

TEST(ImpulseDesign, MinimumPhaseReflectsZerosIntoTheUnitCircle) {
  struct Case {
    std::vector<double> in, out;
  };
  // (1 - 2z⁻¹)(1 - 0.5z⁻¹) has one zero outside; its minimum-phase twin is (2 - z⁻¹)(1 - 0.5z⁻¹).
  const Case cases[] = {
      {{1.0, -2.5, 1.0}, {2.0, -2.0, 0.5}}, {{0.5, -2.0, 2.0}, {2.0, -2.0, 0.5}},
      {{2.0, -2.0, 0.5}, {2.0, -2.0, 0.5}}, {{-1.0, 0.5}, {1.0, -0.5}},
      {{0.0, 0.0, 3.0}, {3.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    std::vector<double> x(64, 0.0);
    std::copy(c.in.begin(), c.in.end(), x.begin());
    makeMinimumPhase(x.data(), 64);
    for (int i = 0; i < 64; ++i)
      ASSERT_NEAR(x[i], i < static_cast<int>(c.out.size()) ? c.out[i] : 0.0, 1e-9) << "sample " << i;
  }
}

TEST(ImpulseDesign, CompensationOfAFlatEqualiserIsAUnitImpulseAtEveryLength) {
  // Every band off: nothing to correct, whatever the compensation length.
  for (int M = 16; M <= 512; M *= 2) {
    SCOPED_TRACE(M);
    auto band = std::make_unique<DigitalBand>();
    band->setSampleRate(kRate);
    band->setBypass(1);
    EQ* list[] = {band.get()};
    Convolver conv;
    conv.init(M);
    WindowShape window = windowOf(kWindowKaiser);
    window.parameter = 12.0f;
    ASSERT_TRUE(designCompensation(conv, M, list, 1, 1, kRate, window, 0));
    const auto k = playedKernel(conv);
    EXPECT_NEAR(k[0], 1.0, 1e-9);
    for (int i = 1; i < M; ++i) ASSERT_NEAR(k[i], 0.0, 1e-9) << i;
  }
}

TEST(ImpulseDesign, CompensationCorrectsTheDigitalMagnitudeTowardsTheAnalogue) {
  constexpr int M = 256;
  // The recursive filter droops towards the top: the correction rises by up to 3 dB.
  auto droop = [](double hz) { return 1.0 + 0.41 * std::pow(hz / 24000.0, 2.0); };
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel band" : "serial band");
    auto band = std::make_unique<DigitalBand>();
    band->setSampleRate(kRate);
    band->setBypass(0);
    band->setType(kBandPeak);
    band->setFrequency(3000.0f);
    band->setGain(6.0f);
    band->setQ(1.0f);
    band->setParallel(parallel);
    const DigitalBand* self = band.get();
    band->magnitude = [self, droop](double hz) { return self->getAnalogMagnitude(hz, false) / droop(hz); };
    // The whole digital response, as the bank's filters answer it for a parallel band too.
    band->response = [self, droop](double hz) {
      return std::polar(self->getAnalogMagnitude(hz, false) / droop(hz), self->getAnalogPhase(hz));
    };
    EQ* list[] = {band.get()};
    Convolver conv;
    conv.init(M);
    WindowShape window = windowOf(kWindowKaiser);
    window.parameter = 12.0f;
    ASSERT_TRUE(designCompensation(conv, M, list, 1, 1, kRate, window, 0));
    const auto k = playedKernel(conv);
    const auto s = spectrumOf(k, 4 * M);
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      const double hz = i * static_cast<double>(kRate) / (4 * M);
      if (hz > 20000.0) break;
      ASSERT_NEAR(dB(std::abs(s[i])), dB(droop(hz)), 0.02) << hz << " Hz";
    }
    // Minimum phase: the reconstruction again changes nothing.
    const auto again = minimumPhaseReference(k, 64 * M);
    for (int i = 0; i < M; ++i) ASSERT_NEAR(again[i], k[i], 1e-4 * std::fabs(k[0])) << i;
  }
}

TEST(ImpulseDesign, CompensationIsCappedAtFortyDecibels) {
  // An analogue 0.5 over a digital 0.00001 asks for 94 dB; the bins stop at 100.
  constexpr int M = 64;
  auto band = std::make_unique<DigitalBand>();
  band->setSampleRate(kRate);
  band->setBypass(0);
  band->setType(kBandPeak);
  band->setFrequency(1000.0f);
  band->setGain(-6.0206f);
  band->setQ(0.01f);  // nearly -6 dB across the band
  band->magnitude = [](double) { return 0.00001; };
  EQ* list[] = {band.get()};
  Convolver conv;
  conv.init(M);
  WindowShape window = windowOf(kWindowKaiser);
  window.parameter = 12.0f;
  ASSERT_TRUE(designCompensation(conv, M, list, 1, 1, kRate, window, 0));
  const auto k = playedKernel(conv);
  for (const Complex& v : spectrumOf(k, 4 * M)) {
    ASSERT_LE(std::abs(v), 100.0 * 1.0016);
    ASSERT_GT(std::abs(v), 100.0 * 0.99);
  }
}
