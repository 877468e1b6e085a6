#pragma once
// What the plug-in library tells a host about its one effect: identifiers and names, the factory
// procedures, the page table, the host meters and one component per stem format.
#include <array>
#include <cstdint>

#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/AAX_Types.h"

inline constexpr const char* kHalvorstineEffectID = "com.quorvane.Halvorstine.aax";
inline constexpr const char* kHalvorstineManufacturer = "Quorvane";
inline constexpr const char* kHalvorstineName = "Halvorstine";
constexpr std::uint32_t kHalvorstinePackageVersion = 1;
constexpr AAX_CTypeID kHalvorstineManufacturerID = AAX_FourCC("QRVN");
constexpr AAX_CTypeID kHalvorstineProductID = AAX_FourCC("HVST");

struct StemFormatEntry {
  AAX_EStemFormat format;
  AAX_CTypeID nativeID;
  AAX_CTypeID audioSuiteID;
};

// Mono to 7.1, in the order they are described. Beyond stereo the codes are '0RT0' / '0AS0' with the
// channel count added to the last character.
inline constexpr std::array<StemFormatEntry, 8> kStemFormats = {{
    {AAX_StemFormat_Mono, AAX_FourCC("RTMN"), AAX_FourCC("ASMN")},
    {AAX_StemFormat_Stereo, AAX_FourCC("RTST"), AAX_FourCC("ASST")},
    {AAX_StemFormat_LCR, AAX_FourCC("0RT0") + 3, AAX_FourCC("0AS0") + 3},
    {AAX_StemFormat_LCRS, AAX_FourCC("0RT0") + 4, AAX_FourCC("0AS0") + 4},
    {AAX_StemFormat_5_0, AAX_FourCC("0RT0") + 5, AAX_FourCC("0AS0") + 5},
    {AAX_StemFormat_5_1, AAX_FourCC("0RT0") + 6, AAX_FourCC("0AS0") + 6},
    {AAX_StemFormat_7_0, AAX_FourCC("0RT0") + 7, AAX_FourCC("0AS0") + 7},
    {AAX_StemFormat_7_1, AAX_FourCC("0RT0") + 8, AAX_FourCC("0AS0") + 8},
}};

struct MeterEntry {
  AAX_CTypeID id;
  const char* name;
  std::int32_t type;
  std::int32_t orientation;
};

// The host's meters; the effect draws its own and never writes these.
inline constexpr std::array<MeterEntry, 6> kHostMeters = {{
    {AAX_FourCC("inml"), "LeftIn", 0, 0},
    {AAX_FourCC("inmr"), "RightIn", 0, 0},
    {AAX_FourCC("ouml"), "LeftOut", 1, 0},
    {AAX_FourCC("oumr"), "RightOut", 1, 0},
    {AAX_FourCC("grm1"), "GR1", 2, 0},
    {AAX_FourCC("grm2"), "GR2", 3, 0},
}};

AAX_Result describeEffect(AAX_IEffectDescriptor* effect);
// Fills the component for one stem format; the caller adds it to the effect.
AAX_Result describeStemFormat(AAX_EStemFormat format, AAX_IComponentDescriptor* component);
