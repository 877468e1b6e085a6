#pragma once
// What the bank's source files share: the kernel length limits and the bitwise comparison of settings.
// Private to dsp/EQBank*.cpp.

#include <cstring>

namespace eq_bank_detail {

constexpr int kMaxImpulseLength = 262144;
constexpr int kMinImpulseLength = 1024;
constexpr int kMaxCompensationLength = 512;
constexpr int kMinCompensationLength = 16;

inline bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Settings compared by their bits: a NaN that was designed once is not a change the next time.
template <typename T>
bool differ(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof x) != 0;
}

}  // namespace eq_bank_detail
