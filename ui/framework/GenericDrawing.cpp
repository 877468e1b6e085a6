#include "ui/framework/GenericDrawing.h"

#include <cmath>

#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"

void fitTextToWidth(std::string& text, const BitmapFont& font, int32_t width) {
  while (!text.empty() && font.getStringWidth(text.c_str()) > width) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

void drawCentredText(CDIB& work, const BitmapFont& font, const char* text, int32_t width, int32_t height) {
  const int32_t x = (width - font.getStringWidth(text)) / 2;
  const int32_t y = (height - 10) / 2;
  font.drawString(work, x, y, text, 0xFFFFFF, 1.0f);
}

void drawLineDialPicture(CDIB& work, const VSTGUI::CRect& rect, float value) {
  const int32_t radius = (rect.right - rect.left) / 2 - 2;
  const float cx = float((rect.left + rect.right) / 2 - rect.left);
  const float cy = float((rect.top + rect.bottom) / 2 - rect.top);
  constexpr double kPi = 3.14159265358979323846;
  // The ring: one additive grey dot per degree, leaving the bottom quarter open.
  for (int32_t degree = 45; degree <= 314; ++degree) {
    const double theta = degree * 2.0 * kPi / 360.0;
    work.plotSubPixel(float(cx - std::sin(theta) * radius), float(cy + std::cos(theta) * radius), 128, 128,
                      128, 0, 0, 0);
  }
  // Angles run clockwise from straight down, so -sin / cos is the direction in rows growing downwards.
  const double phi = (double(value) * 270.0 + 45.0) * kPi / 180.0;
  const float dx = float(-std::sin(phi)), dy = float(std::cos(phi));
  for (int32_t u = 0; u < radius; ++u)
    work.plotSubPixel(cx + dx * float(u), cy + dy * float(u), 255, 255, 255, 255, 255, 255);
  // The companions start one pixel to either side of the centre, across the pointer.
  const float sideX = float(std::cos(phi)), sideY = float(-std::sin(phi));
  for (int32_t u = 0; u < radius; ++u) {
    work.plotSubPixel(cx + sideX + dx * float(u), cy + sideY + dy * float(u), 64, 64, 64, 0, 0, 0);
    work.plotSubPixel(cx - sideX + dx * float(u), cy - sideY + dy * float(u), 64, 64, 64, 0, 0, 0);
  }
}
