#pragma once
// The meter mode word the editor gives every meter: the scale (bits 0-1: FS, K-12, K-14, K-20) and the
// peak hold (bits 2-3: five seconds, until clicked, off). Other bits mean nothing and are never read.
//
// Pure arithmetic; any thread.
#include <cstdint>

namespace MeterMode {

enum Scale : int32_t { kScaleFS = 0, kScaleK12 = 1, kScaleK14 = 2, kScaleK20 = 3 };
enum Hold : int32_t { kHoldFiveSeconds = 0, kHoldUntilClicked = 1, kHoldOff = 2 };

constexpr int32_t scale(int32_t word) { return word & 3; }
constexpr int32_t hold(int32_t word) { return (word >> 2) & 3; }
constexpr int32_t pack(int32_t scaleChoice, int32_t holdChoice) {
  return (holdChoice & 3) << 2 | (scaleChoice & 3);
}

}  // namespace MeterMode
