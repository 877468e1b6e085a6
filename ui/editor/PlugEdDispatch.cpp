// Control dispatch: what a control's edit means for the effect. An edit of a selected band repeats on
// the other selected bands, a channel edit on its linked partner, an alternate scale or shift drag keeps
// what the band values mean; band selection and the GUI tags run editor actions; everything else is
// forwarded as an automated change, which returns to the controls through the value cache.
//
// Edit gestures: every write made on behalf of a control's edit goes through setParameterAutomated,
// which opens the parameter's gesture in the host when none is open. What such a write opened is recorded
// on the control's own gesture and closed with it, or, for an edit that came without a gesture of its
// own, closed as soon as the edit is done; so every gesture the editor causes is closed once.
//
// User-interface thread only.
#include <cmath>
#include <cstdint>
#include <set>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/Menus.h"
#include "ui/views/EQGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;

namespace {

float clampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

bool isSelected(uint64_t mask, int32_t band) { return ((mask >> band) & 1u) != 0; }

bool isBandOn(Plug& fx, int32_t band) { return fx.getParameterValue(bandParam(band, kBandState)) != 0.0f; }

// The kinds whose gesture opens the other selected bands' gestures of the same kind.
bool opensLinkedGestures(int32_t kind) {
  return kind == kBandGain || kind == kBandFrequency || kind == kBandQ || kind == kBandShift ||
         kind == kBandPhase;
}

// A band number carried as a control value, or -1 when it names no band.
int32_t bandFromValue(float v) {
  if (!(v >= 0.0f && v < static_cast<float>(kMaxBands))) return -1;
  return static_cast<int32_t>(v);
}

// The writes made on behalf of one control edit of `tag`: clamped to 0..1, never a value that is not
// finite. What a write opened is noted on the tag's open gesture; without one it is closed again, in
// increasing order, when the edit is done (this object goes).
class LinkedWrites {
 public:
  LinkedWrites(PlugEd& editor, int32_t tag) : editor_(editor), tag_(tag) {}
  ~LinkedWrites() {
    for (const int32_t index : opened_) editor_.plug().endEdit(index);
  }
  LinkedWrites(const LinkedWrites&) = delete;
  LinkedWrites& operator=(const LinkedWrites&) = delete;

  void send(int32_t index, float normalised) {
    if (!std::isfinite(normalised) || index < 0 || index >= kNumParams) return;
    // A parameter another open gesture holds is left to that gesture.
    const bool held = index == tag_ || editor_.linkedGestures.holds(index);
    editor_.plug().setParameterAutomated(index, clampUnit(normalised));
    if (held || editor_.linkedGestures.note(tag_, index)) return;
    opened_.insert(index);
  }

 private:
  PlugEd& editor_;
  int32_t tag_;
  std::set<int32_t> opened_;
};

// The selection reaches the views that show it.
void pushSelection(PlugEd& ed) {
  const auto mask = static_cast<uint32_t>(ed.selectionMask);
  if (ed.eqGraph != nullptr) ed.eqGraph->setSelectionMask(mask);
  if (ed.phaseGraph != nullptr) ed.phaseGraph->setSelectionMask(mask);
  if (ed.keyboard != nullptr) ed.keyboard->setSelectionMask(mask);
}

void takeFrequencySnapshot(PlugEd& ed) {
  for (int32_t b = 0; b < kMaxBands; ++b)
    ed.frequencySnapshot[static_cast<std::size_t>(b)] = ed.plug().getParameter(bandParam(b, kBandFrequency));
}

// Alt on a linked State edit: bypassed becomes on, and on bypassed; an off band becomes on.
float swappedState(Plug& fx, int32_t stateParam) {
  return fx.getParameterValue(stateParam) == 2.0f ? 0.5f : 1.0f;
}

// Step 1: the linked edit of band parameter `tag` of `kind`. Answers true when the edit ends here
// (Groups, Type and Subtype).
bool linkedBandEdit(PlugEd& ed, CControl* control, int32_t tag, int32_t kind, float v, LinkedWrites& linked) {
  Plug& fx = ed.plug();
  const int32_t band = fx.getBandOfParameter(tag);
  if (band < 0 || band >= kMaxBands) return false;
  const bool on = isBandOn(fx, band);
  // Every other selected band's parameter of the same kind, in increasing band order.
  auto forOthers = [&](auto&& edit) {
    for (int32_t i = 0; i < kMaxBands; ++i)
      if (i != band && isSelected(ed.selectionMask, i)) edit(i, bandParam(i, kind));
  };

  switch (kind) {
    case kBandState:
      if (!on) return false;
      if (v != 0.0f) {
        CFrame* frame = ed.getFrame();
        const bool alt = frame != nullptr && (frame->getCurrentMouseButtons() & kAlt) != 0;
        forOthers([&](int32_t, int32_t p) { linked.send(p, alt ? swappedState(fx, p) : v); });
      } else {
        forOthers([&](int32_t i, int32_t p) {
          linked.send(p, 0.0f);
          ed.selectionMask &= ~(uint64_t{1} << i);
        });
        pushSelection(ed);
      }
      return false;

    case kBandGroups: {
      float g = 1.0f;
      if (auto* menu = dynamic_cast<nGroupMenu*>(control)) {
        g = menu->getValueFromChecked();
        // Nothing checked: the group the graph shows first, else its second, else every group.
        if (g == 0.0f && ed.eqGraph != nullptr) {
          const int32_t first = ed.eqGraph->getGroupA();
          const int32_t group = first >= 0 ? first : ed.eqGraph->getGroupB();
          g = group >= 0 ? static_cast<float>(std::ldexp(1.0, -(group + 1))) : 1.0f;
        }
      }
      fx.setParameterAutomated(tag, clampUnit(g));
      return true;
    }

    case kBandType: {
      const float n = clampUnit(fx.valueToNormalised(tag, v + 1.5f));
      // Compared as types: two normalised values can name the same one.
      if (std::trunc(fx.normalisedToValue(tag, n)) != std::trunc(fx.getParameterValue(tag)))
        linked.send(bandParam(band, kBandSubtype), 0.0f);
      fx.setParameterAutomated(tag, n);
      return true;
    }

    case kBandSubtype: {
      const float n = clampUnit(fx.valueToNormalised(tag, v + 1.5f));
      fx.setParameterAutomated(tag, n);
      if (on) {
        const float type = std::trunc(fx.getParameterValue(bandParam(band, kBandType)));
        forOthers([&](int32_t i, int32_t p) {
          if (std::trunc(fx.getParameterValue(bandParam(i, kBandType))) == type) linked.send(p, n);
        });
      }
      return true;
    }

    case kBandGain:
    case kBandPhase: {
      if (!on) return false;
      // In the record's plain units (a gain as -1..1, before the scale): a ratio, or from 0 a difference.
      const double before = fx.getParameterValue(tag);
      const double after = fx.PlugBase::normalisedToValue(tag, v);
      forOthers([&](int32_t, int32_t p) {
        const double value = fx.getParameterValue(p);
        const double moved = before != 0.0 ? value * (after / before) : value + (after - before);
        if (std::isfinite(moved))
          linked.send(p, fx.PlugBase::valueToNormalised(p, static_cast<float>(moved)));
      });
      return false;
    }

    case kBandFrequency: {
      if (!on) return false;
      // From the drag's start, so the bands keep their offsets however far it goes; an edit without a
      // gesture (or one that began while the band was off) starts from here.
      if (!ed.linkedGestures.hasSnapshot(tag)) {
        takeFrequencySnapshot(ed);
        ed.linkedGestures.markSnapshot(tag);
      }
      const float d = v - ed.frequencySnapshot[static_cast<std::size_t>(band)];
      forOthers([&](int32_t i, int32_t p) {
        linked.send(p, ed.frequencySnapshot[static_cast<std::size_t>(i)] + d);
      });
      return false;
    }

    case kBandQ:
    case kBandShift: {
      if (!on) return false;
      const float d = v - fx.getParameter(tag);
      forOthers([&](int32_t, int32_t p) { linked.send(p, fx.getParameter(p) + d); });
      return false;
    }

    default:  // Slope: no linked edit.
      return false;
  }
}

// Step 2: a hover or click on band b; the sticky selection survives the hover's end.
void hoverSelect(PlugEd& ed, int32_t band, float v) {
  const uint64_t bit = uint64_t{1} << band;
  ed.selectionMask &= ~bit;
  ed.selectionMask |= v != 0.0f ? bit : (ed.stickySelection & bit);
  pushSelection(ed);
  ed.plug().setParameterAutomated(kGUISelectedBand + band, (ed.selectionMask & bit) != 0 ? 1.0f : 0.0f);
}

// Step 3: the partner channel of a linked pair follows (a missing link button counts as linked).
void linkChannelPair(PlugEd& ed, int32_t tag, float v, LinkedWrites& linked) {
  const int32_t channel = (tag - kChannel1Level) / kParamsPerChannel;
  const int32_t field = (tag - kChannel1Level) % kParamsPerChannel;
  if (ed.getTagValue(kGUIChannel12Link + channel / 2) == 0.0f) return;
  Plug& fx = ed.plug();
  const int32_t partner = kChannel1Level + kParamsPerChannel * (channel ^ 1) + field;
  if (field == 0)  // Level, by difference
    linked.send(partner, fx.getParameter(partner) + (v - fx.getParameter(tag)));
  else
    linked.send(partner, v);
}

// The alternate scale or shift drag: every band gain (or frequency) is rebased on the new scale (or
// shift) so that what it means stays: its gain in dB, the frequency in use. A gain that would leave -1..1
// refuses the whole change. Answers whether the scale or shift may go on to the effect.
bool rebaseBands(PlugEd& ed, int32_t tag, float v, LinkedWrites& linked) {
  Plug& fx = ed.plug();
  const bool scale = tag == kScale;
  const int32_t field = scale ? kBandGain : kBandFrequency;
  const double current = fx.getParameterValue(tag);
  const double next = fx.normalisedToValue(tag, v);
  if (next == 0.0) return false;
  const double m = current / next;
  if (scale)
    for (int32_t b = 0; b < kMaxBands; ++b)
      if (std::fabs(fx.getParameterValue(bandParam(b, field)) * m) > 1.0) return false;
  // The effect divides by the scale (or the shift in percent) in force, so the band keeps value x m.
  const double inForce = scale ? current : current * 0.01;
  for (int32_t b = 0; b < kMaxBands; ++b) {
    const int32_t p = bandParam(b, field);
    linked.send(p, fx.valueToNormalised(p, static_cast<float>(fx.getParameterValue(p) * m * inForce)));
  }
  return true;
}

void selectOnly(PlugEd& ed, float v) {
  const int32_t band = bandFromValue(v);
  if (band < 0) return;
  ed.stickySelection = ed.selectionMask = uint64_t{1} << band;
  pushSelection(ed);
  for (int32_t i = 0; i < kMaxBands; ++i)
    ed.plug().setParameterAutomated(kGUISelectedBand + i, i == band ? 1.0f : 0.0f);
}

void toggleSelected(PlugEd& ed, float v) {
  const int32_t band = bandFromValue(v);
  if (band < 0) return;
  const uint64_t bit = uint64_t{1} << band;
  ed.stickySelection ^= bit;
  ed.selectionMask = (ed.selectionMask & ~bit) | (ed.stickySelection & bit);
  pushSelection(ed);
  ed.plug().setParameterAutomated(kGUISelectedBand + band, (ed.stickySelection & bit) != 0 ? 1.0f : 0.0f);
}

// Step 4's own rows; answers whether the edit ends here.
bool dispatchRow(PlugEd& ed, CControl* control, int32_t tag, float v, LinkedWrites& linked) {
  Plug& fx = ed.plug();
  switch (tag) {
    case kScale:
    case kFShift: {
      auto* slider = dynamic_cast<CEQSlider*>(control);
      if (slider == nullptr || !slider->isAlternateDrag()) return false;
      if (rebaseBands(ed, tag, v, linked)) return false;
      // Refused: the control goes back to the value in force at the next idle.
      ed.setParameter(tag, fx.getParameter(tag));
      return true;
    }
    case kParallel:
    case kIRLength:
    case kIRWindow:
    case kIRPhase:
    case kIRPad:
    case kDPlusLen:
      // The menu's entry index is the value in units.
      fx.setParameterAutomated(tag, clampUnit(fx.valueToNormalised(tag, v)));
      return true;
    case kGUISelectOnly:
      selectOnly(ed, v);
      return true;
    case kGUISelectToggle:
      toggleSelected(ed, v);
      return true;
    case kGUIReloadFreqDefault:
      if (const int32_t band = bandFromValue(std::trunc(v)); band >= 0)
        ed.resetFrequencies[static_cast<std::size_t>(band)] =
            fx.getParameter(bandParam(band, kBandFrequency));
      return true;
    default:
      return false;
  }
}

}  // namespace

void PlugEd::valueChanged(CControl* control) {
  if (control == nullptr) return;
  const int32_t tag = control->getTag();
  const float v = control->getValue();
  if (!std::isfinite(v)) return;
  LinkedWrites linked(*this, tag);

  const int32_t kind = plug_.getBandParameterKind(tag);
  if (kind >= 0 && linkedBandEdit(*this, control, tag, kind, v, linked)) return;
  if (tag >= kGUISelectedBand && tag < kGUISelectedBand + kMaxBands) {
    hoverSelect(*this, tag - kGUISelectedBand, v);
    return;
  }
  if (tag >= kChannel1Level && tag <= kChannel8Solo) linkChannelPair(*this, tag, v, linked);
  if (dispatchRow(*this, control, tag, v, linked)) return;
  if (guiTagAction(control, tag, v)) return;
  // The tag and value as the control holds them now.
  VGEditor::valueChanged(control);
}

void PlugEd::beginEdit(int32_t index) {
  if (index < 0 || index >= kNumParams) return;
  const int32_t kind = plug_.getBandParameterKind(index);
  const int32_t band = plug_.getBandOfParameter(index);
  if (linkedGestures.open(index) && band >= 0 && opensLinkedGestures(kind) && isBandOn(plug_, band)) {
    for (int32_t b = 0; b < kMaxBands; ++b) {
      if (kind == kBandFrequency)
        frequencySnapshot[static_cast<std::size_t>(b)] = plug_.getParameter(bandParam(b, kBandFrequency));
      const int32_t p = bandParam(b, kind);
      if (b == band || !isSelected(selectionMask, b) || linkedGestures.holds(p)) continue;
      plug_.beginEdit(p);
      linkedGestures.note(index, p);
    }
    if (kind == kBandFrequency) linkedGestures.markSnapshot(index);
  }
  plug_.beginEdit(index);
}

void PlugEd::endEdit(int32_t index) {
  if (index < 0 || index >= kNumParams) return;
  for (const int32_t p : linkedGestures.close(index)) plug_.endEdit(p);
  plug_.endEdit(index);
}

int32_t PlugEd::controlModifierClicked(CControl*, CButtonState) { return 0; }

float PlugEd::getParameterDefault(int32_t index) {
  if (plug_.getBandParameterKind(index) == kBandFrequency)
    return resetFrequencies[static_cast<std::size_t>(plug_.getBandOfParameter(index))];
  return plug_.getParameterDefault(index);
}

void PlugEd::cacheResetFrequencies() {
  for (int32_t b = 0; b < kMaxBands; ++b)
    resetFrequencies[static_cast<std::size_t>(b)] = plug_.getParameter(bandParam(b, kBandFrequency));
}
