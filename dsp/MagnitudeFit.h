#pragma once
// Least-squares refinement of a digital biquad's magnitude towards a target curve, and the small
// least-squares solver the closed-form designs use for their one- and two-parameter matches.
//
// The fit works on the normalised section g·(1 + β1·z⁻¹ + β2·z⁻²)/(1 + α1·z⁻¹ + α2·z⁻²) over 128
// logarithmically spaced frequencies; the gain g is solved in closed form at every evaluation, so the
// quasi-Newton iteration only moves the four shape parameters. Poles are reflected into the unit circle
// before every evaluation, so whatever the fit returns is stable.

#include <vector>

#include "dsp/BiquadSection.h"

constexpr int kFitGridSize = 128;

struct FitState {
  // β1, β2, α1, α2 of the normalised section.
  double p[4] = {};
  double g = 1.0;
  double pSaved[4] = {};
  double pTrial[4] = {};
  double H[4][4] = {};
  double direction[4] = {};
  double stepTaken[4] = {};
  double gradientOld[4] = {};
  double gradient[4] = {};
  double y[4] = {};
  double Hy[4] = {};

  double omega[kFitGridSize] = {};
  double cosW[kFitGridSize] = {};
  double cos2W[kFitGridSize] = {};
  double sinW[kFitGridSize] = {};
  double sin2W[kFitGridSize] = {};
  double targets[kFitGridSize] = {};
  double model[kFitGridSize] = {};

  double maxStep = 400.0;
  double lnLow = 0.0;
  double lnHigh = 0.0;
  double lnSpan = 0.0;
  double fs = 44100.0;

  void setSampleRate(double sampleRate) { fs = sampleRate; }
  // Zeroes every parameter, matrix and table, keeping the sample rate.
  void clear();
  // 20 Hz … fs/2, both ends included.
  void buildGrid();
  // Fresh start for a fit from the current p: identity H, step limit from ‖p‖, stable poles, model,
  // gain and gradient.
  void prepare();
  void setTargetMagnitudes(const float* magnitudes);

  // Stabilises p in place, then evaluates the model, the optimal gain and the squared error.
  double error();
  // One BFGS step with a backtracking line search: 0 when the line search found no descent (p is left
  // where the step started), 1 on a sufficient decrease, 2 when the search settled on the previous trial.
  int step();
  void updateInverseHessian();

  void stabilise();
  // ∂E/∂p at the current p with g held fixed; needs the model of the last error().
  void computeGradient();
};

// Refines `section` towards the 128 target magnitudes on the state's grid. The section is replaced only
// when the fit lowers the error and, for a threshold ≥ 0, ends below that threshold; a section already
// within `tolerance` is returned untouched without a single step. At most limit − 1 steps are made, and
// the iteration ends early after three failed line searches.
void fitBiquad(FitState& state, BiquadSection& section, const float* targetMagnitudes, double threshold,
               int limit, double tolerance);

// Minimum-norm least-squares solution of A·x = b, A given row-major with m rows and n columns, by a
// singular value decomposition; singular values below max/1e6 are treated as zero. Non-finite input
// gives x = 0.
void solveLeastSquares(const double* a, int m, int n, const double* b, double* x);

using SvdMatrix = std::vector<std::vector<double>>;

// A = U·diag(w)·Vᵀ for an m×n matrix with m ≥ n, by Householder bidiagonalisation and implicit-shift QR;
// `a` is replaced by U (m×n), `w` receives n singular values and `v` the n×n matrix V. Returns false when
// a singular value did not converge within 30 iterations; the factors are then left as they stand.
bool singularValueDecomposition(SvdMatrix& a, int m, int n, std::vector<double>& w, SvdMatrix& v);

// x = V·diag(1/w)·Uᵀ·b, skipping every w that is exactly 0.
void svdBackSubstitute(const SvdMatrix& u, const std::vector<double>& w, const SvdMatrix& v, int m, int n,
                       const double* b, double* x);
