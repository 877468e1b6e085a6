#include "ui/editor/SetupWindow.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;

namespace {

constexpr const char* kRowTexts[5] = {"DSP", "GUI", "Routing", "Global Prefs", "About/Credits"};
constexpr const char* kWizardText = "Setup Wizard...";
constexpr float kTextSize = 15.f;
constexpr int32_t kWhite = 0xFFFFFF;

constexpr SetupWindow::BandLine kGreyBand = {128, 128, 128, 0.51f};
constexpr SetupWindow::BandLine kSeparator = {26, 26, 26, 1.f};
constexpr SetupWindow::BandLine kRowTint = {135, 167, 191, 0.5f};

}  // namespace

void drawSeparatorLine(CDrawContext* context, int32_t yFrom, int32_t yTo, int32_t red, int32_t green,
                       int32_t blue, float opacity) {
  if (context == nullptr) return;
  const auto channel = [](int32_t c) { return static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c); };
  const float a = std::isnan(opacity) ? 0.f : opacity < 0.f ? 0.f : opacity > 1.f ? 1.f : opacity;
  const CColor colour = {channel(red), channel(green), channel(blue), static_cast<uint8_t>(a * 255.f)};
  context->setLineWidth(1);
  context->setFrameColor(colour);
  // The kit's lines stop short of their last point, which the list's width includes.
  const CPoint end(SetupWindow::kListWidth - 1, yTo);
  context->drawLine(CPoint(0, yFrom), end);
  context->drawPoint(end, colour);
}

SetupWindow::SetupWindow(const CRect& size, int32_t tag, CControlListener* listener,
                         const stbtt_fontinfo* font)
    : CControl(size, listener, tag, nullptr), font(font) {
  setTransparency(true);
}

int32_t SetupWindow::rowAt(int32_t y) {
  if (y < 0) return -1;
  const int32_t row = y / kRowHeight - 1;
  return row >= 0 && row < 5 ? row : -1;
}

bool SetupWindow::bandLine(int32_t y, int32_t selectedRow, BandLine& line) {
  const int32_t band = y / kRowHeight, position = y % kRowHeight;
  if (band >= 1 && band <= 6 && position == 0) {
    line = kSeparator;
    return true;
  }
  if (band >= 1 && band <= 5) {
    line = kRowTint;
    return band - 1 != selectedRow;
  }
  line = kGreyBand;
  return true;
}

void SetupWindow::draw(CDrawContext* context) {
  if (context == nullptr) return;
  const int32_t height = size.height();
  const int32_t selected = static_cast<int32_t>(value);
  // The bands are drawn from the control's corner.
  const CPoint savedOffset = context->getOffset();
  context->setOffset(CPoint(savedOffset.h + size.left, savedOffset.v + size.top));
  for (int32_t y = 0; y <= height - 3; ++y) {
    BandLine line;
    if (bandLine(y, selected, line))
      drawSeparatorLine(context, y, y, line.red, line.green, line.blue, line.opacity);
  }
  context->setOffset(savedOffset);

  for (int32_t i = 0; i < rowCount && i < 5; ++i) {
    const CCoord top = size.top + kRowHeight * (i + 1);
    drawText(context, CRect(size.left + 10, top, size.left + kListWidth, top + kRowHeight), font,
             kRowTexts[i], kTextSize, false, true, kWhite);
  }
  const CCoord wizardTop = size.bottom - kRowHeight;
  drawText(context, CRect(size.left + 10, wizardTop, size.left + kListWidth, size.bottom), font, kWizardText,
           kTextSize, false, false, kWhite);
  setDirty(false);
}

CMouseEventResult SetupWindow::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (where.h < size.left || where.h > size.right || where.v < size.top || where.v > size.bottom)
    return kMouseEventNotHandled;
  const int32_t row = rowAt(where.v - size.top);
  if (row >= 0 && row < rowCount) {
    value = static_cast<float>(row);
    if (listener != nullptr) listener->valueChanged(this);
    setDirty(true);
  }
  if (where.v > size.bottom - kRowHeight) {
    const int32_t savedTag = tag;
    const float savedValue = value;
    tag = wizardTag;
    value = 1.f;
    if (listener != nullptr) listener->valueChanged(this);
    tag = savedTag;
    value = savedValue;
  }
  return kMouseEventHandled;
}

void SetupWindow::selectPage(int32_t row) {
  if (row == -1) row = rowCount - 1;
  if (row < 0 || row >= rowCount) return;
  value = static_cast<float>(row);
  setDirty(true);
}

bool SetupWindow::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "SetupWindow") == 0) || CControl::isTypeOf(type);
}
