#pragma once
// The filter update's arithmetic, apart from the effect: from the live parameter values (in units, as the
// plain tapers give them) and a little effect state to everything the filter bank and the block
// processing are told. Pure functions, so the mapping can be checked case by case.
#include <array>
#include <cstdint>
#include <functional>

#include "core/Parameters.h"

// Routing groups: as many as there can be channels.
using GroupMasks = std::array<std::int32_t, kMaxChannels>;

// What of the effect, besides its parameters, the update depends on.
struct DspContext {
  std::int32_t numOutputs = 2;
  GroupMasks groupMasks{1, 2, 4, 8, 16, 32, 64, 128};
  std::int32_t listenBand = -1;  // the band AutoListen plays, -1 for none
  double midiFactor = 1.0;
  std::int32_t autoListenGain = 0;  // 0 the band's own, 1 +12 dB, 2 0 dB
  std::int32_t autoListenQ = 0;     // 0 the band's own, 1 Q 12
  bool muteMode = false;            // solo mutes the other channels
  std::int32_t updateRate = 20;     // clock steps per second in the impulse-response modes
};

struct BandSettings {
  std::int32_t channelMask;  // the channels the band acts on; the others are bypassed
  bool bypass;               // on the channels of its mask
  std::int32_t type;         // BandType of the filter model
  std::int32_t subtype;
  float gain;  // dB
  float frequency;
  float q;
  float shift;
  float phase;  // -1..1
  std::int32_t order;
};

struct DspSettings {
  std::array<BandSettings, kMaxBands> bands;
  std::int32_t listenMask = 0;
  std::array<double, kMaxChannels> channelGains{};
  std::int32_t soloMask = 0;
  std::int32_t pairMask = 0;  // bit p: channels 2p and 2p+1 are a mid/side pair
  std::int32_t parallel = 0;
  bool impulseResponse = false;  // the impulse-response setters apply, else the compensation length
  std::int32_t windowType = 0;
  float windowParameter = 0.0f;
  std::int32_t padding = 1;
  std::int32_t impulseLength = 8192;
  std::int32_t compensationLength = 64;  // set only when the mode uses it
  std::int32_t mode = 0;                 // BankMode
  std::int32_t rate = 40;                // clock steps per second of the redesign throttle
  bool linked = false;
};

using ParameterValues = std::array<float, kNumParams>;

// Band Type value 1..6 to the filter model's BandType, in normal use or while the band is listened to.
std::int32_t mapBandType(std::int32_t typeValue, bool listening);
// The channels a band's Groups value reaches: bit 7 is group 1 ... bit 0 group 8, over the first
// numOutputs groups.
std::int32_t channelMaskOfGroups(std::int32_t groupsValue, std::int32_t numOutputs,
                                 const GroupMasks& groupMasks);
// Pass filters take their order from the slope (6 dB per order); every other type is of second order.
std::int32_t orderOfSlope(std::int32_t typeValue, float slope);
float clampBandFrequency(double hz);
// The four low bits in reverse order (the stored form of the mid/side pairs and back); higher bits drop.
std::int32_t reversePairBits(std::int32_t value);
// The clock step of a millisecond time at `rate` steps per second; 64-bit, so no clock time overflows.
std::int64_t clockStep(std::int64_t rate, std::uint64_t ms);

DspSettings computeDspSettings(const ParameterValues& values, const DspContext& context);

// The editor's packed words, from its preference choices (section, name) -> the choice index (0 for a
// missing preference). Each field holds the index masked to its width; unlisted bits are 0.
using UIPrefLookup = std::function<std::int32_t(const char* section, const char* name)>;
// Layout: 0x1 graph, 0x2 strips, 0x4 channel meters, 0x8 master meters, 0x10 master meters small,
// 0x20 strips as text, 0x40 Subtype row, 0x80 Groups row, 0x100 Extra rows, 0x200 band Number,
// 0x400 Labels, 0x800 keyboard, 0x1000 meters by the graph, 0x2000 scale tray, 0x4000 subtype menu.
std::uint32_t packLayoutFlags(const UIPrefLookup& pref);
// The graph's display word (EQGraph::setDisplayFlags).
std::uint32_t packGraphDisplayFlags(const UIPrefLookup& pref);
// The graph's edit word (EQGraph::setEditFlags).
std::uint32_t packGraphEditFlags(const UIPrefLookup& pref);
// The meters' word: bits 0-1 the scale, bits 2-3 the peak hold.
std::int32_t packMeterMode(const UIPrefLookup& pref);
