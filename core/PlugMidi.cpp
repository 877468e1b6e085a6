// MIDI input of the equaliser effect: notes and pitch bend transpose every band through one factor.
#include <cmath>

#include "core/Plug.h"

std::int32_t Plug::processEvents(EventList* events) {
  if (!events || !events->events || midiDisabled_.load(std::memory_order_relaxed)) return 1;
  bool accepted = false;
  for (std::int32_t e = 0; e < events->numEvents; ++e) {
    const MidiEvent* midi = asMidiEvent(events->events[e]);
    if (!midi) continue;
    const int status = midi->data[0];
    const int d1 = midi->data[1];
    const int d2 = midi->data[2];
    if (status >= 0x90 && status <= 0x9F) {
      if (d2 == 0 || d1 < 12 || d1 > 108) continue;
      // Middle C is the neutral note.
      noteFactor_ = std::exp2((d1 - 60) / 12.0);
    } else if (status >= 0xE0 && status <= 0xEF) {
      const int bend = (d2 & 0x7F) * 128 + (d1 & 0x7F);
      bendFactor_ = std::exp2((bend - 8192) / 8192.0 * bendRange_.load(std::memory_order_relaxed));
    } else {
      continue;
    }
    midiFactor_.store(static_cast<float>(noteFactor_ * bendFactor_), std::memory_order_release);
    accepted = true;
  }
  if (accepted) transpositionPending_.store(true, std::memory_order_release);
  return 1;
}

void Plug::carryOutTransposition() {
  // The same sequence as a user's edit of the shift, so the host records it and the editor follows; the
  // unchanged value leaves no undo step. A user's own gesture on the shift is left open: ending it here
  // would cut the user's edit short, so the new factor only reaches the filters.
  if (gestures_[kFShift]) {
    updateDsp(true);
    return;
  }
  const float shift = getParameter(kFShift);
  beginEdit(kFShift);
  setParameterAutomated(kFShift, shift);
  endEdit(kFShift);
}
