#include "ui/framework/PrefsWidgets.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"

using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace prefs {

namespace {

constexpr CColor kTrackFrame = {58, 58, 58, 255};
constexpr CColor kThumbColour = {87, 133, 166, 255};
constexpr CColor kUnselectedFill = {128, 128, 128, 127};
constexpr CColor kSelectedText = {93, 26, 33, 255};

double clampedPosition(float position) {
  if (std::isnan(position)) return 0.0;
  return std::clamp(static_cast<double>(position), 0.0, 1.0);
}

}  // namespace

int32_t scrollOffset(int32_t contentHeight, int32_t pageHeight, float position) {
  if (contentHeight <= pageHeight) return 0;
  return static_cast<int32_t>(static_cast<double>(contentHeight - pageHeight) * clampedPosition(position));
}

Thumb scrollThumb(int32_t contentHeight, int32_t pageHeight, float position) {
  const int32_t track = std::max(0, pageHeight - 2 * kScrollBarMargin);
  const double visible =
      contentHeight > 0 ? std::min(1.0, static_cast<double>(pageHeight) / contentHeight) : 1.0;
  const double travel = track * clampedPosition(position) * (1.0 - visible);
  return {kScrollBarMargin + static_cast<int32_t>(travel), static_cast<int32_t>(track * visible)};
}

bool scrollPositionAt(int32_t y, int32_t pageHeight, float& position) {
  const int32_t track = pageHeight - 2 * kScrollBarMargin;
  if (track <= 0) return false;
  position = static_cast<float>(y - kScrollBarMargin) / static_cast<float>(track);
  return true;
}

int32_t rowAt(const std::vector<int32_t>& rowTops, int32_t y, int32_t rowHeight) {
  int32_t hit = -1;
  for (std::size_t i = 0; i < rowTops.size(); ++i)
    if (rowTops[i] <= y && y < rowTops[i] + rowHeight) hit = static_cast<int32_t>(i);
  return hit;
}

int32_t choiceAt(int32_t x, int32_t choices) {
  if (x < kChoiceLeft) return -1;
  const int32_t k = (x - kChoiceLeft) / kChoicePitch;
  return k < choices ? k : -1;
}

void drawScrollBar(VSTGUI::CDrawContext* context, const CRect& page, int32_t contentHeight, float position) {
  if (context == nullptr || page.height() <= 0) return;
  const CColor savedFill = context->getFillColor(), savedFrame = context->getFrameColor();
  const VSTGUI::CCoord savedWidth = context->getLineWidth();
  context->setLineWidth(1);
  context->setFillColor(VSTGUI::kBlackCColor);
  context->setFrameColor(kTrackFrame);
  context->drawRect(CRect(page.right - kScrollBarWidth, page.top, page.right, page.bottom),
                    VSTGUI::kDrawFilledAndStroked);
  const Thumb thumb = scrollThumb(contentHeight, page.height(), position);
  if (thumb.length > 0) {
    context->setFillColor(kThumbColour);
    context->fillRect(CRect(page.right - kScrollBarWidth + kScrollBarMargin, page.top + thumb.top,
                            page.right - kScrollBarMargin, page.top + thumb.top + thumb.length));
  }
  context->setFillColor(savedFill);
  context->setFrameColor(savedFrame);
  context->setLineWidth(savedWidth);
}

void drawChoiceBox(VSTGUI::CDrawContext* context, int32_t x, int32_t y, int32_t width, const char* text,
                   bool selected) {
  if (context == nullptr) return;
  const CRect box(x, y + 2, x + width, y + 20);
  context->setLineWidth(1);
  context->setFillColor(selected ? VSTGUI::kWhiteCColor : kUnselectedFill);
  context->fillRect(box);
  context->setFrameColor(VSTGUI::kBlackCColor);
  context->drawRect(box, VSTGUI::kDrawStroked);
  if (text == nullptr || text[0] == 0) return;
  context->setFont(VSTGUI::kNormalFontSmall);
  context->setFontColor(selected ? kSelectedText : VSTGUI::kBlackCColor);
  const VSTGUI::CCoord textWidth = context->getStringWidth(text);
  context->drawString(text, CPoint(x + width / 2 - textWidth / 2, y + 16));
}

void scrollToPointer(VSTGUI::CControl& page, VSTGUI::CCoord y) {
  const CRect& size = page.getViewSize();
  float position = 0.f;
  if (!scrollPositionAt(y - size.top, size.height(), position)) return;
  page.setValue(position);
  page.bounceValue();
  page.setDirty(true);
}

void scrollByWheel(VSTGUI::CControl& page, float distance) {
  page.setValue(page.getValue() - distance * kWheelStep);
  page.bounceValue();
  page.setDirty(true);
}

}  // namespace prefs
