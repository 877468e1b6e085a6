#pragma once
// The digital section record, (b0 + b1·z⁻¹ + b2·z⁻²) / (1 + a1·z⁻¹ + a2·z⁻²), is declared with the other
// section records (Sections.h); this header adds what the cascade and the designs need on top of it.

#include "dsp/Sections.h"

inline constexpr BiquadSection kUnityBiquad = BiquadSection::unity();

inline bool operator==(const BiquadSection& x, const BiquadSection& y) {
  return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
}
