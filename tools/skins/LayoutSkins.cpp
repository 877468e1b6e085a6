// The pieces only the editor's layout sizes: the top bar's image menus, the preset box, the scale tray
// and the setup panel.
#include <cmath>
#include <string>

#include "Palette.h"
#include "Skins.h"

namespace skins {

namespace {

constexpr int kRow = 19;  // one image of a top-bar control

// A sunk well of one image row, with its label centred; `open` lights it as the pop-up's opener.
void menuCell(Image& img, const Font& font, int x, int y, int w, const std::string& label, bool open) {
  const float l = x + 0.5f, t = y + 0.5f, r = x + w - 0.5f, b = y + kRow - 1.0f;
  fillRoundRect(img, l, t, r, b, 3, open ? rgb(24, 34, 42) : kWell);
  strokeRoundRect(img, l, t, r, b, 3, 1, open ? kAccent : rgb(0, 0, 0, 0.6f));
  line(img, l + 3, b, r - 3, b, 1, rgb(255, 255, 255, 0.06f));
  font.draw(img, label, 6.5f, x + w * 0.5f, std::round(y + 9 + 3.25f), open ? kAccentLight : kLabel, 0, 0.7f);
}

// An image menu: one row per label, the closed look in the left column, the open look in the right.
void menuGrid(Image& img, const Font& font, const std::vector<std::string>& labels) {
  const int w = img.width() / 2;
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (int open = 0; open < 2; ++open)
      menuCell(img, font, open * w, int(i) * kRow, w, labels[i], open == 1);
}

// A raised charcoal panel with rounded corners filling the image.
void panel(Image& img, float radius) {
  const float w = img.width(), h = img.height();
  fillRoundRectV(img, 0.5f, 0.5f, w - 0.5f, h - 0.5f, radius, kPanelLight, kPanelDark);
  strokeRoundRect(img, 0.5f, 0.5f, w - 0.5f, h - 0.5f, radius, 1, kEdgeDark);
  line(img, radius, 1.5f, w - radius, 1.5f, 1, kSheen);
}

void arrow(Image& img, float cx, float cy, bool pointsLeft, Colour c) {
  const float m = pointsLeft ? -1.0f : 1.0f;
  polyline(img, {{cx - m * 3, cy - 6}, {cx + m * 3, cy}, {cx - m * 3, cy + 6}}, 2, c);
}

}  // namespace

void addLayoutSkins(std::vector<Skin>& list) {
  // 320: the A/B slot menu, 30 × 19 per slot, slots A-H down, closed and open across.
  list.push_back({320, 60, 8 * kRow, true, [](Image& img, const Font& font) {
                    menuGrid(img, font, {"A", "B", "C", "D", "E", "F", "G", "H"});
                  }});
  // 321: the stereo-mode menu, 35 × 19 per row: both, mid, side, left, right, and the groups of a
  // multichannel instance.
  list.push_back({321, 70, 6 * kRow, true, [](Image& img, const Font& font) {
                    menuGrid(img, font, {"L+R", "MID", "SIDE", "LEFT", "RIGHT", "GRP"});
                  }});
  // 323: the preset box that slides out below the top bar.
  list.push_back({323, 492, 29, true, [](Image& img, const Font&) {
                    fillRoundRectV(img, 0.5f, -6, img.width() - 0.5f, 28.5f, 5, kPanelLight, kPanelDark);
                    strokeRoundRect(img, 0.5f, -6, img.width() - 0.5f, 28.5f, 5, 1, kEdgeDark);
                  }});
  // 324: the preset name's well, with the menu's drop mark at its right end.
  list.push_back({324, 170, kRow, true, [](Image& img, const Font&) {
                    const float w = img.width();
                    fillRoundRect(img, 0.5f, 0.5f, w - 0.5f, kRow - 1.0f, 3, kWell);
                    strokeRoundRect(img, 0.5f, 0.5f, w - 0.5f, kRow - 1.0f, 3, 1, rgb(0, 0, 0, 0.6f));
                    polyline(img, {{w - 12, 7.5f}, {w - 8.5f, 11}, {w - 5, 7.5f}}, 1.4f, kLabel);
                  }});
  // 331: the scale tray: two slider bays of 58 px, then the strip its opener sits on.
  list.push_back({331, 140, 220, true, [](Image& img, const Font& font) {
                    panel(img, 5);
                    line(img, 116.5f, 6, 116.5f, 214, 1, kEdgeDark);
                    font.draw(img, "SCALE", 6.5f, 33, 15, kLabel, 0, 0.7f);
                    font.draw(img, "SHIFT", 6.5f, 91, 15, kLabel, 0, 0.7f);
                  }});
  // 332: the tray's opener, 20 × 30 per image: pointing out while closed, back in while open.
  list.push_back({332, 20, 60, true, [](Image& img, const Font&) {
                    arrow(img, 10, 15, false, kLabel);
                    arrow(img, 10, 45, true, kAccentLight);
                  }});
  // 333: a tray slider's handle.
  list.push_back({333, 30, 14, true, [](Image& img, const Font&) {
                    fillRoundRectV(img, 0.5f, 0.5f, 29.5f, 13.5f, 3, rgb(92, 95, 101), rgb(58, 60, 65));
                    strokeRoundRect(img, 0.5f, 0.5f, 29.5f, 13.5f, 3, 1, kEdgeDark);
                    line(img, 4, 7, 26, 7, 1.4f, kAccentLight);
                  }});
  // 334: a tray slider's track: a sunk groove down the middle of the slider's 50 × 188.
  list.push_back({334, 50, 188, true, [](Image& img, const Font&) {
                    fillRoundRect(img, 22, 4, 28, 184, 3, kWell);
                    strokeRoundRect(img, 22, 4, 28, 184, 3, 1, rgb(0, 0, 0, 0.6f));
                    for (int i = 0; i <= 8; ++i) {
                      const float y = 11 + i * 166 / 8.0f;
                      line(img, i % 4 == 0 ? 8 : 13, y, 19, y, 1, kDimLabel);
                      line(img, 31, y, i % 4 == 0 ? 42 : 37, y, 1, kDimLabel);
                    }
                  }});
  // 335: the setup panel, stretched to its height by repeating rows 50 to 109, so everything between
  // its top and bottom 50 rows is the same from row to row.
  list.push_back({335, 632, 160, true, [](Image& img, const Font&) {
                    const float w = img.width(), h = img.height();
                    fillRoundRect(img, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 6, kPanel);
                    strokeRoundRect(img, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 6, 1, kEdgeDark);
                    line(img, 6, 1.5f, w - 6, 1.5f, 1, kSheen);
                    fillRect(img, 1, 1, 150, h - 1, rgb(0, 0, 0, 0.18f));
                    line(img, 150.5f, 1, 150.5f, h - 1, 1, kEdgeDark);
                  }});
}

}  // namespace skins
