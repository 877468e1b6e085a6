// The setup wizard's title bar, its picture and the previews of the interface layouts.
#include <cmath>

#include "Palette.h"
#include "Skins.h"

namespace skins {

namespace {

constexpr float kPi = 3.14159265f;

void drawBar(Image& img) {
  for (int y = 0; y < img.height(); ++y) {
    Colour c = titleBarColour(y);
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = Pixel{c.r, c.g, c.b, 1};
  }
}

// A band colour around the hue wheel, as the editor colours its bands.
Colour hue(float h) {
  h = std::fmod(h, 360.0f) / 60.0f;
  int i = int(h);
  float f = h - i;
  switch (i) {
    case 0:
      return {1, f, 0, 1};
    case 1:
      return {1 - f, 1, 0, 1};
    case 2:
      return {0, 1, f, 1};
    case 3:
      return {0, 1 - f, 1, 1};
    case 4:
      return {f, 0, 1, 1};
    default:
      return {1, 0, 1 - f, 1};
  }
}
Colour muted(Colour c) {
  float m = (c.r + c.g + c.b) / 3;
  auto ch = [m](float x) { return std::clamp(((x / m - 1) * 0.7f + 1) * m * 1.05f, 0.0f, 1.0f); };
  return {ch(c.r), ch(c.g), ch(c.b), 1};
}

// The little EQ curve that marks the product: a bell between two shelves.
float markCurve(float t) {
  return 0.55f * std::exp(-std::pow((t - 0.5f) / 0.13f, 2)) - 0.25f / (1 + std::exp((t - 0.18f) * 30)) +
         0.2f / (1 + std::exp(-(t - 0.85f) * 30));
}

// A miniature response graph in the box, with a few band handles.
void drawMiniGraph(Image& img, float x0, float y0, float x1, float y1, float scale) {
  fillRect(img, x0, y0, x1, y1, rgb(8, 9, 10));
  for (int k = 1; k < 8; ++k) {
    float x = x0 + (x1 - x0) * k / 8;
    line(img, x, y0, x, y1, 0.5f, rgb(255, 255, 255, 0.07f));
  }
  for (int k = 1; k < 4; ++k) {
    float y = y0 + (y1 - y0) * k / 4;
    line(img, x0, y, x1, y, 0.5f, rgb(255, 255, 255, k == 2 ? 0.14f : 0.07f));
  }
  std::vector<std::pair<float, float>> pts;
  float mid = (y0 + y1) * 0.5f, amp = (y1 - y0) * 0.42f;
  auto curve = [](float t) {
    return 0.7f * std::exp(-std::pow((t - 0.3f) / 0.07f, 2)) -
           0.5f * std::exp(-std::pow((t - 0.62f) / 0.09f, 2)) + 0.35f / (1 + std::exp(-(t - 0.88f) * 25)) -
           0.8f / (1 + std::exp((t - 0.06f) * 40));
  };
  for (int k = 0; k <= 120; ++k) {
    float t = k / 120.0f;
    pts.push_back({x0 + (x1 - x0) * t, mid - curve(t) * amp});
  }
  // A soft fill under the curve, then the line.
  for (size_t k = 1; k < pts.size(); ++k)
    line(img, pts[k].first, mid, pts[k].first, pts[k].second, (x1 - x0) / 120 + 0.3f,
         rgb(104, 156, 194, 0.12f));
  polyline(img, pts, 1.4f * scale, rgb(210, 226, 238));
  float handles[][2] = {{0.3f, 20}, {0.62f, 110}, {0.9f, 200}, {0.07f, 300}};
  for (auto& h : handles) {
    float hx = x0 + (x1 - x0) * h[0], hy = mid - curve(h[0]) * amp;
    fillCircle(img, hx, hy, 3.2f * scale, muted(hue(h[1])));
    strokeCircle(img, hx, hy, 3.2f * scale, 0.8f, rgb(0, 0, 0, 0.6f));
  }
}

// A miniature band-strip panel: columns with knobs and/or value boxes.
void drawMiniStrips(Image& img, float x0, float y0, float x1, float y1, bool knobs) {
  fillRect(img, x0, y0, x1, y1, kBackdrop);
  const float pitch = 24;
  int n = int((x1 - x0 - 2) / pitch);
  for (int i = 0; i < n; ++i) {
    float l = x0 + 2 + i * pitch, r = l + pitch - 2;
    fillRoundRect(img, l, y0 + 2, r, y1 - 2, 2, kPanel);
    Colour key = muted(hue(40.0f * i + 270));
    fillRoundRect(img, l + 5, y0 + 5, r - 5, y0 + 13, 2, key);
    float y = y0 + 17;
    float step = knobs ? (y1 - y - 4) / 3 : 11;
    for (int row = 0; row < 3 && y + 8 < y1; ++row) {
      if (knobs) {
        float cx = (l + r) * 0.5f, cy = y + step * 0.38f;
        arc(img, cx, cy, 5.2f, -135, 135, 1.2f, rgb(10, 11, 12));
        arc(img, cx, cy, 5.2f, -135, -60 + 70.0f * ((i + row) % 4), 1.1f, rgb(104, 156, 194));
        fillCircle(img, cx, cy, 3.6f, rgb(70, 73, 78));
        fillRoundRect(img, l + 2, y + step * 0.72f, r - 2, y + step * 0.72f + 6, 1, kWell);
        line(img, l + 6, y + step * 0.72f + 3, r - 6, y + step * 0.72f + 3, 1, rgb(200, 200, 200, 0.7f));
      } else {
        fillRoundRect(img, l + 2, y, r - 2, y + 8, 1, kWell);
        line(img, l + 5, y + 4, r - 5 - (row % 2) * 3, y + 4, 1, rgb(210, 210, 210, 0.8f));
      }
      y += step;
    }
  }
}

void drawMiniTopBar(Image& img, float y0, float width) {
  fillRect(img, 0, y0, width, y0 + 9, rgb(44, 46, 50));
  line(img, 0, y0 + 8.5f, width, y0 + 8.5f, 1, rgb(10, 10, 12));
  fillRoundRect(img, 4, y0 + 2, 30, y0 + 7, 1.5f, rgb(135, 167, 191, 0.8f));
  fillRoundRect(img, 90, y0 + 2, 154, y0 + 7, 1.5f, kWell);
  fillRoundRect(img, width - 30, y0 + 2, width - 4, y0 + 7, 1.5f, rgb(70, 72, 76));
}

void drawPreview(Image& img, int index) {
  const float top = index * 144.0f, w = 244;
  fillRect(img, 0, top, w, top + 144, kBackdrop);
  drawMiniTopBar(img, top, w);
  const float body = top + 9, bottom = top + 144;
  switch (index) {
    case 0:
      drawMiniGraph(img, 0, body, w, bottom, 1.2f);
      break;
    case 1:
      drawMiniStrips(img, 0, body, w, bottom, false);
      break;
    case 2:
      drawMiniGraph(img, 0, body, w, body + 78, 1);
      drawMiniStrips(img, 0, body + 78, w, bottom, false);
      break;
    case 3:
      drawMiniStrips(img, 0, body, w, bottom, true);
      break;
    default:
      drawMiniGraph(img, 0, body, w, body + 58, 0.9f);
      drawMiniStrips(img, 0, body + 58, w, bottom, true);
      break;
  }
  strokeRoundRect(img, 0, top, w, top + 144, 0, 1, rgb(62, 62, 62));
}

// The hidden picture: a cheerful studio monitor with a level meter for a mouth, standing on a key. The
// editor moves the key down 15 pixels while it is pressed (x 180-229 below row 312) and lifts the meter
// (x 154-258, rows 218-230) by 3, so both are self-contained pieces over a plain ground.
void drawPicture(Image& img, const Font& font) {
  const int w = img.width(), h = img.height();
  fillShape(
      img, 0, 0, w, h, [&](float px, float py) { return sdBox(px, py, 0, 0, w, h, 0); },
      [&](float, float py) { return mix(rgb(26, 28, 32), rgb(12, 13, 15), py / h); });
  // A faint response curve sweeps behind everything.
  std::vector<std::pair<float, float>> sweep;
  for (int k = 0; k <= 100; ++k) {
    float t = k / 100.0f;
    sweep.push_back({t * w, 250 - 120 * markCurve(t)});
  }
  polyline(img, sweep, 3, rgb(87, 133, 166, 0.18f));
  font.draw(img, "HALVORSTINE", 12, w * 0.5f, 32, rgb(200, 204, 210), 0, 3);

  // Cabinet.
  fillRoundRect(img, 118, 52, 284, 306, 14, rgb(0, 0, 0, 0.5f));
  fillRoundRectV(img, 114, 46, 286, 302, 14, rgb(64, 67, 73), rgb(36, 38, 42));
  strokeRoundRect(img, 114, 46, 286, 302, 14, 2, rgb(10, 11, 12));
  strokeRoundRect(img, 117, 49, 283, 299, 11, 1, rgb(255, 255, 255, 0.07f));
  // Tweeter eyes, woofer cheeks in between.
  for (float ex : {165.0f, 235.0f}) {
    fillCircle(img, ex, 96, 21, rgb(14, 15, 17));
    strokeCircle(img, ex, 96, 20, 2, rgb(96, 100, 108));
    fillShape(
        img, int(ex - 14), 82, int(ex + 14), 110,
        [&](float px, float py) { return sdCircle(px, py, ex, 96, 12); },
        [&](float px, float py) {
          float d = std::hypot(px - ex + 4, py - 92) / 14;
          return mix(rgb(190, 214, 232), rgb(60, 92, 118), std::clamp(d, 0.0f, 1.0f));
        });
    fillCircle(img, ex - 4, 91, 3.2f, rgb(255, 255, 255, 0.85f));
  }
  fillCircle(img, 200, 160, 42, rgb(14, 15, 17));
  for (float r : {38.0f, 30.0f, 22.0f}) strokeCircle(img, 200, 160, r, 1.2f, rgb(120, 124, 132, 0.35f));
  fillCircle(img, 200, 160, 11, rgb(58, 61, 67));
  fillCircle(img, 197, 157, 3, rgb(255, 255, 255, 0.25f));
  // The meter mouth: a row of lamps from green to red inside the moving strip.
  fillRoundRect(img, 156, 219, 256, 230, 4, rgb(8, 9, 10));
  for (int k = 0; k < 12; ++k) {
    float x = 161 + k * 7.6f;
    Colour c = k < 7 ? rgb(90, 200, 120) : k < 10 ? rgb(230, 196, 70) : rgb(226, 84, 66);
    fillRoundRect(img, x, 222, x + 5.2f, 227, 1, c);
  }
  font.draw(img, "HV-32", 7, 200, 284, rgb(150, 154, 162), 0, 1.5f);

  // Feet, fixed, on either side of the key.
  fillRoundRect(img, 128, 300, 176, 330, 5, rgb(30, 32, 35));
  fillRoundRect(img, 234, 300, 272, 330, 5, rgb(30, 32, 35));
  strokeRoundRect(img, 128, 300, 176, 330, 5, 1, rgb(10, 11, 12));
  strokeRoundRect(img, 234, 300, 272, 330, 5, 1, rgb(10, 11, 12));
  // The key (x 180 to 229 from row 312): a blue push key with a label.
  fillRoundRect(img, 183, 318, 228, 362, 6, rgb(0, 0, 0, 0.5f));
  fillRoundRectV(img, 182, 314, 227, 358, 6, rgb(150, 186, 212), rgb(70, 110, 140));
  strokeRoundRect(img, 182, 314, 227, 358, 6, 1.5f, rgb(16, 24, 32));
  line(img, 188, 316.5f, 221, 316.5f, 1, rgb(255, 255, 255, 0.5f));
  font.draw(img, "PUSH", 6, 204.5f, 340, rgb(16, 28, 38), 0, 0.8f);
  // Floor line and caption on the fixed sides.
  line(img, 10, 380.5f, 176, 380.5f, 1, rgb(255, 255, 255, 0.08f));
  line(img, 234, 380.5f, 390, 380.5f, 1, rgb(255, 255, 255, 0.08f));
  font.draw(img, "32 BANDS", 6, 20, 396, rgb(110, 114, 120), -1, 1.2f);
  font.draw(img, "ANY PHASE", 6, 380, 396, rgb(110, 114, 120), 1, 1.2f);
}

}  // namespace

void addWizardSkins(std::vector<Skin>& list) {
  // 900: one column of the wizard's title bar, repeated across its width.
  list.push_back({900, 1, 25, true, [](Image& img, const Font&) { drawBar(img); }});
  // 901: the logo at the left end of the title bar, on the same bar.
  list.push_back({901, 181, 25, true, [](Image& img, const Font& font) {
                    drawBar(img);
                    std::vector<std::pair<float, float>> pts;
                    for (int k = 0; k <= 40; ++k) {
                      float t = k / 40.0f;
                      pts.push_back({8 + t * 20, 15.5f - 11 * markCurve(t)});
                    }
                    polyline(img, pts, 2.0f, kAccentLight);
                    font.draw(img, "HALVORSTINE", 9, 36, 17, rgb(222, 225, 230), -1, 1.4f);
                  }});
  list.push_back({902, 400, 404, true, drawPicture});
  // 903: five 244 × 144 previews stacked, one per answer of the wizard's first question.
  list.push_back({903, 244, 720, true, [](Image& img, const Font&) {
                    for (int i = 0; i < 5; ++i) drawPreview(img, i);
                  }});
}

}  // namespace skins
