#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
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
  EXPECT_TRUE(designImpulse(conv, L, f.list(), f.bands, f.channels, kRate, mode, window, padding, channel, h.data()));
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
