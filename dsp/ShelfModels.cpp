/*
 * Builds analogue shelf prototypes of one or two sections, some from plain formulas and some from
 * circuit equations with component tables. buildShelfPrototype picks the builder by subtype and
 * returns how many sections were written. They leave it with s relative to the band frequency, so
 * s = j is the band frequency itself: some builders are normalised from the start, some carry
 * 2π·frequency in their coefficients, and the rest are rescaled from rad/s at the end. First-order
 * results sit in b2, b1, a2 and a1 with b0 = a0 = 0, the form evaluateSection recognises. Several
 * builders divide by the frequency, which must be positive.
 */
#include "dsp/ShelfModels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/PeakModels.h"
#include "dsp/Polynomials.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The switch position of a stepped control: the first step at or above the value, the last one past it.
template <int N>
int stepAtOrAbove(const double (&steps)[N], double value) {
  // The steps must ascend: with {20, 30, 60, 100}, a value of 25 or 30 gives index 1 and 150 gives
  // index 3.
  for (int i = 0; i < N; ++i)
    if (value <= steps[i]) return i;
  return N - 1;
}

// Linear interpolation over the segment that holds the value; the segment index is the number of
// interior entries strictly below it. Callers handle values outside the table.
template <int N>
double interpolate(const double (&x)[N], const double (&y)[N], double value) {
  int segment = 0;
  // Stopping before the last entry keeps segment + 1 inside the tables. A value equal to an entry
  // belongs to the segment ending there: 56 in {33, 56, 95, ...} gives segment 0 and t = 1, hence
  // y[1].
  for (int i = 1; i < N - 1; ++i)
    if (x[i] < value) ++segment;
  const double t = (value - x[segment]) / (x[segment + 1] - x[segment]);
  return y[segment] + t * (y[segment + 1] - y[segment]);
}

// A circuit section whose two polynomials coincide is exactly 1; answering the constant keeps its poles
// off the imaginary axis when both dampings vanish.
void collapseIdentity(AnalogSection& s) {
  if (s.b2 == s.a2 && s.b1 == s.a1 && s.b0 == s.a0) s = AnalogSection::unity();
}

// s² + (p/c)·s + 1/c from the factor x² + p·x + c of a quartic in x = 1/s.
void reversedFactor(double p, double c, double& s1, double& s0) {
  // Multiplying the factor by s² gives c·s² + p·s + 1, and dividing by c makes it monic, so c must
  // not be zero.
  s1 = p / c;
  s0 = 1.0 / c;
}

}  // namespace

void buildShelfQvn(AnalogSection* out, bool high, double gainDb, double q, double shift) {
  AnalogSection s = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  constexpr double kCorner = 0.707106781;
  double K = std::pow(10.0, gainDb / 20.0);
  // Holding spread within ±1 keeps q − F and q + F at or above kCorner. Below kCorner that fails:
  // q = 0.3 with spread 1 would make q + F = −0.107, and a fractional power of that is NaN, so the
  // spread is switched off there.
  const double spread = q < kCorner ? 0.0 : std::clamp(shift * 0.01, -1.0, 1.0);
  // The exponent ties the damping to the gain. At 0 dB it is 0, J and L are both kCorner whatever
  // q is, and numerator and denominator coincide; at 16 dB it is 1, and J and L become q − F and q
  // + F.
  const double p = std::abs(gainDb) * 0.0625;
  const double F = (q - kCorner) * spread;
  const double J = kCorner * std::pow((q - F) * 1.41421356, p);
  const double L = kCorner * std::pow((q + F) * 1.41421356, p);
  const bool flip = K < 1.0;
  if (flip) K = 1.0 / K;
  s.a1 = 1.0 / L;
  // The root of K makes J the numerator's Q in both shapes, at natural frequency √K for a low
  // shelf and 1/√K for a high one. The denominator stays at 1 with a Q of L.
  s.b1 = std::sqrt(K) / J;
  if (high)
    s.b2 = K;
  else
    s.b0 = K;
  // A cut is the exact inverse of the boost of the same size.
  if (flip) {
    std::swap(s.b2, s.a2);
    std::swap(s.b1, s.a1);
    std::swap(s.b0, s.a0);
  }
  out[0] = s;
}

int buildShelf4kg(AnalogSection* out, bool high, double gainDb, double frequency) {
  const double Rf = (1.0 - gainPosition(gainDb)) * 22000.0;
  if (high) {
    // Outside 1500 to 16000 Hz the component value l rests at its end and the finished curve is
    // moved instead. At 32000 Hz scale is 2, so the factor below is 1 / (2π·16000) and s = j lands
    // on the circuit's 16000 Hz point.
    double scale = 1.0;
    if (frequency > 16000.0)
      scale = frequency / 16000.0;
    else if (frequency < 1500.0)
      scale = frequency / 1500.0;
    const double hpos = std::clamp((frequency - 1500.0) / 14500.0, 0.0, 1.0);
    const double l = (1.0 - hpos) * 47000.0;
    const double o = 3.2237768999999995e-16 * Rf;
    const double r = 3.5644499999999997e-16 * l;
    AnalogSection& s = out[0];
    // Equal constant terms hold the gain at 1 at DC, and the s terms are shared too, so numerator
    // and denominator differ only in b2 and a2.
    s.b0 = s.a0 = 22000.0;
    s.b1 = s.a1 = 5.874e-4 * l - 2.67e-8 * (Rf - 26053.23885414697) * (Rf + 4053.2388541469713);
    s.b2 = (7.84179e-12 - o) * l * l -
           1.7109359999999999e-12 * (Rf - 22397.02704921691) * (Rf + 5009.593679412309) -
           r * (Rf - 22658.487027073348) * (Rf + 9612.293645205176);
    s.a2 = l * l * (o + 7.494808200000001e-13) -
           1.7109359999999999e-12 * (Rf - 27009.593679412304) * (Rf + 397.0270492169061) -
           r * (Rf - 31612.293645205176) * (Rf + 658.4870270733459);
    scaleSectionsToFrequency(2, out, scale / (kTwoPi * frequency));
    return 1;
  }

  double scale = 1.0;
  if (frequency < 30.0)
    scale = frequency / 30.0;
  else if (frequency > 450.0)
    scale = frequency / 450.0;
  const double lpos = std::clamp((frequency - 30.0) / 420.0, 0.0, 1.0);
  // Falls from 49200 at 30 Hz to 2200 at 450 Hz. It must not reach 0: N[4] has t as a factor, and
  // a zero there would give a quadratic with c = 0, which reversedFactor divides by.
  const double t = (1.0 - lpos) * 47000.0 + 2200.0;
  const double Rf2 = Rf * Rf;
  const double rr = 4.006383e-9 * Rf2;
  const double u = (1.943096e-15 * t + 9.301788000000001e-9) * Rf2;
  const double v = 2.8245000000000003e-23 * (t + 3226.9054001520954) * (t + 159716263.26985207) * Rf2;
  // Ascending powers of s; read as descending they are the quartics in 1/s.
  double N[5];
  double Dn[5];
  // N[0] and Dn[0] nearly agree (9.70747 and 9.7074665 at Rf = 0), so the gain comes back to
  // almost 1 at DC; the curve is shaped by the s and s² terms.
  N[0] = 8.81404e-5 * Rf + 9.70747 - rr;
  N[1] = (2.920631200000001e-11 * t - 6.63765e-4) * Rf + (4.6945799e-6 * t + 21.655349) - u;
  N[2] = 6.213900000000003e-19 * (t - 524058022.96267337) * (t - 983.458414631138) * Rf +
         6.8437636e-14 * (t + 99.69372658171919) * (t + 153411320.0110686) - v;
  Dn[0] = 8.8140426e-5 * Rf + 9.7074665 - rr;
  Dn[1] = (5.628991199999997e-11 * t + 0.0010730436960000001) * Rf + (4.3966603e-6 * t + 2.55045308) - u;
  Dn[2] = 6.213900000000003e-19 * (t + 611.0146720671299) * (t + 843497375.7569202) * Rf +
          6.8437636e-14 * (t + 909.059867865598) * (t + 16824135.27684768) - v;
  N[3] = Dn[3] = 1.58791486e-13 * (t + 20.37180647106227) * (t + 3129.2811793319675) +
                 1.4417752800000001e-18 * (t + 134.49592158457483) * (t + 104405.79415746297) * Rf -
                 6.553524000000001e-23 * (t + 134.49592158457483) * (t + 104405.79415746297) * Rf2;
  // With the highest power shared, the gain tends to 1 at high frequencies, and the monic sections
  // made below lose no overall factor. Changing one side alone would need a separate gain.
  N[4] = Dn[4] = (9.515446600000001e-23 * t + 9.515446600000001e-18) * t * Rf +
                 (9.5630238e-18 * t + 4.7577222e-15) * t -
                 (4.3252030000000004e-27 * t + 4.325203000000001e-22) * t * Rf2;
  const QuadraticPair num = quarticToQuadratics(N);
  const QuadraticPair den = quarticToQuadratics(Dn);
  out[0] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  out[1] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  // The numerator's second factor is set over the denominator's first, and the other way round in
  // out[1]. The pairing leaves the product alone but decides what each section does by itself.
  reversedFactor(num.p2, num.c2, out[0].b1, out[0].b0);
  reversedFactor(den.p1, den.c1, out[0].a1, out[0].a0);
  reversedFactor(num.p1, num.c1, out[1].b1, out[1].b0);
  reversedFactor(den.p2, den.c2, out[1].a1, out[1].a0);
  scaleSectionsToFrequency(4, out, scale / (kTwoPi * frequency));
  return 2;
}

void buildShelf110High(AnalogSection* out, double frequency, double gainDb) {
  static constexpr double F[6] = {3300.0, 4700.0, 6800.0, 10000.0, 15000.0, 18000.0};
  static constexpr double C1[6] = {0.068, 0.047, 0.033, 0.022, 0.015, 0.01};
  static constexpr double C2[6] = {0.15, 0.1, 0.068, 0.047, 0.033, 0.025};
  double c;
  double d;
  if (frequency < F[0]) {
    // 224.4 is 3300 · 0.068 and 495.0 is 3300 · 0.15; the constants above 18000 Hz are the same
    // products at that end. So c and d join the tables without a jump, and beyond them the curve
    // moves without changing shape.
    c = 224.4 / frequency;
    d = 495.0 / frequency;
  } else if (frequency > F[5]) {
    c = 180.0 / frequency;
    d = 450.0 / frequency;
  } else {
    c = interpolate(F, C1, frequency);
    d = interpolate(F, C2, frequency);
  }
  c *= 1e-3;
  d *= 1e-3;
  const double K = std::pow(10.0, gainDb * 0.05);
  double x = 0.5;
  // At K = 1 the quadratic loses its x² term and the formula would be 0/0; the answer is then the
  // centre, 0.5. For K = 2 the root is x ≈ 0.183, giving H ≈ 4.845 and L ≈ 18.795, and (H + 10)·L
  // / ((L + 10)·H) is 2 again.
  if (K != 1.0) {
    // The pot position whose high-frequency gain is K.
    const double hh = 264.0 - 704.0 * K;
    const double ll = 484.0 * (K - 1.0);
    const double disc = hh * hh - 4.0 * ll * ((1.0 - K) * 0.82 * 32.82 + 220.0);
    x = (-hh - std::sqrt(std::max(0.0, disc))) / (2.0 * ll);
  }
  const double H = 22.0 * x + 0.82;
  const double L = 22.82 - 22.0 * x;
  const double w = kTwoPi * frequency;
  // The s² terms carry w² and the s terms w, which already makes s relative to the band frequency;
  // a further scaling would shift the curve twice.
  const double M = 21.84 * w * w * c * d;
  out[0] = {(H + 10.0) * L * M, ((24.0 * L + 11.5 * L * H + 516.2976) * c + 516.2976 * d) * w, 271.86,
            (L + 10.0) * H * M, ((24.0 * H + 11.5 * L * H + 516.2976) * c + 516.2976 * d) * w, 271.86};
}

void buildShelf110Low(AnalogSection* out, double frequency, double gainDb) {
  static constexpr double F[6] = {33.0, 56.0, 95.0, 160.0, 270.0, 460.0};
  static constexpr double C[6] = {1470.0, 680.0, 330.0, 150.0, 68.0, 30.0};
  double c;
  if (frequency < F[0])
    c = 48510.0 / frequency;
  else if (frequency > F[5])
    c = 13800.0 / frequency;
  else
    c = interpolate(F, C, frequency);
  const double G = gainPosition(gainDb);
  // e and f mirror each other about G = 0.5, where numerator and denominator coincide. At G = 1
  // the DC gain is (22 + 3.4) / 3.4, about 7.47, and at G = 0 its reciprocal.
  const double e = 22.0 * G;
  const double f = 22.0 * (1.0 - G);
  const double w = kTwoPi * frequency * 1e-6;
  const double w2 = w * w;
  // Q0, Q1 and Q2 use e and f only through their product, so both polynomials share them and the
  // gain tends to 1 at high frequencies.
  const double Q0 = (2064.0 * e * f + 54489.6) * c * c * w2 * w2;
  const double Q1 = 43.0 * c * (e * f * (c + 68.0) + 164.16 * c + 2323.2) * w2 * w;
  const double Q2 = ((43.0 * e * f + 10631.28) * c + 115.24 * c * c + 32164.0) * w2;
  // Descending powers of s.
  const double num[5] = {Q0, Q1, Q2, ((9.6 * e + 31.64) * c + 43.0 * e + 894.2) * w, e + 3.4};
  const double den[5] = {Q0, Q1, Q2, ((9.6 * f + 31.64) * c + 43.0 * f + 894.2) * w, f + 3.4};
  const QuadraticPair n = quarticToQuadratics(num);
  const QuadraticPair d = quarticToQuadratics(den);
  out[0] = {1.0, n.p1, n.c1, 1.0, d.p1, d.c1};
  out[1] = {1.0, n.p2, n.c2, 1.0, d.p2, d.c2};
}

int buildShelf110(AnalogSection* out, bool high, double gainDb, double frequency) {
  if (high) {
    buildShelf110High(out, frequency, gainDb);
    return 1;
  }
  buildShelf110Low(out, frequency, gainDb);
  return 2;
}

void buildShelf550(AnalogSection* out, bool high, double gainDb, double frequency) {
  // Rb below divides by the gain size, so 0 dB has to leave first.
  if (gainDb == 0.0) {
    out[0] = AnalogSection::unity();
    return;
  }
  static constexpr double lowF[5] = {50.0, 100.0, 200.0, 300.0, 400.0};
  static constexpr double lowC[5] = {90.5, 43.5, 21.5, 14.7, 10.0};
  static constexpr double highF[5] = {5000.0, 7000.0, 10000.0, 12500.0, 15000.0};
  static constexpr double highC[5] = {6.65, 4.85, 3.35, 2.67, 2.2};
  static constexpr double steps[5] = {2.0, 4.0, 6.0, 9.0, 12.0};
  static constexpr double Rg[5] = {6980.0, 10460.0, 13780.0, 18310.0, 23180.0};
  static constexpr double lowRs[5] = {26540.0, 17230.0, 12810.0, 8890.0, 6340.0};
  static constexpr double highRs[5] = {22640.0, 18580.0, 13220.0, 9390.0, 6650.0};

  const bool cut = gainDb < 0.0;
  const double a = std::abs(gainDb);
  const double(&F)[5] = high ? highF : lowF;
  const double(&C)[5] = high ? highC : lowC;
  const double(&Rs)[5] = high ? highRs : lowRs;
  double c;
  if (frequency < F[0])
    c = F[0] * C[0] / frequency;
  else if (frequency > F[4])
    c = F[4] * C[4] / frequency;
  else
    c = interpolate(F, C, frequency);
  double Ra;
  double Rb;
  if (a < steps[0]) {
    // Beyond the table Ra grows in proportion to the gain and Rb in inverse proportion, both
    // meeting the table at its ends. Below 2 dB, Ra / Rb therefore shrinks with the square of the
    // gain.
    Ra = a * Rg[0] * 0.5;
    Rb = Rs[0] * 2.0 / a;
  } else if (a > steps[4]) {
    Ra = a * Rg[4] / 12.0;
    Rb = Rs[4] * 12.0 / a;
  } else {
    Ra = interpolate(steps, Rg, a);
    Rb = interpolate(steps, Rs, a);
  }
  const double tau = kTwoPi * frequency * c * (high ? Rb : Ra) * 1e-9;
  AnalogSection s = {tau, 1.0, 0.0, tau, 1.0, 0.0};
  // For a low shelf at 6 dB, Ra = 13780 and Rb = 12810, so the gain is about 2.08.
  const double gain = 1.0 + Ra / Rb;
  // The gain goes on the s term for a high shelf and on the constant for a low one. A cut puts it
  // in the denominator, making it the reciprocal of the boost of the same size.
  if (high && !cut) s.b2 *= gain;
  if (!high && !cut) s.b1 *= gain;
  if (high && cut) s.a2 *= gain;
  if (!high && cut) s.a1 *= gain;
  out[0] = s;
}

void buildPultecHighBoost(AnalogSection* out, double boost, double bandwidth, double frequency) {
  static constexpr double F[7] = {3000.0, 4000.0, 5000.0, 8000.0, 10000.0, 12000.0, 16000.0};
  static constexpr double C[7] = {15.0, 15.0, 10.0, 10.0, 6.8, 6.8, 3.3};
  static constexpr double L[7] = {175.0, 100.0, 90.0, 65.0, 35.0, 23.0, 19.0};
  boost = std::clamp(boost, 0.0, 1.0);
  bandwidth = std::clamp(bandwidth, 0.0, 1.0);
  const int step = stepAtOrAbove(F, frequency);
  const double c = C[step] * 1e-9;
  const double LC = L[step] * 0.001 * c;
  const double ra = boost * 10000.0;
  const double rg = (1.0 - bandwidth) * 2200.0;
  // Retunes the circuit's resonance onto the band frequency.
  const double k = 1.0 / (std::sqrt(LC) * kTwoPi * frequency);
  AnalogSection s;
  s.b0 = s.a0 = 1.0;
  s.b2 = s.a2 = k * k * LC;
  s.b1 = (rg + ra) * c * k;
  // b1 / a1 is the gain at resonance. Full boost gives ra = 10000 and a bracket of about 0.084, so
  // it is 10000 / 840, about 11.9, at bandwidth 1 and 12200 / 3040, about 4, at bandwidth 0.
  // Clamping boost to 1 keeps the bracket, and so the damping, positive.
  s.a1 = ((1.0 - 3.0 * ra / 32750.0) * ra + rg) * c * k;
  // At zero boost b1 and a1 come out identical, so the exact comparison holds.
  collapseIdentity(s);
  out[0] = s;
}

void buildPultecHighCut(AnalogSection* out, double cut, double frequency) {
  static constexpr double F[3] = {5000.0, 10000.0, 20000.0};
  static constexpr double C[3] = {197.0, 94.0, 47.0};
  cut = std::clamp(cut, 0.0, 1.0);
  const int step = stepAtOrAbove(F, frequency);
  const double c = C[step] * 1e-9;
  const double x = cut * 1000.0;
  const double y = (1.0 - cut) * 1000.0;
  const double num = (y * x + 75000.0) * 13.1 * c;
  const double den = ((4400.0 * x + 393000.0) * 2.5 + 2.1 * x * y) * c;
  // At zero cut both are 982500·c and the section is the constant 1. At full cut den is
  // 11982500·c, so the high-frequency gain is about 0.082.
  if (std::abs(num - den) < 1e-6) {
    out[0] = AnalogSection::unity();
    return;
  }
  // At 8000 Hz the step is 10000 and k = 1.25, which lowers the corner in the same proportion.
  const double k = F[step] / frequency;
  out[0] = {num * k, 13100.0, 0.0, den * k, 13100.0, 0.0};
}

void buildPultecLowShelf(AnalogSection* out, double boost, double cut, double frequency) {
  static constexpr double F[4] = {20.0, 30.0, 60.0, 100.0};
  static constexpr double C1[4] = {2200.0, 1000.0, 470.0, 330.0};
  static constexpr double C2[4] = {100.0, 47.0, 22.0, 15.0};
  boost = std::clamp(boost, 0.0, 1.0);
  cut = std::clamp(cut, 0.0, 1.0);
  const int step = stepAtOrAbove(F, frequency);
  const double a = boost * 10000.0;
  const double b = cut * 100000.0;
  const double e = a * b;
  const double h = C1[step] * 1e-9;
  const double g = C2[step] * 1e-9;
  const double num0 = (12000.0 * a + 1e7 + e) * 13.1;
  const double num1 = ((3.0 * a + 2500.0) * 4000.0 * b * g + 1e7 * a * h) * 13.1;
  const double num2 = 1.31e8 * a * b * h * g;
  const double den0 = 12000.0 * a + 1.31e8 + e + 11000.0 * b;
  const double den1 = (3.0 * a + 32750.0) * 4000.0 * b * g + 1.31e8 * a * h + 11000.0 * a * b * h;
  const double den2 = 1.31e8 * a * b * h * g;
  // With only one control up, the s² terms vanish and the rest moves into the first-order slots.
  // With both at zero, numerator and denominator are equal. Where a = b but neither is zero, e is
  // not zero, so the first branch has already taken it.
  if (e != 0.0)
    out[0] = {num2, num1, num0, den2, den1, den0};
  else if (a != b)
    out[0] = {num1, num0, 0.0, den1, den0, 0.0};
  else {
    out[0] = AnalogSection::unity();
    return;
  }
  // Moves the corner from the switch step to the band frequency.
  scaleSectionsToFrequency(2, out, frequency / F[step]);
}

void buildShelfPultecBoost(AnalogSection* out, bool high, double frequency, double q, double gainDb,
                           double shift) {
  // 18 dB is full boost, and q from 0.4 to 10 covers the bandwidth control from 0 to 1. A low
  // shelf ignores q and takes shift, in percent, as the amount of cut applied alongside the boost.
  if (high)
    buildPultecHighBoost(out, gainDb / 18.0, (q - 0.4) / 9.6, frequency);
  else
    buildPultecLowShelf(out, gainDb / 18.0, shift * 0.01, frequency);
  scaleSectionsToFrequency(2, out, 1.0 / (kTwoPi * frequency));
}

void buildShelfFirstOrder(AnalogSection* out, bool high, double gainDb) {
  AnalogSection s = {1.0, 1.0, 0.0, 1.0, 1.0, 0.0};
  // K is at least 1 for either sign; the sign only decides whether it multiplies the numerator or
  // the denominator, so boost and cut are reciprocal.
  const double K = std::pow(10.0, std::abs(gainDb) / 20.0);
  if (gainDb >= 0.0) {
    if (high)
      s.b2 = K;
    else
      s.b1 = K;
  } else {
    if (high)
      s.a2 = K;
    else
      s.a1 = K;
  }
  out[0] = s;
}

void buildShelfTilt(AnalogSection* out, bool high, double gainDb) {
  // The section is (r·s + 1) / (s + r): gain 1/r at DC, r at high frequencies and exactly 1 at s =
  // j. A high tilt of 6 dB thus gives −6 dB at the bottom, and a low one swaps the ends.
  const double r = std::pow(10.0, (high ? gainDb : -gainDb) * 0.05);
  out[0] = {r, 1.0, 0.0, 1.0, r, 0.0};
}

int buildShelfPrototype(AnalogSection* out, int32_t type, int32_t subtype, double gainDb, double frequency,
                        double q, double shift) {
  // Any other type is built as a low shelf. out needs room for two sections, since the 4kg and 110
  // low shelves write both.
  const bool high = type == kBandHighShelf;
  switch (subtype) {
    case kShelfQvn:
      buildShelfQvn(out, high, gainDb, q, shift);
      return 1;
    case kShelf4kg:
      return buildShelf4kg(out, high, gainDb, frequency);
    case kShelf110:
      return buildShelf110(out, high, gainDb, frequency);
    case kShelf550:
      buildShelf550(out, high, gainDb, frequency);
      return 1;
    case kShelfPultecBoost:
      buildShelfPultecBoost(out, high, frequency, q, gainDb, shift);
      return 1;
    case kShelfPultecCut: {
      // −18 dB is full cut; a positive gain gives a negative value, which the builders clamp to 0.
      // For a low shelf the roles are reversed from the boost case, with shift supplying the
      // boost.
      const double cut = gainDb / -18.0;
      if (high)
        buildPultecHighCut(out, cut, frequency);
      else
        buildPultecLowShelf(out, shift * 0.01, cut, frequency);
      scaleSectionsToFrequency(2, out, 1.0 / (kTwoPi * frequency));
      return 1;
    }
    case kShelfFirstOrder:
      buildShelfFirstOrder(out, high, gainDb);
      return 1;
    case kShelfTilt:
      buildShelfTilt(out, high, gainDb);
      return 1;
    default:
      out[0] = AnalogSection::unity();
      return 1;
  }
}
