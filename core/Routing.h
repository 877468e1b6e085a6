#pragma once
// The effect's routing as one value: which channels each group drives, the groups' names (with the
// channel count they were made for) and the channel pairs processed as mid and side. The effect keeps one
// (PlugBaseJSON, which saves it with the state); the editor gets copies.
//
// Threads: a plain value; the effect's copy is read and written under the effect's lock.

#include <array>
#include <cstdint>
#include <string>

constexpr int kNumGroups = 8;

struct Routing {
  // Bit c of a mask is channel c; each group starts with its own channel.
  std::array<std::int32_t, kNumGroups> groupMasks{1, 2, 4, 8, 16, 32, 64, 128};
  std::array<std::string, kNumGroups> groupNames{};
  std::int32_t groupNameCount = 0;
  // Bit p: channels 2p and 2p + 1 are processed as mid and side.
  std::int32_t midSidePairs = 0;

  bool operator==(const Routing&) const = default;
};
