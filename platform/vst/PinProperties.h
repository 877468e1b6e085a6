#pragma once
// What an effect tells a host about one of its input or output pins.
#include <cstdint>

enum PinFlags : std::int32_t {
  kPinIsActive = 1 << 0,
  kPinIsStereo = 1 << 1,
  kPinUseSpeaker = 1 << 2,
};

struct PinProperties {
  char label[64] = {};
  std::int32_t flags = 0;
  std::int32_t arrangementType = 0;
  char shortLabel[8] = {};
};
