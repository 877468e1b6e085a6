#pragma once
// Plain references for the cascade tests: a seeded random signal and direct-form I written out.
#include <random>
#include <vector>

#include "dsp/CascadeKernel.h"

namespace cascade_reference {

inline std::vector<double> randomSignal(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = u(rng);
  return x;
}

// One section in place over x, from the given history.
inline void directFormOne(std::vector<double>& x, const BiquadSection& s,
                          CascadeKernel::History h = {0, 0, 0, 0}) {
  for (double& v : x) {
    const double y = s.b0 * v + s.b1 * h.x1 + s.b2 * h.x2 - s.a1 * h.y1 - s.a2 * h.y2;
    h = {v, h.x1, y, h.y1};
    v = y;
  }
}

}  // namespace cascade_reference
