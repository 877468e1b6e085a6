#pragma once
// One digital second-order section with a0 = 1:
//   H(z) = (b0 + b1·z⁻¹ + b2·z⁻²) / (1 + a1·z⁻¹ + a2·z⁻²).
// Arrays of sections are consecutive records of these five doubles.

struct BiquadSection {
  double b0;
  double b1;
  double b2;
  double a1;
  double a2;
};

inline constexpr BiquadSection kUnityBiquad{1.0, 0.0, 0.0, 0.0, 0.0};

inline bool operator==(const BiquadSection& x, const BiquadSection& y) {
  return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
}
