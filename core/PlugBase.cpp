#include "core/PlugBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/WheelHook.h"
#include "dsp/SubtypeNames.h"

namespace {

void copyText(char* text, const char* source) {
  if (text) std::snprintf(text, kParameterTextSize, "%s", source);
}

}  // namespace

PlugBase::PlugBase(HostCallback host) : AudioEffectX(host, kNumPrograms, kNumParams) {
  setUniqueID(fourCharCode("Hlvs"));
  setNumInputs(2);
  setNumOutputs(2);
  canProcessReplacing();
  canDoubleReplacing();
  for (int i = 0; i < kNumParams; ++i) parameters_[static_cast<std::size_t>(i)] = ParameterDefinitions[i];

  // Such hosts hand the wheel to the effect themselves; a hook of our own would see every turn twice.
  char vendor[kHostStringSize] = {};
  if (getHostVendorString(vendor) && std::strcmp(vendor, "Steinberg") == 0) useWheelHook.store(false);
}

PlugBase::~PlugBase() = default;

void PlugBase::storeLiveParameter(std::int32_t index, float normalised) {
  ParameterRecord& r = record(index);
  r.storeNormalised(normalised);
  r.storeValue(applyTaper(normalised, r.minimum, r.maximum, r.taper));
}

void PlugBase::setParameter(std::int32_t index, float normalised) {
  if (isParameterIndex(index)) storeLiveParameter(index, normalised);
}

float PlugBase::getParameter(std::int32_t index) {
  return isParameterIndex(index) ? record(index).loadNormalised() : 0.0f;
}

float PlugBase::getParameterValue(std::int32_t index) {
  return isParameterIndex(index) ? record(index).loadValue() : 0.0f;
}

float PlugBase::getParameterDefault(std::int32_t index) {
  return isParameterIndex(index) ? ParameterDefinitions[index].normalised : 0.0f;
}

float PlugBase::normalisedToValue(std::int32_t index, float normalised) {
  if (!isParameterIndex(index)) return 0.0f;
  const ParameterRecord& r = record(index);
  return applyTaper(normalised, r.minimum, r.maximum, r.taper);
}

float PlugBase::valueToNormalised(std::int32_t index, float value) {
  if (!isParameterIndex(index)) return 0.0f;
  const ParameterRecord& r = record(index);
  return invertTaper(value, r.minimum, r.maximum, r.taper);
}

void PlugBase::getParameterName(std::int32_t index, char* text) {
  if (isParameterIndex(index)) copyText(text, record(index).name);
}

void PlugBase::getParameterLabel(std::int32_t index, char* text) {
  if (isParameterIndex(index)) copyText(text, record(index).label);
}

void PlugBase::getParameterDisplay(std::int32_t index, char* text) {
  getParameterDisplayText(index, text, false);
}

void PlugBase::getParameterDisplayText(std::int32_t index, char* text, bool asNote) {
  if (isParameterIndex(index))
    getParameterDisplayForValue(index, record(index).loadNormalised(), text, asNote);
}

void PlugBase::getParameterDisplayForValue(std::int32_t index, float normalised, char* text,
                                           bool /*asNote*/) {
  if (!isParameterIndex(index) || !text) return;
  const ParameterRecord& r = record(index);
  const float v = normalisedToValue(index, normalised);
  const int n = kParameterTextSize;
  switch (r.taper) {
    case kTaperInteger:
    case kTaperStepSix:
    case kTaperStepTwelve:
      std::snprintf(text, n, "%d %s", static_cast<int>(v), r.label);
      return;
    case kTaperSwitch:
      std::snprintf(text, n, "%s", v < 0.5f ? "Off" : "On");
      return;
    default:
      break;
  }
  if (std::strcmp(r.label, "Hz") == 0) {
    if (std::fabs(v) <= 1000.0f)
      std::snprintf(text, n, "%.0f Hz", v);
    else
      std::snprintf(text, n, "%.1f kHz", v / 1000.0f);
  } else if (std::strcmp(r.label, "dB") == 0) {
    std::snprintf(text, n, "%.2f dB", v);
  } else if (std::strcmp(r.label, "%") == 0) {
    std::snprintf(text, n, "%.0f %%", v);
  } else if (std::fabs(v) < 1000.0f) {
    std::snprintf(text, n, "%.2f %s", v, r.label);
  } else {
    std::snprintf(text, n, "%.0f %s", v, r.label);
  }
}

std::int32_t PlugBase::getParameterNumSteps(std::int32_t index) {
  if (!isParameterIndex(index)) return 0;
  const ParameterRecord& r = record(index);
  switch (r.taper) {
    case kTaperLinear:
    case kTaperExponential:
    case kTaperQuadratic:
    case kTaperCubic:
      return 0;
    case kTaperSwitch:
      return 1;
    default: {
      const int span = static_cast<int>(r.maximum - r.minimum);
      return span / getParameterStepDivisor(index) + 1;
    }
  }
}

std::int32_t PlugBase::getParameterStepDivisor(std::int32_t index) {
  if (!isParameterIndex(index)) return 1;
  switch (record(index).taper) {
    case kTaperStepTwelve:
      return 12;
    case kTaperStepSix:
      return 6;
    default:
      return 1;
  }
}

bool PlugBase::isParameterSwitch(std::int32_t) { return false; }

std::int32_t PlugBase::getBandParameterKind(std::int32_t index) {
  return index >= kFirstBandParam && index < kNumParams ? (index - kFirstBandParam) % kParamsPerBand : -1;
}

std::int32_t PlugBase::getBandOfParameter(std::int32_t index) {
  return index >= kFirstBandParam && index < kNumParams ? (index - kFirstBandParam) / kParamsPerBand : -1;
}

const char* const* PlugBase::getSubtypeNames(std::int32_t bandType, std::int32_t* count) {
  int n = 0;
  const char* const* names = subtypeNamesForBandType(bandType, &n);
  if (count) *count = n;
  return names;
}
