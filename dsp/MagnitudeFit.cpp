/*
 * Fits the magnitude response of a biquad to a target curve by quasi-Newton descent, and
 * separately solves linear least-squares problems through a singular value decomposition.
 * fitBiquad loads the normalised coefficients into a FitState, prepares it, steps it repeatedly
 * and copies the result back only if it improved. The steps share the state's parameters, gain,
 * model curve and gradient, so error() has to run before computeGradient(), which reads the model
 * and gain it leaves behind. The sampling rate must already be in the state when a fit starts.
 * solveLeastSquares decomposes a padded copy of its matrix, drops tiny singular values and
 * back-substitutes.
 */
#include "dsp/MagnitudeFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Halving λ from 1 reaches any sensible λmin long before this; the cap only matters when the
// parameters have gone non-finite and every comparison fails.
constexpr int kMaxLineSearchTrials = 200;

bool allFinite(const double* v, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

}  // namespace

// Resets everything to the struct's defaults except the sampling rate, which buildGrid needs for
// the next fit.
void FitState::clear() {
  const double rate = fs;
  *this = FitState{};
  fs = rate;
}

// Spaces the grid evenly in log frequency from 20 Hz to half the sampling rate, both ends
// included. At fs = 48000 the first ω is about 0.00262 and the last is π. The sines and cosines of
// ω and 2ω are tabulated because every error and gradient evaluation needs them.
void FitState::buildGrid() {
  lnLow = std::log(20.0);
  lnHigh = std::log(fs / 2.0);
  lnSpan = lnHigh - lnLow;
  for (int k = 0; k < kFitGridSize; ++k) {
    const double f = std::exp(lnLow + k * lnSpan / (kFitGridSize - 1));
    const double w = 2.0 * kPi * f / fs;
    omega[k] = w;
    cosW[k] = std::cos(w);
    sinW[k] = std::sin(w);
    cos2W[k] = std::cos(2.0 * w);
    sin2W[k] = std::sin(2.0 * w);
  }
}

void FitState::setTargetMagnitudes(const float* magnitudes) {
  for (int k = 0; k < kFitGridSize; ++k) targets[k] = magnitudes[k];
}

// Starts a fit from the parameters already in p. The identity matrix in H makes the first
// direction plain steepest descent.
void FitState::prepare() {
  buildGrid();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) H[i][j] = i == j ? 1.0 : 0.0;
  }
  std::copy(p, p + 4, pSaved);
  double norm = 0.0;
  for (double v : p) norm += v * v;
  // Limits the length of a step relative to the starting parameters; the inner floor of 4 means
  // the limit is never below 400.
  maxStep = 100.0 * std::max(std::sqrt(norm), 4.0);
  error();
  computeGradient();
}

// Moves poles outside the unit circle to their reciprocal radius, which changes the magnitude
// response only by a constant factor that the fitted gain absorbs. Real poles are handled one by
// one: a1 = -2.5, a2 = 1 has poles 0.5 and 2, which become 0.5 and 0.5, giving a1 = -1, a2 = 0.25.
void FitState::stabilise() {
  double& a1 = p[2];
  double& a2 = p[3];
  const double disc = a1 * a1 - 4.0 * a2;
  if (disc > 0.0) {
    const double root = std::sqrt(disc);
    double r1 = (-a1 - root) / 2.0;
    double r2 = (root - a1) / 2.0;
    if (std::fabs(r1) > 1.0) r1 = 1.0 / r1;
    if (std::fabs(r2) > 1.0) r2 = 1.0 / r2;
    a2 = r1 * r2;
    a1 = -(r1 + r2);
  }
  // Only a complex or double pole still gets here with a2 above 1, since a2 is then the squared
  // radius. Dividing by it inverts the radius and keeps the angle.
  if (std::fabs(a2) > 1.0) {
    a1 = a1 / a2;
    a2 = 1.0 / a2;
  }
}

// Returns the squared error over the grid, but also has side effects: it may reflect the poles in
// p, and it refreshes model and g for the parameters it leaves there.
double FitState::error() {
  stabilise();
  const double b1 = p[0], b2 = p[1], a1 = p[2], a2 = p[3];
  double cross = 0.0;
  double power = 0.0;
  for (int k = 0; k < kFitGridSize; ++k) {
    const double nr = cos2W[k] + b1 * cosW[k] + b2;
    const double ni = sin2W[k] + b1 * sinW[k];
    const double dr = cos2W[k] + a1 * cosW[k] + a2;
    const double di = sin2W[k] + a1 * sinW[k];
    double d2 = dr * dr + di * di;
    // A pole exactly on a grid point would divide by zero; the substitute keeps the model finite.
    if (d2 == 0.0) d2 = 0.001;
    const double m = std::sqrt((nr * nr + ni * ni) / d2);
    model[k] = m;
    cross += m * targets[k];
    power += m * m;
  }
  if (power <= 0.0) power = 1e-4;
  // The gain that minimises the squared error for this shape has a closed form, so it is not a
  // search parameter. Model values 1, 2 against targets 2, 4 give g = 10 / 5 = 2 and no error.
  g = cross / power;
  double e = 0.0;
  for (int k = 0; k < kFitGridSize; ++k) {
    const double r = g * model[k] - targets[k];
    e += r * r;
  }
  return e;
}

// Differentiates the squared error with respect to b1, b2, a1 and a2. The gain is treated as
// constant, which is exact because g is already optimal for these parameters and its own
// derivative drops out.
void FitState::computeGradient() {
  const double b1 = p[0], b2 = p[1], a1 = p[2], a2 = p[3];
  double grad[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < kFitGridSize; ++k) {
    const double c1 = cosW[k], c2 = cos2W[k];
    const double nr = c2 + b1 * c1 + b2;
    const double ni = sin2W[k] + b1 * sinW[k];
    const double dr = c2 + a1 * c1 + a2;
    const double di = sin2W[k] + a1 * sinW[k];
    double n = std::sqrt(nr * nr + ni * ni);
    double d = std::sqrt(dr * dr + di * di);
    if (n == 0.0) n = 1e-5;
    if (d == 0.0) d = 1e-5;
    const double h = 2.0 * g * (g * model[k] - targets[k]);
    // cos ω written as cos(2ω − ω) from the grid tables, matching how |N|² and |D|² expand.
    const double twoCos = 2.0 * (sinW[k] * sin2W[k] + c1 * c2);
    // The model is n / d, so the chain rule through |N|² gives 1 / (2nd), and through |D|² gives
    // -n / (2d³).
    const double numScale = h / (2.0 * n * d);
    const double denScale = h * (-n / (2.0 * d * d * d));
    grad[0] += numScale * (2.0 * b1 + 2.0 * b2 * c1 + twoCos);
    grad[1] += numScale * (2.0 * b2 + 2.0 * b1 * c1 + 2.0 * c2);
    grad[2] += denScale * (2.0 * a1 + 2.0 * a2 * c1 + twoCos);
    grad[3] += denScale * (2.0 * a2 + 2.0 * a1 * c1 + 2.0 * c2);
  }
  std::copy(grad, grad + 4, gradient);
}

// One descent step along -H times the gradient with a halving line search. Returns 1 when a trial
// at least halved the error, 2 when it settled on the previous trial, and 0 when the step was
// undone.
int FitState::step() {
  std::copy(gradient, gradient + 4, gradientOld);
  for (int i = 0; i < 4; ++i) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s -= H[i][j] * gradient[j];
    direction[i] = s;
  }
  // Evaluated before p is saved, because error() may reflect poles and the saved point must be the
  // one this error belongs to.
  const double startError = error();
  std::copy(p, p + 4, pSaved);

  double norm = 0.0;
  for (double v : direction) norm += v * v;
  norm = std::sqrt(norm);
  if (norm > maxStep) {
    for (double& v : direction) v *= maxStep / norm;
  }
  double test = 0.0;
  for (int i = 0; i < 4; ++i)
    test = std::max(test, std::fabs(direction[i]) / std::max(std::fabs(pSaved[i]), 1.0));

  int result = 0;
  if (test > 0.0 && std::isfinite(test) && std::isfinite(startError)) {
    // Ends the search once the largest relative parameter change falls below 1e-8. With test =
    // 0.01 the limit is 1e-6, first passed at λ = 2^-20.
    const double lambdaMin = 1e-8 / test;
    double lambda = 1.0, lambdaPrev = 0.0, errorPrev = 0.0;
    for (int trial = 0; trial < kMaxLineSearchTrials; ++trial) {
      for (int i = 0; i < 4; ++i) {
        pTrial[i] = pSaved[i] + lambda * direction[i];
        stepTaken[i] = lambda * direction[i];
      }
      std::copy(pTrial, pTrial + 4, p);
      const double e = error();
      if (lambda < lambdaMin) break;
      // The previous trial beat the start and this shorter one is worse, so the previous one is
      // restored. From a start error of 10, trials of 12, 8 and 9 settle on the second, λ = 0.5.
      // An errorPrev of zero marks that there is no earlier trial.
      if (e > errorPrev && errorPrev < startError && errorPrev != 0.0) {
        for (int i = 0; i < 4; ++i) {
          stepTaken[i] = lambdaPrev * direction[i];
          p[i] = pSaved[i] + stepTaken[i];
        }
        result = 2;
        break;
      }
      if (e <= startError / 2.0) {
        result = 1;
        break;
      }
      errorPrev = e;
      lambdaPrev = lambda;
      lambda /= 2.0;
    }
  }
  if (result == 0) {
    // No descent along this direction: the trials are all worse than where the step began, so the
    // step is undone rather than left at the last (tiny, but not better) trial.
    std::copy(pSaved, pSaved + 4, p);
    std::fill(stepTaken, stepTaken + 4, 0.0);
  }

  // The model and gain may still belong to a rejected trial, so they are recomputed before the
  // gradient reads them.
  error();
  computeGradient();
  updateInverseHessian();
  return result;
}

// BFGS update of the inverse Hessian estimate, built so that the new H maps the gradient change y
// onto the step taken. In one dimension, H = 1, step 0.5 and y = 2 give 1 + 0.25 - 1 = 0.25, which
// is step / y.
void FitState::updateInverseHessian() {
  for (int i = 0; i < 4; ++i) y[i] = gradient[i] - gradientOld[i];
  for (int i = 0; i < 4; ++i) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s += H[i][j] * y[j];
    Hy[i] = s;
  }
  double sy = 0.0, yHy = 0.0;
  for (int i = 0; i < 4; ++i) {
    sy += stepTaken[i] * y[i];
    yHy += y[i] * Hy[i];
  }
  // These substitutes avoid dividing by zero. With a zero step and an unchanged gradient all the
  // correction terms vanish and H stays as it was.
  if (sy == 0.0) sy = 1e-4;
  const double inverseYHy = yHy == 0.0 ? 10000.0 : 1.0 / yHy;
  double u[4];
  for (int i = 0; i < 4; ++i) u[i] = stepTaken[i] / sy - Hy[i] * inverseYHy;
  double updated[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      updated[i][j] =
          H[i][j] + stepTaken[i] * stepTaken[j] / sy - Hy[i] * Hy[j] * inverseYHy + yHy * u[i] * u[j];
    }
  }
  // A non-finite update would poison every later direction; keeping the old matrix still descends.
  if (allFinite(&updated[0][0], 16)) std::copy(&updated[0][0], &updated[0][0] + 16, &H[0][0]);
}

// Refines the section in place, or leaves it untouched when the input is unusable, the start is
// already within tolerance, or the result is no better. A negative threshold switches off the
// absolute error limit.
void fitBiquad(FitState& state, BiquadSection& section, const float* targetMagnitudes, double threshold,
               int limit, double tolerance) {
  for (int k = 0; k < kFitGridSize; ++k) {
    if (!std::isfinite(targetMagnitudes[k])) return;
  }
  if (section.b0 == 0.0) return;
  state.setTargetMagnitudes(targetMagnitudes);
  // The numerator is normalised to a leading 1, and its gain is refitted by error(), so the start
  // error judges the section's shape rather than its level.
  state.p[0] = section.b1 / section.b0;
  state.p[1] = section.b2 / section.b0;
  state.p[2] = section.a1;
  state.p[3] = section.a2;
  if (!allFinite(state.p, 4)) return;
  state.prepare();

  const double startError = state.error();
  // Written as a negation so that a NaN error also stops here.
  if (!(startError > tolerance)) return;

  int failures = 0;
  // Runs at most limit - 1 steps. Failures are counted over the whole fit, not in a row.
  for (int j = 1; j < limit && failures < 3; ++j) {
    if (state.step() == 0) ++failures;
  }

  const double endError = state.error();
  const bool better = endError < startError && (threshold < 0.0 || endError < threshold);
  if (!better || !allFinite(state.p, 4) || !std::isfinite(state.g)) return;
  section.b0 = state.g;
  section.b1 = state.g * state.p[0];
  section.b2 = state.g * state.p[1];
  section.a1 = state.p[2];
  section.a2 = state.p[3];
}

// Factors a into U · diag(w) · Vᵀ: a is overwritten by U, and v receives V itself, not its
// transpose. The singular values come out non-negative but unsorted. Returns false if one of them
// has not converged after 29 QR sweeps.
bool singularValueDecomposition(SvdMatrix& a, int m, int n, std::vector<double>& w, SvdMatrix& v) {
  w.assign(n, 0.0);
  v.assign(n, std::vector<double>(n, 0.0));
  std::vector<double> rv1(n, 0.0);
  double g = 0.0, scale = 0.0, anorm = 0.0;
  int l = 0;

  // Householder reduction to bidiagonal form.
  for (int i = 0; i < n; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = scale = 0.0;
    double s = 0.0;
    if (i < m) {
      // Scaling by the column's absolute sum keeps the squares from overflowing or underflowing.
      for (int k = i; k < m; ++k) scale += std::fabs(a[k][i]);
      if (scale != 0.0) {
        for (int k = i; k < m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        const double f = a[i][i];
        // The sign opposite to f makes f - g add magnitudes instead of cancelling. A column 3, 4
        // has scale 7 and g = -5/7, so w[i] becomes -5.
        g = -std::copysign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = i; k < m; ++k) sum += a[k][i] * a[k][j];
          const double factor = sum / h;
          for (int k = i; k < m; ++k) a[k][j] += factor * a[k][i];
        }
        for (int k = i; k < m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = scale = 0.0;
    s = 0.0;
    if (i < m && i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0.0) {
        for (int k = l; k < n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -std::copysign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k < n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j < m; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += a[j][k] * a[i][k];
          for (int k = l; k < n; ++k) a[j][k] += sum * rv1[k];
        }
        for (int k = l; k < n; ++k) a[i][k] *= scale;
      }
    }
    // The yardstick for the QR stage: an element is negligible when adding it to anorm does not
    // change anorm.
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
  }

  // Right-hand transformations.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Dividing twice avoids an underflow of a[i][l]·g.
        for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += a[i][k] * v[k][j];
          for (int k = l; k < n; ++k) v[k][j] += sum * v[k][i];
        }
      }
      for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }

  // Left-hand transformations.
  for (int i = std::min(m, n) - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = l; k < m; ++k) sum += a[k][i] * a[k][j];
        const double factor = (sum / a[i][i]) * g;
        for (int k = i; k < m; ++k) a[k][j] += factor * a[k][i];
      }
      for (int j = i; j < m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j < m; ++j) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit-shift QR.
  for (int k = n - 1; k >= 0; --k) {
    for (int iteration = 0;; ++iteration) {
      bool cancel = true;
      int nm = 0;
      // Looks upwards for a negligible superdiagonal element that splits off the block l ... k.
      // Stopping at l == 0 also keeps w[nm] from being read at index -1.
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        if (l == 0 || std::fabs(rv1[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      if (cancel) {
        // w[nm] is negligible: rotate rv1[l] away.
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          double h = std::hypot(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const double y = a[j][nm];
            const double z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        // The value has converged; a negative one is flipped together with its column of v, which
        // leaves the product unchanged.
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (iteration >= 29) return false;
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      // Takes the shift from the bottom 2 × 2 corner of the block; the sweep below then chases the
      // resulting bulge down the diagonal, applying its rotations to v and a.
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = std::hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(g, f))) - h)) / x;
      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = std::hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj) {
          const double vx = v[jj][j];
          const double vz = v[jj][i];
          v[jj][j] = vx * c + vz * s;
          v[jj][i] = vz * c - vx * s;
        }
        z = std::hypot(f, h);
        w[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj) {
          const double uy = a[jj][j];
          const double uz = a[jj][i];
          a[jj][j] = uy * c + uz * s;
          a[jj][i] = uz * c - uy * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  return true;
}

// Computes x = V · diag(1/w) · Uᵀ · b. Directions whose singular value is exactly zero are
// skipped, which yields the minimum-norm solution, so negligible values must be zeroed beforehand.
void svdBackSubstitute(const SvdMatrix& u, const std::vector<double>& w, const SvdMatrix& v, int m, int n,
                       const double* b, double* x) {
  std::vector<double> tmp(n, 0.0);
  for (int j = 0; j < n; ++j) {
    if (w[j] == 0.0) continue;
    double s = 0.0;
    for (int i = 0; i < m; ++i) s += u[i][j] * b[i];
    tmp[j] = s / w[j];
  }
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += v[j][k] * tmp[k];
    x[j] = s;
  }
}

// Solves a · x ≈ b for a row-major m × n matrix, leaving a and b unmodified. Empty or non-finite
// input gives a zero x.
void solveLeastSquares(const double* a, int m, int n, const double* b, double* x) {
  if (n <= 0) return;
  for (int j = 0; j < n; ++j) x[j] = 0.0;
  if (m <= 0 || !allFinite(a, m * n) || !allFinite(b, m)) return;
  // The decomposition needs at least as many rows as columns; zero rows change neither the
  // least-squares solution nor its minimum norm.
  const int rows = std::max(m, n);
  SvdMatrix u(rows, std::vector<double>(n, 0.0));
  std::vector<double> rhs(rows, 0.0);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) u[i][j] = a[i * n + j];
    rhs[i] = b[i];
  }
  std::vector<double> w;
  SvdMatrix v;
  singularValueDecomposition(u, rows, n, w, v);
  double wMax = 0.0;
  for (double value : w) wMax = std::max(wMax, value);
  // Singular values under a millionth of the largest are treated as zero, so near-dependent
  // columns cannot blow up the solution. With a largest value of 1000, one of 0.0005 is dropped.
  const double floor = wMax / 1e6;
  for (double& value : w) {
    if (!(value >= floor) || value == 0.0) value = 0.0;
  }
  svdBackSubstitute(u, w, v, rows, n, rhs.data(), x);
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(x[j])) x[j] = 0.0;
  }
}
