/*
 * Runs the life of an effect instance and links host, editor, settings and audio engine. Parameter
 * and program changes go through the base classes under the effect's recursive lock, and updateDsp
 * carries the stored values to the filter bank. Audio calls go to the block frame, which calls
 * back for the bank's processing. Work that must not run on the audio thread, such as MIDI
 * transposition, latency reports and deferred redesigns, waits for onTimer. Values shown to the
 * user pass through normalisedToValue, which applies gain scale, frequency shift and MIDI factor
 * to the stored band values.
 */
#include "core/Plug.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/AudioProcessed.h"
#include "core/GlobalSettings.h"
#include "core/InstanceRegistry.h"
#include "core/TagRegistry.h"
#include "platform/win/Resources.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Cuts the text to kHostStringSize including the NUL; a null destination is ignored.
void copyHostString(char* text, const char* source) {
  if (text) std::snprintf(text, kHostStringSize, "%s", source);
}

// Channel fields repeat every four indices from 14, so index 18 gives (18 - 14) % 4 = 0, the level
// of the second channel.
bool isChannelLevel(std::int32_t index) {
  return index >= kFirstChannelParam && index < kFirstBandParam &&
         (index - kFirstChannelParam) % kParamsPerChannel == kChannelLevel;
}

// "A4+0": the nearest note and its distance in cents.
void noteName(double hz, char* text) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // Zero, negative, NaN and infinite frequencies have no logarithm to work with and are named as
  // 440 Hz.
  if (!(hz > 0.0) || !std::isfinite(hz)) hz = 440.0;
  const double x = std::log2(hz / 440.0);
  // w is the nearest A in octaves from 440 Hz, which leaves s between -6 and 6 semitones from that
  // A; m is the nearest whole semitone.
  const double w = std::floor(x + 0.5);
  const double s = (x - w) * 12.0;
  const double m = std::floor(s + 0.5);
  const int cents = static_cast<int>(std::floor((s - m) * 100.0 + 0.5));
  // Octave numbers change at C, three semitones above A, hence the extra 1. For about 261.63 Hz, w
  // = -1 and m = 3, so the octave is -1 + 4 + 1 = 4 and the name index (3 + 21) % 12 = 0: C4.
  const int octave = static_cast<int>(w) + 4 + (m >= 3.0 ? 1 : 0);
  const int name = ((static_cast<int>(m) + 21) % 12 + 12) % 12;
  std::snprintf(text, kParameterTextSize, "%s%d%+02d", kNames[name], octave, cents);
}

}  // namespace

// The order matters. The editor is created before the settings are applied, because
// applyGlobalSettings and readUISettings reach it through its hooks; the built-in defaults are
// read before they are applied; and the default bank is loaded before resume pushes the parameters
// into the filters. Joining the idle timer comes last, so no tick meets a half-built effect.
Plug::Plug(HostCallback host) : PlugBaseJSON(host) {
  tagRegistry();
  updateChannelNames();
  prepareBuffers(1024, getNumOutputs());
  setABParameter(kABBank);
  joinInstanceRegistry();
  createEditor();
  readDefaultSettings();
  applyGlobalSettings();
  readUISettings();
  loadDefaultBank();
  if (!defaultBankExists()) {
    if (PlugEditorHooks* hooks = editorHooks()) hooks->openWizardAtFirstOpening();
    ensureDefaultBankFolder();
  }
  // Resume ends in a forced update, so an update deferred during loading has nothing left to do
  // and its flag is cleared below.
  resume();
  {
    Guard guard(effectLock());
    deferredUpdate_ = false;
  }
  joinIdleTimer();
}

Plug::~Plug() {
  // No tick may reach a half-destroyed effect, and no other instance may list it.
  leaveIdleTimer();
  leaveInstanceRegistry();
  // Tested after this instance has left the registry, so a count of 0 means it was the last one
  // and nobody else needs the shared audio.
  if (instanceRegistry().instanceCount() == 0) clearAudioProcessed();
  // The editor points at this effect and at its members; the kit base would delete it only after they are
  // gone.
  setEditor(nullptr);
  prepareBuffers(0, 0);
}

// Leaves the effect without an editor when there is no factory or the factory returns null.
// Otherwise ownership passes to the base as a raw pointer.
void Plug::createEditor() {
  if (PlugEditorFactory factory = plugEditorFactory()) {
    std::unique_ptr<AEffEditor> editor = factory(*this);
    if (editor) setEditor(editor.release());
  }
}

// Answers null both without an editor and for an editor that does not implement the hooks, so
// every caller has to test the result.
PlugEditorHooks* Plug::editorHooks() { return dynamic_cast<PlugEditorHooks*>(getEditor()); }

void Plug::writeEditorState(JSONValue* root, bool isPreset) {
  if (PlugEditorHooks* hooks = editorHooks()) hooks->writeState(root, isPreset);
}

void Plug::readEditorState(const JSONValue* root, bool isPreset) {
  if (PlugEditorHooks* hooks = editorHooks()) hooks->readState(root, isPreset);
}

void Plug::editorProgramChanged(std::int32_t program) {
  if (PlugEditorHooks* hooks = editorHooks()) hooks->programChanged(program);
}

void Plug::readDefaultSettings() {
  const ResourceEntry* resource = findResource("defaults", "json");
  if (!resource) return;
  const char* data = static_cast<const char*>(loadResource(resource));
  if (!data) return;
  // Resource data carries a length and need not end in a NUL, so it is copied into a string before
  // being passed on as a C string.
  const std::string text(data, sizeofResource(resource));
  globalSettings().init(text.c_str());
}

void Plug::resume() {
  Guard guard(effectLock());
  wantEvents();
  applyGlobalSettings();
  // updateChannelNames resets the group names, so it runs only when the channel count has changed;
  // otherwise existing names survive a resume.
  if (channelCount() != getGroupNameCount()) updateChannelNames();
  // Channels first: the bank's new filters start at 44100 Hz.
  bank_.setChannels(channelCount());
  prepareBuffers(getBlockSize(), getNumOutputs());
  setHostChannelMap();
  // Ends AutoListen before the forced update below, so the new design does not start with a band
  // still singled out.
  listenBand_ = -1;
  bank_.setSampleRate(sampleRate);
  frame_.setBallistics(frame_.getBallisticType(), sampleRate);
  wantEvents();
  updateDsp(true);
  // After the update: the meters, rings and delay lines start empty and the smoothed gains start at the
  // targets just set, so a resumed effect starts without a ramp.
  frame_.resetState();
}

void Plug::setSampleRate(float rate) {
  Guard guard(effectLock());
  // A host value that is no rate keeps the one in use.
  if (rate > 0.0f && std::isfinite(rate)) sampleRate = rate;
  // Hosts set the channel count before the rate; the buffers follow it here, off the audio thread.
  prepareBuffers(getBlockSize(), getNumOutputs());
  updateDsp(false);
}

void Plug::prepareBuffers(std::int32_t blockSize, std::int32_t channels) {
  // Pieces never exceed kMaxPiece samples, so no buffer needs more; a block size of 0 is no size from a
  // host (only the destructor's (0, 0) frees the buffers).
  if (channels != 0 && (blockSize <= 0 || blockSize > BlockFrame::kMaxPiece))
    blockSize = BlockFrame::kMaxPiece;
  frame_.prepareBuffers(blockSize, channels);
}

void Plug::processReplacing(float** inputs, float** outputs, std::int32_t frames) {
  frame_.processReplacing(inputs, outputs, getNumInputs(), getNumOutputs(), frames);
}

void Plug::processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames) {
  frame_.processDoubleReplacing(inputs, outputs, getNumInputs(), getNumOutputs(), frames);
}

void Plug::process(float** inputs, float** outputs, std::int32_t frames) {
  processReplacing(inputs, outputs, frames);
}

void Plug::setParameter(std::int32_t index, float normalised) {
  Guard guard(effectLock());
  PlugBase::setParameter(index, normalised);
  // The normalised band values have not moved; only their conversion in normalisedToValue has. The
  // new scale or shift must therefore be stored before the editor is sent the same values again.
  if (index == kScale) resendBandValues(kBandGain);
  if (index == kFShift) resendBandValues(kBandFrequency);
}

// Talks to the editor directly, so the host sees no edits and no parameter is stored again.
void Plug::resendBandValues(std::int32_t field) {
  AEffEditor* editor = getEditor();
  if (!editor) return;
  for (int b = 0; b < kMaxBands; ++b)
    editor->setParameter(bandParam(b, field), getParameter(bandParam(b, field)));
}

void Plug::setParameterAutomated(std::int32_t index, float normalised) {
  Guard guard(effectLock());
  // An index out of range must not reach the gestures_ array; it takes the plain path, with no
  // gesture and no automation message.
  if (!isParameterIndex(index)) {
    setParameter(index, normalised);
    return;
  }
  // The gesture opens before the value changes, and the value is stored before the host is told,
  // so a host that reads the parameter back during the call finds the new value.
  if (!gestures_[static_cast<std::size_t>(index)]) beginEdit(index);
  setParameter(index, normalised);
  callHost(kHostAutomate, index, 0, nullptr, normalised);
}

void Plug::setProgram(std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  Guard guard(effectLock());
  PlugBase::setProgram(program);
  if (PlugEditorHooks* hooks = editorHooks()) hooks->programChanged(program);
  updateDsp(true);
}

void Plug::loadABSlot(std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return;
  Guard guard(effectLock());
  PlugBase::loadABSlot(slot);
  updateDsp(true);
}

bool Plug::beginEdit(std::int32_t index) {
  Guard guard(effectLock());
  // Stands before the gesture test, so a repeated begin on an open gesture can still choose the
  // band. Once a band is chosen, later gestures cannot replace it until it is released.
  if (autoListenArmed_ && listenBand_ < 0) {
    const std::int32_t kind = getBandParameterKind(index);
    if (kind == kBandFrequency || (kind == kBandQ && !autoListenIgnoresQ_)) {
      listenBand_ = getBandOfParameter(index);
      updateDsp(false);
    }
  }
  // A second begin is refused here, so the base sees one begin for each gesture.
  if (!isParameterIndex(index) || gestures_[static_cast<std::size_t>(index)]) return false;
  gestures_[static_cast<std::size_t>(index)] = true;
  return PlugBase::beginEdit(index);
}

bool Plug::endEdit(std::int32_t index) {
  Guard guard(effectLock());
  const std::int32_t kind = getBandParameterKind(index);
  // Listening stops only for a gesture that could have started it on the same band: ending a gain
  // gesture on the listened band leaves it on.
  if (listenBand_ >= 0 && listenBand_ == getBandOfParameter(index) &&
      (kind == kBandFrequency || (kind == kBandQ && !autoListenIgnoresQ_))) {
    listenBand_ = -1;
    if (AEffEditor* editor = getEditor()) editor->setParameter(index, getParameter(index));
  }
  if (!isParameterIndex(index) || !gestures_[static_cast<std::size_t>(index)]) return false;
  gestures_[static_cast<std::size_t>(index)] = false;
  return PlugBase::endEdit(index);
}

bool Plug::setBypass(bool on) {
  setParameter(kBypass, on ? 1.0f : 0.0f);
  return true;
}

bool Plug::getVendorString(char* text) {
  copyHostString(text, kVendorName);
  return text != nullptr;
}

bool Plug::getProductString(char* text) {
  copyHostString(text, kProductName);
  return text != nullptr;
}

// Accepts either spelling of the first code together with "Whee", and answers 1 only if the editor
// used the wheel turn.
std::intptr_t Plug::vendorSpecific(std::int32_t a, std::intptr_t b, void*, float value) {
  AEffEditor* editor = getEditor();
  if (!editor) return 0;
  if ((a == fourCharCode("stCA") || a == fourCharCode("stCa")) && b == fourCharCode("Whee"))
    return editor->onWheel(value) ? 1 : 0;
  return 0;
}

std::int32_t Plug::canDo(const char* text) {
  if (!text) return 0;
  for (const char* can : {"bypass", "receiveVstEvents", "receiveVstMidiEvent"})
    if (std::strcmp(text, can) == 0) return 1;
  return 0;
}

// Turns the stored value into the effective one. A band gain at 0.75 is 0.5 in its -1..1 range and
// 9 dB with a scale of 18; a band at 80 Hz with a shift of 200 % and a MIDI factor of 1 shows 160
// Hz.
float Plug::normalisedToValue(std::int32_t index, float normalised) {
  const float v = PlugBase::normalisedToValue(index, normalised);
  switch (getBandParameterKind(index)) {
    case kBandGain:
      return v * getParameterValue(kScale);
    case kBandFrequency:
      return static_cast<float>(double(v) * double(getParameterValue(kFShift)) * 0.01 *
                                getMidiFrequencyFactor());
    case kBandQ: {
      Guard guard(effectLock());
      return showTrueQ_ ? static_cast<float>(bank_.getTrueQ(v, getBandOfParameter(index))) : v;
    }
    default:
      return v;
  }
}

// Undoes the scale and shift before the base applies the inverse taper: 9 dB at a scale of 18
// becomes 0.5, which normalises to 0.75.
float Plug::valueToNormalised(std::int32_t index, float value) {
  switch (getBandParameterKind(index)) {
    case kBandGain: {
      const float scale = getParameterValue(kScale);
      // With a scale of 0 each stored gain shows as 0 dB, so no division can recover one; the
      // centre, 0, is stored.
      value = scale == 0.0f ? 0.0f : value / scale;
      break;
    }
    case kBandFrequency: {
      const double factor = double(getParameterValue(kFShift)) * 0.01 * getMidiFrequencyFactor();
      if (factor > 0.0) value = static_cast<float>(double(value) / factor);
      break;
    }
    default:
      break;
  }
  return PlugBase::valueToNormalised(index, value);
}

bool Plug::isParameterSwitch(std::int32_t index) {
  return isParameterIndex(index) && record(index).taper == kTaperSwitch;
}

void Plug::getParameterDisplayForValue(std::int32_t index, float normalised, char* text, bool asNote) {
  if (!isParameterIndex(index) || !text) return;
  const int n = kParameterTextSize;
  const ParameterRecord& r = record(index);
  // The value straight from the taper, without scale, shift or MIDI factor; the choice lists and
  // levels below need it in this form.
  const float plain = PlugBase::normalisedToValue(index, normalised);
  const int k = static_cast<int>(plain);
  if (index == kIRLength) {
    // The shift count is held to 0..8, giving 1024 to 262144; the default of 3 shows 8192.
    std::snprintf(text, n, "%d", 1024 << (k < 0 ? 0 : k > 8 ? 8 : k));
    return;
  }
  // Zero means off, so the sizes start at 8 << 1 = 16 and end at 8 << 6 = 512.
  if (index == kDPlusLen) {
    if (plain == 0.0f)
      std::snprintf(text, n, "Off");
    else
      std::snprintf(text, n, "%d", 8 << (k < 0 ? 0 : k > 6 ? 6 : k));
    return;
  }
  if (index == kIRPad) {
    std::snprintf(text, n, "%d", 1 << (k < 0 ? 0 : k > 3 ? 3 : k));
    return;
  }
  if (isChannelLevel(index)) {
    // Levels are linear, and anything under -120 dB, zero included, shows a dash instead of the
    // logarithm of zero. The maximum of 8 shows 18.1.
    if (plain < 0.000001f)
      std::snprintf(text, n, "-");
    else
      std::snprintf(text, n, "%.1f", 20.0 * std::log10(double(plain)));
    return;
  }
  if (r.taper == kTaperInteger || r.taper == kTaperStepSix || r.taper == kTaperSwitch) {
    PlugBase::getParameterDisplayForValue(index, normalised, text, asNote);
    return;
  }
  // From here on the text shows the effective value, so a band's display follows the gain scale,
  // frequency shift and MIDI factor.
  const float v = normalisedToValue(index, normalised);
  const bool hz = std::strcmp(r.label, "Hz") == 0;
  if (asNote && hz) {
    noteName(v, text);
    return;
  }
  const bool simple = isSimpleNumberFormat();
  const std::int32_t kind = getBandParameterKind(index);
  if (kind == kBandGain) {
    std::snprintf(text, n, simple ? "%.1f %s" : "%.2f %s", v, r.label);
  } else if (kind == kBandFrequency) {
    // 2500 Hz reads "2500 Hz" in the full format and "2.50 kHz" in the simple one.
    if (!simple)
      std::snprintf(text, n, "%.0f Hz", v);
    else if (std::fabs(v) <= 1000.0f)
      std::snprintf(text, n, "%.1f Hz", v);
    else
      std::snprintf(text, n, "%.2f kHz", v / 1000.0f);
  } else if (hz) {
    if (std::fabs(v) <= 1000.0f)
      std::snprintf(text, n, simple ? "%.0f Hz" : "%.1f Hz", v);
    else if (simple)
      std::snprintf(text, n, "%.1f kHz", v / 1000.0f);
    else
      std::snprintf(text, n, "%.0f Hz", v);
  } else if (std::strcmp(r.label, "dB") == 0) {
    std::snprintf(text, n, simple ? "%.1f dB" : "%.2f dB", v);
  } else if (std::strcmp(r.label, "%") == 0) {
    std::snprintf(text, n, "%.0f %%", v);
  } else if (std::fabs(v) < 1000.0f) {
    std::snprintf(text, n, "%.2f %s", v, r.label);
  } else {
    std::snprintf(text, n, "%.0f %s", v, r.label);
  }
}

void Plug::onTimer() {
  Guard guard(effectLock());
  // The exchange reads and clears the flag in one step, so a note arriving while the transposition
  // runs sets it again and is handled at the next tick.
  if (transpositionPending_.exchange(false, std::memory_order_acq_rel)) carryOutTransposition();
  updateLatency();
  if (deferredUpdate_) updateDsp(false);
}

void Plug::updateLatency() {
  Guard guard(effectLock());
  const std::int32_t latency = bank_.getLatency();
  // Without this test every timer tick would send the host an ioChanged. The new delay is set
  // before that call, so the host can read it while responding.
  if (latency == getInitialDelay()) return;
  setInitialDelay(latency);
  ioChanged();
}

void Plug::applyGlobalSettings() {
  Guard guard(effectLock());
  GlobalSettings& settings = globalSettings();
  static constexpr std::int32_t kRates[3] = {10, 20, 40};
  const int throttle = settings.get("FFT Update throttle");
  // Settings outside 0..2 are pulled to the nearest entry, so a stray stored value cannot index
  // past the table.
  updateRate_ = kRates[throttle < 0 ? 0 : throttle > 2 ? 2 : throttle];
  // The lower threshold is linear and lies 0.1 dB below full scale.
  clipThreshold_ = settings.get("Clip threshold") == 1 ? 0.988553 : 1.0;
  autoListenGain_ = settings.get("AutoListen Gain");
  autoListenQ_ = settings.get("AutoListen Q");
  autoListenIgnoresQ_ = settings.get("AutoListen Ignores Q") != 0;
  autoListenEnabled_ = settings.get("AutoListen Disabled") == 0;
  midiDisabled_.store(settings.get("MIDI Disabled") != 0, std::memory_order_relaxed);
  soloMode_ = settings.get("Solo Mode");
  // Mute mode and select mode are exact opposites: a setting of 1 gives mute, and any other value
  // gives select.
  muteMode_ = soloMode_ == 1;
  selectMode_ = soloMode_ != 1;
  setABNotify(settings.get("A/B Automation") != 0);
  // The block processing takes these at once; the editor changes them without an update.
  frame_.setClipThreshold(clipThreshold_);
  frame_.setSelectMode(selectMode_);
  // Called last, so the editor finds the new values already in place when it asks for them.
  if (PlugEditorHooks* hooks = editorHooks()) hooks->globalPrefsChanged();
}

void Plug::readUISettings() {
  Guard guard(effectLock());
  PlugEditorHooks* hooks = editorHooks();
  // Without hooks there are no preferences to read, and the current values stay as they are.
  if (!hooks) return;
  simpleNumbers_ = hooks->getUIPreference("Misc", "Number format") != 0;
  // The meters' attack and release follow the type at the current rate.
  frame_.setBallistics(hooks->getUIPreference("Meters", "Ballistic Type"), sampleRate);
  showTrueQ_ = hooks->getUIPreference("Misc", "Show True Q") != 0;
  const int bend = hooks->getUIPreference("Misc", "MIDI Bend Range");
  // Settings count from 0, so 1 gives 2/12 and 11 gives 1.0; 12 is a case of its own and gives 2.0
  // instead of 13/12.
  bendRange_.store(bend == 12 ? 2.0 : (bend + 1) / 12.0, std::memory_order_relaxed);
}

void Plug::setAutoListenArmed(bool on) {
  Guard guard(effectLock());
  autoListenArmed_ = on && autoListenEnabled_;
}

// This getter and those down to isShowTrueQ lock because they read plain fields that other threads
// write under the same lock. The mutex is recursive, so code already holding it may call them.
bool Plug::isAutoListenActive() {
  Guard guard(effectLock());
  return listenBand_ >= 0;
}

std::int32_t Plug::getListenBand() {
  Guard guard(effectLock());
  return listenBand_;
}

std::int32_t Plug::getUpdateRate() {
  Guard guard(effectLock());
  return updateRate_;
}

double Plug::getClipThreshold() {
  Guard guard(effectLock());
  return clipThreshold_;
}

bool Plug::isMuteMode() {
  Guard guard(effectLock());
  return muteMode_;
}

bool Plug::isSimpleNumberFormat() {
  Guard guard(effectLock());
  return simpleNumbers_;
}

bool Plug::isShowTrueQ() {
  Guard guard(effectLock());
  return showTrueQ_;
}

std::int32_t Plug::getMeterBallisticType() { return frame_.getBallisticType(); }
