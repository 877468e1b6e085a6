#pragma once
// The editor's small widgets that are neither value knobs nor menus:
// - nPageSelect: an invisible click area that reports a fixed value on release (page switches, the logo);
//   released outside it reports the value it had before the press.
// - nTiled / nTiledV: bars tiling their background bitmap across or down; they swallow clicks.
// - SpecialArrows: a two-frame arrow kick button (the scale tray's opener).
// - CMovieButton3 / CMovieButton4: two-state image buttons; the second toggles at once on mouse-down.
// - nDarken: the dark veil over the editor while a modal page is open; a click on it closes the page.
// - nTextDisplay: static TrueType text, lines split at backslashes, 25 pixels apart.
//
// User-interface thread only; no locks.
#include <cstdint>
#include <string>

#include "platform/gui/CButtons.h"
#include "platform/gui/CControl.h"

struct stbtt_fontinfo;

class nPageSelect : public VSTGUI::CControl {
 public:
  nPageSelect(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
              VSTGUI::CBitmap* background = nullptr);

  void setSelectValue(int32_t v) { selectValue = v; }
  int32_t getSelectValue() const { return selectValue; }

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nPageSelect(*this); }

 protected:
  int32_t selectValue = 0;
  float savedValue = 0.f;
};

// The tile is the kit background. A bitmap without width (or height, for nTiledV) draws nothing.
class nTiled : public VSTGUI::CControl {
 public:
  nTiled(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
         VSTGUI::CBitmap* background);

  // Copies at left, left + w, ... while left of the right edge, each over the full height; the last may
  // reach past the right edge.
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nTiled(*this); }
};

class nTiledV : public nTiled {
 public:
  using nTiled::nTiled;
  // Copies at top, top + h, ... while above the bottom, each over the full width and cut at the bottom.
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CView* newCopy() const override { return new nTiledV(*this); }
};

class SpecialArrows : public VSTGUI::CKickButton {
 public:
  SpecialArrows(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background);

  // The frame for the value, one bitmap wide and one image high, from (left + 1, top + 5).
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CView* newCopy() const override { return new SpecialArrows(*this); }
};

// The image height is the control's; clicks with the command bit are left to the host.
class CMovieButton3 : public VSTGUI::CMovieButton {
 public:
  CMovieButton3(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                VSTGUI::CBitmap* background);

  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CView* newCopy() const override { return new CMovieButton3(*this); }
};

// Toggles between 0 and 1 on the press, in one edit gesture; moves and the release change nothing.
class CMovieButton4 : public CMovieButton3 {
 public:
  using CMovieButton3::CMovieButton3;

  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CView* newCopy() const override { return new CMovieButton4(*this); }
};

// Visible exactly while its value is not 0; hidden after construction.
class nDarken : public VSTGUI::CControl {
 public:
  nDarken(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener);

  void setValue(float value) override;
  // Edges inclusive, and only while shown.
  bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) override;
  // Sets the value to 0 (hiding the veil) and tells the listener.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // Black at alpha 0x99 over the rectangle while the value is not 0.
  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nDarken(*this); }
};

// Clicks pass through it (mouse disabled, no mouseable area).
class nTextDisplay : public VSTGUI::CControl {
 public:
  // The font belongs to the font cache.
  nTextDisplay(const VSTGUI::CRect& size, int32_t tag, const char* text, const stbtt_fontinfo* font,
               float fontSize, bool centreH, bool centreV, int32_t colour);

  // Replaces the text by a copy of `text` (null as empty) and marks the display for redrawing.
  void setText(const char* text);
  const std::string& getText() const { return text; }

  // Line i of the text (cut at backslashes) into (left, top + 25 i, right, top + 25 i + 25).
  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nTextDisplay(*this); }

 protected:
  std::string text;
  const stbtt_fontinfo* textFont;
  float fontSize;
  bool centreH;
  bool centreV;
  int32_t colour;
};

// Where line i of an nTextDisplay goes: 25 pixels apart whatever the font size.
VSTGUI::CRect textDisplayLineRect(const VSTGUI::CRect& size, int32_t line);
