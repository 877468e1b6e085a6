/*
 * Converts parameter values between the normalised form and units, and builds the constant table
 * of definitions. applyTaper and invertTaper clamp their input, run the formula of the taper kind
 * and clamp the result, so neither leaves its range even on NaN. The table starts as rows in
 * units; makeRecord turns each row into a record and uses invertTaper for the normalised default,
 * and buildDefinitions places the records by index. Nothing here changes once the table is built.
 */
#include "core/Parameters.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

float clampUnit(float n) {
  // A NaN from a broken caller or a degenerate range ends at 0, never escapes.
  if (!(n >= 0.0f)) return 0.0f;
  return n > 1.0f ? 1.0f : n;
}

float clampRange(float v, float a, float b) {
  // Written as a negated comparison so that NaN, which fails every comparison, ends at the
  // minimum.
  if (!(v >= a)) return a;
  return v > b ? b : v;
}

}  // namespace

float applyTaper(float normalised, float a, float b, std::int32_t kind) {
  const float n = clampUnit(normalised);
  float v;
  switch (kind) {
    case kTaperLinear:
      v = a + (b - a) * n;
      break;
    case kTaperExponential:
      // Equal steps of n multiply the value by equal ratios, so both ends must be nonzero and of
      // one sign. With 50..200, n = 0.5 gives 50 * exp(ln 4 * 0.5) = 100.
      v = a * std::exp(std::log(b / a) * n);
      break;
    case kTaperQuadratic:
      v = a + (b - a) * n * n;
      break;
    case kTaperCubic:
      v = a + (b - a) * n * n * n;
      break;
    // Cuts 0..1 into b - a + 1 equal cells, one per integer. With 0..2, n = 0.5 gives
    // floor(1.50001) = 1, while n = 1 gives 3 and relies on the final clamp to come back to 2.
    case kTaperInteger:
      // The small offset makes k / (b - a + 1) land inside its own cell despite rounding.
      v = static_cast<float>(std::floor(double(a) + (double(b) - a + 1.0) * n + 0.00001));
      break;
    // Rounds to a whole number, then drops to the multiple of six below it. With 6..48, n = 0.5
    // gives floor(28.0) = 28, less 28 mod 6 = 4, so 24.
    case kTaperStepSix: {
      const double k = std::floor(double(a) + (double(b) - a + 1.0) * n + 0.5);
      v = static_cast<float>(k - std::fmod(k, 6.0));
      break;
    }
    // With 0..1 the floor leaves 0 for everything below n = 1; only a full 1 switches on.
    case kTaperSwitch:
      v = std::floor(a + (b - a) * n);
      break;
    case kTaperStepTwelve: {
      const float k = std::floor(a + (b - a + 1.0f) * n);
      v = k - std::fmod(k, 12.0f);
      break;
    }
    // e runs from -1 to 1, and its cube is flattest at 0, so the finest resolution lies around the
    // middle of the range.
    case kTaperCentredCubic: {
      const double e = 2.0 * n - 1.0;
      v = static_cast<float>(double(a) + (double(b) - a) * (0.5 * e * e * e + 0.5));
      break;
    }
    case kTaperPowerOfTwo:
      v = static_cast<float>(
          std::floor(double(a) * std::exp2(std::floor(std::log(double(b) / a) * n / std::log(2.0)))));
      break;
    default:
      return 0.0f;
  }
  return clampRange(v, a, b);
}

// Inverts applyTaper. When a equals b the linear form divides 0 by 0, and clampUnit turns that NaN
// into 0.
float invertTaper(float value, float a, float b, std::int32_t kind) {
  const float v = clampRange(value, a, b);
  float n;
  switch (kind) {
    case kTaperLinear:
    case kTaperSwitch:
      n = (v - a) / (b - a);
      break;
    case kTaperExponential:
      n = std::log(v / a) / std::log(b / a);
      break;
    case kTaperQuadratic:
      n = std::sqrt((v - a) / (b - a));
      break;
    case kTaperCubic:
      n = std::cbrt((v - a) / (b - a));
      break;
    // Answers the lower edge of the value's cell, so the maximum does not map to 1: with 0..2, the
    // value 2 gives 2/3, which applyTaper turns back into 2.
    case kTaperInteger:
    case kTaperStepSix:
    case kTaperStepTwelve:
      n = (v - a) / (b - a + 1.0f);
      break;
    case kTaperCentredCubic: {
      const double e = 2.0 * (double(v) - a) / (double(b) - a) - 1.0;
      n = static_cast<float>(0.5 * (e < 0 ? -1.0 : 1.0) * std::cbrt(std::fabs(e)) + 0.5);
      break;
    }
    case kTaperPowerOfTwo:
      n = static_cast<float>(std::floor(std::log2(double(v) / a)) / std::log2(double(b) / a));
      break;
    default:
      return 0.0f;
  }
  return clampUnit(n);
}

namespace {

struct Row {
  const char* name;
  const char* label;
  float minimum;
  float maximum;
  float defaultValue;
  std::int32_t taper;
};

// Row i becomes parameter i, so the order here is the parameter numbering. Defaults are in units.
constexpr Row kGlobalRows[kNumGlobalParams] = {
    {"Bypass", "On/Off", 0, 1, 0, kTaperSwitch},  {"Gain", "dB", -36, 36, 0, kTaperLinear},
    {"Scale", "dB", -36, 36, 18, kTaperLinear},   {"Shift", "%", 50, 200, 100, kTaperExponential},
    {"Mode", "IIR/FIR", 0, 1, 0, kTaperInteger},  {"Parallel", "Off,Peaks,Shelves", 0, 2, 0, kTaperInteger},
    {"A/B", "", 0, 7, 0, kTaperInteger},          {"IRLength", "Samples", 0, 8, 3, kTaperInteger},
    {"IRWindow", "", 0, 15, 10, kTaperInteger},   {"IRWindowParam", "", 0, 1, 0.5f, kTaperLinear},
    {"IRPhase", "", 0, 7, 4, kTaperInteger},      {"IRPad", "", 0, 3, 0, kTaperInteger},
    {"D+Len", "Samples", 0, 6, 0, kTaperInteger}, {"MS State", "", 0, 15, 8, kTaperInteger},
};

// Names carry "%d" for the channel or band number.
constexpr Row kChannelRows[kParamsPerChannel] = {
    {"Channel %d Level", "Level", 0, 8, 1, kTaperCubic},
    {"Channel %d Phase", "Norm/Inv", 0, 1, 0, kTaperSwitch},
    {"Channel %d Mute", "Off/On", 0, 1, 0, kTaperSwitch},
    {"Channel %d Solo", "Off/On", 0, 1, 0, kTaperSwitch},
};

// The order must follow BandField, since the row number is used as the field.
constexpr Row kBandRows[kParamsPerBand] = {
    {"Band%d State", "Off/Byp/On", 0, 2, 0, kTaperInteger},
    {"Band%d Groups", "", 0, 255, 255, kTaperInteger},
    {"Band%d Type", "Peak/HPF/LSh/HSh/LPF/Notch", 1, 6, 1, kTaperInteger},
    {"Band%d Subtype", "", 1, 32, 1, kTaperInteger},
    {"Band%d Gain", "dB", -1, 1, 0, kTaperLinear},
    {"Band%d Frequency", "Hz", 10, 22000, 80, kTaperExponential},
    {"Band%d Q", "Q", 0.1f, 50, 0.707f, kTaperExponential},
    {"Band%d Shift", "%", -100, 100, 0, kTaperLinear},
    {"Band%d Slope", "dB", 6, 48, 18, kTaperStepSix},
    {"Band%d Phase", "%", -100, 100, 0, kTaperLinear},
};

// A number above 0 is printed into the name's "%d"; with 0 the name is copied as plain text.
// Longer texts are cut to fit with their NUL.
ParameterRecord makeRecord(const Row& row, int number) {
  ParameterRecord r{};
  if (number > 0)
    std::snprintf(r.name, sizeof r.name, row.name, number);
  else
    std::snprintf(r.name, sizeof r.name, "%s", row.name);
  std::snprintf(r.label, sizeof r.label, "%s", row.label);
  r.value = row.defaultValue;
  r.minimum = row.minimum;
  r.maximum = row.maximum;
  r.taper = row.taper;
  // Derived rather than listed, so the two forms of the default agree: a channel level of 1 in
  // 0..8 is cubic and gives cbrt(1/8) = 0.5.
  r.normalised = invertTaper(row.defaultValue, row.minimum, row.maximum, row.taper);
  return r;
}

// Names count from 1 while indices count from 0: band 1, field 5 lands at 46 + 10 + 5 = 61 as
// "Band2 Frequency".
std::array<ParameterRecord, kNumParams> buildDefinitions() {
  std::array<ParameterRecord, kNumParams> table{};
  for (int i = 0; i < kNumGlobalParams; ++i) table[i] = makeRecord(kGlobalRows[i], 0);
  for (int c = 0; c < kMaxChannels; ++c)
    for (int f = 0; f < kParamsPerChannel; ++f)
      table[channelParam(c, f)] = makeRecord(kChannelRows[f], c + 1);
  for (int b = 0; b < kMaxBands; ++b)
    for (int f = 0; f < kParamsPerBand; ++f) table[bandParam(b, f)] = makeRecord(kBandRows[f], b + 1);
  return table;
}

}  // namespace

const std::array<ParameterRecord, kNumParams>& ParameterDefinitionTable::table() {
  // A function-local static is initialised once, and threads that arrive during the first call
  // wait until it is complete.
  static const std::array<ParameterRecord, kNumParams> definitions = buildDefinitions();
  return definitions;
}
