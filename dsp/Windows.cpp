#include "dsp/Windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

double cosineSum(const double* coefficients, int count, double phase) {
  // sum of a[k] cos(2πkt); the tables carry the alternating signs
  double sum = 0.0;
  for (int k = 0; k < count; ++k) sum += coefficients[k] * std::cos(2.0 * kPi * k * phase);
  return sum;
}

// The first index of a segment that starts at trunc(v), kept inside 0..n (n: the segment is empty).
int segmentStart(double v, int n) {
  if (std::isnan(v)) return n;
  if (v <= 0.0) return 0;
  return static_cast<int>(std::min<double>(std::trunc(v), n));
}

void fillTukey(double* w, int n, float alpha) {
  const double c = 1.0 / (n - 1);
  const double inverse = alpha == 0.0f ? 0.0 : 1.0 / alpha;
  // The taper length is taken in single precision: the point where the flat top starts depends on it.
  const float h = alpha * static_cast<float>(n - 1) * 0.5f;
  const double e = (1.0 - alpha / 2.0) * (n - 1);
  // The three segments overlap at their ends; each later one wins. Their bounds are clamped to the
  // array so that a parameter outside 0..1 cannot write past it.
  for (int i = 0; i < n && i <= h; ++i) w[i] = 0.5 * (1.0 + std::cos(kPi * (2.0 * i * inverse * c - 1.0)));
  for (int i = segmentStart(h, n); i < n && i <= e; ++i) w[i] = 1.0;
  for (int i = segmentStart(e, n); i < n; ++i)
    w[i] = 0.5 * (1.0 + std::cos(kPi * (2.0 * i * inverse * c - 2.0 * inverse + 1.0)));
}

}  // namespace

float mapWindowParameter(int type, float x) {
  // A host value outside 0..1 (or not a number) is held to the range, so that no shape parameter can
  // leave the windows' working range (the Kaiser β would overflow the Bessel function).
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  switch (type) {
    case kWindowTukey:
      return x;
    case kWindowGaussian:
      return static_cast<float>(0.01 * std::pow(10.0, 3.0 * x));
    case kWindowBlackman:
      return 0.32f * x;
    case kWindowKaiser: {
      const float t = 2.0f * x;
      return 12.0f * (t * t * t * t * t);
    }
    default:
      return 0.0f;
  }
}

double besselI0(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    double t = x / 3.75;
    t *= t;
    return 1.0 + t * (3.5156229 +
                      t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
  }
  const double t = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 +
          t * (0.01328592 +
               t * (0.00225319 +
                    t * (-0.00157565 +
                         t * (0.00916281 +
                              t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

std::unique_ptr<double[]> makeWindow(int type, float parameter, int n) {
  if (n <= 0) return nullptr;
  auto w = std::make_unique<double[]>(n);
  std::fill(w.get(), w.get() + n, 1.0);
  if (n == 1) return w;

  const double c = 1.0 / (n - 1);
  const double m = (n - 1) / 2.0;
  const double p = parameter;
  const double inverse = p == 0.0 ? 0.0 : 1.0 / p;
  static constexpr double kNutall[] = {0.355768, -0.487396, 0.144232, -0.012604};
  static constexpr double kBlackmanHarris[] = {0.35875, -0.48829, 0.14128, -0.01168};
  static constexpr double kBlackmanNutall[] = {0.3635819, -0.4891775, 0.1365995, -0.0106411};
  static constexpr double kFlatTop[] = {1.0, -1.93, 1.29, -0.388, 0.032};

  if (type == kWindowTukey) {
    fillTukey(w.get(), n, parameter);
    return w;
  }
  const double kaiserNorm = type == kWindowKaiser ? besselI0(p) : 1.0;
  for (int i = 0; i < n; ++i) {
    const double t = i * c;
    double v = 1.0;
    switch (type) {
      case kWindowHann:
        v = 0.5 * (1.0 - std::cos(2.0 * kPi * t));
        break;
      case kWindowHamming:
        v = 0.54 - 0.46 * std::cos(2.0 * kPi * t);
        break;
      case kWindowCosine:
        v = std::sin(kPi * t);
        break;
      case kWindowLanczos:
        v = sinc(2.0 * t - 1.0);
        break;
      case kWindowTriangular:
        v = 2.0 * c * (m - std::fabs(i - m));
        break;
      case kWindowGaussian: {
        const double g = (i - m) * inverse * 2.0 * c;
        v = std::exp(-0.5 * g * g);
        break;
      }
      case kWindowBartlettHann:
        v = 0.62 - 0.48 * std::fabs(t - 0.5) - 0.38 * std::cos(2.0 * kPi * t);
        break;
      case kWindowBlackman:
        v = (1.0 - p) / 2.0 - 0.5 * std::cos(2.0 * kPi * t) + (p / 2.0) * std::cos(4.0 * kPi * t);
        break;
      case kWindowKaiser: {
        const double r = 2.0 * t - 1.0;
        v = besselI0(p * std::sqrt(std::max(0.0, 1.0 - r * r))) / kaiserNorm;
        break;
      }
      case kWindowNutall:
        v = cosineSum(kNutall, 4, t);
        break;
      case kWindowBlackmanHarris:
        v = cosineSum(kBlackmanHarris, 4, t);
        break;
      case kWindowBlackmanNutall:
        v = cosineSum(kBlackmanNutall, 4, t);
        break;
      case kWindowFlatTop:
        v = cosineSum(kFlatTop, 5, t);
        break;
      default:
        break;
    }
    w[i] = v;
  }
  return w;
}

KaiserTable::KaiserTable(double beta) : table_(std::make_unique<double[]>(kKaiserTableLength)) {
  const double half = (kKaiserTableLength - 1) / 2.0;
  const double norm = besselI0(beta);
  for (int i = 0; i < kKaiserTableLength; ++i) {
    const double r = (i - half) / half;
    table_[i] = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
  }
}

const KaiserTable& KaiserTable::instance(double beta) {
  // Built by whichever thread asks first; the others wait for it once.
  static const KaiserTable table(beta);
  return table;
}

void applyKaiserWindow(double* values, double beta) {
  if (!values) return;
  const double* table = KaiserTable::instance(beta).data();
  for (int i = 0; i < kKaiserTableLength; ++i) values[i] *= table[i];
}

const double* WindowShape::windowOfLength(int length) {
  if (!cachedWindow || cachedLength != length) {
    cachedWindow.reset();
    cachedWindow = makeWindow(type, parameter, length);
    cachedLength = length;
  }
  return cachedWindow.get();
}

void WindowShape::apply(double* values, int n) {
  if (!values || n <= 0) return;
  const double* w = windowOfLength(n);
  for (int i = 0; i < n; ++i) values[i] *= w[i];
}

void WindowShape::applyHalf(double* values, int n) {
  if (!values || n <= 0) return;
  const double* w = windowOfLength(2 * n);
  for (int i = 0; i < n; ++i) values[i] *= w[n + i];
}
