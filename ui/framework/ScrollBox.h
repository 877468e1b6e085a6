#pragma once
// A vertically scrolling page with a bar on its right edge. The content's height is measured lazily from
// the children that answer a hit at their own top-left corner (so hidden pages do not count) and kept until
// a value reaches the box's iControl face. Scrolling moves the children by whole pixels; a step smaller
// than one pixel changes nothing. The wheel and a click or drag on the bar scroll it.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "ui/framework/Pages.h"

class nScrollBox : public nPage {
 public:
  nScrollBox(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, int32_t tag);

  void draw(VSTGUI::CDrawContext* context) override;
  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // Returns to the top first.
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  // Ignores the value: the content is measured again at its next use.
  void setValue(float v) override;

  // 0 (top) .. 1 (bottom); NaN counts as 0.
  virtual void setScrollPosition(float position);
  virtual void drawScrollBar(VSTGUI::CDrawContext* context);
  // Positive distances (wheel up) move towards the top. Always taken.
  virtual bool onScrollWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis,
                             float distance);
  // Scrolls so the thumb's place follows a point on the bar (in the box's parent coordinates).
  virtual void scrollToPoint(const VSTGUI::CPoint& where);
  virtual void measureContent();

  int32_t getContentHeight() const { return contentHeight; }
  float getScrollPosition() const { return scrollPosition; }
  bool isBarDragging() const { return barDragging; }
  int32_t getBarWidth() const { return barWidth; }

 protected:
  int32_t contentHeight = 0;  // 0: not measured
  float scrollPosition = 0.f;
  bool barDragging = false;
  int32_t barWidth = 13;
};
