/*
 * Scrolls by moving the children themselves: setScrollPosition turns a fraction of the hidden
 * height into a pixel offset and shifts each child by the difference from the previous one. The
 * wheel, bar clicks and bar drags all end there, and drawScrollBar paints from the same
 * scrollPosition and contentHeight. No offset is stored, so scrollPosition has to match where the
 * children stand at the moment.
 */
#include "ui/framework/ScrollBox.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/CDrawContext.h"

using VSTGUI::CButtonState;
using VSTGUI::CDrawContext;
using VSTGUI::CFrame;
using VSTGUI::CMouseEventResult;
using VSTGUI::CMouseWheelAxis;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;
using VSTGUI::CViewContainer;

namespace {

constexpr int32_t kBarMargin = 4;       // between the track's edges and the thumb
constexpr int32_t kContentMargin = 20;  // below the lowest child
constexpr float kWheelStep = 0.1f;      // of the whole range per wheel step
constexpr VSTGUI::CColor kTrackFrame = {58, 58, 58, 255};
constexpr VSTGUI::CColor kThumb = {87, 133, 166, 255};

}  // namespace

nScrollBox::nScrollBox(const CRect& size, CFrame* frame, int32_t tag) : nPage(size, frame, nullptr, tag, 0) {
  setTransparency(true);
}

void nScrollBox::measureContent() {
  // Zero doubles as the "not measured" mark, which is how setValue forces a new measurement.
  if (contentHeight != 0) return;
  // The children's rectangles are in the box's own coordinates, where the box spans 0..height.
  int32_t top = 0, bottom = std::max(0, size.height());
  for (VSTGUI::CCView* n = getFirstChildNode(); n != nullptr; n = n->next) {
    CView* child = n->view;
    const CRect r = child->getViewSize();
    if (!child->hitTest(r.getTopLeft(), -1)) continue;
    // Scrolled children have negative tops, so counting from the topmost one keeps the total
    // independent of the scroll. With a first child at 0 and a lowest bottom of 480 the height is
    // 500; scrolled by 75 it is (405 + 20) + 75 = 500 again.
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom + kContentMargin);
  }
  contentHeight = bottom - top;
}

void nScrollBox::setScrollPosition(float position) {
  // NaN has to go before the clamp, which would let it through to the integer casts below, where
  // it is undefined.
  if (std::isnan(position)) position = 0.f;
  position = std::clamp(position, 0.f, 1.f);
  measureContent();
  // Content that fits gives range 0, so both offsets are 0 and nothing moves.
  const int32_t range = std::max(0, contentHeight - std::max(0, size.height()));
  // The old offset is recomputed from scrollPosition. With a range of 300, going from 0.25 to 0.5
  // gives 75 and 150, so dy is -75 and the children move up.
  const auto oldOffset = static_cast<int32_t>(static_cast<float>(range) * scrollPosition);
  const auto newOffset = static_cast<int32_t>(static_cast<float>(range) * position);
  if (oldOffset == newOffset) return;
  const int32_t dy = oldOffset - newOffset;
  for (VSTGUI::CCView* n = getFirstChildNode(); n != nullptr; n = n->next) {
    CView* child = n->view;
    CRect r = child->getViewSize();
    child->setViewSize(r.offset(0, dy), true);
    // The mouseable area is a separate rectangle and has to travel with the view, or clicks would
    // still be taken at the old place.
    CRect area = child->getMouseableArea();
    child->setMouseableArea(area.offset(0, dy));
  }
  // Stored only once the children have moved; the early return above leaves the old position in
  // force.
  scrollPosition = position;
  invalid();
  setDirty(true);
}

void nScrollBox::scrollToPoint(const CPoint& where) {
  const int32_t inner = size.height() - 2 * kBarMargin;
  // A box too low for a thumb has no bar to click.
  if (inner <= 0) return;
  // In a box 208 high, inner is 200, so a point 104 below the top gives (104 - 4) / 200 = 0.5.
  // Points beyond the ends are clamped by setScrollPosition.
  setScrollPosition(static_cast<float>(where.v - (size.top + kBarMargin)) / static_cast<float>(inner));
}

bool nScrollBox::onScrollWheel(const CPoint&, const CMouseWheelAxis& axis, float distance) {
  if (axis == VSTGUI::kMouseWheelAxisY) setScrollPosition(scrollPosition - distance * kWheelStep);
  return true;
}

bool nScrollBox::onWheel(const CPoint& where, const float& distance, const CButtonState&) {
  return onScrollWheel(where, VSTGUI::kMouseWheelAxisY, distance);
}

bool nScrollBox::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState&) {
  return onScrollWheel(where, axis, distance);
}

CMouseEventResult nScrollBox::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (where.h < size.right - barWidth) return CViewContainer::onMouseDown(where, buttons);
  // From here until the release, moves scroll the box even when the pointer leaves the bar.
  barDragging = true;
  scrollToPoint(where);
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult nScrollBox::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (barDragging) {
    scrollToPoint(where);
    return VSTGUI::kMouseEventHandled;
  }
  return forwardMouseMoved(where, buttons);
}

CMouseEventResult nScrollBox::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (barDragging) {
    barDragging = false;
    return VSTGUI::kMouseEventHandled;
  }
  return forwardMouseUp(where, buttons);
}

void nScrollBox::draw(CDrawContext* context) {
  // The bar comes after the children so that it lies on top of them.
  CViewContainer::draw(context);
  drawScrollBar(context);
}

void nScrollBox::drawRect(CDrawContext* context, const CRect& updateRect) {
  CViewContainer::drawRect(context, updateRect);
  drawScrollBar(context);
}

void nScrollBox::drawScrollBar(CDrawContext* context) {
  if (context == nullptr) return;
  const int32_t height = size.height();
  if (height <= 0) return;
  const VSTGUI::CColor savedFill = context->getFillColor(), savedFrame = context->getFrameColor();
  const VSTGUI::CCoord savedWidth = context->getLineWidth();
  context->setLineWidth(1);
  context->setFillColor(VSTGUI::kBlackCColor);
  context->setFrameColor(kTrackFrame);
  context->drawRect(CRect(size.right - barWidth, size.top, size.right, size.bottom),
                    VSTGUI::kDrawFilledAndStroked);

  measureContent();
  // The thumb's share of the track is the visible share of the content, capped at 1 for a box
  // taller than the kept content height.
  const float f = contentHeight > 0 ? std::min(1.f, static_cast<float>(height) / contentHeight) : 1.f;
  const int32_t inner = height - 2 * kBarMargin;
  if (inner > 0) {
    // The thumb travels only the part of the track it does not fill. With height 208 and content
    // 416, f is 0.5 and the thumb 100; at position 1 it starts at 4 + 100 and ends at 204, one
    // margin above the bottom.
    const int32_t y = size.top + kBarMargin + static_cast<int32_t>(inner * scrollPosition * (1.f - f));
    const int32_t thumb = static_cast<int32_t>(inner * f);
    context->setFillColor(kThumb);
    context->fillRect(CRect(size.right - barWidth + kBarMargin, y, size.right - kBarMargin, y + thumb));
  }
  context->setFillColor(savedFill);
  context->setFrameColor(savedFrame);
  context->setLineWidth(savedWidth);
}

void nScrollBox::setViewSize(const CRect& rect, bool invalidate) {
  // Must precede the resize, because the offset to undo depends on the old height: at position 0.5
  // a range of 300 means 150 pixels, but a box grown by 100 would undo only 100.
  setScrollPosition(0.f);
  nPage::setViewSize(rect, invalidate);
}

void nScrollBox::setValue(float) { contentHeight = 0; }
