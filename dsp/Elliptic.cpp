#include "dsp/Elliptic.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/PassFamilies.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxCoefficients = kEllipticMaxOrder + 1;

// Multiplies the ascending polynomial p (degree *degree) by (x + a) in place.
void multiplyLinear(double* p, int* degree, double a) {
  const int d = *degree;
  p[d + 1] = 0.0;
  for (int i = d + 1; i > 0; --i) p[i] = p[i - 1] + a * p[i];
  p[0] *= a;
  *degree = d + 1;
}

// The roots of the ascending polynomial p of degree d, simultaneously (Weierstrass / Durand–Kerner).
// Used only when Bairstow's iteration does not converge, so plain and sure beats fast.
void weierstrassRoots(const double* p, int d, std::complex<double>* roots) {
  using C = std::complex<double>;
  const double lead = p[d];
  // Start on a circle a little larger than the root bound, at angles that break any symmetry.
  double bound = 0.0;
  for (int i = 0; i < d; ++i) bound = std::max(bound, std::abs(p[i] / lead));
  const double radius = 1.0 + bound;
  for (int i = 0; i < d; ++i) roots[i] = std::polar(radius, 2.0 * kPi * i / d + 0.4);
  for (int iteration = 0; iteration < 2000; ++iteration) {
    double largestStep = 0.0;
    for (int i = 0; i < d; ++i) {
      C value = p[d] / lead;
      for (int k = d - 1; k >= 0; --k) value = value * roots[i] + p[k] / lead;
      C product = 1.0;
      for (int j = 0; j < d; ++j)
        if (j != i) product *= roots[i] - roots[j];
      if (product == C(0.0)) product = 1e-12;
      const C step = value / product;
      roots[i] -= step;
      largestStep = std::max(largestStep, std::abs(step) / std::max(1.0, std::abs(roots[i])));
    }
    if (largestStep < 1e-15) break;
  }
}

// Groups the roots of a real polynomial into real quadratic factors and at most one linear factor.
int factorsFromRoots(std::complex<double>* roots, int d, QuadraticFactor* factors, double* linearRoot) {
  // Nearly real roots first (smallest |Im|), then the upper halves of the conjugate pairs.
  for (int i = 1; i < d; ++i)
    for (int j = i; j > 0 && std::abs(roots[j].imag()) < std::abs(roots[j - 1].imag()); --j)
      std::swap(roots[j], roots[j - 1]);
  int upperCount = 0;
  for (int i = 0; i < d; ++i)
    if (roots[i].imag() > 1e-9 * std::max(1.0, std::abs(roots[i]))) ++upperCount;
  // The nearly real roots are the ones left over by the conjugate pairs.
  const int realCount = std::max(0, d - 2 * upperCount);
  int count = 0;
  int first = 0;
  if (d % 2 != 0) {
    *linearRoot = roots[0].real();
    first = 1;
  }
  for (int i = first; i + 1 < realCount; i += 2) {
    const double r1 = roots[i].real();
    const double r2 = roots[i + 1].real();
    factors[count++] = {-(r1 + r2), r1 * r2};
  }
  for (int i = realCount; i < d && count < d / 2; ++i) {
    if (roots[i].imag() <= 0.0) continue;
    factors[count++] = {-2.0 * roots[i].real(), std::norm(roots[i])};
  }
  return count;
}

}  // namespace

double completeEllipticIntegral(double modulus) {
  const double x = std::clamp(modulus, 0.0, 1.0);
  double a = std::sqrt(1.0 - x * x);
  double c = 1.0;
  double halfDifference = (c - a) / 2.0;
  // The means meet to the last bit within a handful of steps; stop once the gap no longer shrinks.
  for (int i = 0; i < 64; ++i) {
    const double nextA = std::sqrt(a * c);
    const double nextC = (a + c) / 2.0;
    const double nextHalfDifference = (nextC - nextA) / 2.0;
    if (!(nextHalfDifference < halfDifference)) break;
    a = nextA;
    c = nextC;
    halfDifference = nextHalfDifference;
  }
  return (kPi / 2.0) / c;
}

double jacobiEllipticSeries(double u, double quarterPeriod, double nome) {
  double sum = 0.0;
  for (int i = 0; i < 64; ++i) {
    const double power = std::pow(nome, i + 0.5);
    sum += power * std::sin((2.0 * i + 1.0) * kPi * u / (2.0 * quarterPeriod)) /
           (1.0 - std::pow(nome, 2.0 * i + 1.0));
    if (power < 1e-7) break;
  }
  return sum;
}

int expandPolynomial(const double* roots, int rootCount, int c, double* coefficients) {
  int degree = 0;
  coefficients[0] = 1.0;
  if (c != 0) multiplyLinear(coefficients, &degree, 1.0);
  for (int k = 0; k < rootCount; ++k) {
    multiplyLinear(coefficients, &degree, roots[k]);
    multiplyLinear(coefficients, &degree, roots[k]);
  }
  return degree;
}

int expandEllipticFactors(const double* roots, int rootCount, int c, double* coefficients) {
  int degree = 0;
  coefficients[0] = 1.0;
  if (c != 0) {
    multiplyLinear(coefficients, &degree, -10.0);
    for (int i = 0; i <= degree; ++i) coefficients[i] = -coefficients[i];
  }
  for (int k = 0; k < rootCount; ++k) {
    const double a = -10.0 * roots[k] * roots[k];
    multiplyLinear(coefficients, &degree, a);
    multiplyLinear(coefficients, &degree, a);
  }
  return degree;
}

int bairstowRoots(const double* coefficients, int degree, QuadraticFactor* factors, double* linearRoot,
                  int maxIterations) {
  int n = std::clamp(degree, 0, kEllipticMaxOrder);
  *linearRoot = 0.0;
  if (n == 0 || coefficients[n] == 0.0) return 0;
  double a[kMaxCoefficients];
  for (int i = 0; i <= n; ++i) a[i] = coefficients[i] / coefficients[n];

  int count = 0;
  while (n > 2) {
    // Factor x² − r·x − s; b is the quotient, c the derivative recurrence.
    double r = 0.0;
    double s = 0.0;
    double b[kMaxCoefficients];
    bool converged = false;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
      double c[kMaxCoefficients];
      b[n] = a[n];
      b[n - 1] = a[n - 1] + r * b[n];
      for (int i = n - 2; i >= 0; --i) b[i] = a[i] + r * b[i + 1] + s * b[i + 2];
      c[n] = b[n];
      c[n - 1] = b[n - 1] + r * c[n];
      for (int i = n - 2; i >= 1; --i) c[i] = b[i] + r * c[i + 1] + s * c[i + 2];
      double det = c[2] * c[2] - c[3] * c[1];
      if (det == 0.0) det = 0.001;
      const double dr = (-b[1] * c[2] + b[0] * c[3]) / det;
      const double ds = (-b[0] * c[2] + b[1] * c[1]) / det;
      r += dr;
      s += ds;
      if (!std::isfinite(r) || !std::isfinite(s)) break;
      // Both corrections small, not merely their sum, which can cancel far from a root.
      if (std::abs(dr) + std::abs(ds) < 1e-6) {
        converged = true;
        break;
      }
    }
    if (!converged) {
      std::complex<double> roots[kEllipticMaxOrder];
      weierstrassRoots(a, n, roots);
      return count + factorsFromRoots(roots, n, factors + count, linearRoot);
    }
    // Deflate with the final factor.
    b[n] = a[n];
    b[n - 1] = a[n - 1] + r * b[n];
    for (int i = n - 2; i >= 2; --i) b[i] = a[i] + r * b[i + 1] + s * b[i + 2];
    factors[count++] = {-r, -s};
    for (int i = 0; i <= n - 2; ++i) a[i] = b[i + 2];
    n -= 2;
  }
  if (n == 2) factors[count++] = {a[1], a[0]};
  if (n == 1) *linearRoot = -a[0];
  return count;
}

void buildPassElliptic(AnalogSection* out, int order, double rippleDb) {
  const int n = std::clamp(order, 1, kMaxPassOrder);
  for (int i = 0; i < (n + 1) / 2; ++i) out[i] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const int m = n / 2;
  const int c = n % 2;

  const double eps = std::sqrt(std::pow(10.0, rippleDb / 10.0) - 1.0);
  const double kappa = 1.0 / kEllipticStopbandEdge;
  const double kappaPrime = std::sqrt(1.0 - kappa * kappa);
  const double K = completeEllipticIntegral(kappa);
  const double Kprime = completeEllipticIntegral(kappaPrime);
  const double nome = std::exp(-kPi * Kprime / K);

  // Transmission zeros, ascending in frequency from the passband edge outwards.
  double zeros[kEllipticMaxOrder / 2];
  for (int j = 1; j <= m; ++j) {
    const double u = (c == 0 ? 2.0 * j - 1.0 : 2.0 * j) * K / n;
    zeros[j - 1] = K / (2.0 * kPi * jacobiEllipticSeries(u, K, nome));
  }

  // In x² = 1 + 1/s² the pole equation becomes a polynomial in y = 10·x², scaled by powers of ten to
  // keep its coefficients of like size.
  double r[kEllipticMaxOrder / 2];
  for (int k = 0; k < m; ++k) {
    const double z = zeros[m - 1 - k];
    r[k] = std::sqrt(std::max(0.0, 1.0 - 1.0 / (z * z)));
  }
  double p[kMaxCoefficients + 1] = {};
  expandPolynomial(r, m, c, p);
  double e[kMaxCoefficients] = {};
  for (int i = 0; i <= n; i += 2) e[i] = eps * p[i];

  double poly[kMaxCoefficients + 1] = {};
  expandEllipticFactors(r, m, c, poly);
  for (int k = 0; k <= n; ++k) {
    double sum = 0.0;
    for (int j = 0; j <= 2 * k; j += 2) {
      const int other = 2 * k - j;
      if (j <= n && other <= n) sum += e[other] * e[j];
    }
    poly[k] += std::pow(10.0, n - k) * sum;
  }

  QuadraticFactor factors[kEllipticMaxOrder / 2];
  double y0 = 0.0;
  const int quadratics = std::min(bairstowRoots(poly, n, factors, &y0), m);

  for (int j = 0; j < m; ++j) {
    const QuadraticFactor f = j < quadratics ? factors[j] : QuadraticFactor{0.0, 0.0};
    // Guards keep a failed factorisation finite; for a genuine pole pair D > 0 and ρ²h² < 4ρ².
    const double D = std::max(1.0 + f.b / 10.0 + f.c / 100.0, 1e-300);
    const double E = f.b / 10.0;
    const double rho = std::pow(D, -0.25);
    const double h = std::sqrt(std::abs(2.0 - (E + 2.0) / std::sqrt(D)));
    const double re = -rho * h / 2.0;
    const double im = std::sqrt(std::abs(rho * rho * h * h - 4.0 * rho * rho)) / 2.0;
    const double mag2 = std::max(re * re + im * im, 1e-300);
    out[j] = {1.0 / (zeros[j] * zeros[j]), 0.0, 1.0, 1.0 / mag2, -2.0 * re / mag2, 1.0};
  }
  if (c != 0) {
    const double rho0 = 1.0 / std::sqrt(std::max(std::abs(y0 / 10.0 - 1.0), 1e-300));
    out[m] = {0.0, rho0, 0.0, 1.0, rho0, 0.0};
  }
}
