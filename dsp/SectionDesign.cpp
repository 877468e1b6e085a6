#include "dsp/SectionDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/MagnitudeFit.h"

namespace {

constexpr double kPi = std::numbers::pi;

double squared(double v) { return v * v; }

double magnitudeAt(const BiquadSection& s, double w) {
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
  const double nr = s.b0 + s.b1 * c1 + s.b2 * c2, ni = s.b1 * s1 + s.b2 * s2;
  const double dr = 1.0 + s.a1 * c1 + s.a2 * c2, di = s.a1 * s1 + s.a2 * s2;
  return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

// Summed squared level error in dB of a digital high-pass against the analog x²/(−x² + j·d·x + 1), over
// 20 Hz … 0.45·fs where the analog level is above −60 dB.
double highpassDeviation(const BiquadSection& s, double f0, double damping, double fs) {
  if (!std::isfinite(s.b0) || !std::isfinite(s.a1) || !std::isfinite(s.a2)) return HUGE_VAL;
  double sum = 0.0;
  const double top = 0.45 * fs;
  for (int k = 0; k < 64; ++k) {
    const double f = 20.0 * std::pow(top / 20.0, k / 63.0);
    const double x = f / f0;
    const double analog2 = x * x * x * x / (squared(x * damping) + squared(1.0 - x * x));
    if (analog2 < 1e-6) continue;
    const double digital = magnitudeAt(s, 2.0 * kPi * f / fs);
    if (!(digital > 0.0)) return HUGE_VAL;
    sum += squared(20.0 * std::log10(digital) - 10.0 * std::log10(analog2));
  }
  return sum;
}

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

  // The prewarp point, as a ratio of f0. It is kept at or below the corner: for 0.707 < Q < 1 the
  // ratio t lies far above it, and prewarping there (close to Nyquist) shifts the whole corner, e.g. a
  // 10.7 kHz Q 0.71 section at 192 kHz would come out 30 dB low in its passband.
  double v = r != 0.0 ? r : 1.0;
  if (t != 0.0) v = t;
  v = std::min({v, sampleRate / (2.0 * f0), 1.0});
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
  auto sectionFor = [&](double damping) {
    const double Ep = A * damping + 1.0 + C;
    return BiquadSection{o / Ep, -2.0 * o / Ep, o / Ep, 2.0 * (C - 1.0) / Ep, (1.0 - A * damping + C) / Ep};
  };
  out = sectionFor(d);
  if (count >= 2) {
    double x = 0.0;
    solveLeastSquares(rows, count, 1, rhs, &x);
    const double fitted = std::sqrt(std::fabs(x));
    if (fitted != 0.0) {
      // With a high Q close to Nyquist the match rows can contradict each other (x < 0, or a huge x
      // from a nearly empty row) and the refitted damping then wrecks the passband. It is taken only
      // when it follows the analog curve at least as well as the analog damping does.
      const BiquadSection refit = sectionFor(fitted);
      if (highpassDeviation(refit, f0, 1.0 / q, sampleRate) <=
          highpassDeviation(out, f0, 1.0 / q, sampleRate)) {
        out = refit;
      }
    }
  }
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

void designBilinearPrewarped(const AnalogSection& section, BiquadSection& out, double sampleRate,
                             double prewarpHz) {
  const AnalogSection& a = section;
  const double K = std::tan(kPi * prewarpHz / sampleRate) / prewarpHz;
  if (a.b0 == 0.0 && a.a0 == 0.0) {
    if (a.b1 == 0.0 && a.a1 == 0.0) {
      out = {a.b2 / a.a2, 0.0, 0.0, 0.0, 0.0};
      return;
    }
    // (b2·s + b1)/(a2·s + a1) with s = (2π/K)·(1 − z⁻¹)/(1 + z⁻¹).
    const double c = 2.0 * kPi * a.b2, e = K * a.b1, g = 2.0 * kPi * a.a2, q = K * a.a1;
    const double R = g + q;
    out = {(c + e) / R, (e - c) / R, 0.0, (q - g) / R, 0.0};
    return;
  }
  const double c = 4.0 * kPi * kPi * a.b2, d = 2.0 * kPi * K * a.b1, e = K * K * a.b0;
  const double g = 4.0 * kPi * kPi * a.a2, f = 2.0 * kPi * K * a.a1, q = K * K * a.a0;
  const double R = f + g + q;
  out = {(c + d + e) / R, 2.0 * (e - c) / R, (c - d + e) / R, 2.0 * (q - g) / R, (g - f + q) / R};
}

void findMagnitudeExtrema(const AnalogSection& section, double& first, double& second) {
  first = second = 0.0;
  if (section.a2 == 0.0) return;
  const double B2 = section.b2 / section.a2, B1 = section.b1 / section.a2, B0 = section.b0 / section.a2;
  const double A1 = section.a1 / section.a2, A0 = section.a0 / section.a2;
  // d|H|²/dω² = 0 as a quadratic in x = ω².
  const double g = 2.0 * B2 * B0 - B1 * B1 + B2 * B2 * A1 * A1 - 2.0 * B2 * B2 * A0;
  const double p = B2 * B2 * A0 * A0 - B0 * B0;
  const double q = 2.0 * B0 * B0 * A0 - B0 * B0 * A1 * A1 + B1 * B1 * A0 * A0 - 2.0 * B2 * B0 * A0 * A0;
  auto toHz = [](double x) { return x > 0.0 ? std::sqrt(x) / (2.0 * kPi) : 0.0; };
  if (g != 0.0) {
    const double disc = (p / g) * (p / g) - q / g;
    if (disc > 0.0) {
      first = toHz(-p / g + std::sqrt(disc));
      second = toHz(-p / g - std::sqrt(disc));
    }
  } else if (p != 0.0) {
    first = toHz(-q / (2.0 * p));
  }
}

bool designSectionByMagnitudeFit(const AnalogSection& section, BiquadSection& out, double sampleRate) {
  const double fs = sampleRate;
  const double w0 = std::sqrt(section.a0 / section.a2);
  double f0 = w0 / (2.0 * kPi);
  double d = section.b2 / section.a2;               // high-frequency gain
  double l = section.b0 / (section.a2 * w0 * w0);   // DC gain
  double g = section.b1 / (section.a2 * w0);        // numerator damping
  const double h = section.a1 / (section.a2 * w0);  // denominator damping

  double r, t;
  findMagnitudeExtrema(section, r, t);
  r *= 2.0 * kPi / w0;
  t *= 2.0 * kPi / w0;

  const double nyquistRatio = fs / (2.0 * f0);
  const double m = nyquistRatio;
  const double u2 = (squared(l - d * m * m) + squared(g * m)) / (squared(1.0 - m * m) + squared(h * m));
  double u = std::sqrt(u2);
  double hd = h;
  g = (d != 0.0 && l != 0.0) ? g / std::sqrt(std::fabs(l * d)) : 0.0;

  // Only the lower part of such a section lies below Nyquist, and it is taken as first order. With
  // real poles (h > 2, the overdamped circuit shelves) the corner is the lower pole, which can sit far
  // below f0/2, and an extremum at or above Nyquist does not count (the main design drops such an r as
  // well): designed around f0 instead, a "Pultec" shelf at 3 kHz came out 7 dB off.
  const bool overdamped = h > 2.0;
  const bool extremaAboveNyquist = (r == 0.0 || r * f0 >= fs / 2.0) && (t == 0.0 || t * f0 >= fs / 2.0);
  if (((r == 0.0 && t == 0.0) || (overdamped && extremaAboveNyquist)) && f0 > fs / 2.0) {
    const double corner = overdamped ? f0 * 2.0 / (h + std::sqrt(h * h - 4.0)) : f0 / 2.0;
    designFirstOrderMatched(corner, d, l, fs, out);
    return false;
  }

  bool invert = false;
  double hn = g;
  if (d > l && l != 0.0) {
    const double factor = std::sqrt(l / d);
    d = 1.0 / d;
    l = 1.0 / l;
    u = 1.0 / u;
    hn = h;
    hd = g;
    f0 *= factor;
    r /= factor;
    t /= factor;
    invert = true;
  }

  if (r < t) std::swap(r, t);
  const double tm = t;
  if (t == 0.0) t = r != 0.0 ? r : 1.0;
  t = std::min({t, fs / (2.0 * f0), 1.0});
  const double beta = std::tan(kPi * f0 * t / fs) / t;
  const double B = beta * beta;
  if (r <= 0.0 || r * f0 >= fs / 2.0) r = 0.0;

  double rows[8], rhs[4];
  int count = 0;
  const double points[4] = {r != 0.0 ? r : std::sqrt(fs / (2.0 * f0)), tm, 1.0, 0.5};
  for (int i = 0; i < 4; ++i) {
    const double E = points[i];
    if (i == 1 && E == 0.0) continue;
    const double F = 2.0 * kPi * f0 * E / fs;
    const double J =
        (E * E * hn * hn * d * l + squared(l - E * E * d)) / (squared(E * hd) + squared(1.0 - E * E));
    const double s2 = squared(std::sin(F));
    rows[2 * count] = 4.0 * B * u * l * s2;
    rows[2 * count + 1] = -4.0 * B * s2 * J;
    rhs[count] = 4.0 * J * squared((B + 1.0) * std::cos(F) + B - 1.0) -
                 4.0 * squared((B * l + u) * std::cos(F) + B * l - u);
    ++count;
  }
  if (count >= 2) {
    double x[2] = {0.0, 0.0};
    solveLeastSquares(rows, count, 2, rhs, x);
    if (std::sqrt(std::fabs(x[0])) != 0.0) hn = std::sqrt(std::fabs(x[0]));
    if (std::sqrt(std::fabs(x[1])) != 0.0) hd = std::sqrt(std::fabs(x[1]));
  }

  const double S = std::sqrt(std::fabs(l * u));
  const double Fp = beta * hd;
  const double Gp = Fp + 1.0 + B;
  out = {(S * hn * beta + u + B * l) / Gp, 2.0 * (B * l - u) / Gp, (u - S * hn * beta + B * l) / Gp,
         2.0 * (B - 1.0) / Gp, (1.0 - Fp + B) / Gp};
  return invert;
}
