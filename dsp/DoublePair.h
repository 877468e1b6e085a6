#pragma once
// Two doubles side by side in one SSE2 register, for the audio passes that run two channels or two
// samples at a time in the portable build. Each lane computes what the scalar expression computes, so
// the values are the same bits. Pure functions; any thread.
#include <cstring>

typedef double DoublePair __attribute__((vector_size(16)));
typedef long long DoublePairMask __attribute__((vector_size(16)));

inline DoublePair loadPair(const double* p) {
  DoublePair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storePair(double* p, DoublePair v) { std::memcpy(p, &v, sizeof v); }

inline DoublePair splat(double v) { return DoublePair{v, v}; }

// |v| lane by lane: the sign bits cleared, as std::fabs does.
inline DoublePair magnitude(DoublePair v) {
  return reinterpret_cast<DoublePair>(reinterpret_cast<DoublePairMask>(v) & 0x7fffffffffffffffLL);
}
