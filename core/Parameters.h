#pragma once
// The effect's parameters: their numbering, the record each one lives in, the constant table every
// instance starts from, and the tapers between the normalised value (0..1, the only form hosts, programs,
// presets and the editor store) and the value in units.
#include <array>
#include <atomic>
#include <cstdint>

#include "core/TagEnumeration.h"

constexpr int kNumGlobalParams = 14;
constexpr int kFirstChannelParam = 14;
constexpr int kParamsPerChannel = 4;
constexpr int kMaxChannels = 8;
constexpr int kFirstBandParam = 46;
constexpr int kParamsPerBand = 10;
constexpr int kMaxBands = 32;
static_assert(kFirstBandParam + kParamsPerBand * kMaxBands == kNumParams, "parameter numbering");
static_assert(kFirstChannelParam + kParamsPerChannel * kMaxChannels == kFirstBandParam,
              "parameter numbering");

// Field of a channel parameter (index = 14 + 4 x channel + field).
enum ChannelField : int { kChannelLevel = 0, kChannelPhase, kChannelMute, kChannelSolo };
// Field of a band parameter (index = 46 + 10 x band + field); getBandParameterKind answers it.
enum BandField : int {
  kBandState = 0,
  kBandGroups,
  kBandType,
  kBandSubtype,
  kBandGain,
  kBandFrequency,
  kBandQ,
  kBandShift,
  kBandSlope,
  kBandPhase,
};

constexpr int channelParam(int channel, int field) {
  return kFirstChannelParam + kParamsPerChannel * channel + field;
}
constexpr int bandParam(int band, int field) { return kFirstBandParam + kParamsPerBand * band + field; }

enum TaperKind : std::int32_t {
  kTaperLinear = 0,
  kTaperExponential = 1,
  kTaperQuadratic = 2,
  kTaperCubic = 3,
  kTaperInteger = 4,
  kTaperStepSix = 5,
  kTaperSwitch = 6,
  kTaperStepTwelve = 7,
  kTaperCentredCubic = 8,
  kTaperPowerOfTwo = 9,
};

// Names and labels hold at most 31 characters; every display text fits this size with its NUL.
constexpr int kParameterTextSize = 32;

struct ParameterRecord {
  char name[kParameterTextSize];
  char label[kParameterTextSize];  // unit or choice list, may be empty
  float value;                     // in units: the taper's output for the normalised value
  float minimum;
  float maximum;
  std::int32_t taper;
  float normalised;

  // value and normalised are written by whoever sets a parameter and read by every thread (host calls,
  // the audio thread's bypass test, the editor's idle); each is read and written whole.
  float loadValue() const {
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
  }
  float loadNormalised() const {
    return std::atomic_ref<float>(const_cast<float&>(normalised)).load(std::memory_order_relaxed);
  }
  void storeValue(float v) { std::atomic_ref<float>(value).store(v, std::memory_order_relaxed); }
  void storeNormalised(float n) { std::atomic_ref<float>(normalised).store(n, std::memory_order_relaxed); }
};

// Normalised -> units. n is clamped to 0..1 first and the result to minimum..maximum; unknown kinds give 0.
float applyTaper(float normalised, float minimum, float maximum, std::int32_t kind);
// Units -> normalised. The value is clamped to minimum..maximum first and the result to 0..1; unknown
// kinds give 0.
float invertTaper(float value, float minimum, float maximum, std::int32_t kind);

// The constant table of definitions: value holds the default in units, normalised its normalised form.
// Built on first use, so it is complete whenever anything reads it.
struct ParameterDefinitionTable {
  const ParameterRecord& operator[](int index) const { return table()[static_cast<std::size_t>(index)]; }
  const ParameterRecord* begin() const { return table().data(); }
  const ParameterRecord* end() const { return table().data() + kNumParams; }
  static constexpr int size() { return kNumParams; }
  static const std::array<ParameterRecord, kNumParams>& table();
};
inline constexpr ParameterDefinitionTable ParameterDefinitions{};
