#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/MagnitudeFit.h"

namespace {

struct LeastSquaresCase {
  const char* name;
  int m;
  int n;
  std::vector<double> a;  // row-major
  std::vector<double> b;
  std::vector<double> expected;
};

}  // namespace

// Known minimum-norm least-squares solutions, worked out by hand: consistent and inconsistent systems,
// dependent columns (the zero singular value must be skipped, not inverted), fewer rows than columns,
// a singular value below the relative floor, and the zero matrix.
TEST(LeastSquares, KnownMinimumNormSolutions) {
  const std::vector<LeastSquaresCase> cases = {
      {"square exact", 2, 2, {2, 1, 1, 3}, {3, 5}, {0.8, 1.4}},
      {"3x2 consistent", 3, 2, {1, 0, 0, 1, 1, 1}, {1, 2, 3}, {1, 2}},
      // Normal equations [[2,1],[1,2]]x = [4,5] → (1, 2).
      {"3x2 inconsistent", 3, 2, {1, 0, 0, 1, 1, 1}, {1, 2, 4}, {4.0 / 3.0, 7.0 / 3.0}},
      // Second column = 2 × first: x1 + 2x2 = 1, minimum norm (1, 2)/5.
      {"3x2 dependent column", 3, 2, {1, 2, 2, 4, 3, 6}, {1, 2, 3}, {0.2, 0.4}},
      // Third column = first + second, last row empty: x = (1 − t, 2 − t, t), shortest at t = 1.
      {"4x3 rank two", 4, 3, {1, 0, 1, 0, 1, 1, 1, 1, 2, 0, 0, 0}, {1, 2, 3, 4}, {0, 1, 1}},
      {"1x2 underdetermined", 1, 2, {1, 1}, {2}, {1, 1}},
      {"2x3 underdetermined", 2, 3, {1, 0, 0, 0, 1, 1}, {1, 2}, {1, 1, 1}},
      // Single unknown, as the high-pass damping match uses it: x = Σab/Σa².
      {"4x1", 4, 1, {1, 2, 3, 4}, {2, 3, 7, 8}, {(2 + 6 + 21 + 32) / 30.0}},
      {"2x1 zero column", 2, 1, {0, 0}, {1, 1}, {0}},
      // The second singular value 1e-8 is below max/1e6 and is dropped.
      {"relative floor", 2, 2, {1, 0, 0, 1e-8}, {1, 1}, {1, 0}},
      {"zero matrix", 3, 2, {0, 0, 0, 0, 0, 0}, {1, 2, 3}, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<double> x(c.n, 99.0);
    solveLeastSquares(c.a.data(), c.m, c.n, c.b.data(), x.data());
    for (int j = 0; j < c.n; ++j) EXPECT_NEAR(x[j], c.expected[j], 1e-12) << c.name << " x" << j;
  }
}

// The factors reproduce the matrix and are orthonormal, for random shapes including rank-deficient ones
// (a column repeated as a combination of others).
TEST(LeastSquares, DecompositionReconstructsRandomMatrices) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (int m = 1; m <= 6; ++m) {
    for (int n = 1; n <= m; ++n) {
      for (int deficient = 0; deficient < 2; ++deficient) {
        if (deficient && n < 2) continue;
        SvdMatrix a(m, std::vector<double>(n));
        for (auto& row : a) {
          for (double& v : row) v = value(rng);
          if (deficient) row[n - 1] = 0.5 * row[0] - 2.0 * row[n - 2];
        }
        SvdMatrix u = a;
        std::vector<double> w;
        SvdMatrix v;
        ASSERT_TRUE(singularValueDecomposition(u, m, n, w, v)) << m << "x" << n;
        for (int i = 0; i < m; ++i) {
          for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += u[i][k] * w[k] * v[j][k];
            EXPECT_NEAR(s, a[i][j], 1e-12) << m << "x" << n << " at " << i << "," << j;
          }
        }
        for (int j = 0; j < n; ++j) {
          EXPECT_GE(w[j], 0.0);
          for (int k = 0; k < n; ++k) {
            double vv = 0.0, uu = 0.0;
            for (int i = 0; i < n; ++i) vv += v[i][j] * v[i][k];
            for (int i = 0; i < m; ++i) uu += u[i][j] * u[i][k];
            EXPECT_NEAR(vv, j == k ? 1.0 : 0.0, 1e-12);
            // A zero singular value may leave its column of U empty.
            if (w[j] > 1e-9 && w[k] > 1e-9) {
              EXPECT_NEAR(uu, j == k ? 1.0 : 0.0, 1e-12);
            }
          }
        }
        if (deficient) {
          double smallest = w[0];
          for (double s : w) smallest = std::min(smallest, s);
          EXPECT_LT(smallest, 1e-12) << m << "x" << n;
        }
      }
    }
  }
}

TEST(LeastSquares, NonFiniteInputGivesZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double a1[] = {1, nan, 0, 1};
  const double a2[] = {1, 0, 0, 1};
  const double b1[] = {1, 1};
  const double b2[] = {inf, 1};
  double x[2] = {5, 5};
  solveLeastSquares(a1, 2, 2, b1, x);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 0.0);
  x[0] = x[1] = 5;
  solveLeastSquares(a2, 2, 2, b2, x);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 0.0);
}
