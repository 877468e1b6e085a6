// The host extension of this library: what our own host program and tests ask of an instance beyond
// the AAX path, answered by the effect itself (its conversions, names, files and programs) and by the
// effect's own idle timer running on the host's rendered time.
#include "platform/aax/host/HostExtension.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DefaultBank.h"
#include "core/PlugDsp.h"
#include "core/TagEnumeration.h"
#include "core/TagRegistry.h"
#include "core/UIPrefsTree.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/win/Files.h"
#include "platform/win/UiLoop.h"
#include "ui/editor/PlugEd.h"

namespace {

AAXWrap_Parameters* adapterOf(void* instance) {
  return instance ? dynamic_cast<AAXWrap_Parameters*>(static_cast<AAX_IEffectParameters*>(instance))
                  : nullptr;
}

bool isListIndex(int32_t index) { return index >= 0 && index <= kMasterBypassIndex; }

int32_t copyText(const char* source, char* text, size_t capacity) {
  const size_t length = std::strlen(source);
  if (text && capacity > 0) {
    const size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(text, source, n);
    text[n] = 0;
  }
  return static_cast<int32_t>(length);
}

int32_t parameterIndex(void* instance, const char* name) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !name) return HALVORSTINE_HOST_BAD_ARGUMENT;
  for (int32_t i = 0; i < kNumParams; ++i) {
    char display[kParameterTextSize] = {};
    adapter->effect().getParameterName(i, display);
    const char* tag = tagNameAt(i);
    if (std::strcmp(name, display) == 0 || (tag && std::strcmp(name, tag) == 0)) return i;
  }
  return HALVORSTINE_HOST_UNKNOWN;
}

int32_t parameterLabel(void* instance, int32_t index, char* text, size_t capacity) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !isListIndex(index) || (!text && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  char label[kParameterTextSize] = {};
  if (index < kNumParams) adapter->effect().getParameterLabel(index, label);
  return copyText(label, text, capacity);
}

int32_t parameterTagName(void* instance, int32_t index, char* text, size_t capacity) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !isListIndex(index) || (!text && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  const char* tag = index < kNumParams ? tagNameAt(index) : nullptr;
  if (!tag) return HALVORSTINE_HOST_UNKNOWN;
  return copyText(tag, text, capacity);
}

int32_t valueToNormalised(void* instance, int32_t index, double value, double* normalised) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !isListIndex(index) || !normalised) return HALVORSTINE_HOST_BAD_ARGUMENT;
  if (index == kMasterBypassIndex || !std::isfinite(value)) return HALVORSTINE_HOST_REFUSED;
  *normalised = adapter->effect().valueToNormalised(index, static_cast<float>(value));
  return HALVORSTINE_HOST_OK;
}

int32_t loadStateFile(void* instance, const char* path, bool isPreset) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !path) return HALVORSTINE_HOST_BAD_ARGUMENT;
  std::vector<char> bytes;
  if (!readWholeFile(path, kMaxBankFileSize, bytes)) return HALVORSTINE_HOST_UNREADABLE;
  const int32_t size = static_cast<int32_t>(bytes.size());
  // The effect answers the size it took, and 0 (with its state as it was) for anything it refuses.
  if (size == 0 || adapter->effect().setChunk(bytes.data(), size, isPreset) != size)
    return HALVORSTINE_HOST_REFUSED;
  return HALVORSTINE_HOST_OK;
}

int32_t loadPresetFile(void* instance, const char* path) { return loadStateFile(instance, path, true); }
int32_t loadBankFile(void* instance, const char* path) { return loadStateFile(instance, path, false); }

int32_t programCount(void* instance) {
  return adapterOf(instance) ? kNumPrograms : HALVORSTINE_HOST_BAD_ARGUMENT;
}

int32_t setProgram(void* instance, int32_t program) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter) return HALVORSTINE_HOST_BAD_ARGUMENT;
  if (program < 0 || program >= kNumPrograms) return HALVORSTINE_HOST_UNKNOWN;
  adapter->effect().setProgram(program);
  return HALVORSTINE_HOST_OK;
}

int32_t programName(void* instance, int32_t program, char* text, size_t capacity) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || (!text && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  if (program < 0 || program >= kNumPrograms) return HALVORSTINE_HOST_UNKNOWN;
  char name[kProgramNameSize] = {};
  adapter->effect().getProgramNameIndexed(0, program, name);
  return copyText(name, text, capacity);
}

// The library's loop reads this clock once the host drives it; it outlives every use, as the library's
// statics do.
ManualUiClock& renderedClock() {
  static ManualUiClock clock;
  return clock;
}

int32_t setRenderedTime(void* instance, uint64_t milliseconds) {
  if (!adapterOf(instance)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  UiLoop& loop = UiLoop::get();
  ManualUiClock& clock = renderedClock();
  if (loop.manualClock() != &clock) {
    clock.set(milliseconds);
    // Restarts the idle timer's period at the host's time, so its ticks fall on the host's 10 ms grid.
    loop.setClock(&clock);
    loop.runDueTimers();
    return HALVORSTINE_HOST_OK;
  }
  const uint64_t now = clock.nowMs();
  if (milliseconds < now) return HALVORSTINE_HOST_REFUSED;
  loop.advanceBy(milliseconds - now);
  return HALVORSTINE_HOST_OK;
}

int32_t normalisedToValue(void* instance, int32_t index, double normalised, double* value) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !isListIndex(index) || !value) return HALVORSTINE_HOST_BAD_ARGUMENT;
  if (index == kMasterBypassIndex || !std::isfinite(normalised)) return HALVORSTINE_HOST_REFUSED;
  *value = adapter->effect().normalisedToValue(index, static_cast<float>(normalised));
  return HALVORSTINE_HOST_OK;
}

// The entry of a choice list ("Peak/HPF/LSh" or "Off,Peaks,Shelves") at position k; empty when the
// label is no list or has fewer entries.
std::string listEntry(const char* label, int k) {
  std::string list(label);
  if (list.find_first_of("/,") == std::string::npos || k < 0) return {};
  std::size_t from = 0;
  for (int i = 0; i < k; ++i) {
    from = list.find_first_of("/,", from);
    if (from == std::string::npos) return {};
    ++from;
  }
  return list.substr(from, list.find_first_of("/,", from) - from);
}

int32_t valueName(void* instance, int32_t index, double normalised, char* text, size_t capacity) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !isListIndex(index) || (!text && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  if (index == kMasterBypassIndex || !std::isfinite(normalised)) return HALVORSTINE_HOST_REFUSED;
  PlugBaseJSON& effect = adapter->effect();
  const float n = static_cast<float>(normalised);
  char display[kParameterTextSize] = {};
  effect.getParameterDisplayForValue(index, n, display, false);
  std::string name = display;
  // A stepped value shows as "2 Peak/HPF/LSh": its number and the whole list of choices.
  char label[kParameterTextSize] = {};
  effect.getParameterLabel(index, label);
  // Steps count from the parameter's lowest value (types and subtypes from 1).
  const int step = static_cast<int>(effect.normalisedToValue(index, n)) -
                   static_cast<int>(effect.normalisedToValue(index, 0.0f));
  if (effect.getBandParameterKind(index) == kBandSubtype) {
    const int band = effect.getBandOfParameter(index);
    const int type = static_cast<int>(effect.getParameterValue(bandParam(band, kBandType)));
    int32_t count = 0;
    const char* const* names = PlugBase::getSubtypeNames(mapBandType(type, false), &count);
    if (names && step >= 0 && step < count) name = names[step];
  } else if (const std::string entry = listEntry(label, step);
             !entry.empty() && name.find(label) != std::string::npos) {
    name = entry;
  }
  // A number without a list ("10 ") is the number alone.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return copyText(name.c_str(), text, capacity);
}

int32_t currentProgram(void* instance) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  return adapter ? adapter->effect().getProgram() : HALVORSTINE_HOST_BAD_ARGUMENT;
}

int32_t stateChunk(void* instance, int32_t isPreset, uint8_t* data, size_t capacity) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || (!data && capacity > 0)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  void* chunk = nullptr;
  // The effect's own buffer, valid until its next getChunk; copied out at once on this thread.
  const int32_t size = adapter->effect().getChunk(&chunk, isPreset != 0);
  if (size <= 0 || !chunk) return HALVORSTINE_HOST_REFUSED;
  if (data && capacity > 0) std::memcpy(data, chunk, std::min(static_cast<size_t>(size), capacity));
  return size;
}

// A whole number in int range, nothing else around it.
bool wholeNumber(const std::string& text, int32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  std::size_t used = 0;
  try {
    const long long n = std::stoll(text, &used, 10);
    if (used != text.size() || n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int32_t>(n);
  } catch (const std::exception&) {
    return false;
  }
  return !std::isspace(static_cast<unsigned char>(text.front()));
}

int32_t uiPreferenceMessage(PlugEd& editor, const char* path, const char* choice) {
  const char* slash = std::strchr(path, '/');
  if (!slash || !choice) return HALVORSTINE_HOST_BAD_ARGUMENT;
  const std::string section(path, slash);
  const char* name = slash + 1;
  const int32_t index = uiPrefChoiceIndex(editor.uiPrefs.get(), section.c_str(), name, choice);
  if (index < 0) return HALVORSTINE_HOST_UNKNOWN;
  editor.setUIPref(section.c_str(), name, index);
  editor.applyUIPrefs();
  return HALVORSTINE_HOST_OK;
}

int32_t guiMessage(PlugEd& editor, const char* tagText, const char* valueText) {
  if (!valueText) return HALVORSTINE_HOST_BAD_ARGUMENT;
  int32_t tag = tagNumberOf(tagText);
  if (tag < 0 && !wholeNumber(tagText, tag)) return HALVORSTINE_HOST_UNKNOWN;
  if (tag < kGUIEQGraph || !tagName(tag)) return HALVORSTINE_HOST_UNKNOWN;
  char* end = nullptr;
  const double value = std::strtod(valueText, &end);
  if (end == valueText || *end != '\0' || !std::isfinite(value)) return HALVORSTINE_HOST_BAD_ARGUMENT;
  // A control of that tag, as the layout would have made it, reporting its value.
  VSTGUI::CControl* control = new VSTGUI::CControl(VSTGUI::CRect(0, 0, 1, 1), &editor, tag);
  control->setValue(static_cast<float>(value));
  editor.valueChanged(control);
  control->forget();
  return HALVORSTINE_HOST_OK;
}

int32_t pointerMessage(PlugEd& editor, const char* point) {
  const char* comma = std::strchr(point, ',');
  int32_t x = 0, y = 0;
  if (!comma || !wholeNumber(std::string(point, comma), x) || !wholeNumber(comma + 1, y))
    return HALVORSTINE_HOST_BAD_ARGUMENT;
  editor.getFrame()->platformMouseMoved(VSTGUI::CPoint(x, y), 0);
  return HALVORSTINE_HOST_OK;
}

int32_t editorMessage(void* instance, int32_t kind, const char* name, const char* text) {
  AAXWrap_Parameters* adapter = adapterOf(instance);
  if (!adapter || !name) return HALVORSTINE_HOST_BAD_ARGUMENT;
  auto* editor = dynamic_cast<PlugEd*>(adapter->effect().getEditor());
  if (!editor || !editor->isOpen() || !editor->getFrame()) return HALVORSTINE_HOST_REFUSED;
  switch (kind) {
    case HALVORSTINE_EDITOR_UI_PREFERENCE:
      return uiPreferenceMessage(*editor, name, text);
    case HALVORSTINE_EDITOR_GUI_MESSAGE:
      return guiMessage(*editor, name, text);
    case HALVORSTINE_EDITOR_POINTER:
      return pointerMessage(*editor, name);
    default:
      return HALVORSTINE_HOST_BAD_ARGUMENT;
  }
}

const HalvorstineHostCalls kHostCalls = {
    HALVORSTINE_HOST_EXTENSION_VERSION,
    sizeof(HalvorstineHostCalls),
    parameterIndex,
    parameterLabel,
    parameterTagName,
    valueToNormalised,
    loadPresetFile,
    loadBankFile,
    programCount,
    setProgram,
    programName,
    setRenderedTime,
    normalisedToValue,
    valueName,
    currentProgram,
    stateChunk,
    editorMessage,
};

}  // namespace

extern "C" const HalvorstineHostCalls* HalvorstineHostExtension() { return &kHostCalls; }
