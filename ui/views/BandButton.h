#pragma once
// CBandButton: a per-band image button made from the layout element "BandButton" (`num`, `alttag`,
// `background`). It is the kit's movie button drawing from its band's column of the bitmap: the column is
// `num` control widths across, the row the value's (the off image one image down) plus two images while
// its alternate button is on. With an alternate tag it puts a hidden second movie button over itself in
// the same parent (transparent, not mouse-enabled, no bitmap) that takes its Control-clicks and
// right-clicks as left clicks, moves and release included. Clicks with the Apple key are left to the
// views below.
//
// The parent owns the alternate button; the band button keeps a reference of its own so it can never
// reach a deleted one, whichever of the two the parent takes down first.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CButtons.h"

// Where a band button's image lies in its bitmap: x = width x column; y = 0 for a value other than 0 and
// one image height for 0, plus two image heights while the alternate button's value is not 0.
VSTGUI::CPoint bandButtonSource(VSTGUI::CCoord width, VSTGUI::CCoord imageHeight, int32_t column, float value,
                                bool alternateOn);

class CBandButton : public VSTGUI::CMovieButton {
 public:
  // `altTag` below 0 is no alternate button. The image height is the control's height.
  CBandButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int32_t altTag,
              int32_t column, VSTGUI::CBitmap* bitmap);
  // A detached copy of the same column and alternate tag; it makes its own alternate button when it is
  // first attached.
  CBandButton(const CBandButton& other);
  ~CBandButton() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // The first attachment also makes the alternate button (when there is an alternate tag).
  bool attached(VSTGUI::CView* parent) override;
  VSTGUI::CView* newCopy() const override;

  int32_t getAltTag() const { return altTag; }
  int32_t getColumn() const { return num; }
  // Null until the first attachment, and without an alternate tag.
  VSTGUI::CMovieButton* getAlternate() const { return alternate; }

 protected:
  // Control or the right button sends a click to the alternate button.
  bool isAlternateClick(const VSTGUI::CButtonState& buttons) const;

  int32_t num;
  int32_t altTag;
  VSTGUI::CMovieButton* alternate = nullptr;
  bool alternateClick = false;
  bool attachedBefore = false;
};
