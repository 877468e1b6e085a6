#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/EQBank.h"
#include "dsp/Windows.h"

namespace {

using Signal = std::vector<std::vector<double>>;
constexpr float kRate = 48000.0f;

std::unique_ptr<EQBank> makeBank(int length, int channels = 2) {
  auto bank = std::make_unique<EQBank>(length, 32, 64, channels);
  bank->setSampleRate(kRate);
  return bank;
}

void setBand(EQBank& bank, int band, int type, float hz, float dB, float q, int mask = -1) {
  bank.setBandBypass(0, band, mask);
  bank.setBandType(type, band, mask);
  bank.setBandFrequency(hz, band, mask);
  bank.setBandGain(dB, band, mask);
  bank.setBandQ(q, band, mask);
}

void run(EQBank& bank, Signal& x, int block = 512) {
  const int frames = static_cast<int>(x[0].size());
  std::vector<double*> p(x.size());
  for (int done = 0; done < frames; done += block) {
    const int n = std::min(block, frames - done);
    for (size_t c = 0; c < x.size(); ++c) p[c] = x[c].data() + done;
    bank.process(p.data(), n, static_cast<int>(x.size()));
  }
}

Signal impulses(int channels, int frames) {
  Signal x(channels, std::vector<double>(frames, 0.0));
  for (auto& ch : x) ch[0] = 1.0;
  return x;
}

Signal noise(int channels, int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Signal x(channels, std::vector<double>(frames));
  for (auto& ch : x) {
    for (double& v : ch) v = u(rng);
  }
  return x;
}

// Index of the largest magnitude.
int peakAt(const std::vector<double>& y) {
  return static_cast<int>(
      std::max_element(y.begin(), y.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
      y.begin());
}

// y[n] = sum h[k] x[n - k] over the whole input so far.
double convolved(const double* h, int L, const std::vector<double>& x, int n) {
  double s = 0.0;
  for (int k = 0; k < L && k <= n; ++k) s += h[k] * x[n - k];
  return s;
}

const char* const kModeNames[] = {"recursive", "compensation", "full minimum", "zero-latency analogue",
                                  "analogue",  "linear",       "free"};

}  // namespace

// A flat equaliser in every mode passes an impulse through unchanged but for the delay the bank reports,
// at every window type (the flat-top window included) and across length changes.
TEST(BankImpulseModes, FlatEqualiserDelaysByExactlyTheReportedLatency) {
  for (int length : {1024, 8192}) {
    for (bool linked : {false, true}) {
      auto bank = makeBank(1024);
      bank->setImpulseLength(length);
      bank->setLinked(linked);
      for (int mode = 0; mode <= 6; ++mode) {
        for (int window : {kWindowKaiser, kWindowFlatTop, kWindowTriangular, kWindowRectangular}) {
          SCOPED_TRACE(std::string(kModeNames[mode]) + " length " + std::to_string(length) + " window " +
                       std::to_string(window) + (linked ? " linked" : ""));
          bank->setWindowType(window);
          bank->setWindowParameter(0.5f);
          bank->setMode(mode);
          const int latency = bank->getLatency();
          EXPECT_EQ(latency, mode >= 4 ? length / 2 : 0);
          Signal x = impulses(2, length + 2048);
          run(*bank, x);
          for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(peakAt(x[c]), latency);
            // Transparent within what the window leaves of 1 where time zero falls (0.01 dB).
            EXPECT_NEAR(x[c][latency], 1.0, 1.2e-3);
            double rest = 0.0;
            for (size_t i = 0; i < x[c].size(); ++i)
              if (static_cast<int>(i) != latency) rest = std::max(rest, std::fabs(x[c][i]));
            EXPECT_LT(rest, 1e-9);
          }
          if (mode < 2) break;  // the window plays no part there
        }
      }
    }
  }
}

// In the impulse-response modes the audio is the designed kernel, the cascades do not run, and a linked
// pair plays channel 0's kernel on both channels.
TEST(BankImpulseModes, AudioIsTheDesignedKernel) {
  constexpr int L = 2048;
  for (bool linked : {false, true}) {
    auto bank = makeBank(L);
    setBand(*bank, 0, kBandPeak, 1000.0f, 9.0f, 1.0f, 1);
    setBand(*bank, 1, kBandLowShelf, 200.0f, -6.0f, 0.707f, 2);
    bank->setLinked(linked);
    for (int mode = 2; mode <= 6; ++mode) {
      SCOPED_TRACE(std::string(kModeNames[mode]) + (linked ? " linked" : ""));
      bank->setMode(mode);
      Signal x = impulses(2, 3 * L);
      run(*bank, x);
      for (int c = 0; c < 2; ++c) {
        const double* h = bank->getImpulse(c);
        ASSERT_NE(h, nullptr);
        for (int i = 0; i < L; ++i) ASSERT_NEAR(x[c][i], h[i], 1e-12) << "channel " << c << " sample " << i;
        for (int i = L; i < 3 * L; ++i) ASSERT_NEAR(x[c][i], 0.0, 1e-12);
      }
      const bool same = std::equal(bank->getImpulse(0), bank->getImpulse(0) + L, bank->getImpulse(1));
      EXPECT_EQ(same, linked);
    }
  }
}

// A length change or a switch out of a recursive mode keeps the audio running on what it has (no
// silence, no dry signal, no change of delay) until the next setMode hands the new kernels over.
TEST(BankImpulseModes, LengthChangesAndModeSwitchesHandOverWhole) {
  auto bank = makeBank(1024);
  auto reference = makeBank(1024);
  for (EQBank* b : {bank.get(), reference.get()}) {
    setBand(*b, 0, kBandPeak, 2000.0f, 6.0f, 1.0f);
    b->setMode(0);
  }
  Signal x = noise(2, 8192, 1);
  Signal y = x;
  Signal r = x;
  run(*bank, y);
  run(*reference, r);

  // Still recursive after the length change: the output is the recursive one, sample for sample.
  bank->setImpulseLength(4096);
  EXPECT_EQ(bank->getLatency(), 0);
  Signal more = noise(2, 4096, 2);
  Signal y2 = more, r2 = more;
  run(*bank, y2);
  run(*reference, r2);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(y2[0][i], r2[0][i]) << i;

  // setMode brings the 4096-sample kernels and their latency together.
  bank->setMode(5);
  EXPECT_EQ(bank->getLatency(), 2048);
  Signal stream = noise(2, 12288, 3);
  Signal y3 = stream;
  run(*bank, y3);
  const std::vector<double> h4096(bank->getImpulse(0), bank->getImpulse(0) + 4096);
  for (int n : {0, 100, 2047, 2048, 5000, 12287})
    ASSERT_NEAR(y3[0][n], convolved(h4096.data(), 4096, stream[0], n), 1e-9) << n;

  // A longer length: until setMode the 4096 kernels keep playing, histories and delay included.
  bank->setImpulseLength(16384);
  EXPECT_EQ(bank->getLatency(), 2048);
  Signal tail = noise(2, 4096, 4);
  Signal y4 = tail;
  run(*bank, y4);
  std::vector<double> whole = stream[0];
  whole.insert(whole.end(), tail[0].begin(), tail[0].end());
  for (int n : {0, 1, 511, 512, 4095})
    ASSERT_NEAR(y4[0][n], convolved(h4096.data(), 4096, whole, 12288 + n), 1e-9) << n;

  bank->setMode(5);
  EXPECT_EQ(bank->getLatency(), 8192);
  Signal x5 = impulses(2, 20000);
  run(*bank, x5);
  EXPECT_EQ(peakAt(x5[0]), 8192);
}

// Within one set of kernels a band change reaches the audio at the next sample with the convolvers'
// histories kept: the tails already convolved with the old kernel play out, and from one kernel length
// on the output is the whole input convolved with the new kernel. Nothing falls silent on the way.
TEST(BankImpulseModes, BandChangeKeepsTheHistories) {
  constexpr int L = 1024;
  auto bank = makeBank(L);
  setBand(*bank, 0, kBandPeak, 3000.0f, 6.0f, 2.0f);
  bank->setMode(4);
  Signal x = noise(2, 3000, 5);
  Signal y = x;
  run(*bank, y);
  bank->setBandGain(-8.0f, 0, -1);
  bank->setMode(4);
  const std::vector<double> h(bank->getImpulse(0), bank->getImpulse(0) + L);
  Signal x2 = noise(2, 1500, 6);
  Signal y2 = x2;
  run(*bank, y2);
  std::vector<double> whole = x[0];
  whole.insert(whole.end(), x2[0].begin(), x2[0].end());
  double played = 0.0, expected = 0.0;
  for (int n = 0; n < L; ++n) {
    played += y2[0][n] * y2[0][n];
    expected += std::pow(convolved(h.data(), L, whole, 3000 + n), 2.0);
  }
  EXPECT_GT(played, 0.5 * expected);
  for (int n = L; n < 1500; ++n) ASSERT_NEAR(y2[0][n], convolved(h.data(), L, whole, 3000 + n), 1e-9) << n;
}

// The kernels keep their own record of what they were designed from: a setMode that changes nothing
// designs nothing, a change on one channel redesigns that channel's kernel only, a window change every
// kernel; and the recursive designs, which keep theirs, are fresh when the bank switches back.
TEST(BankImpulseModes, OnlyChangedKernelsAreRedesigned) {
  constexpr int L = 1024;
  auto bank = makeBank(L);
  setBand(*bank, 0, kBandPeak, 1000.0f, 6.0f, 1.0f);
  bank->setMode(0);
  bank->setMode(5);
  // A mark in each impulse buffer shows whether the design wrote it again.
  auto mark = [&](int c) { const_cast<double*>(bank->getImpulse(c))[0] = 1234.0; };
  auto marked = [&](int c) { return bank->getImpulse(c)[0] == 1234.0; };
  mark(0);
  mark(1);
  bank->setMode(5);
  EXPECT_TRUE(marked(0));
  EXPECT_TRUE(marked(1));
  bank->setBandGain(3.0f, 0, 1 << 1);
  bank->setMode(5);
  EXPECT_TRUE(marked(0));
  EXPECT_FALSE(marked(1));
  mark(1);
  bank->setWindowType(kWindowHann);
  bank->setMode(5);
  EXPECT_FALSE(marked(0));
  EXPECT_FALSE(marked(1));

  // Back to recursive: the gain written in the impulse-response mode is in the cascades.
  bank->setBandGain(-4.0f, 0, -1);
  bank->setMode(5);
  bank->setMode(0);
  auto fresh = makeBank(L);
  setBand(*fresh, 0, kBandPeak, 1000.0f, -4.0f, 1.0f);
  fresh->setMode(0);
  for (EQBank* b : {bank.get(), fresh.get()}) {
    Signal silence(2, std::vector<double>(8192, 0.0));
    run(*b, silence);
  }
  Signal a = impulses(2, 4096), b = impulses(2, 4096);
  run(*bank, a);
  run(*fresh, b);
  for (int i = 0; i < 4096; ++i) ASSERT_NEAR(a[0][i], b[0][i], 1e-12) << i;
}

TEST(BankImpulseModes, WindowCurveShowsTheAppliedWindow) {
  constexpr int L = 2048;
  auto bank = makeBank(L);
  for (int type : {kWindowHann, kWindowFlatTop}) {
    for (int mode : {3, 5}) {
      SCOPED_TRACE("window " + std::to_string(type) + " mode " + std::to_string(mode));
      bank->setWindowType(type);
      bank->setMode(mode);
      ASSERT_EQ(bank->getImpulseLength(), L);
      const double* curve = bank->getWindowCurve();
      const bool half = mode == 3;
      auto w = makeWindow(type, 0.0f, half ? 2 * L : L);
      const double scale = type == kWindowFlatTop ? (half ? w[L] : w[L / 2]) : 1.0;
      for (int i = 0; i < L; i += 17) ASSERT_NEAR(curve[i], w[half ? L + i : i] / scale, 1e-12) << i;
    }
  }
}

// The compensation follows the recursive filters and brings their magnitude towards the analogue
// prototypes; it leaves the impulse buffers (the graph) alone and adds no delay.
TEST(BankImpulseModes, CompensationBringsTheRecursiveResponseTowardsTheAnalogue) {
  constexpr int n = 8192;
  auto bank = makeBank(1024);
  bank->setCompensationLength(256);
  setBand(*bank, 0, kBandPeak, 15000.0f, 9.0f, 1.5f);
  setBand(*bank, 1, kBandHighShelf, 12000.0f, -6.0f, 0.707f);
  bank->setMode(5);
  const std::vector<double> graph(bank->getImpulse(0), bank->getImpulse(0) + 1024);
  auto worstError = [&](int mode) {
    bank->setMode(mode);
    Signal silence(2, std::vector<double>(4096, 0.0));
    run(*bank, silence);
    Signal x = impulses(2, n);
    run(*bank, x);
    // Naive DFT over 1 to 20 kHz against the bank's own analogue answer.
    double worst = 0.0;
    for (double hz = 1000.0; hz <= 20000.0; hz += 250.0) {
      std::complex<double> s = 0.0;
      for (int i = 0; i < n; ++i) s += x[0][i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * i / kRate);
      const double analogue = bank->getAnalogMagnitude(static_cast<float>(hz), 0);
      worst = std::max(worst, std::fabs(20.0 * std::log10(std::abs(s) / analogue)));
    }
    return worst;
  };
  const double recursive = worstError(0);
  const double compensated = worstError(1);
  EXPECT_LT(compensated, 0.5 * recursive) << "recursive " << recursive << " dB, compensated " << compensated;
  EXPECT_EQ(bank->getLatency(), 0);
  ASSERT_NE(bank->getImpulse(0), nullptr);
  EXPECT_TRUE(std::equal(graph.begin(), graph.end(), bank->getImpulse(0)));
}
