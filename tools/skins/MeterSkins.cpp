// The meter section: group backgrounds, fader parts and the small channel buttons.
#include <cmath>
#include <string>

#include "Palette.h"
#include "Skins.h"

namespace skins {

namespace {

constexpr int kButtonRow = 19;  // every meter button is two 19-pixel images: off above, on below

// A meter group's background column. Its middle rows (top .. bottom, both included) are cut out and
// repeated, so everything between them is uniform down the column.
void drawMeterColumn(Image& img, int top, int bottom) {
  const int w = img.width(), h = img.height();
  fillShape(
      img, 0, 0, w, h, [&](float px, float py) { return sdBox(px, py, 0, 0, w, h, 4); },
      [&](float, float py) {
        if (py < top) return mix(kPanelLight, kPanel, py / top);
        if (py > bottom + 1) return mix(kPanel, kPanelDark, (py - bottom - 1) / float(h - bottom - 1));
        return kPanel;
      });
  strokeRoundRect(img, 0, 0, w, h, 4, 1, rgb(255, 255, 255, 0.05f));
  line(img, w - 0.5f, 4, w - 0.5f, h - 4, 1, rgb(0, 0, 0, 0.35f));
  // Hairlines under the labels and above the readouts.
  line(img, 4, top - 12.5f, w - 4, top - 12.5f, 1, rgb(0, 0, 0, 0.45f));
  line(img, 4, top - 11.5f, w - 4, top - 11.5f, 1, rgb(255, 255, 255, 0.05f));
  line(img, 4, bottom + 2.5f, w - 4, bottom + 2.5f, 1, rgb(0, 0, 0, 0.45f));
  line(img, 4, bottom + 3.5f, w - 4, bottom + 3.5f, 1, rgb(255, 255, 255, 0.05f));
}

void drawReadoutWell(Image& img, float x0, float y0, float x1, float y1) {
  fillRoundRect(img, x0, y0, x1, y1, 2.5f, kWell);
  strokeRoundRect(img, x0, y0, x1, y1, 2.5f, 1, rgb(0, 0, 0, 0.6f));
  line(img, x0 + 2, y1 - 0.5f, x1 - 2, y1 - 0.5f, 1, rgb(255, 255, 255, 0.06f));
}

// One state of a small button: a raised key when off, lit in its colour when on. The label painter
// draws in the colour it is given, centred on (cx, cy).
template <class Label>
void drawButton(Image& img, int y0, bool on, Colour lit, Label label) {
  const float w = img.width();
  const float t = y0 + 0.5f, b = y0 + kButtonRow - 1.0f;
  fillRoundRect(img, 0.5f, t + 0.8f, w - 0.5f, b + 0.8f, 3, rgb(0, 0, 0, 0.5f));
  if (on) {
    fillRoundRectV(img, 0.5f, t, w - 0.5f, b, 3, mix(lit, rgb(255, 255, 255), 0.18f),
                   mix(lit, rgb(0, 0, 0), 0.12f));
  } else {
    fillRoundRectV(img, 0.5f, t, w - 0.5f, b, 3, rgb(62, 64, 69), rgb(44, 46, 50));
  }
  strokeRoundRect(img, 0.5f, t, w - 0.5f, b, 3, 1, rgb(0, 0, 0, 0.55f));
  line(img, 3, t + 1, w - 3, t + 1, 1, rgb(255, 255, 255, on ? 0.25f : 0.08f));
  label(w * 0.5f, y0 + kButtonRow * 0.5f - 0.5f, on ? rgb(18, 18, 20) : rgb(170, 172, 176));
}

template <class Label>
void drawTwoStateButton(Image& img, Colour lit, Label label) {
  drawButton(img, 0, false, lit, label);
  drawButton(img, kButtonRow, true, lit, label);
}

auto textLabel(Image& img, const Font& font, std::string text, float capPx, float tracking = 0.4f) {
  return [&img, &font, text, capPx, tracking](float cx, float cy, Colour c) {
    font.draw(img, text, capPx, cx, std::round(cy + capPx * 0.5f), c, 0, tracking);
  };
}

}  // namespace

void addMeterSkins(std::vector<Skin>& list) {
  // 605: the small master group's and each channel's column (65 wide): a 46-row head, 264 repeated rows
  // and a 104-row foot with the two readout wells.
  list.push_back({605, 65, 414, true, [](Image& img, const Font&) {
                    drawMeterColumn(img, 46, 309);
                    drawReadoutWell(img, 3, 322, 32, 343);
                    drawReadoutWell(img, 34, 322, 62, 343);
                  }});
  // 606: the large master group's background (133 wide): a 49-row head, 264 repeated rows and a 107-row
  // foot with three readout wells above the listen switch.
  list.push_back({606, 133, 420, true, [](Image& img, const Font&) {
                    drawMeterColumn(img, 49, 312);
                    drawReadoutWell(img, 6, 326, 46, 346);
                    drawReadoutWell(img, 48, 326, 89, 346);
                    drawReadoutWell(img, 91, 326, 129, 346);
                  }});
  // 607: the fader cap (27 × 15), a ridged key with a centre line.
  list.push_back({607, 27, 15, true, [](Image& img, const Font&) {
                    fillRoundRect(img, 0.5f, 1.5f, 26.5f, 15, 2.5f, rgb(0, 0, 0, 0.55f));
                    fillRoundRectV(img, 0.5f, 0.5f, 26.5f, 14, 2.5f, rgb(120, 123, 129), rgb(58, 60, 64));
                    strokeRoundRect(img, 0.5f, 0.5f, 26.5f, 14, 2.5f, 1, rgb(0, 0, 0, 0.6f));
                    line(img, 3, 1.5f, 24, 1.5f, 1, rgb(255, 255, 255, 0.3f));
                    line(img, 2.5f, 7, 24.5f, 7, 1, rgb(16, 16, 18));
                    line(img, 2.5f, 8, 24.5f, 8, 1, rgb(255, 255, 255, 0.18f));
                  }});
  // 608: the fader track, a sunk groove 6 wide; uniform along its length, so it may be cut or repeated.
  list.push_back({608, 6, 1024, true, [](Image& img, const Font&) {
                    for (int y = 0; y < img.height(); ++y) {
                      img.at(0, y) = Pixel{0, 0, 0, 0.5f};
                      for (int x = 1; x < 5; ++x) img.at(x, y) = Pixel{0.02f, 0.02f, 0.024f, 1};
                      float e = 0.08f;
                      img.at(5, y) = Pixel{e, e, e, 0.08f};
                    }
                  }});
  // 610 mute, 614 solo, 612 polarity, 611 pair link, 613 meter pre/post.
  list.push_back({610, 28, 2 * kButtonRow, true, [](Image& img, const Font& font) {
                    drawTwoStateButton(img, rgb(208, 84, 66), textLabel(img, font, "M", 7));
                  }});
  list.push_back({614, 28, 2 * kButtonRow, true, [](Image& img, const Font& font) {
                    drawTwoStateButton(img, rgb(222, 184, 72), textLabel(img, font, "S", 7));
                  }});
  list.push_back({612, 28, 2 * kButtonRow, true, [](Image& img, const Font&) {
                    drawTwoStateButton(img, kAccentLight, [&img](float cx, float cy, Colour c) {
                      strokeCircle(img, cx, cy, 4.2f, 1.5f, c);
                      line(img, cx - 4.5f, cy + 5, cx + 4.5f, cy - 5, 1.5f, c);
                    });
                  }});
  list.push_back({611, 25, 2 * kButtonRow, true, [](Image& img, const Font&) {
                    drawTwoStateButton(img, kAccentLight, [&img](float cx, float cy, Colour c) {
                      // Two interlocked links of a chain.
                      strokeRoundRect(img, cx - 7.5f, cy - 3, cx + 0.5f, cy + 3, 3, 1.5f, c);
                      strokeRoundRect(img, cx - 0.5f, cy - 3, cx + 7.5f, cy + 3, 3, 1.5f, c);
                    });
                  }});
  list.push_back({613, 59, 2 * kButtonRow, true, [](Image& img, const Font& font) {
                    drawButton(img, 0, false, kAccentLight, textLabel(img, font, "POST", 7, 0.8f));
                    drawButton(img, kButtonRow, true, kAccentLight, textLabel(img, font, "PRE", 7, 0.8f));
                  }});
  // 800: the analyser switch of the graph's top bar (76 × 19 per state), with a status lamp.
  list.push_back({800, 76, 2 * kButtonRow, true, [](Image& img, const Font& font) {
                    for (int state = 0; state < 2; ++state) {
                      bool on = state == 1;
                      // On, the key itself takes a deep blue face as well as the lit lamp.
                      drawButton(img, state * kButtonRow, on, rgb(46, 72, 94), [&](float, float cy, Colour) {
                        Colour lamp = on ? rgb(120, 200, 255) : rgb(30, 34, 38);
                        if (on) fillCircle(img, 9, cy, 4.5f, rgb(120, 200, 255, 0.25f));
                        fillCircle(img, 9, cy, 2.6f, lamp);
                        font.draw(img, "ANALYSER", 6.5f, 44, std::round(cy + 3.25f),
                                  on ? rgb(220, 232, 240) : rgb(150, 152, 156), 0, 0.6f);
                      });
                    }
                  }});
}

}  // namespace skins
