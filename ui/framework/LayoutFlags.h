#pragma once
// The bits of the editor's LayoutFlags word, packed from the "Layout" and "BandStrips" preferences: which
// sections show and how the band strips and meters are drawn. Bits not named here are 0.
//
// Constants only; any thread.
#include <cstdint>

namespace LayoutFlags {

inline constexpr uint32_t kGraph = 0x1;
inline constexpr uint32_t kStrips = 0x2;
inline constexpr uint32_t kChannelMeters = 0x4;
inline constexpr uint32_t kMasterMeters = 0x8;
inline constexpr uint32_t kSmallMasterMeters = 0x10;
inline constexpr uint32_t kTextStrips = 0x20;
inline constexpr uint32_t kSubtypeRow = 0x40;
inline constexpr uint32_t kGroupsRow = 0x80;
inline constexpr uint32_t kExtraRow = 0x100;
inline constexpr uint32_t kNumberRow = 0x200;
inline constexpr uint32_t kLabels = 0x400;
inline constexpr uint32_t kKeyboard = 0x800;
inline constexpr uint32_t kMetersByGraph = 0x1000;
inline constexpr uint32_t kScaleTray = 0x2000;
inline constexpr uint32_t kSubtypeMenu = 0x4000;

// Either kind of meter is shown.
inline constexpr uint32_t kAnyMeters = kChannelMeters | kMasterMeters;

}  // namespace LayoutFlags
