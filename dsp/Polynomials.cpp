#include "dsp/Polynomials.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void quadraticRoots(double a, double b, double c, std::complex<double> roots[2]) {
  if (a == 0.0) {
    roots[0] = {b == 0.0 ? 0.0 : -c / b, 0.0};
    roots[1] = {0.0, 0.0};
    return;
  }
  if (c == 0.0) {
    roots[0] = {-b / a, 0.0};
    roots[1] = {0.0, 0.0};
    return;
  }
  const double disc = b * b - 4.0 * a * c;
  if (disc <= 0.0) {
    const double re = -b / (2.0 * a);
    const double im = std::sqrt(-disc) / (2.0 * a);
    roots[0] = {re, -im};
    roots[1] = {re, im};
    return;
  }
  // The larger-magnitude root from the sum without cancellation, the other from the product.
  const double sign = b <= 0.0 ? -1.0 : 1.0;
  const double q = -(b + sign * std::sqrt(disc)) / 2.0;
  roots[0] = {q / a, 0.0};
  roots[1] = {c / q, 0.0};
}

void cubicRoots(double a, double b, double c, double d, std::complex<double> roots[3]) {
  if (a == 0.0) {
    quadraticRoots(b, c, d, roots);
    roots[2] = {0.0, 0.0};
    return;
  }
  if (d == 0.0) {
    quadraticRoots(a, b, c, roots);
    roots[2] = {0.0, 0.0};
    return;
  }
  // x = t − p turns the cubic into t³ − 3f·t + 2e = 0.
  const double p = b / (3.0 * a);
  const double e = (p * p - c / (2.0 * a)) * p + d / (2.0 * a);
  const double f = p * p - c / (3.0 * a);
  const double disc = e * e - f * f * f;
  if (disc < 0.0) {
    // Three real roots; disc < 0 implies f > 0. Rounding can push the cosine just past ±1 when two
    // roots nearly coincide.
    const double theta = std::acos(std::clamp(e * std::pow(f, -1.5), -1.0, 1.0));
    const double r = 2.0 * std::sqrt(f);
    constexpr double third = 2.0 * std::numbers::pi / 3.0;
    roots[0] = {-r * std::cos(theta / 3.0) - p, 0.0};
    roots[1] = {-r * std::cos(theta / 3.0 + third) - p, 0.0};
    roots[2] = {-r * std::cos(theta / 3.0 - third) - p, 0.0};
    return;
  }
  const double sign = e < 0.0 ? -1.0 : 1.0;
  const double u = -sign * std::cbrt(std::sqrt(disc) + std::abs(e));
  const double v = u == 0.0 ? 0.0 : f / u;
  roots[0] = {u + v - p, 0.0};
  const double re = -(u + v) / 2.0 - p;
  const double im = std::sqrt(3.0) / 2.0 * (u - v);
  roots[1] = {re, im};
  roots[2] = {re, -im};
}

QuadraticPair quarticToQuadratics(const double P[5]) {
  const double a = P[1] / (2.0 * P[0]);
  const double B = P[2] / P[0];
  const double C = P[3] / P[0];
  const double D = P[4] / P[0];
  const double g = a / 2.0;
  // With x = t − g: t⁴ + f·t² + h·t + r, factored as (t² + m·t + n1)(t² − m·t + n2) where m² is a root
  // of the resolvent cubic.
  const double f = B - 1.5 * a * a;
  const double h = (a * a - B) * a + C;
  const double r = ((B - 3.0 * g * g) * g - C) * g + D;
  std::complex<double> roots[3];
  cubicRoots(1.0, 2.0 * f, f * f - 4.0 * r, -h * h, roots);
  double y = roots[0].real();
  for (int i = 1; i < 3; ++i)
    if (roots[i].imag() == 0.0) y = std::max(y, roots[i].real());

  double m = 0.0;
  double n1 = 0.0;
  double n2 = 0.0;
  // The resolvent's roots multiply to h², so a real factorisation always has y ≥ 0; y = 0 only for a
  // quartic that is even in t (h = 0), where h/m is 0/0 and t⁴ + f·t² + r splits as a quadratic in t².
  const double scale = std::max({f * f, std::abs(r), 1e-300});
  if (y > 1e-14 * std::sqrt(scale)) {
    m = std::sqrt(y);
    n1 = (y + f - h / m) / 2.0;
    n2 = (y + f + h / m) / 2.0;
  } else {
    const double s = std::sqrt(std::max(0.0, f * f - 4.0 * r));
    n1 = (f - s) / 2.0;
    n2 = (f + s) / 2.0;
  }
  return {2.0 * g + m, n1 + (m + g) * g, 2.0 * g - m, n2 + (g - m) * g};
}
