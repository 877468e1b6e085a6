#pragma once
// The building blocks of the framework's widgets and the equaliser's views:
// - nControl: a kit control owning two bitmaps of its own size, `backdrop` (what lies behind it, filled by
//   subclasses from an ancestor's background) and `canvas` (where it composes its picture before one blit).
// - nControlMouse: hides the cursor while a control is dragged and puts it back where the drag began,
//   keeping the cursor's show count balanced (one hide, one show).
// - CHighlightControl: a one-pixel frame while the host highlights the control's parameter, a two-pixel
//   frame while the control is selected.
// - nTintable: an "active" flag that greys the text of value fields and menus while tinting is enabled.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/GuiTypes.h"
#include "ui/framework/OwnedBitmap.h"

namespace VSTGUI {
class CDrawContext;
}

class nControl : public VSTGUI::CControl {
 public:
  // Both bitmaps are of the control's size (alpha flag off), the backdrop all zero; a control of no size
  // gets neither (they stay null and the drawing steps that need them are skipped).
  nControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
  // A copy makes bitmaps of its own; it never shares those of the control it copies.
  nControl(const nControl& other);
  ~nControl() override;

 protected:
  VSTGUI::CRect bounds;
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  OwnedDIB canvas;
  OwnedDIB backdrop;
};

// Cursor hiding during drags, over the platform's cursor services.
class nControlMouse {
 public:
  virtual ~nControlMouse() = default;
  virtual void setHideMouse(bool state);
  // Hides or shows the cursor, only when that changes its state and only while hiding is enabled; with
  // `restorePosition` a hide saves the cursor's place and a show moves it back there.
  virtual void setCursorVisible(bool visible, bool restorePosition);
  virtual void saveCursorPos();
  virtual void restoreCursorPos();
  virtual void showCursor(bool show);
  // Moves the saved place (truncating towards zero), so the cursor reappears where the dragged object went.
  virtual void moveSavedCursor(float dx, float dy);

 protected:
  bool hideMouse = true;
  bool cursorHidden = false;
  VSTGUI::CPoint savedCursorPos{0, 0};  // screen coordinates
};

class CHighlightControl {
 public:
  virtual ~CHighlightControl() = default;
  // Neither redraws; the caller does.
  virtual void setHighlight(bool on, const VSTGUI::CColor& colour);
  virtual void setSelected(bool on, const VSTGUI::CColor& colour);
  // Called by each carrier at the very end of its draw, with its size rectangle: the highlight frame, then
  // the selection's two frames over it.
  virtual void drawHighlight(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);

 protected:
  bool highlighted = false;
  VSTGUI::CColor highlightColour = VSTGUI::kBlackCColor;
  bool selected = false;
  VSTGUI::CColor selectedColour = VSTGUI::kBlackCColor;
};

// Carriers grey their text while tinting is enabled and they are not active. Never deleted through this
// interface (its destructor is not virtual).
class nTintable {
 public:
  virtual void setActive(bool state);
  virtual bool isActive();
  virtual void setTintEnabled(bool state);

 protected:
  ~nTintable() = default;

  bool active = false;
  bool tintEnabled = false;
};
