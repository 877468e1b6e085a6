#pragma once
// A per-band image button made by the layout element "BandButton". STAND-IN: until the band views' issue
// lands it is the kit's movie button that keeps its column and alternate tag and draws a labelled box.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CButtons.h"

class CBandButton : public VSTGUI::CMovieButton {
 public:
  // `altTag` below 0 is no alternate button.
  CBandButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, int32_t altTag,
              int32_t column, VSTGUI::CBitmap* bitmap);

  void draw(VSTGUI::CDrawContext* context) override;

  int32_t getAltTag() const { return altTag; }
  int32_t getColumn() const { return num; }

 protected:
  int32_t num;
  int32_t altTag;
};
