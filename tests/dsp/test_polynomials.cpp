#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "dsp/Polynomials.h"

namespace {

using Complex = std::complex<double>;

// Every expected root is matched by a distinct found root.
void expectSameRoots(std::vector<Complex> found, const std::vector<Complex>& expected, double tolerance,
                     const std::string& what) {
  ASSERT_EQ(found.size(), expected.size()) << what;
  for (Complex want : expected) {
    auto best = std::min_element(found.begin(), found.end(), [&](Complex a, Complex b) {
      return std::abs(a - want) < std::abs(b - want);
    });
    EXPECT_LE(std::abs(*best - want), tolerance * std::max(1.0, std::abs(want))) << what << ": root " << want;
    found.erase(best);
  }
}

}  // namespace

TEST(Polynomials, QuadraticRoots) {
  struct Case {
    double a, b, c;
    std::vector<Complex> roots;
  };
  const Case cases[] = {
      {1.0, -3.0, 2.0, {1.0, 2.0}},
      {2.0, 4.0, 2.0, {-1.0, -1.0}},                 // double root
      {1.0, 2.0, 5.0, {{-1.0, -2.0}, {-1.0, 2.0}}},  // complex pair
      {1.0, 0.0, -4.0, {2.0, -2.0}},                 // b = 0
      {1.0, 1e8, 1.0, {-1e8, -1e-8}},                // no cancellation in the small root
      {3.0, 6.0, 0.0, {-2.0, 0.0}},                  // c = 0
      {0.0, 2.0, 4.0, {-2.0, 0.0}},                  // a = 0
      {0.0, 0.0, 4.0, {0.0, 0.0}},                   // a = b = 0
  };
  for (const Case& c : cases) {
    Complex r[2];
    quadraticRoots(c.a, c.b, c.c, r);
    expectSameRoots({r[0], r[1]}, c.roots, 1e-12, std::to_string(c.b));
  }
  // The pair's negative imaginary part comes first.
  Complex r[2];
  quadraticRoots(1.0, 2.0, 5.0, r);
  EXPECT_LT(r[0].imag(), 0.0);
  EXPECT_GT(r[1].imag(), 0.0);
  // The small root of a badly scaled quadratic keeps full relative precision.
  quadraticRoots(1.0, 1e8, 1.0, r);
  EXPECT_NEAR(std::min(std::abs(r[0]), std::abs(r[1])), 1e-8, 1e-22);
}

TEST(Polynomials, CubicRoots) {
  struct Case {
    double a, b, c, d;
    std::vector<Complex> roots;
    double tolerance;
  };
  const Case cases[] = {
      {1.0, -6.0, 11.0, -6.0, {1.0, 2.0, 3.0}, 1e-12},
      {1.0, -6.0, 12.0, -8.0, {2.0, 2.0, 2.0}, 1e-12},  // triple root
      {2.0, -8.0, 10.0, -4.0, {1.0, 1.0, 2.0}, 1e-7},   // double root (ill-conditioned by nature)
      {1.0, -1.0, 4.0, -4.0, {1.0, {0.0, 2.0}, {0.0, -2.0}}, 1e-12},
      {1.0, 3.0, 7.0, 5.0, {-1.0, {-1.0, 2.0}, {-1.0, -2.0}}, 1e-12},
      {-1.0, 0.0, 0.0, 27.0, {3.0, {-1.5, 2.598076211353316}, {-1.5, -2.598076211353316}}, 1e-12},
      {0.0, 1.0, -3.0, 2.0, {1.0, 2.0, 0.0}, 1e-12},  // a = 0: the quadratic and 0
      {1.0, -3.0, 2.0, 0.0, {1.0, 2.0, 0.0}, 1e-12},  // d = 0
      {1.0,
       0.0,
       0.0,
       1e-30,
       {-1e-10, {5e-11, 8.660254037844386e-11}, {5e-11, -8.660254037844386e-11}},
       1e-12},
  };
  for (const Case& c : cases) {
    Complex r[3];
    cubicRoots(c.a, c.b, c.c, c.d, r);
    for (Complex z : r) ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()));
    expectSameRoots({r[0], r[1], r[2]}, c.roots, c.tolerance,
                    std::to_string(c.b) + "/" + std::to_string(c.d));
  }
  // One real root and a pair: the real root comes first.
  Complex r[3];
  cubicRoots(1.0, 3.0, 7.0, 5.0, r);
  EXPECT_EQ(r[0].imag(), 0.0);
  EXPECT_NEAR(r[0].real(), -1.0, 1e-12);
}

// The two quadratics multiply back to the quartic, whatever its roots: distinct, repeated, complex or
// mixed, and even in x (where the resolvent's chosen root is 0).
TEST(Polynomials, QuarticToQuadratics) {
  struct Case {
    double P[5];
    double tolerance;
  };
  const Case cases[] = {
      {{1.0, 4.0, 9.0, 10.0, 8.0}, 1e-12},       // (x² + 3x + 4)(x² + x + 2)
      {{2.0, 0.0, 10.0, 0.0, 8.0}, 1e-12},       // 2(x² + 1)(x² + 4): even
      {{1.0, 0.0, 2.0, 0.0, 1.0}, 1e-12},        // (x² + 1)²: even, repeated
      {{1.0, 0.0, 0.0, 0.0, -1.0}, 1e-12},       // (x² − 1)(x² + 1)
      {{1.0, 4.0, 6.0, 4.0, 1.0}, 1e-9},         // (x + 1)⁴
      {{1.0, 1.0, 6.0, 1.0, 15.0}, 1e-12},       // (x² + 2x + 5)(x² − x + 3)
      {{1.0, -10.0, 35.0, -50.0, 24.0}, 1e-12},  // (x − 1)(x − 2)(x − 3)(x − 4)
      {{3e-3, 0.5, 20.0, 300.0, 900.0}, 1e-10},  // badly scaled
      {{1.0, 2.0, -1.0, -2.0, 0.0}, 1e-12},      // a root at 0
  };
  for (const Case& c : cases) {
    const QuadraticPair f = quarticToQuadratics(c.P);
    // P0·(x² + p1 x + c1)(x² + p2 x + c2)
    const double back[5] = {c.P[0], c.P[0] * (f.p1 + f.p2), c.P[0] * (f.c1 + f.c2 + f.p1 * f.p2),
                            c.P[0] * (f.p1 * f.c2 + f.p2 * f.c1), c.P[0] * f.c1 * f.c2};
    double scale = 0.0;
    for (double p : c.P) scale = std::max(scale, std::abs(p));
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(back[i], c.P[i], c.tolerance * scale)
          << "case " << c.P[1] << "/" << c.P[3] << " coefficient " << i;
  }
  const double example[5] = {1.0, 4.0, 9.0, 10.0, 8.0};
  const QuadraticPair f = quarticToQuadratics(example);
  EXPECT_NEAR(f.p1, 3.0, 1e-12);
  EXPECT_NEAR(f.c1, 4.0, 1e-12);
  EXPECT_NEAR(f.p2, 1.0, 1e-12);
  EXPECT_NEAR(f.c2, 2.0, 1e-12);
}
