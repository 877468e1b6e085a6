#pragma once
// The numerical pieces of the elliptic (Cauer) low-pass: complete elliptic integral, the nome series of
// the Jacobi sine, the polynomial expansions of the pole equation and its quadratic factorisation.

constexpr int kEllipticMaxOrder = 10;
// Stopband edge of every elliptic prototype, in units of the passband edge: 5/e + 1.
constexpr double kEllipticStopbandEdge = 2.8393972058572117;

// K(x) for the modulus x (0 ≤ x < 1), through the arithmetic-geometric mean.
double completeEllipticIntegral(double modulus);

// Σ q^(i+½)·sin((2i+1)·π·u/(2K)) / (1 − q^(2i+1)), summed until q^(i+½) falls below 1e-7 (that term
// included). With nome q of the modulus k, 1/(k·sn(u, k)) = K / (2π·S(u)).
double jacobiEllipticSeries(double u, double quarterPeriod, double nome);

// Ascending coefficients of (x + 1)^c · Π (x + r_k)², k < rootCount; returns the degree 2·rootCount + c.
int expandPolynomial(const double* roots, int rootCount, int c, double* coefficients);

// Ascending coefficients of (−1)^c · (y − 10)^c · Π (y − 10·r_k²)²; returns the degree.
int expandEllipticFactors(const double* roots, int rootCount, int c, double* coefficients);

struct QuadraticFactor {
  double b, c;  // y² + b·y + c
};

// Splits the polynomial (ascending coefficients, any nonzero leading one) into real quadratic factors
// and, for an odd degree, one linear factor with root *linearRoot. Bairstow's iteration extracts the
// factors one by one; should it not converge within `maxIterations` steps, the remaining polynomial's
// roots are found by a simultaneous (Weierstrass) iteration instead. Returns the number of quadratics.
int bairstowRoots(const double* coefficients, int degree, QuadraticFactor* factors, double* linearRoot,
                  int maxIterations = 500);
