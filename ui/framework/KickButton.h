#pragma once
// A momentary kit button with an enabled state, drawn from a strip of three images one below the other:
// row 0 released, row 1 pressed (value not 0), row 2 disabled whatever the value. Mouse handling is the kit
// kick button's. User-interface thread only.
#include <cstdint>

#include "platform/gui/CButtons.h"

class nKickButton : public VSTGUI::CKickButton {
 public:
  nKickButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
              VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0));

  // Draws the image row for the state, cut on the right and bottom so it never reads past the bitmap.
  void draw(VSTGUI::CDrawContext* context) override;

  // Marks the button for redrawing.
  virtual void setEnabled(bool state);
  virtual bool isEnabled() const;

 protected:
  bool enabled = true;
};
