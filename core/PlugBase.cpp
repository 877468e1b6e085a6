/*
 * Keeps an effect's parameters, programs and A/B slots in step and tells host, editor and DSP
 * about changes. A parameter write ends in setParameter, which mirrors the value into the live
 * table, the current program and the current slot. Loading a program or slot is a run of such
 * writes inside a LoadingScope, with the new index made current first. Undo and redo replay
 * recorded values along the same path through reportToHost. Writers hold the recursive lock_,
 * while the live value getters read without it.
 */
#include "core/PlugBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/IdleTimer.h"
#include "core/InstanceRegistry.h"
#include "core/WheelHook.h"
#include "dsp/SubtypeNames.h"

namespace {

void copyText(char* text, const char* source) {
  if (text) std::snprintf(text, kParameterTextSize, "%s", source);
}

// Writes exactly size bytes whatever the length of the source, since strncpy pads a short name
// with zeros. A longer one is cut, and strncpy then leaves no terminator, so the last byte is set
// by hand. The size must be at least 1.
void copyName(char* target, std::size_t size, const char* source) {
  std::strncpy(target, source, size - 1);
  target[size - 1] = 0;
}

}  // namespace

ProgramRecord::ProgramRecord() : name{"-"} {
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<std::size_t>(i)] = ParameterDefinitions[i].normalised;
}

PlugBase::PlugBase(HostCallback host) : AudioEffectX(host, kNumPrograms, kNumParams) {
  // Hosts recognise a plug-in by this number when they reopen a project, so it has to stay the
  // same.
  setUniqueID(fourCharCode("Hlvs"));
  setNumInputs(2);
  setNumOutputs(2);
  canProcessReplacing();
  canDoubleReplacing();
  // Programs and slots start from the same definitions through their constructor, so all three
  // stores agree before the first write.
  for (int i = 0; i < kNumParams; ++i) parameters_[static_cast<std::size_t>(i)] = ParameterDefinitions[i];

  // Such hosts hand the wheel to the effect themselves; a hook of our own would see every turn twice.
  char vendor[kHostStringSize] = {};
  if (getHostVendorString(vendor) && std::strcmp(vendor, "Steinberg") == 0) useWheelHook.store(false);
}

PlugBase::~PlugBase() {
  // The effect leaves both lists itself, early in its teardown; this only keeps an effect that did not
  // from being ticked or listed after it is gone.
  leaveIdleTimer();
  leaveInstanceRegistry();
}

// The caller must have checked the index. The taper is applied directly and not through the
// virtual normalisedToValue, so scaling added by a derived class stays out of the stored value.
void PlugBase::storeLiveParameter(std::int32_t index, float normalised) {
  ParameterRecord& r = record(index);
  r.storeNormalised(normalised);
  // The default's normalised form gives the default itself, as in a fresh table: the taper's round trip
  // can miss it in the last bit (Q 0.707), and an instance restored from a state must sound exactly like
  // the instance it was saved from.
  const ParameterRecord& definition = ParameterDefinitions[index];
  r.storeValue(normalised == definition.normalised ? definition.value
                                                   : applyTaper(normalised, r.minimum, r.maximum, r.taper));
}

void PlugBase::setParameter(std::int32_t index, float normalised) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Outside a load, a write of the A/B parameter is a request to switch. If it converts to 3 while
  // slot 2 is current, loadABSlot(3) does all the work and nothing is stored here, so slot 2 keeps
  // its own values. A write naming the current slot falls through and is stored like any other.
  if (index == abParameter_ && !isLoading()) {
    const std::int32_t slot = static_cast<std::int32_t>(normalisedToValue(index, normalised));
    if (slot != currentSlot_) {
      loadABSlot(slot);
      return;
    }
  }
  if (isParameterIndex(index)) {
    if (index == abParameter_ && isLoading()) normalised = abValueForCurrentSlot(normalised);
    storeLiveParameter(index, normalised);
    // Edits are written through at once, so switching program or slot needs no separate save of
    // the one being left.
    programs_[static_cast<std::size_t>(curProgram)].values[static_cast<std::size_t>(index)] = normalised;
    abSlots_[static_cast<std::size_t>(currentSlot_)].values[static_cast<std::size_t>(index)] = normalised;
    noteStateChange();
    updateDsp(false);
  }
  // Indices above the table skip the storing block but still reach the editor. The A/B parameter
  // is held back during a load because its stored value may differ from the one passed in;
  // setProgram sends the live one at its end.
  if (index >= 0 && !(isLoading() && index == abParameter_)) notifyEditor(index, normalised);
}

float PlugBase::abValueForCurrentSlot(float normalised) {
  // A program or slot may hold an A/B value of another slot (it was stored while that slot was current).
  // Kept as it is, the live table would name a slot other than the current one, and the host, which is
  // told the value, would later send it back and load that other slot. So the stored value always names
  // the current slot; a value that already does is kept unchanged.
  if (static_cast<std::int32_t>(normalisedToValue(abParameter_, normalised)) == currentSlot_)
    return normalised;
  return valueToNormalised(abParameter_, static_cast<float>(currentSlot_));
}

void PlugBase::notifyEditor(std::int32_t index, float normalised) {
  if (AEffEditor* editor = getEditor()) editor->setParameter(index, normalised);
}

// Wraps one change in its own begin and end messages. It calls the host directly and not through
// beginEdit, so loads, undo and redo record no new undo steps.
void PlugBase::reportToHost(std::int32_t index, float normalised) {
  callHost(kHostBeginEdit, index);
  setParameter(index, normalised);
  // The A/B parameter may have been stored as another value than the one asked for; the host hears
  // what is live.
  callHost(kHostAutomate, index, 0, nullptr, index == abParameter_ ? getParameter(index) : normalised);
  callHost(kHostEndEdit, index);
}

void PlugBase::setParameterAutomated(std::int32_t index, float normalised) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Stored before the host is told, so a host that reads the parameter back from inside the
  // callback finds the new value.
  setParameter(index, normalised);
  // GUI tags are the editor's own messages; the host has no parameter for them.
  if (isParameterIndex(index)) callHost(kHostAutomate, index, 0, nullptr, normalised);
}

void PlugBase::setProgram(std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  {
    LoadingScope loading(*this);
    // Must precede the writes below: setParameter copies each value into the current program, and
    // with the old index still set the load would overwrite the program being left. As it is, each
    // value lands back where it was read from, and only the A/B value may be altered. The current
    // A/B slot takes on the program's values too.
    curProgram = program;
    noteStateChange();
    const ProgramRecord& source = programs_[static_cast<std::size_t>(program)];
    for (int i = 0; i < kNumParams; ++i) reportToHost(i, source.values[static_cast<std::size_t>(i)]);
    // The writes above each asked for an unforced update; this one forces it once the whole table
    // is in place.
    updateDsp(true);
    // Sends live values and not the program's, so the editor also gets the A/B parameter, which
    // setParameter withheld during the load.
    if (getEditor())
      for (int i = 0; i < kNumParams; ++i) notifyEditor(i, getParameter(i));
  }
}

std::int32_t PlugBase::getProgram() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return curProgram;
}

void PlugBase::setCurrentProgramIndex(std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // No value moves here, but later parameter writes are mirrored into this program.
  curProgram = program;
  noteStateChange();
}

void PlugBase::setProgramName(const char* name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  setProgramNameIndexed(name, curProgram);
}

void PlugBase::setProgramNameIndexed(const char* name, std::int32_t index) {
  if (!name || index < 0 || index >= kNumPrograms) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  copyName(programs_[static_cast<std::size_t>(index)].name, kProgramNameSize, name);
  noteStateChange();
}

void PlugBase::getProgramName(char* name) {
  if (!name) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The caller's buffer must hold kProgramNameSize bytes, as copyName fills all of them even for a
  // short name.
  copyName(name, kProgramNameSize, programs_[static_cast<std::size_t>(curProgram)].name);
}

bool PlugBase::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text) {
  if (!text || index < 0 || index >= kNumPrograms) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  copyName(text, kProgramNameSize, programs_[static_cast<std::size_t>(index)].name);
  return true;
}

void PlugBase::storeABSlot(std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ProgramRecord& target = abSlots_[static_cast<std::size_t>(slot)];
  // The copied A/B value names the current slot, not the target. Storing into slot 3 while slot 0
  // is current leaves a value for 0 in slot 3; abValueForCurrentSlot corrects it when slot 3 is
  // loaded.
  for (int i = 0; i < kNumParams; ++i) target.values[static_cast<std::size_t>(i)] = getParameter(i);
  noteStateChange();
}

void PlugBase::loadABSlot(std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  {
    LoadingScope loading(*this);
    // Set before the writes so that they go back into the slot being loaded and the slot being
    // left stays intact. The current program is overwritten with the slot's values as well.
    currentSlot_ = slot;
    noteStateChange();
    const ProgramRecord& source = abSlots_[static_cast<std::size_t>(slot)];
    for (int i = 0; i < kNumParams; ++i) {
      const float value = source.values[static_cast<std::size_t>(i)];
      // Both ways store the same values; without notification the host gets no edit or automation
      // message from this loop.
      if (abNotify_)
        reportToHost(i, value);
      else
        setParameter(i, value);
    }
    updateDsp(true);
    if (getEditor())
      for (int i = 0; i < kNumParams; ++i)
        if (i != abParameter_) notifyEditor(i, source.values[static_cast<std::size_t>(i)]);
  }
}

std::int32_t PlugBase::getCurrentABSlot() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return currentSlot_;
}

void PlugBase::setABParameter(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  abParameter_ = index;
}

void PlugBase::setABNotify(bool on) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  abNotify_ = on;
}

bool PlugBase::beginEdit(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Records the value from before the gesture, so this has to run before the first write of the
  // edit.
  if (isParameterIndex(index)) undoStack_.push_back({index, getParameter(index)});
  return callHost(kHostBeginEdit, index) != 0;
}

bool PlugBase::endEdit(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (isParameterIndex(index)) {
    // Searches from the newest step because gestures may overlap: after begin 1, begin 2, end 1,
    // the step for 1 lies below the one for 2. Only the latest step of this index is examined;
    // older ones are finished gestures.
    for (auto entry = undoStack_.rbegin(); entry != undoStack_.rend(); ++entry) {
      if (entry->index != index) continue;
      // A gesture that ended where it started is no step to undo.
      if (entry->normalised == getParameter(index)) undoStack_.erase(std::next(entry).base());
      break;
    }
  }
  updateDsp(true);
  return callHost(kHostEndEdit, index) != 0;
}

void PlugBase::undo() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (undoStack_.empty()) return;
  const UndoEntry entry = undoStack_.back();
  undoStack_.pop_back();
  // The current value has to be read before reportToHost replaces it. After an edit from 0.2 to
  // 0.7 the undo step holds 0.2; undoing puts 0.7 on the redo stack and restores 0.2, and redo
  // does the reverse.
  redoStack_.push_back({entry.index, getParameter(entry.index)});
  reportToHost(entry.index, entry.normalised);
}

void PlugBase::redo() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (redoStack_.empty()) return;
  const UndoEntry entry = redoStack_.back();
  redoStack_.pop_back();
  undoStack_.push_back({entry.index, getParameter(entry.index)});
  reportToHost(entry.index, entry.normalised);
}

bool PlugBase::canUndo() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return !undoStack_.empty();
}

bool PlugBase::canRedo() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return !redoStack_.empty();
}

void PlugBase::clearUndoHistory() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  undoStack_.clear();
  redoStack_.clear();
}

std::vector<UndoEntry> PlugBase::getUndoStack() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return undoStack_;
}

std::vector<UndoEntry> PlugBase::getRedoStack() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return redoStack_;
}

ProgramRecord PlugBase::getProgramRecord(std::int32_t program) {
  if (program < 0 || program >= kNumPrograms) return ProgramRecord();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return programs_[static_cast<std::size_t>(program)];
}

ProgramRecord PlugBase::getABSlotRecord(std::int32_t slot) {
  if (slot < 0 || slot >= kNumABSlots) return ProgramRecord();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return abSlots_[static_cast<std::size_t>(slot)];
}

std::string PlugBase::getInstanceName() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return instanceName_;
}

bool PlugBase::isUserNamed() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return userNamed_;
}

void PlugBase::setInstanceName(const char* name) {
  if (!name) return;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    copyName(instanceName_, kInstanceNameSize, name);
    userNamed_ = true;
    noteStateChange();
  }
  // Called after the block has released the lock, so this method does not hold it while the other
  // instances are told.
  instanceRegistry().notifyAllInstances();
}

void PlugBase::joinInstanceRegistry() {
  // The flag makes repeated calls harmless and lets the destructor call leaveInstanceRegistry
  // again after an earlier leave.
  if (inRegistry_) return;
  inRegistry_ = true;
  InstanceRegistry& registry = instanceRegistry();
  // Registered before the count is taken, so the number in the default name includes this
  // instance.
  registry.registerInstance(this);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::snprintf(instanceName_, kInstanceNameSize, "EQ: %d", registry.instanceCount());
  userNamed_ = false;
  noteStateChange();
}

void PlugBase::leaveInstanceRegistry() {
  if (!inRegistry_) return;
  inRegistry_ = false;
  instanceRegistry().unregisterInstance(this);
}

void PlugBase::joinIdleTimer() {
  if (inIdleTimer_) return;
  inIdleTimer_ = true;
  IdleTimer::registerInstance(this);
}

void PlugBase::leaveIdleTimer() {
  if (!inIdleTimer_) return;
  inIdleTimer_ = false;
  IdleTimer::unregisterInstance(this);
}

float PlugBase::getParameter(std::int32_t index) {
  // Indices outside the table, GUI tags among them, read as 0.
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

// Display requests funnel through here into getParameterDisplayForValue, so overriding that one
// method changes the text for live and for proposed values alike.
void PlugBase::getParameterDisplayText(std::int32_t index, char* text, bool asNote) {
  if (isParameterIndex(index))
    getParameterDisplayForValue(index, record(index).loadNormalised(), text, asNote);
}

void PlugBase::getParameterDisplayForValue(std::int32_t index, float normalised, char* text,
                                           bool /*asNote*/) {
  if (!isParameterIndex(index) || !text) return;
  const ParameterRecord& r = record(index);
  // Goes through the virtual conversion, so a derived class's scaling shows in the text, unlike in
  // the stored value.
  const float v = normalisedToValue(index, normalised);
  const int n = kParameterTextSize;
  switch (r.taper) {
    case kTaperInteger:
    case kTaperStepSix:
    case kTaperStepTwelve:
      // The cast drops the fraction towards zero: 3.9 shows as 3 and -3.9 as -3.
      std::snprintf(text, n, "%d %s", static_cast<int>(v), r.label);
      return;
    case kTaperSwitch:
      std::snprintf(text, n, "%s", v < 0.5f ? "Off" : "On");
      return;
    default:
      break;
  }
  if (std::strcmp(r.label, "Hz") == 0) {
    // The limit itself stays in hertz: 1000 gives "1000 Hz" and 1500 gives "1.5 kHz".
    if (std::fabs(v) <= 1000.0f)
      std::snprintf(text, n, "%.0f Hz", v);
    else
      std::snprintf(text, n, "%.1f kHz", v / 1000.0f);
  } else if (std::strcmp(r.label, "dB") == 0) {
    std::snprintf(text, n, "%.2f dB", v);
  } else if (std::strcmp(r.label, "%") == 0) {
    std::snprintf(text, n, "%.0f %%", v);
  } else if (std::fabs(v) < 1000.0f) {
    // Decimals are dropped from 1000 upwards: 12.5 shows as "12.50" and 1500 as "1500", each
    // followed by the label.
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
      // Zero stands for a continuous parameter.
      return 0;
    case kTaperSwitch:
      return 1;
    default: {
      const int span = static_cast<int>(r.maximum - r.minimum);
      // Counts positions with both ends included: a range of 0 to 48 in steps of 12 gives 48 / 12
      // + 1 = 5. The divisor comes from a virtual method, and an override must not return 0.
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
  // Band parameters lie band after band, each with the same fields in the same order. With ten
  // fields per band, the index 23 past the first is field 23 % 10 = 3 here and band 23 / 10 = 2 in
  // getBandOfParameter.
  return index >= kFirstBandParam && index < kNumParams ? (index - kFirstBandParam) % kParamsPerBand : -1;
}

std::int32_t PlugBase::getBandOfParameter(std::int32_t index) {
  return index >= kFirstBandParam && index < kNumParams ? (index - kFirstBandParam) / kParamsPerBand : -1;
}

const char* const* PlugBase::getSubtypeNames(std::int32_t bandType, std::int32_t* count) {
  int n = 0;
  const char* const* names = subtypeNamesForBandType(bandType, &n);
  // The count goes through a local, so a caller that only wants the names may pass null.
  if (count) *count = n;
  return names;
}
