// The editor's top bar for the layout: its tile and the small command buttons that sit on it.
#include <cmath>
#include <string>

#include "Palette.h"
#include "Skins.h"

namespace skins {

namespace {

constexpr int kRow = 19;  // one image of a button

// A command key's face in one of the kick button's three states (0 normal, 1 pressed, 2 disabled).
void drawKey(Image& img, int state) {
  const float w = img.width(), t = state * kRow + 0.5f, b = state * kRow + kRow - 1.0f;
  if (state != 1) fillRoundRect(img, 0.5f, t + 0.8f, w - 0.5f, b + 0.8f, 3, rgb(0, 0, 0, 0.5f));
  if (state == 0) fillRoundRectV(img, 0.5f, t, w - 0.5f, b, 3, rgb(64, 66, 71), rgb(44, 46, 50));
  if (state == 1)
    fillRoundRectV(img, 0.5f, t + 0.8f, w - 0.5f, b + 0.8f, 3, rgb(30, 31, 34), rgb(40, 42, 46));
  if (state == 2) fillRoundRect(img, 0.5f, t, w - 0.5f, b, 3, rgb(38, 40, 43));
  strokeRoundRect(img, 0.5f, t + (state == 1 ? 0.8f : 0), w - 0.5f, b + (state == 1 ? 0.8f : 0), 3, 1,
                  rgb(0, 0, 0, 0.55f));
  if (state == 0) line(img, 3, t + 1, w - 3, t + 1, 1, rgb(255, 255, 255, 0.08f));
}

Colour glyphColour(int state) {
  return state == 0 ? rgb(190, 193, 198) : state == 1 ? kAccentLight : rgb(78, 80, 84);
}

void triangle(Image& img, float x0, float y0, float x1, float y1, float x2, float y2, Colour c) {
  auto edge = [](float px, float py, float ax, float ay, float bx, float by) {
    float nx = by - ay, ny = ax - bx, l = std::hypot(nx, ny);
    return ((px - ax) * nx + (py - ay) * ny) / l;
  };
  float s = edge(x2, y2, x0, y0, x1, y1) > 0 ? -1.0f : 1.0f;  // inside is negative for either winding
  fillShape(
      img, int(std::min({x0, x1, x2})) - 1, int(std::min({y0, y1, y2})) - 1, int(std::max({x0, x1, x2})) + 2,
      int(std::max({y0, y1, y2})) + 2,
      [=](float px, float py) {
        return std::max({s * edge(px, py, x0, y0, x1, y1), s * edge(px, py, x1, y1, x2, y2),
                         s * edge(px, py, x2, y2, x0, y0)});
      },
      c);
}

// Icon painters: centre (cx, cy) of the key image, colour c, mirrored when flip is set.
void undoIcon(Image& img, float cx, float cy, Colour c, bool flip) {
  // An arrow bent over the top, coming down on the left (undo) or the right (redo).
  float m = flip ? -1.0f : 1.0f, ax = cx + m * 1.5f, ay = cy + 1.5f;
  if (!flip)
    arc(img, ax, ay, 4.5f, -85, 110, 1.6f, c);
  else
    arc(img, ax, ay, 4.5f, -110, 85, 1.6f, c);
  float x = ax - m * 4.5f, y = ay + 0.4f;
  triangle(img, x - 3.2f, y - 0.6f, x + 3.2f, y - 0.6f, x, y + 3.6f, c);
}

void gearIcon(Image& img, float cx, float cy, Colour c) {
  fillShape(
      img, int(cx - 8), int(cy - 8), int(cx + 9), int(cy + 9),
      [=](float px, float py) {
        float dx = px - cx, dy = py - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        float tooth = std::clamp(std::cos(a * 8) * 2.2f, -0.9f, 0.9f) * 0.9f;
        float outer = r - (5.4f + tooth);
        float hole = 2.2f - r;
        return std::max(outer, hole);
      },
      c);
}

void floppyIcon(Image& img, float cx, float cy, Colour c) {
  strokeRoundRect(img, cx - 5, cy - 5, cx + 5, cy + 5, 1.5f, 1.4f, c);
  fillRect(img, cx - 2.5f, cy - 5, cx + 2.5f, cy - 1.5f, c);
  fillRect(img, cx - 3, cy + 1.5f, cx + 3, cy + 3.3f, c);
}

void folderIcon(Image& img, float cx, float cy, Colour c) {
  fillRoundRect(img, cx - 6, cy - 4.5f, cx - 1, cy - 1.5f, 1, c);
  strokeRoundRect(img, cx - 6, cy - 3, cx + 6, cy + 5, 1.2f, 1.4f, c);
}

void copyIcon(Image& img, float cx, float cy, Colour c) {
  strokeRoundRect(img, cx - 5.5f, cy - 5, cx + 1.5f, cy + 2, 1, 1.3f, c);
  fillRoundRect(img, cx - 1.5f, cy - 1.5f, cx + 5.5f, cy + 5.5f, 1, c);
}

template <class Icon>
void drawKickButton(Image& img, Icon icon) {
  for (int state = 0; state < 3; ++state) {
    drawKey(img, state);
    icon(img.width() * 0.5f, state * kRow + kRow * 0.5f - 0.5f + (state == 1 ? 0.8f : 0), glyphColour(state));
  }
}

}  // namespace

void addTopBarSkins(std::vector<Skin>& list) {
  // 300: the top bar's tile, repeated across the editor's width.
  list.push_back({300, 1, 25, true, [](Image& img, const Font&) {
                    for (int y = 0; y < 25; ++y) {
                      Colour c = titleBarColour(y);
                      img.at(0, y) = Pixel{c.r, c.g, c.b, 1};
                    }
                  }});
  // 301-309: command keys of 22 × 19 (FLAT 34 × 19), three images stacked: normal, pressed, disabled.
  auto key = [&](int number, int width, auto icon) {
    list.push_back({number, width, 3 * kRow, true, [icon](Image& img, const Font& font) {
                      drawKickButton(img, [&](float cx, float cy, Colour c) { icon(img, font, cx, cy, c); });
                    }});
  };
  key(301, 22,
      [](Image& img, const Font&, float cx, float cy, Colour c) { undoIcon(img, cx, cy, c, false); });
  key(302, 22, [](Image& img, const Font&, float cx, float cy, Colour c) { undoIcon(img, cx, cy, c, true); });
  key(303, 22, [](Image& img, const Font&, float cx, float cy, Colour c) {
    triangle(img, cx + 2.5f, cy - 4.5f, cx + 2.5f, cy + 4.5f, cx - 3.5f, cy, c);
  });
  key(304, 22, [](Image& img, const Font&, float cx, float cy, Colour c) {
    triangle(img, cx - 2.5f, cy - 4.5f, cx - 2.5f, cy + 4.5f, cx + 3.5f, cy, c);
  });
  key(305, 22, [](Image& img, const Font&, float cx, float cy, Colour c) { floppyIcon(img, cx, cy, c); });
  key(306, 22, [](Image& img, const Font&, float cx, float cy, Colour c) { folderIcon(img, cx, cy, c); });
  key(307, 22, [](Image& img, const Font&, float cx, float cy, Colour c) { gearIcon(img, cx, cy, c); });
  key(308, 34, [](Image& img, const Font& font, float cx, float cy, Colour c) {
    font.draw(img, "FLAT", 6.5f, cx, std::round(cy + 3.25f), c, 0, 0.7f);
  });
  key(309, 22, [](Image& img, const Font&, float cx, float cy, Colour c) { copyIcon(img, cx, cy, c); });
  // 330: the preset box's opener, a wider command key with its word.
  key(330, 56, [](Image& img, const Font& font, float cx, float cy, Colour c) {
    font.draw(img, "PRESETS", 6.5f, cx, std::round(cy + 3.25f), c, 0, 0.7f);
  });
  // 311: the bypass switch (34 × 19 per image): a power sign, lit amber below while bypassed.
  list.push_back({311, 34, 2 * kRow, true, [](Image& img, const Font&) {
                    for (int state = 0; state < 2; ++state) {
                      drawKey(img, state == 1 ? 1 : 0);
                      const float cx = 17, cy = state * kRow + kRow * 0.5f - 0.5f + (state == 1 ? 0.8f : 0);
                      const Colour c = state == 1 ? rgb(240, 170, 60) : glyphColour(0);
                      arc(img, cx, cy + 0.5f, 5, 35, 325, 1.6f, c);
                      line(img, cx, cy - 6, cx, cy, 1.6f, c);
                    }
                  }});
  // 325-327: the preset load-mask switches (EQ, DSP, UI), two images: off above, lit below.
  auto toggle = [&](int number, int width, const char* word) {
    list.push_back({number, width, 2 * kRow, true, [word](Image& img, const Font& font) {
                      for (int state = 0; state < 2; ++state) {
                        drawKey(img, state);
                        const float cy = state * kRow + kRow * 0.5f - 0.5f + (state == 1 ? 0.8f : 0);
                        font.draw(img, word, 6.5f, img.width() * 0.5f, std::round(cy + 3.25f),
                                  state == 1 ? kAccentLight : glyphColour(0), 0, 0.7f);
                      }
                    }});
  };
  toggle(325, 26, "EQ");
  toggle(326, 30, "DSP");
  toggle(327, 22, "UI");
  // 310: the clip lamp (34 × 19 per image): dark above, lit red below.
  list.push_back({310, 34, 2 * kRow, true, [](Image& img, const Font& font) {
                    for (int state = 0; state < 2; ++state) {
                      bool on = state == 1;
                      const float t = state * kRow + 0.5f, b = state * kRow + kRow - 1.0f;
                      fillRoundRect(img, 0.5f, t, 33.5f, b, 3, kWell);
                      if (on)
                        fillRoundRectV(img, 1.5f, t + 1, 32.5f, b - 1, 2, rgb(236, 92, 70), rgb(168, 40, 30));
                      strokeRoundRect(img, 0.5f, t, 33.5f, b, 3, 1, rgb(0, 0, 0, 0.6f));
                      font.draw(img, "CLIP", 6.5f, 17, std::round(state * kRow + 9 + 3.25f),
                                on ? rgb(255, 236, 230) : rgb(92, 58, 54), 0, 0.7f);
                    }
                  }});
}

}  // namespace skins
