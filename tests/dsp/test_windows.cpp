/*
 * Checks window generation at three levels: makeWindow against independent tables and known edge
 * values, the mapping from a 0..1 host value to a shape parameter, and the two caches that
 * multiply samples by a stored window. Once checked, makeWindow serves as the reference for the
 * caches. WindowShape rebuilds when the length changes or its owner clears cachedLength, while the
 * process-wide Kaiser table keeps the beta of its first use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "dsp/Windows.h"
#include "dsp/reference/windows_reference.h"

namespace {

// n must be positive: makeWindow returns null otherwise, and the copy reads n samples without
// checking.
std::vector<double> window(int type, float parameter, int n) {
  auto w = makeWindow(type, parameter, n);
  return std::vector<double>(w.get(), w.get() + n);
}

}  // namespace

TEST(Windows, MatchIndependentReferenceTables) {
  for (const auto& table : windows_reference::kTables) {
    const std::vector<double> w = window(table.type, table.parameter, table.length);
    for (int i = 0; i < table.length; ++i) {
      const double expected = table.values[i];
      // A relative tolerance keeps the check meaningful for very small samples, which an absolute
      // one would accept almost unseen.
      const double allowed = table.relative ? table.tolerance * std::fabs(expected) : table.tolerance;
      ASSERT_NEAR(w[i], expected, allowed)
          << table.label << " parameter " << table.parameter << " n " << table.length << " i " << i;
    }
  }
}

TEST(Windows, ShapeParameterMapping) {
  struct Case {
    int type;
    float x;
    float expected;
  };
  // The points show each curve: Tukey is the identity, Blackman is 0.32·x, Gaussian is 0.01·1000^x
  // and Kaiser is 384·x⁵. For Kaiser at x = 0.5 that gives 384/32 = 12, and at 0.25 it gives
  // 384/1024 = 0.375.
  const Case cases[] = {
      {kWindowTukey, 0.0f, 0.0f},     {kWindowTukey, 0.3f, 0.3f},           {kWindowTukey, 1.0f, 1.0f},
      {kWindowGaussian, 0.0f, 0.01f}, {kWindowGaussian, 1.0f / 3.0f, 0.1f}, {kWindowGaussian, 1.0f, 10.0f},
      {kWindowBlackman, 0.0f, 0.0f},  {kWindowBlackman, 0.5f, 0.16f},       {kWindowBlackman, 1.0f, 0.32f},
      {kWindowKaiser, 0.0f, 0.0f},    {kWindowKaiser, 0.5f, 12.0f},         {kWindowKaiser, 1.0f, 384.0f},
      {kWindowKaiser, 0.25f, 0.375f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(mapWindowParameter(c.type, c.x), c.expected, 1e-6f * std::max(1.0f, c.expected))
        << c.type << " " << c.x;
  // Out-of-range host values are held to 0..1.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(mapWindowParameter(kWindowKaiser, 7.0f), 384.0f);
  EXPECT_EQ(mapWindowParameter(kWindowKaiser, -2.0f), 0.0f);
  // NaN fails every ordered comparison, so a clamp has to handle it deliberately; here it must end
  // at the lower limit.
  EXPECT_EQ(mapWindowParameter(kWindowKaiser, nan), 0.0f);
  EXPECT_EQ(mapWindowParameter(kWindowTukey, 1.5f), 1.0f);
  EXPECT_NEAR(mapWindowParameter(kWindowGaussian, 2.0f), 10.0f, 1e-5f);
  EXPECT_EQ(mapWindowParameter(kWindowKaiser, 0.5f), 12.0f);
  EXPECT_EQ(mapWindowParameter(kWindowKaiser, 1.0f), 384.0f);
  // Types without a shape parameter, and unknown type numbers, map to 0 whatever the input.
  for (int type :
       std::initializer_list<int>{kWindowRectangular, kWindowHann, kWindowHamming, kWindowCosine,
                                  kWindowLanczos, kWindowTriangular, kWindowBartlettHann, kWindowNutall,
                                  kWindowBlackmanHarris, kWindowBlackmanNutall, kWindowFlatTop, 15, -3})
    for (float x : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(mapWindowParameter(type, x), 0.0f) << type;
}

TEST(Windows, ShapesAtTheirEdgesAndCentres) {
  // Odd length: the centre sample is exactly the middle of the window.
  const int n = 101;
  EXPECT_NEAR(window(kWindowHann, 0, n)[50], 1.0, 1e-15);
  for (int type : {kWindowHann, kWindowBlackmanHarris, kWindowBlackmanNutall}) {
    const std::vector<double> w = window(type, 0, n);
    // The bound is small rather than zero because the Blackman-Harris kind of window ends slightly
    // above 0. Hamming is left out, since its ends stay near 0.08.
    EXPECT_LT(std::fabs(w.front()), 1e-3) << type;
    EXPECT_LT(std::fabs(w.back()), 1e-3) << type;
  }
  const std::vector<double> triangle = window(kWindowTriangular, 0, n);
  EXPECT_EQ(triangle.front(), 0.0);
  EXPECT_EQ(triangle.back(), 0.0);
  EXPECT_NEAR(triangle[50], 1.0, 1e-15);
  // Even lengths have no centre sample, so symmetry is checked instead of a peak.
  for (int length : {2, 3, 10, 11, 64}) {
    const std::vector<double> w = window(kWindowTriangular, 0, length);
    for (int i = 0; i < length; ++i) EXPECT_NEAR(w[i], w[length - 1 - i], 1e-15) << length;
  }
  // The flat-top window is not normalised to a peak of 1.
  EXPECT_NEAR(window(kWindowFlatTop, 0, n)[50], 4.64, 1e-12);

  for (double v : window(kWindowGaussian, 0.0f, 16)) EXPECT_EQ(v, 1.0);
  const std::vector<double> gauss = window(kWindowGaussian, 1.0f, 16);
  // At parameter 1 the end samples sit one standard deviation from the centre, giving exp(−½) ≈
  // 0.607.
  EXPECT_NEAR(gauss.front(), std::exp(-0.5), 1e-15);
  EXPECT_NEAR(gauss.back(), std::exp(-0.5), 1e-15);
  // With beta 0 the Kaiser ratio is I0(0)/I0(0) = 1 at every sample.
  for (double v : window(kWindowKaiser, 0.0f, 16)) EXPECT_EQ(v, 1.0);

  std::vector<double> tukey = window(kWindowTukey, 0.0f, 16);
  EXPECT_EQ(tukey.back(), 0.0);
  // At parameter 0 the window is rectangular except for its last sample, which is removed before
  // the rest are compared with 1.
  tukey.pop_back();
  for (double v : tukey) EXPECT_EQ(v, 1.0);
}

TEST(Windows, OutOfRangeParametersStayInsideTheArray) {
  // The Tukey segments follow the parameter; whatever it is, nothing is written outside the n samples
  // (the sanitizer build checks that) and the window length is kept.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float alpha : {-1.0f, -0.25f, 1.5f, 3.0f, 100.0f, nan})
    for (int n : {2, 3, 17}) {
      auto w = makeWindow(kWindowTukey, alpha, n);
      ASSERT_NE(w, nullptr);
    }
  EXPECT_EQ(makeWindow(kWindowHann, 0, 0), nullptr);
  EXPECT_EQ(makeWindow(kWindowHann, 0, -5), nullptr);
  auto single = makeWindow(kWindowHann, 0, 1);
  ASSERT_NE(single, nullptr);
  // A single sample has no span to divide by (n − 1 = 0), so it must come out as 1 and not as NaN.
  EXPECT_EQ(single[0], 1.0);
}

TEST(Windows, BesselI0) {
  struct Case {
    double x;
    double expected;  // scipy.special.i0
  };
  // I0 is even, so negative arguments are listed too. 3.7499 and 3.75 straddle the point where the
  // usual polynomial approximation changes branch, and 384 is the largest beta the parameter
  // mapping produces.
  const Case cases[] = {
      {0.0, 1.0},
      {1.0, 1.2660658777520082},
      {-2.5, 3.289839144050123},
      {3.7499, 9.118167894541884},
      {3.75, 9.118945860844567},
      {5.0, 27.239871823604442},
      {12.0, 18948.92534929631},
      {-50.0, 2.9325537838493355e+20},
      {384.0, 1.19664976805156e+165},
  };
  for (const Case& c : cases) EXPECT_NEAR(besselI0(c.x), c.expected, 5e-7 * c.expected) << c.x;
}

TEST(Windows, ShapeCachesItsTableAndRebuildsWhenStale) {
  WindowShape shape;
  shape.type = kWindowHann;
  // Samples of 2.0 show that apply multiplies the data instead of overwriting it with the window.
  std::vector<double> values(9, 2.0);
  shape.apply(values.data(), 9);
  const std::vector<double> hann = window(kWindowHann, 0, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], 2.0 * hann[i]);
  EXPECT_EQ(shape.cachedLength, 9);

  // The owner changes the type and marks the cache stale: the next call builds the new window.
  shape.type = kWindowBlackman;
  shape.parameter = 0.16f;
  // The length stays 9, so it cannot reveal the change of type; clearing it forces the rebuild.
  shape.cachedLength = 0;
  std::vector<double> ones(9, 1.0);
  shape.apply(ones.data(), 9);
  const std::vector<double> blackman = window(kWindowBlackman, 0.16f, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ones[i], blackman[i]);

  // The falling half of n samples comes from the 2n-point window, starting just past its centre.
  std::vector<double> half(5, 1.0);
  shape.applyHalf(half.data(), 5);
  EXPECT_EQ(shape.cachedLength, 10);
  const std::vector<double> full = window(kWindowBlackman, 0.16f, 10);
  // Five samples use indices 5 to 9 of the 10-point window, so the fade ends on that window's last
  // value.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(half[i], full[5 + i]);
  EXPECT_EQ(half.back(), full.back());

  // Back to the whole window at the first length: rebuilt at that length again.
  std::vector<double> again(9, 1.0);
  shape.apply(again.data(), 9);
  EXPECT_EQ(shape.cachedLength, 9);
  EXPECT_EQ(again, ones);

  // A null pointer or a length of 0 is ignored and must not disturb the cached table.
  shape.apply(nullptr, 9);
  shape.apply(again.data(), 0);
  EXPECT_EQ(shape.cachedLength, 9);
}

TEST(Windows, UnknownTypeLeavesSamplesUnchanged) {
  for (int type : {15, 99, -1}) {
    WindowShape shape;
    shape.type = type;
    std::vector<double> values = {0.5, -1.0, 3.0, 7.0};
    const std::vector<double> before = values;
    shape.apply(values.data(), 4);
    EXPECT_EQ(values, before);
    // The half form has to treat an unknown type as a no-op as well.
    shape.applyHalf(values.data(), 4);
    EXPECT_EQ(values, before);
  }
}

// The only test of this program that touches the process-wide table, so that it sees the first use.
TEST(Windows, ProcessWideKaiserTableIsBuiltOnceWithTheFirstBeta) {
  // Every thread asks for the table at once, each with its own beta: one of them builds it and all of
  // them window with that same table.
  constexpr int kThreads = 8;
  // Buffers of ones turn each result into a copy of the table itself.
  std::vector<std::vector<double>> results(kThreads, std::vector<double>(kKaiserTableLength, 1.0));
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // A start gate: each thread counts itself in and spins until the last one arrives, so the
      // first calls overlap as closely as possible.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      applyKaiserWindow(results[t].data(), 9.0 + t);
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(results[t], results[0]) << t;
  // Which thread wins is not predictable, so the table is compared with the window of each
  // candidate beta from 9 to 16.
  int builtWith = -1;
  for (int t = 0; t < kThreads; ++t) {
    const auto kaiser = makeWindow(kWindowKaiser, 9.0f + t, kKaiserTableLength);
    bool same = true;
    for (int i = 0; i < kKaiserTableLength && same; ++i)
      same = std::fabs(results[0][i] - kaiser[i]) <= 1e-13 * kaiser[i];
    if (same) {
      // Still being −1 here means no earlier beta matched, so exactly one candidate can fit.
      EXPECT_EQ(builtWith, -1);
      builtWith = t;
    }
  }
  EXPECT_NE(builtWith, -1);
  // These are the two middle samples of a symmetric 8192-point window, equal because its centre
  // falls between them.
  EXPECT_EQ(results[0][4095], results[0][4096]);

  // Later calls reuse the table whatever their beta.
  std::vector<double> later(kKaiserTableLength, 2.0);
  applyKaiserWindow(later.data(), 3.0);
  for (int i = 0; i < kKaiserTableLength; ++i) ASSERT_EQ(later[i], 2.0 * results[0][i]) << i;
  // The same address for two betas shows that one table is shared, not one kept per beta.
  EXPECT_EQ(KaiserTable::instance(5.0).data(), KaiserTable::instance(12.0).data());
}
