// The one CPU probe and its limits: each user's limit is its own and never above the CPU, and every build
// the FFT and the convolver pick by it computes the same result (the bank's builds are compared bit for
// bit by its own tests).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/BankKernel.h"
#include "dsp/Convolver.h"
#include "dsp/CpuFeatures.h"
#include "dsp/FFT.h"

namespace {

const IsaUser kUsers[] = {IsaUser::kBank, IsaUser::kFft, IsaUser::kConvolver};

// Every level up to what this CPU has.
std::vector<CpuIsa> levels() {
  std::vector<CpuIsa> out;
  for (int i = 0; i <= static_cast<int>(cpuIsaAvailable()); ++i) out.push_back(static_cast<CpuIsa>(i));
  return out;
}

// Restores every limit when a test ends, failed or not.
struct LimitsRestored {
  ~LimitsRestored() {
    for (IsaUser u : kUsers) setIsaLimit(u, CpuIsa::kAvx512);
  }
};

std::vector<double> noise(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = u(rng);
  return v;
}

}  // namespace

TEST(CpuFeatures, EachUserHasItsOwnLimitCappedToTheCpu) {
  LimitsRestored restore;
  const CpuIsa available = cpuIsaAvailable();
  EXPECT_GE(available, CpuIsa::kSse2);
  for (IsaUser u : kUsers) EXPECT_EQ(isaLimit(u), available);
  for (IsaUser lowered : kUsers) {
    for (int level = 0; level <= static_cast<int>(CpuIsa::kAvx512); ++level) {
      setIsaLimit(lowered, static_cast<CpuIsa>(level));
      const CpuIsa want = level < static_cast<int>(available) ? static_cast<CpuIsa>(level) : available;
      EXPECT_EQ(isaLimit(lowered), want);
      for (IsaUser other : kUsers) {
        if (other != lowered) {
          EXPECT_EQ(isaLimit(other), available);
        }
      }
    }
    setIsaLimit(lowered, CpuIsa::kAvx512);
  }
  // The bank's own names are the same seam.
  setBankIsaLimit(BankIsa::kScalar);
  EXPECT_EQ(isaLimit(IsaUser::kBank), CpuIsa::kScalar);
  EXPECT_EQ(bankIsaLimit(), BankIsa::kScalar);
  EXPECT_EQ(bankIsaAvailable(), available);
}

TEST(CpuFeatures, EveryFftBuildComputesTheTransform) {
  LimitsRestored restore;
  for (int n : {64, 2048, 1 << 15}) {
    SCOPED_TRACE(n);
    const std::vector<double> input = noise(n, static_cast<unsigned>(n));
    std::vector<int> ip(static_cast<size_t>(2 + std::sqrt(n / 2.0) + 1));
    std::vector<double> w(static_cast<size_t>(n / 4));
    makeFftTables(n / 4, ip.data(), w.data());
    // The transform by definition, X[k] = Σ a[j] exp(+2πi·jk/N), at a few bins.
    const int points = n / 2;
    auto bin = [&](int k) {
      std::complex<double> sum;
      for (int j = 0; j < points; ++j) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(j) * k / points;
        sum += std::complex<double>(input[2 * j], input[2 * j + 1]) * std::polar(1.0, angle);
      }
      return sum;
    };
    std::vector<double> first;
    for (CpuIsa level : levels()) {
      SCOPED_TRACE(static_cast<int>(level));
      setIsaLimit(IsaUser::kFft, level);
      std::vector<double> a = input;
      fftForward(n, a.data(), ip.data(), ip[0], w.data());
      for (int k : {0, 1, 7, points / 3, points - 1}) {
        const std::complex<double> want = bin(k);
        EXPECT_NEAR(a[2 * k], want.real(), 1e-9 * points);
        EXPECT_NEAR(a[2 * k + 1], want.imag(), 1e-9 * points);
      }
      if (first.empty()) {
        first = a;
      } else {
        for (int i = 0; i < n; ++i) ASSERT_NEAR(a[i], first[i], 1e-12 * points) << i;
      }
    }
  }
}

TEST(CpuFeatures, EveryConvolverBuildConvolves) {
  LimitsRestored restore;
  // 512 taps: direct partitions (where the stereo form has its AVX2 build) and transformed ones (where the
  // spectral products have theirs).
  constexpr int kTaps = 512;
  constexpr int kSamples = 3000;
  const std::vector<double> h = noise(kTaps, 1);
  const std::vector<double> left = noise(kSamples, 2), right = noise(kSamples, 3);
  auto direct = [&](const std::vector<double>& x, int t) {
    double y = 0.0;
    for (int k = 0; k < kTaps && k <= t; ++k) y += h[static_cast<size_t>(k)] * x[static_cast<size_t>(t - k)];
    return y;
  };
  for (CpuIsa level : levels()) {
    SCOPED_TRACE(static_cast<int>(level));
    setIsaLimit(IsaUser::kConvolver, level);
    setIsaLimit(IsaUser::kFft, level);
    Convolver mono, stereo;
    mono.init(kTaps);
    stereo.init(kTaps);
    ASSERT_TRUE(mono.setKernel(h.data()));
    ASSERT_TRUE(stereo.setKernel(h.data()));
    for (int t = 0; t < kSamples; ++t) {
      const double y = mono.process(left[static_cast<size_t>(t)]);
      const auto [yl, yr] = stereo.processStereo(left[static_cast<size_t>(t)], right[static_cast<size_t>(t)]);
      const double wantLeft = direct(left, t), wantRight = direct(right, t);
      ASSERT_NEAR(y, wantLeft, 1e-10) << t;
      ASSERT_NEAR(yl, wantLeft, 1e-10) << t;
      ASSERT_NEAR(yr, wantRight, 1e-10) << t;
    }
  }
}
