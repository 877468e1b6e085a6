// The band strip's pieces, the band knob and the filter-type button.
#include <cmath>

#include "Palette.h"
#include "Skins.h"

namespace skins {

namespace {

constexpr int kStripWidth = 65;
constexpr int kCap = 4;
constexpr int kBody = 406;
// The strip body is flat between these rows, so the opaque knob backings and field wells laid on it
// anywhere in the value rows match it exactly.
constexpr int kFlatFrom = 36, kFlatTo = kBody - 30;

Colour bodyColour(float row) {
  // Row in body coordinates; a slight lift at the top and a fall towards the bottom give the strip depth.
  if (row < kFlatFrom) return mix(kPanelLight, kPanel, row / kFlatFrom);
  if (row > kFlatTo) return mix(kPanel, kPanelDark, (row - kFlatTo) / float(kBody - kFlatTo));
  return kPanel;
}

// The whole strip column (top cap, body, bottom cap), cut into the three skins afterwards so their
// edges meet without a seam.
Image stripColumn() {
  const int h = kCap + kBody + kCap;
  Image img(kStripWidth, h);
  fillShape(
      img, 0, 0, kStripWidth, h, [&](float px, float py) { return sdBox(px, py, 0, 0, kStripWidth, h, 4); },
      [&](float, float py) { return bodyColour(std::clamp(py - kCap, 0.0f, float(kBody))); });
  // A light rim along the top and the left, a dark one along the right: light from above.
  strokeRoundRect(img, 0, 0, kStripWidth, h, 4, 1, rgb(255, 255, 255, 0.05f));
  line(img, kStripWidth - 0.5f, 4, kStripWidth - 0.5f, h - 4, 1, rgb(0, 0, 0, 0.35f));
  line(img, 4, 0.5f, kStripWidth - 4, 0.5f, 1, rgb(255, 255, 255, 0.08f));
  return img;
}

void drawWell(Image& img, float x0, float y0, float x1, float y1) {
  fillRoundRect(img, x0, y0, x1, y1, 2.5f, kWell);
  // Inner shadow at the top edge, a faint lip at the bottom: the well is sunk into the panel.
  strokeRoundRect(img, x0, y0, x1, y1, 2.5f, 1, rgb(0, 0, 0, 0.6f));
  line(img, x0 + 2, y1 - 0.5f, x1 - 2, y1 - 0.5f, 1, rgb(255, 255, 255, 0.06f));
}

// Filter-type icon curves in a 31 × 29 box: y grows downwards, 14.5 is the icon's middle line.
float typeCurve(int type, float t) {
  auto smooth = [](float x) { return 1 / (1 + std::exp(-x)); };
  switch (type) {
    case 0:  // peak
      return 16 - 9 * std::exp(-std::pow((t - 0.5f) / 0.14f, 2));
    case 1:  // high-pass
      return 10 + 13 * (1 - smooth((t - 0.32f) * 18));
    case 2:  // low shelf
      return 11 + 7 * smooth((t - 0.45f) * 14);
    case 3:  // high shelf
      return 18 - 7 * smooth((t - 0.55f) * 14);
    case 4:  // low-pass
      return 10 + 13 * smooth((t - 0.68f) * 18);
    default:  // notch
      return 10 + 13 * std::exp(-std::pow((t - 0.5f) / 0.06f, 2));
  }
}

void drawKnobFrame(Image& img, int frame) {
  const float cx = 15, cy = 15 + 30.0f * frame;
  const float angle = frame <= 180 ? float(frame) : float(frame - 360);
  // Value ring: the dark track over the whole travel, lit from the start to the pointer.
  arc(img, cx, cy, 12.5f, -135, 135, 2.4f, rgb(10, 11, 12));
  float lit = std::clamp(angle, -135.0f, 135.0f);
  if (lit > -134.5f) arc(img, cx, cy, 12.5f, -135, lit, 2.0f, rgb(104, 156, 194));
  // Cap with a soft drop shadow, a top-lit face and a thin dark outline.
  fillCircle(img, cx, cy + 0.8f, 9.8f, rgb(0, 0, 0, 0.55f));
  fillShape(
      img, int(cx - 11), int(cy - 11), int(cx + 12), int(cy + 12),
      [&](float px, float py) { return sdCircle(px, py, cx, cy, 9.0f); },
      [&](float, float py) { return mix(rgb(84, 87, 93), rgb(42, 44, 48), (py - (cy - 9)) / 18); });
  strokeCircle(img, cx, cy, 8.6f, 0.8f, rgb(255, 255, 255, 0.10f));
  strokeCircle(img, cx, cy, 9.3f, 0.7f, rgb(0, 0, 0, 0.6f));
  // Pointer.
  float rad = angle * 3.14159265f / 180;
  float sx = std::sin(rad), sy = -std::cos(rad);
  line(img, cx + sx * 3.2f, cy + sy * 3.2f, cx + sx * 7.6f, cy + sy * 7.6f, 2.0f, rgb(236, 238, 240));
}

}  // namespace

void addBandSkins(std::vector<Skin>& list) {
  // 600-602: bottom cap, body and top cap of a band strip.
  list.push_back({600, kStripWidth, kCap, true, [](Image& img, const Font&) {
                    img.copy(stripColumn(), 0, kCap + kBody, kStripWidth, kCap, 0, 0);
                  }});
  list.push_back({601, kStripWidth, kBody, true, [](Image& img, const Font&) {
                    img.copy(stripColumn(), 0, kCap, kStripWidth, kBody, 0, 0);
                  }});
  list.push_back({602, kStripWidth, kCap, true,
                  [](Image& img, const Font&) { img.copy(stripColumn(), 0, 0, kStripWidth, kCap, 0, 0); }});

  // 603: the socket behind a band knob (the knob sits at (2, 4) in it, 30 pixels square). Opaque, in the
  // strip body's colour, with travel marks at the ends and the centre.
  list.push_back({603, 34, 41, true, [](Image& img, const Font&) {
                    fillAll(img, kPanel);
                    const float cx = 17, cy = 19;
                    fillCircle(img, cx, cy, 15.5f, rgb(0, 0, 0, 0.28f));
                    strokeCircle(img, cx, cy, 15.6f, 0.8f, rgb(255, 255, 255, 0.05f));
                    for (float a : {-135.0f, 0.0f, 135.0f}) {
                      float rad = a * 3.14159265f / 180;
                      fillCircle(img, cx + 16.6f * std::sin(rad), cy - 16.6f * std::cos(rad), 0.9f,
                                 kDimLabel);
                    }
                  }});

  // 604: the well behind a strip's value text or menu (59 × 17), opaque on the strip's body colour.
  list.push_back({604, 59, 17, true, [](Image& img, const Font&) {
                    fillAll(img, kPanel);
                    drawWell(img, 0, 0, 59, 17);
                  }});

  // 212: the texture of a strip in text mode. Its middle rows repeat, so it is uniform down its length:
  // a sunk column between x = 3 and 62 that holds the value fields (which copy their background from
  // (3, 10) of it), with the column's rounded ends in the first and last four rows.
  list.push_back({212, kStripWidth, 162, true, [](Image& img, const Font&) {
                    fillAll(img, kPanel);
                    fillRoundRect(img, 3, 0, 62, 162, 3, kWell);
                    line(img, 3.5f, 3, 3.5f, 159, 1, rgb(0, 0, 0, 0.6f));
                    line(img, 61.5f, 3, 61.5f, 159, 1, rgb(255, 255, 255, 0.05f));
                    line(img, 6, 0.5f, 59, 0.5f, 1, rgb(0, 0, 0, 0.6f));
                    line(img, 6, 161.5f, 59, 161.5f, 1, rgb(255, 255, 255, 0.06f));
                  }});

  // 401: the type button's shape, a light rounded key that the editor tints with the band colour.
  list.push_back({401, 31, 32, true, [](Image& img, const Font&) {
                    fillRoundRect(img, 0, 1, 31, 32, 6, rgb(0, 0, 0, 0.45f));
                    fillRoundRectV(img, 0.5f, 0, 30.5f, 31, 5.5f, rgb(255, 255, 255), rgb(196, 196, 196));
                    strokeRoundRect(img, 0.5f, 0, 30.5f, 31, 5.5f, 1, rgb(0, 0, 0, 0.25f));
                    line(img, 5, 1.5f, 26, 1.5f, 1, rgb(255, 255, 255, 0.9f));
                  }});

  // 402: the type icons, one 58-pixel cell per type (peak, high-pass, low shelf, high shelf, low-pass,
  // notch, and notch again for the very top of the range), each icon in the cell's columns 13 to 43.
  // Dark curves, so they read on every band colour of the tinted key.
  list.push_back({402, 7 * 58, 29, true, [](Image& img, const Font&) {
                    for (int cell = 0; cell < 7; ++cell) {
                      int type = std::min(cell, 5);
                      std::vector<std::pair<float, float>> pts;
                      for (int k = 0; k <= 40; ++k) {
                        float t = k / 40.0f;
                        pts.push_back({cell * 58 + 13 + 5 + t * 21, typeCurve(type, t) - 3});
                      }
                      polyline(img, pts, 2.3f, rgb(18, 19, 21, 0.92f));
                    }
                  }});

  // 700: the band knob, 360 frames of 30 × 30 stacked downwards, frame n showing the pointer n degrees
  // clockwise from the top (frames past 135 degrees are the negative angles).
  list.push_back({700, 30, 30 * 360, true, [](Image& img, const Font&) {
                    for (int frame = 0; frame < 360; ++frame) drawKnobFrame(img, frame);
                  }});
}

}  // namespace skins
