#pragma once
// Closed-form roots of low-degree real polynomials, as the circuit models need them.

#include <complex>

// Roots of a·x² + b·x + c. With a non-positive discriminant the pair is −b/(2a) ∓ j·√|disc|/(2a), the
// negative imaginary part first; real roots come from the cancellation-free form. c = 0 gives −b/a and
// 0; a = 0 gives −c/b (0 when b = 0 too) and 0.
void quadraticRoots(double a, double b, double c, std::complex<double> roots[2]);

// Roots of a·x³ + b·x² + c·x + d. Three real roots come in trigonometric order (k = 0, +2π/3, −2π/3);
// otherwise the real root comes first, then the pair. a = 0 falls back to the quadratic (third root 0),
// as does d = 0 (the third root is then the root at 0).
void cubicRoots(double a, double b, double c, double d, std::complex<double> roots[3]);

// Splits P[0]·x⁴ + P[1]·x³ + P[2]·x² + P[3]·x + P[4] into P[0]·(x² + p1·x + c1)·(x² + p2·x + c2), real.
struct QuadraticPair {
  double p1, c1, p2, c2;
};
QuadraticPair quarticToQuadratics(const double P[5]);
