#include "dsp/SectionDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/MagnitudeFit.h"

namespace {

constexpr double kPi = std::numbers::pi;

double squared(double v) { return v * v; }

}  // namespace

void designPeakingMatched(double gainDb, double f0, double q, double sampleRate, BiquadSection& out) {
  const double w0 = 2.0 * kPi * f0 / sampleRate;
  const double g = std::pow(10.0, gainDb / 20.0);
  const double G = std::max(g, 1.0 / g) + 1e-10;
  const double Gb = G;  // band-edge gain √G, squared
  const double G2 = G * G;

  const double wl = w0 * (std::sqrt(1.0 / (4.0 * q * q) + 1.0) - 1.0 / (2.0 * q));
  const double r = squared(std::tan(wl / 2.0));

  const double w = std::sqrt((Gb - 1.0) / (G2 - Gb)) * w0 / q;
  const double A = kPi * kPi - w0 * w0;
  const double GN = std::sqrt((squared(w * G) * kPi * kPi + A * A) / (w * w * kPi * kPi + A * A));

  const double C = G2 - 1.0;
  const double D = G2 - GN * GN;
  const double t2 = squared(std::tan(w0 / 2.0));
  const double I = std::fabs(D) <= 1e-10 ? t2 : t2 * std::sqrt(std::max(D / C, 0.0));
  const double H = std::sqrt(std::max(C * D, 0.0));
  const double J = 2.0 * I * (G2 - GN - H);

  const double K = (squared(r - I) * Gb - squared(r * GN - I) + r * J) / (r * (G2 - Gb));
  const double L = K < 0.0 ? 0.0 : std::sqrt(K);
  const double Mq = G2 * K - J;
  const double M = Mq < 0.0 ? 0.0 : std::sqrt(Mq);

  if (g >= 1.0) {
    const double O = I + 1.0 + L;
    out = {(I + GN + M) / O, -2.0 * (GN - I) / O, (GN - M + I) / O, -2.0 * (1.0 - I) / O, (I + 1.0 - L) / O};
  } else {
    const double N = I + GN + M;
    out = {(I + 1.0 + L) / N, -2.0 * (1.0 - I) / N, (1.0 - L + I) / N, -2.0 * (GN - I) / N, (I + GN - M) / N};
  }
}

void designLowpassMatched(double f0, double q, double sampleRate, BiquadSection& out) {
  const double w0 = 2.0 * kPi * f0 / sampleRate;
  const double h =
      std::sqrt(4.0 * kPi * kPi / (q * q * w0 * w0) + squared(2.0 - 2.0 * kPi * kPi / (w0 * w0)));
  double m = 2.0 / h;  // analog gain at Nyquist
  if (std::fabs(1.0 - m) < 1e-6) m = 2.0 / h - 1e-6;

  double o;
  if (q >= std::sqrt(0.5)) {
    // x = tan(ε·w0/2) is half the analog peak frequency, ε = √(1 − 1/t). Written as
    // x·((t² − m²p²)/(t² − p²))^¼ the term is 0/0 at Q = √½ (t² − p² = (t − 1)²), and setting it to 0
    // there puts a double pole on z = 1. Dividing x by ε analytically gives the same value everywhere
    // else and the proper limit (w0/2)·(1 − m²)^¼ at Q = √½.
    const double p2 = 4.0 * q * q - 1.0;
    const double t = 2.0 * q * q;
    const double eps = std::sqrt(std::max(1.0 - 1.0 / t, 0.0));
    double xOverEps;
    if (eps < 1e-6) {
      xOverEps = w0 / 2.0;
    } else {
      const double x = std::min(std::fabs(std::tan(eps * w0 / 2.0)), 1e6);
      xOverEps = x / eps;
    }
    o = xOverEps / std::sqrt(t) * std::pow(std::max(t * t - m * m * p2, 0.0), 0.25);
  } else {
    const double p = std::sqrt((1.0 - 4.0 * q * q) / (q * q * q * q) + 4.0 / m);
    o = std::tan(std::sqrt(std::max((p + 2.0 - 1.0 / (q * q)) / 2.0, 0.0)) * w0 / 2.0);
    o = std::min(o, std::pow(std::max(1.0 - m * m, 0.0), 0.25) * w0 / 2.0);
  }

  const double R = 2.0 * std::atan(o);
  const double V = 1.0 / std::sqrt(R * R / (q * q * w0 * w0) + squared(1.0 - R * R / (w0 * w0)));
  const double v = V * V;
  const double Aw = 2.0 * std::atan(o / std::sqrt(m));
  const double D = 1.0 / (Aw * Aw / (q * q * w0 * w0) + squared(1.0 - Aw * Aw / (w0 * w0)));

  const double E = m - 1.0;
  double Gq = std::sqrt(std::fabs((v - D) * m / ((D + m) * E * E)));
  double Hq = std::sqrt(std::fabs(m * m * (v - D) / ((v + m) * D * E * E)));
  if (!(Gq >= 1e-6)) Gq = 1e-6;
  if (!(Hq >= 1e-6)) Hq = 1e-6;

  const double Hp = std::sqrt(m) * o / Hq;
  const double op = o / Gq;
  const double I = o * o;
  const double J = I + op + 1.0;
  out = {(Hp + I + m) / J, 2.0 * (I - m) / J, (I - Hp + m) / J, 2.0 * (I - 1.0) / J, (I - op + 1.0) / J};
}

void designHighpassMatched(double f0, double q, double sampleRate, BiquadSection& out) {
  double d = 1.0 / q;
  const double e = d * d;
  double r = e < 2.0 ? 2.0 / (2.0 - e) : 0.0;
  if (r * f0 > sampleRate / 2.0) r = 0.0;
  double t = e < 2.0 ? 1.0 / std::sqrt(2.0 - e) : 0.0;
  if (t * f0 > sampleRate / 2.0) t = 0.0;

  const double g = sampleRate / (2.0 * f0);
  const double o =
      std::sqrt(g * g * g * g / (squared(g * d) + squared(1.0 - g * g)));  // analog gain at Nyquist

  double v = r != 0.0 ? r : 1.0;
  v = std::min({v, sampleRate / (2.0 * f0), 1.0});
  if (t != 0.0) v = t;
  const double A = std::tan(kPi * f0 * v / sampleRate) / v;
  const double C = A * A;

  double rows[4], rhs[4];
  int count = 0;
  for (double D : {r, 1.0, 0.5, t}) {
    if (D == 0.0) continue;
    const double E = 2.0 * kPi * f0 * D / sampleRate;
    const double I = D * D * D * D / (squared(D * d) + squared(1.0 - D * D));
    const double s = std::sin(E);
    rows[count] = -C * s * s * I;
    rhs[count] = squared((C + 1.0) * std::cos(E) + C - 1.0) * I - o * o * squared(std::cos(E) - 1.0);
    ++count;
  }
  if (count >= 2) {
    double x = 0.0;
    solveLeastSquares(rows, count, 1, rhs, &x);
    const double fitted = std::sqrt(std::fabs(x));
    if (fitted != 0.0) d = fitted;
  }

  const double Ep = A * d + 1.0 + C;
  out = {o / Ep, -2.0 * o / Ep, o / Ep, 2.0 * (C - 1.0) / Ep, (1.0 - A * d + C) / Ep};
}

void designFirstOrderMatched(double fc, double highGain, double dcGain, double sampleRate,
                             BiquadSection& out) {
  double hf = highGain, dc = dcGain;
  if (hf == dc) {
    out = {hf, 0.0, 0.0, 0.0, 0.0};
    return;
  }
  bool invert = false;
  if (hf > dc && dc != 0.0) {
    // Design the inverse (more gain at DC) around the zero's frequency, then invert it back.
    fc = fc * (dc / hf);
    hf = 1.0 / hf;
    dc = 1.0 / dc;
    invert = true;
  }
  const double n = sampleRate / (2.0 * fc);
  const double GN = std::sqrt((hf * hf * n * n + dc * dc) / (n * n + 1.0));
  const double h = (GN * GN + dc * dc) / 2.0;
  const double l = std::sqrt((dc * dc - h) / (h - hf * hf));
  const double m = std::tan(kPi * l * fc / sampleRate);
  if (!invert) {
    out = {(m * dc + GN) / (m + 1.0), (m * dc - GN) / (m + 1.0), 0.0, (m - 1.0) / (m + 1.0), 0.0};
  } else {
    const double den = m * dc + GN;
    out = {(m + 1.0) / den, (m - 1.0) / den, 0.0, (m * dc - GN) / den, 0.0};
  }
}
