// The editor actions of the GUI tags: what a control carrying one of the tags from 500 up means for the
// editor, its views and the effect. Runs on the user-interface thread.
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/InstanceRegistry.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/EQGraph.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;

namespace {

// A menu entry, a slot or a group carried as the control's value; false for a value that names no entry
// (not finite, or beyond what an int holds).
bool entryOf(float value, int32_t& entry) {
  if (!std::isfinite(value) || value < -2147483648.0f || value >= 2147483648.0f) return false;
  entry = static_cast<int32_t>(value);
  return true;
}

// Whether a slot's stored values have a band that is not off.
bool hasBandOn(Plug& effect, const ProgramRecord& slot) {
  for (int32_t b = 0; b < kMaxBands; ++b) {
    const int32_t state = bandParam(b, kBandState);
    if (effect.normalisedToValue(state, slot.values[static_cast<std::size_t>(state)]) != 0.0f) return true;
  }
  return false;
}

// The group a stereo-mode menu entry above the two fixed ones stands for: entry - 2, -1 for the fixed ones.
int32_t groupOfEntry(int32_t entry) { return entry - 2 < 0 ? -1 : entry - 2; }

}  // namespace

// A control whose tag is a GUI tag has its own gesture on that tag, so the parameter's is opened and
// closed here.
void automateOnce(Plug& effect, int32_t index, float normalised) {
  effect.beginEdit(index);
  effect.setParameterAutomated(index, normalised);
  effect.endEdit(index);
}

bool PlugEd::guiTagAction(CControl* control, int32_t tag, float value) {
  // A momentary button reports its press (1) and its release (0); the toggles act on the press alone.
  const bool released = dynamic_cast<CKickButton*>(control) != nullptr && value != 1.0f;
  CFrame* frame = getFrame();
  auto invalidate = [frame] {
    if (frame != nullptr) frame->invalid();
  };
  // The preset box and the scale tray: open or closed, shown by the tag's controls, and the position their
  // slide heads for.
  auto toggleSlide = [this, tag, &invalidate](bool& open, int32_t& target, int32_t openAt, int32_t closedAt) {
    open = !open;
    setParameter(tag, open ? 1.0f : 0.0f);
    target = open ? openAt : closedAt;
    invalidate();
  };
  int32_t entry = 0;

  switch (tag) {
    case kGUIPresetMenu:
    case kGUIPresetPrev:
    case kGUIPresetNext:
    case kGUIPresetName:
    case kGUISave:
    case kGUILoad:
    case kGUISavePreset:
    case kGUILoadPreset:
      return presetAction(control, tag, value);
    case kGUIAbout:
      openAboutPage();
      return true;
    case kGUIWizardCompleted:
      wizardCompleted(control);
      return true;

    case kGUIProcessMode:
      automateOnce(plug_, kMode, value);
      invalidate();
      return true;

    case kGUIStereoMode: {
      if (!entryOf(value, entry)) return true;
      int32_t groupA = 0;
      int32_t groupB = 0;
      int32_t phaseGroup = 0;
      if (plug_.getNumChannels() == 2) {
        if (entry == 0) {
          groupA = 0, groupB = 1, phaseGroup = 0;
        } else if (entry == 2) {
          groupA = 0, groupB = -1, phaseGroup = 0;
        } else if (entry == 3) {
          groupA = -1, groupB = 1, phaseGroup = 1;
        } else {
          return true;
        }
        if (eqGraph != nullptr) {
          eqGraph->setGroupA(groupA);
          eqGraph->setGroupB(groupB);
        }
      } else {
        phaseGroup = groupOfEntry(entry);
        if (eqGraph != nullptr) eqGraph->setGroupA(phaseGroup);
      }
      if (phaseGraph != nullptr) phaseGraph->setGroup(phaseGroup);
      return true;
    }

    case kGUIAnalyser: {
      bool on = value != 0.0f;
      if (eqGraph != nullptr) {
        {
          std::lock_guard<std::mutex> guard(stateMutex_);
          analyserState = on;
        }
        plug_.noteStateChange();
        eqGraph->setAnalyserOn(on);
        eqGraph->setDirty();
      } else {
        std::lock_guard<std::mutex> guard(stateMutex_);
        on = analyserState;
      }
      // Not only the button reports under this tag (the host does too), so the tag's controls are shown
      // the state through the cache, which sets their values without their reporting again.
      setParameter(kGUIAnalyser, on ? 1.0f : 0.0f);
      return true;
    }

    case kGUISetup:
      if (released) return true;
      setupOpen = !setupOpen;
      updateControls(kGUISetup, setupOpen ? 1.0f : 0.0f);
      layoutEditor();
      invalidate();
      return true;

    case kGUIPresetPage:
      if (!released) toggleSlide(presetBoxOpen, presetBoxTargetY, 25, -29);
      return true;

    case kGUIUndo:
    case kGUIRedo:
      if (value != 0.0f) {
        if (tag == kGUIUndo)
          plug_.undo();
        else
          plug_.redo();
      }
      updateUndoButtons();
      return true;

    case kGUIABMenu:
      if (!entryOf(value, entry) || entry < 0 || entry >= kNumABSlots) return true;
      visitedABMask |= 1 << entry;
      {
        const int32_t current = plug_.getCurrentABSlot();
        std::lock_guard<std::mutex> guard(stateMutex_);
        lastAB = current;
      }
      plug_.noteStateChange();
      automateOnce(plug_, kABBank, static_cast<float>(entry) / 7.0f);
      return true;

    case kGUIABMenuAlt:
      toggleAB();
      return true;

    case kGUICopyTo:
      if (entryOf(value, entry)) plug_.storeABSlot(entry);
      return true;

    case kGUIMeterPrePost: {
      const bool on = value != 0.0f;
      {
        std::lock_guard<std::mutex> guard(stateMutex_);
        prePost = on;
      }
      plug_.noteStateChange();
      setParameter(kGUIMeterPrePost, on ? 1.0f : 0.0f);
      plug_.setMeterPrePost(on);
      return true;
    }

    case kGUIPrefsChange:
      plug_.applyGlobalSettings();
      return true;

    case kGUIClip:
      plug_.setClipFlag(false);
      setParameter(kGUIClip, 0.0f);
      return true;

    case kGUISetupPage:
      plug_.setParameterAutomated(kGUISetupPage, value);
      invalidate();
      return true;

    case kGUIStripsChanged:
    case kGUIMeterSection:
      afterBuild();
      return true;

    case kGUIUIPrefsChange:
      applyUIPrefs();
      return true;

    case kGUIUseMS1:
      if (entryOf(1.0f - value, entry)) plug_.setMidSidePairs(entry);
      return true;

    case kGUIStereoMode2:
      if (entryOf(value, entry) && eqGraph != nullptr) eqGraph->setGroupB(groupOfEntry(entry));
      return true;

    case kGUIInstancesChanged:
      if (eqGraph != nullptr) eqGraph->dropVanishedSources();
      return true;

    case kGUIOpenScaleTray:
      if (!released) toggleSlide(scaleTrayOpen, scaleTrayTargetX, 0, -116);
      return true;

    case kGUIAnalyserUpdated:
      analyserUpdated();
      return true;

    case kGUIPresetEQ:
    case kGUIPresetDSP:
    case kGUIPresetUI: {
      const int32_t bit = tag == kGUIPresetEQ ? 1 : tag == kGUIPresetDSP ? 2 : 4;
      const int32_t mask = plug_.getPresetLoadMask();
      plug_.setPresetLoadMask(value != 0.0f ? mask | bit : mask & ~bit);
      return true;
    }

    case kGUIPleaseRebuildStrips:
      stripsDirty = true;
      return true;

    case kGUIWizardOpen:
      if ((value != 0.0f) != wizardOpen) {
        wizardOpen = value != 0.0f;
        layoutEditor();
      }
      invalidate();
      return true;

    default:
      return false;
  }
}

void PlugEd::toggleAB() {
  const int32_t current = plug_.getCurrentABSlot();
  int32_t saved = 0;
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    saved = lastAB;
  }
  int32_t target = current;
  switch (abToggleMode) {
    case 1:  // "Visited": the next visited slot upwards
      visitedABMask |= 1 << current;
      for (int32_t step = 1; step < kNumABSlots; ++step) {
        const int32_t slot = (current + step) % kNumABSlots;
        if (visitedABMask & (1 << slot)) {
          target = slot;
          break;
        }
      }
      break;
    case 2:  // "Nonempty": the next slot upwards with a band that is not off
      // Read from the stored slots: loading each candidate would redesign it and, with the A/B
      // automation on, send all of it to the host. Only the target is loaded, by the write below.
      for (int32_t step = 1; step < kNumABSlots; ++step) {
        const int32_t slot = (current + step) % kNumABSlots;
        if (hasBandOn(plug_, plug_.getABSlotRecord(slot))) {
          target = slot;
          break;
        }
      }
      break;
    default:  // "Last 2"
      target = saved >= 0 && saved < kNumABSlots ? saved : current;
      break;
  }
  automateOnce(plug_, kABBank, static_cast<float>(target) / 7.0f);
  setParameter(kGUIABMenu, static_cast<float>(target));
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    lastAB = current;
  }
  plug_.noteStateChange();
}

void PlugEd::analyserUpdated() {
  if (eqGraph == nullptr) return;
  const AnalyserSourceCode primary = eqGraph->getPrimarySource();
  const AnalyserSourceCode secondary = eqGraph->getSecondarySource();
  const int32_t type = eqGraph->getAnalyserType();
  // The instance part names the n-th other instance from 1; 0 is this instance, and none (-1) finds no
  // instance, so its stored name stays.
  auto nameOf = [this](AnalyserSourceCode code, bool& found) {
    found = true;
    const int32_t instance = code >> 8;
    if (instance == 0) return std::string();
    PlugBase* other = instanceRegistry().otherInstance(&plug_, instance - 1);
    found = other != nullptr;
    return found ? other->getInstanceName() : std::string();
  };
  bool found1 = false;
  bool found2 = false;
  const std::string name1 = nameOf(primary, found1);
  const std::string name2 = nameOf(secondary, found2);
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    analyserSourceChn1 = primary;
    analyserSourceChn2 = secondary;
    analyserType = type;
    if (found1) analyserSourceInst1 = name1;
    if (found2) analyserSourceInst2 = name2;
  }
  plug_.noteStateChange();
}
