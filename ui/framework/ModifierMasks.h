#pragma once
// The process-wide modifier keys of the widgets and views: fine (slower drags and wheel steps), alternate
// (a second meaning of a click or drag) and reset (back to the default). Each is a set of the kit's
// button-state bits; a modifier is held when every one of its bits is. Shift, Alt and Control unless the
// global preferences say otherwise.
//
// Thread contract: the preferences may set them off the user-interface thread (globalPrefsChanged); the
// widgets read them on it whenever they need them. Each mask is one relaxed atomic: a reader sees either
// the old or the new mask of each key, never a torn one, and nothing else depends on their order.
#include <atomic>
#include <cstdint>

#include "platform/gui/GuiTypes.h"

class ModifierMasks {
 public:
  static constexpr int32_t kDefaultFine = VSTGUI::kShift;
  static constexpr int32_t kDefaultAlternate = VSTGUI::kAlt;
  static constexpr int32_t kDefaultReset = VSTGUI::kControl;

  static int32_t fine() { return fine_.load(std::memory_order_relaxed); }
  static int32_t alternate() { return alternate_.load(std::memory_order_relaxed); }
  static int32_t reset() { return reset_.load(std::memory_order_relaxed); }
  static void setFine(int32_t mask) { fine_.store(mask, std::memory_order_relaxed); }
  static void setAlternate(int32_t mask) { alternate_.store(mask, std::memory_order_relaxed); }
  static void setReset(int32_t mask) { reset_.store(mask, std::memory_order_relaxed); }
  static void set(int32_t fineMask, int32_t alternateMask, int32_t resetMask) {
    setFine(fineMask);
    setAlternate(alternateMask);
    setReset(resetMask);
  }

  // A mask of no bits is never held.
  static bool held(VSTGUI::CButtonState buttons, int32_t mask) {
    return mask != 0 && (buttons & mask) == mask;
  }
  static bool fineHeld(VSTGUI::CButtonState buttons) { return held(buttons, fine()); }
  static bool alternateHeld(VSTGUI::CButtonState buttons) { return held(buttons, alternate()); }
  static bool resetHeld(VSTGUI::CButtonState buttons) { return held(buttons, reset()); }

 private:
  static inline std::atomic<int32_t> fine_{kDefaultFine};
  static inline std::atomic<int32_t> alternate_{kDefaultAlternate};
  static inline std::atomic<int32_t> reset_{kDefaultReset};
};
