/*
 * Turns a band's gain, Q and shift into one or two normalised analog sections. buildPeakPrototype
 * is the entry point: in a peak band four subtypes go to builders that compute their own
 * coefficients, while the remaining cases convert the gain to an amplitude g, let a law adjust the
 * Q and fill a single bell or band-pass section. The law has to run before the section is filled,
 * because one law also rewrites g. No state is kept between calls, and q must be positive, since
 * the bell and several builders divide by it.
 */
#include "dsp/PeakModels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// NaN fails std::isfinite, so 0/0 and the root of a negative number also send a law to its
// fallback.
bool usable(double x) { return std::isfinite(x) && x > 0.0; }

// Band-edge gain of the "Ox" laws for the linear centre gain d.
double oxEdgeGain(int32_t subtype, double d) {
  // The two lines meet at 1 for d = 1 and reach about 1.414 at d = 2 and 0.707 at d = 0.5, where
  // the outer branches take over. Changing one constant alone would put a step in the Q as the
  // gain moves.
  const double slopeUp = 0.4143 * d + 0.5857;
  const double slopeDown = 0.586 * d + 0.414;
  switch (subtype) {
    case kPeakOx1:
      if (d >= 2.0) return 0.707 * d;
      if (d > 1.0) return slopeUp;
      if (d > 0.5) return slopeDown;
      return d / 0.707;
    case kPeakOx2:
      if (d >= 2.0) return 1.4144271570014144;
      if (d > 1.0) return slopeUp;
      if (d > 0.5) return slopeDown;
      return 0.707;
    case kPeakOx3:
      return std::pow(d, 0.83205);
    default:  // kPeakOx4
      if (d >= 2.0) return 0.707 * d;
      if (d > 1.0) return slopeUp;
      if (d > 0.5) return slopeDown;
      return 0.707;
  }
}

double qvnLaw(double g, double q, double extra) {
  // Folding a boost onto the matching cut gives both the same Q.
  const double d = g > 1.0 ? 1.0 / g : g;
  if (d == 1.0) return q;
  const double e = (1.0 - 1.0 / (d * d)) / (q * q) - 2.0;
  const double h = (-e - std::sqrt(std::max(0.0, e * e - 4.0))) / 2.0;
  const double l = std::pow(d, 1.0 / extra);
  const double result = std::sqrt((1.0 - 1.0 / (l * l)) / (2.0 - (h * h + 1.0) / h));
  // Within a rounding step of 0 dB both terms vanish; the Q is then the band's own.
  return usable(result) ? result : q;
}

double oxLaw(int32_t subtype, double g, double q) {
  const double d = g * g;
  const double e = oxEdgeGain(subtype, d);
  if (subtype == kPeakOx2) q *= 0.13;
  // The lower band edge of a bell of Q q, and the Q for which the bell's magnitude there equals e.
  const double w = 2.0 * q / (1.0 + std::sqrt(4.0 * q * q + 1.0));
  const double h = w * w;
  // Setting the squared bell magnitude at w equal to e² and solving for Q² gives h(d² - e²)/m. For
  // kPeakOx1 with q = 1 and d = 4, w is 0.618, e is 2.828 and the Q becomes about 0.535.
  const double m = (h - 1.0) * (h - 1.0) * d * (e * e - 1.0);
  // At g = 1 the bell's numerator equals its denominator, so the response is flat whatever Q is
  // returned.
  if (m == 0.0) return 1.0;
  const double result = std::sqrt(h * (d * d - e * e) / m);
  // Rounding near 0 dB can leave the two differences with opposite signs; that is the 0 dB case.
  return usable(result) ? result : 1.0;
}

// o and t end up as the bell's numerator and denominator damping, because g/Q = o and 1/(Q·g) = t.
// Mirrored gains swap f with 1 - f and so o with t; 0 dB gives f = 0.5 and g = 1. The achieved
// gain differs from the request: 18 dB at q = 0.1 gives o/t of about 5.28, or 14.5 dB.
double law110(double& g, double q) {
  const double D = 40.0 * std::log10(g);
  const double f = std::clamp(1.0 - (D + 18.0) / 36.0, 0.0, 1.0);
  const double r = std::clamp(1.0 - (q - 0.1) / 49.9, 0.0, 1.0);
  const double h = (5.0 * r + 1.2) * 8.2 / ((5.0 * r + 9.399999999999999) * 1.2) * 0.3829787234042553;
  const double L = (h * 2.611111111111111 * 36.2 / 42.0 + 0.41333333333333333) * 18.0;
  const double M = 22.0 * f * (1.0 - f) + 11.0;
  const double o = (1.0 - f) * L / M + h;
  const double t = L * f / M + h;
  g = std::sqrt(std::abs(o / t));
  return 1.0 / std::sqrt(std::abs(t * o));
}

double law550(double g, double q) {
  // The factor below would be 0 here, and the bell divides by the returned Q.
  if (g == 1.0) return q;
  // Taking the larger of g² and its reciprocal treats boost and cut alike. The Q approaches q at
  // high gain and falls towards 0 dB: e = 2 gives 0.707·q.
  const double e = g > 1.0 ? g * g : 1.0 / (g * g);
  const double result = q * std::sqrt((e - 1.0) / e);
  return usable(result) ? result : q;
}

// The polynomial uses only the square of the gain in dB, so its sign does not matter. The factor
// on q is about 0.94 at 0 dB and 1.77 at 18 dB.
double law88(double g, double q) {
  const double D = 40.0 * std::log10(g);
  const double E = D * D;
  return std::numbers::sqrt2 * q *
         ((-4.642999971082878e-07 * E + 0.001954323359096404) * E + 0.6672507222170061);
}

// X and Y are the bell's numerator and denominator damping. Away from unity gain, m is the root of
// m² + 2h·m + L = 0 at which X/Y equals d, so the returned Q reproduces both with the unchanged g.
double law32(double g, double q) {
  const double d = g * g;
  const double f = 0.68313 / (std::numbers::sqrt2 * q);
  const double k = 2.0 / f;
  double m = 5530.0;
  // Both h and L divide by d - 1, so a fixed m is used close to unity gain.
  if (std::abs(d - 1.0) > 0.001) {
    const double h = ((1.0 - d) * 10660.0 * f + 19760.0 * k - 1560.0 * d * k) / (2.0 * (d - 1.0) * (k + f));
    const double L = ((1.0 - d) * f - k * d) * 9.7006e7 / ((k + f) * (d - 1.0));
    // For d > 1, L is negative and the roots have opposite signs; the plus sign picks the positive
    // one.
    const double sigma = d > 1.0 ? 1.0 : -1.0;
    m = sigma * std::sqrt(std::max(0.0, h * h - L)) - h;
  }
  const double o = 10660.0 - m;
  const double R = o * m + 9.7006e7;
  const double X = ((m - 9100.0) * o + 9.7006e7) * k / R + f;
  const double Y = (m + 9100.0) * k * o / R + f;
  const double result = 1.0 / std::sqrt(X * Y);
  return usable(result) ? result : q;
}

}  // namespace

// 0 dB maps to 0.5 and 9 dB to 0.75. Beyond ±18 dB the position saturates, so models built on it
// stop following the gain.
double gainPosition(double gainDb) { return std::clamp((gainDb + 18.0) / 36.0, 0.0, 1.0); }
double qPosition(double q) { return std::clamp((q - 0.1) / 49.9, 0.0, 1.0); }

double peakQLaw(int32_t subtype, double& g, double q, double extra) {
  switch (subtype) {
    case kPeakQvn:
      return qvnLaw(g, q, extra);
    case kPeakOx1:
    case kPeakOx2:
    case kPeakOx3:
    case kPeakOx4:
      return oxLaw(subtype, g, q);
    case kPeak110:
      return law110(g, q);
    case kPeak550:
      return law550(g, q);
    case kPeak88:
      return law88(g, q);
    case kPeak32:
      return law32(g, q);
    default:
      return q;
  }
}

void buildPeak4kg(AnalogSection* out, double gainDb, double q) {
  const double P = qPosition(q);
  const double G = gainPosition(gainDb);
  const double Ra = (1.0 - G) * 22000.0;
  const double Rb = G * 22000.0;
  const double w = (1.0 - P) * 10.0;
  const double g = (4.0 * w * (10.0 - w) + 100.0 * (w + 16.5) + 39.75) / (100.0 * (10.0 - w + 16.5));
  const double k = (w + 2.2) * 5.11 / 13.662 - 1.0;
  const double F = 2.0 * (g * k + g + k) + 1.0;
  constexpr double inv22000 = 4.545454545454545e-05;
  // The ratio s2/s0 is 1 + Ra·Rb/22000², which is 1 at ±18 dB and 1.1875 at ±9 dB, so the centre
  // drifts slightly with gain. Swapping Ra and Rb exchanges b1 and a1, which makes equal boost and
  // cut exact inverses.
  const double s2 = (Ra * Rb + 4.84e8) * g * 22000.0 * inv22000 * inv22000;
  const double s0 = 22000.0 * g;
  const double b1 = ((F * Rb + 44000.0 * g - Ra) * 22000.0 + Ra * Rb * g) / 22000.0;
  const double a1 = ((F * Ra + 44000.0 * g - Rb) * 22000.0 + Ra * Rb * g) / 22000.0;
  out[0] = {s2, b1, s0, s2, a1, s0};
}

// The poles depend on q alone; the gain comes from spacing the zeros as for a Q of q/A, which
// yields A² at the centre. Each side is split between reciprocal frequencies, u and 1/u or E and
// 1/E, to keep the curve symmetric around s = 1. At 0 dB the zeros coincide with the poles.
void buildPeakButterworth(AnalogSection* out, double gainDb, double q) {
  const double A = std::pow(10.0, gainDb / 40.0);
  const double r = 1.0 / std::numbers::sqrt2;
  // Pole side: the unity-gain shape of the band Q; zero side: the same for the gain-weighted Q. Both
  // square-root arguments are at least 1 for any Q and gain, the guards only absorb rounding.
  const double l = 2.0 * r / q;
  const double g = 1.0 / (q * q) + 4.0;
  const double o = std::sqrt((std::sqrt(g * g - 4.0 * l * l) + g) / (2.0 * l * l));
  const double t = o * r / q;
  const double u = t + std::sqrt(std::max(0.0, t * t - 1.0));
  const double w = 2.0 * r * A / q;
  const double v = A * A / (q * q) + 4.0;
  const double B = std::sqrt((std::sqrt(v * v - 4.0 * w * w) + v) / (2.0 * w * w));
  const double C = A * r * B / q;
  const double E = C + std::sqrt(std::max(0.0, C * C - 1.0));
  out[0] = {1.0, E / B, E * E, 1.0, u / o, u * u};
  out[1] = {1.0, 1.0 / (E * B), 1.0 / (E * E), 1.0, 1.0 / (u * o), 1.0 / (u * u)};
}

void buildPeakFlatTop(AnalogSection* out, double gainDb, double q, double shift) {
  // Dividing by 80 gives each of the two bells half the gain in dB.
  const double A = std::pow(10.0, gainDb / 80.0);
  const double soft = std::clamp(shift, 0.0, 100.0) * 0.01;
  const double d = A * A;
  const double q2 = q * q;
  const double q4 = q2 * q2;
  // h and l define the cubic 4c³ - 3l·c + h = 0, where c = (C + 1/C)/2 and C is the square of the
  // split ratio. A real split needs c above 1; without such a root the ratio stays 1.
  const double h = (16.0 * d * q4 - 4.0 * (d * d + 1.0) * q2) * 0.5 / (q4 * d);
  const double l = 1.0 - (2.0 * (d * d + 1.0) * q2 - d - 9.0 * d * q4) / (3.0 * q4 * d);
  const double disc = h * h - l * l * l;
  double ratio = 1.0;
  if (disc < 0.0) {
    // Three real roots (disc < 0 implies l > 0); the last usable one sets the split.
    const double v = std::acos(std::clamp(h * std::pow(l, -1.5), -1.0, 1.0));
    const double w = -std::sqrt(l);
    const double twoPi = 2.0 * std::numbers::pi;
    for (double angle : {v / 3.0, (v + twoPi) / 3.0, (v - twoPi) / 3.0}) {
      const double c = w * std::cos(angle);
      if (c * c > 1.0) {
        const double C = c + std::sqrt(c * c - 1.0);
        // This also rejects c below -1, for which C lies between -1 and 0.
        if (C > 1.0) ratio = std::sqrt(C);
      }
    }
  } else {
    const double sigma = h > 0.0 ? 1.0 : -1.0;
    const double u = -sigma * std::cbrt(std::sqrt(disc) + std::abs(h));
    const double lu = u == 0.0 ? 0.0 : l / u;
    const double v = (lu + u) / 2.0;
    if (v * v > 1.0) {
      const double o = v + std::sqrt(v * v - 1.0);
      if (o > 0.0) ratio = std::sqrt(o);
    }
  }
  // A shift of 0 leaves two identical bells at the centre and 100 applies the full split; a ratio
  // of 1.4 at shift 50 gives t = 1.2.
  const double t = 1.0 + (ratio - 1.0) * soft;
  out[0] = {1.0, A / q * t, t * t, 1.0, t / (A * q), t * t};
  out[1] = {1.0, A / q / t, 1.0 / (t * t), 1.0, 1.0 / (A * q * t), 1.0 / (t * t)};
}

void buildPeak250(AnalogSection* out, double gainDb, double q) {
  const double R = (1.0 - gainPosition(gainDb)) * 50000.0;
  const double W = (1.0 - qPosition(q)) * 5000.0;
  const double h = 3.0586374999999997e-10 * R;
  const double e = 2.7847839321678058e-09 * R;
  const double k = 6.117274999999999e-15 * R * R * (W - 307539.8241346352) * (W + 50312.647818383404);
  const double m = 5.569567864335611e-14 * R * R * (W - 482433.69489674416) * (W + 948.0311656340177);
  const double N = k - 6.1780299999999995e-06 * (W - 617020.6419680648) * (W + 17266.246149332663) -
                   h * (W - 167265.47963533862) * (W + 91397.45424821785);
  const double D = h * (W - 471777.10036520683) * (W + 33190.77311982369) - k +
                   6.1780299999999995e-06 * (W - 201426.43940344805) * (W + 50611.18761606602);
  const double b1 = -(m - e * (W - 121710.15494018616) * (W + 728.1238879906888) -
                      5.624880489044235e-05 * (W - 1174186.3776707358) * (W + 1002.5354231803408));
  const double a1 = 5.624880489044235e-05 * (W - 281725.7563422302) * (W + 938.4065425976552) - m +
                    e * (W - 842969.2897443678) * (W + 979.9933343428124);
  // Equal outer coefficients keep the centre at s = 1 for every setting and make the centre gain
  // b1/a1. At 18 dB and q = 50, R and W are both 0 and that gain is about 4.45, or 13 dB.
  out[0] = {-N, b1, -N, D, a1, D};
}

int buildPeakPrototype(AnalogSection* out, int32_t type, int32_t subtype, double gainDb, double q,
                       double shift) {
  // In a band-pass band these four subtypes skip their builders and reach the default of peakQLaw,
  // which keeps q.
  if (type == kBandPeak) {
    switch (subtype) {
      case kPeak4kg:
        buildPeak4kg(out, gainDb, q);
        return 1;
      case kPeakFlatTop:
        buildPeakFlatTop(out, gainDb, q, shift);
        return 2;
      case kPeakButterworth:
        buildPeakButterworth(out, gainDb, q);
        return 2;
      case kPeak250:
        buildPeak250(out, gainDb, q);
        return 1;
      default:
        break;
    }
  }
  double g = std::pow(10.0, gainDb / 40.0);
  double qe = q;
  // Dividing by g makes the denominator damping 1/q at any gain, leaving the whole gain in the
  // numerator.
  if (subtype == kPeakEE)
    qe = q / g;
  else
    qe = peakQLaw(subtype, g, q, std::pow(10.0, -shift * 0.12 / 20.0));
  // Both forms have a centre gain of g², read after the law has run so that a replaced g takes
  // effect.
  if (type == kBandBandPass)
    out[0] = {0.0, g * g / qe, 0.0, 1.0, 1.0 / qe, 1.0};
  else
    out[0] = {1.0, g / qe, 1.0, 1.0, 1.0 / (qe * g), 1.0};
  return 1;
}
