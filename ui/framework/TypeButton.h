#pragma once
// A band's filter-type button and the band's on/bypass button that it carries.
//
// CTypeButton shows the band's type as an icon on a key tinted in the muted band colour (grey while the
// band is bypassed), opens the type pop-up on Control, right or command clicks, passes left clicks to its
// bypass button, and reports hovers under the band's hover tag. When it is its own menu's listener, a
// choice in a type submenu reaches the strip listener as two edits: Type = the submenu's tag, then
// Subtype = the chosen entry.
//
// CBypassButton toggles the band's State between on (1) and bypassed (0.5) from press to release; it draws
// nothing itself, lives in the type button's parent from attachment on and is reached only through it.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "platform/gui/CButtons.h"
#include "platform/gui/COptionMenu.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/OwnedBitmap.h"

class AudioEffect;

// The icon a Type value shows: floor(value x 6) with the taper's guard against single-precision sixths,
// kept in 0..5 (1.0 shows Notch like 5/6); NaN shows 0.
int32_t typeIconIndex(float value);
// Where that icon starts in the icon strip (cells of 58 pixels, the icon 13 pixels into its cell).
inline int32_t typeIconSourceX(int32_t index) { return index * 58 + 13; }

class CBypassButton : public VSTGUI::CMovieButton {
 public:
  CBypassButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);

  void draw(VSTGUI::CDrawContext* context) override;
  // Left only: begins the edit and shows the toggled state.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // While the left button is held: the toggled state inside the button (edges inclusive), the state from
  // before the press outside; a change is told to the listener.
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CView* newCopy() const override { return new CBypassButton(*this); }

 protected:
  float pressValue = 0.f;
};

class CTypeButton : public VSTGUI::COptionMenu, public CHighlightControl, public VSTGUI::CControlListener {
 public:
  // `iconStrip` and `shape` belong to the bitmap cache. With `ownMenuListener` the pop-up lists the
  // subtypes and reports to the button itself, which turns a choice into Type and Subtype edits; otherwise
  // it lists the six types and reports to `listener`. `effect` is not used.
  CTypeButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t typeTag,
              int32_t subtypeTag, int32_t stateTag, CDIB* iconStrip, CDIB* shape, AudioEffect* effect,
              bool ownMenuListener, int32_t hoverTag);
  ~CTypeButton() override;
  CTypeButton(const CTypeButton&) = delete;

  // Stores the muted form of a band colour (0x00BBGGRR); redraws when that changes.
  void setColour(int32_t colour);
  int32_t getColour() const { return colour; }
  CBypassButton* getBypassButton() const { return bypassButton; }

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  // The kit's attach, then (once) the bypass button over the same rectangle in the same parent.
  bool attached(VSTGUI::CView* parent) override;
  // The menu face: a choice in one of the type submenus.
  void valueChanged(VSTGUI::CControl* menu) override;
  VSTGUI::CView* newCopy() const override { return nullptr; }

 protected:
  void hoverReport(float hoverValue);

  int32_t width;
  int32_t height;
  int32_t rowBytes = 0;
  OwnedDIB canvas;
  int32_t colour = -1;
  int32_t stateTag;
  int32_t hoverTag;
  int32_t subtypeTag;
  CDIB* iconStrip;
  CDIB* shape;
  bool pressed = false;
  VSTGUI::CControlListener* stripListener;
  CBypassButton* bypassButton = nullptr;  // one reference held; the parent holds the other
};
