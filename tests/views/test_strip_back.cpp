// The band-strip background: its skin pieces and tint as tables, its pictures in both modes (selected and
// not) against the row rules worked out here, the text-mode strip against ImageMagick's stacking of the
// real skins, the mouse (select, toggle, delete, hover) as input tables, lighting the tinted controls, drag
// forwarding to the panel, and the duplicate into the lowest free band of a real effect.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/BandStrips.h"
#include "ui/views/StripBack.h"

using namespace VSTGUI;
using testsupport::checkSequences;
using testsupport::EditorHarness;
using testsupport::KitHarness;
using testsupport::MouseSequence;
using testsupport::moveTo;
using testsupport::press;
using testsupport::release;

namespace {

// Full skins: caps 65 x 4, body 65 x 406, knob backing 34 x 41, texture 65 x 162.
const StripSkinSizes kFullSkins{CPoint(65, 4), CPoint(65, 406), CPoint(65, 4), CPoint(34, 41),
                                CPoint(65, 162)};

StripSkinSizes withSkin(StripSkinSizes sizes, int32_t skin, CPoint size) {
  sizes[skin] = size;
  return sizes;
}

StripPiece piece(int32_t skin, CCoord top, CCoord bottom, CCoord sourceRow, CCoord right = 65) {
  return {skin, CRect(0, top, right, bottom), CPoint(0, sourceRow)};
}

std::string describe(const std::vector<StripPiece>& pieces) {
  std::string text;
  for (const StripPiece& p : pieces) {
    char line[96];
    std::snprintf(line, sizeof line, "[skin %d (%d,%d)-(%d,%d) from (%d,%d)] ", p.skin, p.dest.left,
                  p.dest.top, p.dest.right, p.dest.bottom, p.source.h, p.source.v);
    text += line;
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The arithmetic

TEST(StripPieces, FollowTheRowRulesOfBothModes) {
  struct Case {
    const char* what;
    StripGeometry geometry;
    StripSkinSizes sizes;
    std::vector<StripPiece> pieces;
  };
  const Case cases[] = {
      // A knob panel of 284 pixels (subtype and group menus): the strip spans y = 2 to 270.
      {"knobs, panel 284",
       {CRect(0, 2, 65, 270), false, 32, 226},
       kFullSkins,
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 268, 0), piece(kStripBottomCap, 266, 270, 0)}},
      // Taller than one body: pieces of 406 rows, the last cut at the strip's bottom.
      {"knobs, a strip of 900 rows",
       {CRect(0, 2, 65, 902), false, 0, 0},
       kFullSkins,
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 414, 0), piece(kStripBody, 414, 820, 0),
        piece(kStripBody, 820, 902, 0), piece(kStripBottomCap, 898, 902, 0)}},
      // A text panel of 210 pixels (subtype, groups, extra): type area bottom 32, lowest row bottom 169.
      {"text, panel 210",
       {CRect(0, 2, 65, 196), true, 32, 169},
       kFullSkins,
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripTexture, 38, 42, 0),
        piece(kStripTexture, 42, 175, 4), piece(kStripTexture, 175, 179, 158),
        piece(kStripBody, 179, 194, 391), piece(kStripBottomCap, 194, 196, 2)}},
      // The texture's middle in pieces of at most 154 rows.
      {"text, three tiles",
       {CRect(0, 2, 65, 400), true, 32, 360},
       kFullSkins,
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripTexture, 38, 42, 0),
        piece(kStripTexture, 42, 196, 4), piece(kStripTexture, 196, 350, 4),
        piece(kStripTexture, 350, 366, 4), piece(kStripTexture, 366, 370, 158),
        piece(kStripBody, 370, 398, 378), piece(kStripBottomCap, 398, 400, 2)}},
      // The texture's bottom stops two rows above the strip's bottom; no body rows are left.
      {"text, the lowest row near the bottom",
       {CRect(0, 2, 65, 100), true, 32, 88},
       kFullSkins,
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripTexture, 38, 42, 0),
        piece(kStripTexture, 42, 94, 4), piece(kStripTexture, 94, 98, 158),
        piece(kStripBottomCap, 98, 100, 2)}},
      // Short and missing skins draw what they have.
      {"knobs, a body of 100 rows",
       {CRect(0, 2, 65, 270), false, 0, 0},
       withSkin(kFullSkins, kStripBody, CPoint(65, 100)),
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 108, 0), piece(kStripBottomCap, 266, 270, 0)}},
      {"knobs, skins of 40 columns and 3 rows",
       {CRect(0, 2, 65, 270), false, 0, 0},
       withSkin(withSkin(kFullSkins, kStripTopCap, CPoint(40, 3)), kStripBottomCap, CPoint(65, 3)),
       {piece(kStripTopCap, 4, 7, 0, 40), piece(kStripBody, 8, 268, 0), piece(kStripBottomCap, 266, 269, 0)}},
      {"text, no texture and a body of 100 rows",
       {CRect(0, 2, 65, 196), true, 32, 169},
       withSkin(withSkin(kFullSkins, kStripTexture, CPoint(0, 0)), kStripBody, CPoint(65, 100)),
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripBottomCap, 194, 196, 2)}},
      {"text, a texture of 100 rows",
       {CRect(0, 2, 65, 196), true, 32, 169},
       withSkin(kFullSkins, kStripTexture, CPoint(65, 100)),
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripTexture, 38, 42, 0),
        piece(kStripTexture, 42, 138, 4), piece(kStripBody, 179, 194, 391),
        piece(kStripBottomCap, 194, 196, 2)}},
      {"text, a bottom cap of 3 rows",
       {CRect(0, 2, 65, 196), true, 32, 169},
       withSkin(kFullSkins, kStripBottomCap, CPoint(65, 3)),
       {piece(kStripTopCap, 4, 8, 0), piece(kStripBody, 8, 38, 0), piece(kStripTexture, 38, 42, 0),
        piece(kStripTexture, 42, 175, 4), piece(kStripTexture, 175, 179, 158),
        piece(kStripBody, 179, 194, 391), piece(kStripBottomCap, 194, 195, 2)}},
      // Strips shorter than their caps draw the caps clipped to the strip.
      {"knobs, 5 rows",
       {CRect(0, 2, 65, 7), false, 0, 0},
       kFullSkins,
       {piece(kStripTopCap, 4, 7, 0), piece(kStripBottomCap, 3, 7, 0)}},
      {"knobs, 2 rows",
       {CRect(0, 2, 65, 4), false, 0, 0},
       kFullSkins,
       {StripPiece{kStripBottomCap, CRect(0, 2, 65, 4), CPoint(0, 2)}}},
      {"text, 5 rows",
       {CRect(0, 2, 65, 7), true, 32, 169},
       kFullSkins,
       {piece(kStripTopCap, 4, 7, 0), piece(kStripBottomCap, 5, 7, 2)}},
      {"an empty strip", {CRect(0, 2, 65, 2), true, 32, 169}, kFullSkins, {}},
  };
  for (const Case& c : cases) {
    const std::vector<StripPiece> pieces = stripPieces(c.geometry, c.sizes);
    EXPECT_EQ(pieces, c.pieces) << c.what << "\n got " << describe(pieces) << "\nwant " << describe(c.pieces);
  }
}

TEST(StripPieces, ClippingKeepsEverySourcePixelInsideItsSkin) {
  struct Case {
    const char* what;
    StripPiece in;
    CPoint skin;
    CRect bounds;
    bool drawn;
    StripPiece out;
  };
  const CRect wide(-100, -100, 1000, 1000);
  const Case cases[] = {
      {"inside",
       {0, CRect(10, 10, 20, 30), CPoint(2, 3)},
       CPoint(50, 50),
       wide,
       true,
       {0, CRect(10, 10, 20, 30), CPoint(2, 3)}},
      {"cut left and top by the bounds",
       {0, CRect(10, 10, 20, 30), CPoint(2, 3)},
       CPoint(50, 50),
       CRect(14, 15, 100, 100),
       true,
       {0, CRect(14, 15, 20, 30), CPoint(6, 8)}},
      {"cut right and bottom by the bounds",
       {0, CRect(10, 10, 20, 30), CPoint(2, 3)},
       CPoint(50, 50),
       CRect(0, 0, 15, 12),
       true,
       {0, CRect(10, 10, 15, 12), CPoint(2, 3)}},
      {"cut by the skin's right and bottom",
       {0, CRect(10, 10, 20, 30), CPoint(2, 3)},
       CPoint(8, 13),
       wide,
       true,
       {0, CRect(10, 10, 16, 20), CPoint(2, 3)}},
      {"a source above and left of the skin",
       {0, CRect(10, 10, 20, 30), CPoint(-4, -5)},
       CPoint(50, 50),
       wide,
       true,
       {0, CRect(14, 15, 20, 30), CPoint(0, 0)}},
      {"a source wholly above the skin",
       {0, CRect(10, 10, 20, 30), CPoint(0, -25)},
       CPoint(50, 50),
       wide,
       false,
       {}},
      {"a source below the skin", {0, CRect(10, 10, 20, 30), CPoint(0, 50)}, CPoint(50, 50), wide, false, {}},
      {"a skin without pixels", {0, CRect(10, 10, 20, 30), CPoint(0, 0)}, CPoint(0, 0), wide, false, {}},
      {"outside the bounds",
       {0, CRect(10, 10, 20, 30), CPoint(0, 0)},
       CPoint(50, 50),
       CRect(30, 0, 40, 40),
       false,
       {}},
  };
  for (const Case& c : cases) {
    StripPiece p = c.in;
    EXPECT_EQ(clipSkinPiece(p, c.skin, c.bounds), c.drawn) << c.what;
    if (c.drawn) {
      EXPECT_EQ(p, c.out) << c.what;
    }
  }
}

TEST(StripTint, CoversTheWholeStripWithKnobsAndOnlyAroundTheValueFieldsWithText) {
  struct Case {
    const char* what;
    StripGeometry geometry;
    std::vector<CRect> rects;
  };
  const Case cases[] = {
      {"knobs", {CRect(0, 2, 65, 270), false, 32, 226}, {CRect(0, 4, 65, 270)}},
      {"knobs, moved along", {CRect(66, 2, 131, 270), false, 32, 226}, {CRect(66, 4, 131, 270)}},
      {"text",
       {CRect(0, 2, 65, 196), true, 32, 169},
       {CRect(3, 4, 62, 41), CRect(3, 176, 62, 196), CRect(0, 4, 3, 196), CRect(62, 4, 65, 196)}},
      // The band below the fields never reaches above the one over them.
      {"text, rows overlapping",
       {CRect(0, 2, 65, 196), true, 32, 20},
       {CRect(3, 4, 62, 41), CRect(3, 41, 62, 196), CRect(0, 4, 3, 196), CRect(62, 4, 65, 196)}},
      {"text, a strip of 3 rows",
       {CRect(0, 2, 65, 5), true, 32, 169},
       {CRect(3, 4, 62, 5), CRect(0, 4, 3, 5), CRect(62, 4, 65, 5)}},
  };
  for (const Case& c : cases) {
    const StripTint tint = stripTint(c.geometry);
    EXPECT_EQ(std::vector<CRect>(tint.rects.begin(), tint.rects.begin() + tint.count), c.rects) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

namespace {

// Opaque skins whose every pixel names its skin, column and row, so a picture says where each pixel came
// from.
uint32_t skinColour(int32_t skin, CCoord x, CCoord y) {
  return (uint32_t(x * 3) << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t(skin * 50 + (y >> 8));
}

struct Skins {
  Skins() {
    for (int32_t s = 0; s < kStripSkinCount; ++s) {
      auto* b = new CBitmap(kFullSkins[s].h, kFullSkins[s].v);
      for (CCoord y = 0; y < b->getHeight(); ++y)
        for (CCoord x = 0; x < b->getWidth(); ++x) {
          const uint32_t c = skinColour(s, x, y);
          uint8_t* p = b->getBits() + std::size_t(y) * b->getStride() + 4 * std::size_t(x);
          p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255;
        }
      bitmaps[s] = b;
    }
  }
  ~Skins() {
    for (CBitmap* b : bitmaps) b->forget();
  }
  nStripBack* strip(const CRect& rect, CControlListener* listener, int32_t band,
                    Plug* effect = nullptr) const {
    return new nStripBack(rect, listener, kGUISelectedBand + band, bitmaps[0], bitmaps[1], bitmaps[2],
                          bitmaps[3], bitmaps[4], kGUISelectOnly, band, effect);
  }
  std::array<CBitmap*, kStripSkinCount> bitmaps{};
};

// The white tint at alpha 32 over an opaque colour, channel by channel, rounded.
uint32_t tinted(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (rgb >> shift) & 0xFF;
    out |= ((c * (255 - kStripTintAlpha) + 255 * kStripTintAlpha + 127) / 255) << shift;
  }
  return out;
}

// Which skin pixel a strip shows at (x, y) of the panel, or -1 for none: the rows of each mode as the
// strip background's drawing rules give them, written out row range by row range.
struct Source {
  int32_t skin = -1;
  CCoord x = 0, y = 0;
};

Source knobModeSource(const CRect& s, CCoord x, CCoord y) {
  if (!s.pointInside(CPoint(x, y)) || y < s.top + 2) return {};
  const CCoord cx = x - s.left;
  if (y >= s.bottom - 4) return {kStripBottomCap, cx, y - (s.bottom - 4)};
  if (y < s.top + 6) return {kStripTopCap, cx, y - (s.top + 2)};
  return {kStripBody, cx, y - (s.top + 6)};
}

Source textModeSource(const CRect& s, int32_t typeAreaBottom, int32_t lowestRowBottom, CCoord x, CCoord y) {
  if (!s.pointInside(CPoint(x, y)) || y < s.top + 2) return {};
  const CCoord cx = x - s.left, t2 = s.top + 2;
  const CCoord bodyEnd = t2 + 2 + typeAreaBottom, tilesFrom = bodyEnd + 4,
               tilesEnd = t2 + 2 + lowestRowBottom;
  const CCoord last = s.bottom - 2;
  if (y >= last) return {kStripBottomCap, cx, 2 + (y - last)};
  if (y < t2 + 4) return {kStripTopCap, cx, y - t2};
  if (y < bodyEnd) return {kStripBody, cx, y - (t2 + 4)};
  if (y < tilesFrom) return {kStripTexture, cx, y - bodyEnd};
  if (y < tilesEnd) return {kStripTexture, cx, 4 + (y - tilesFrom) % 154};
  if (y < tilesEnd + 4) return {kStripTexture, cx, 158 + (y - tilesEnd)};
  return {kStripBody, cx, 406 - (last - y)};
}

bool inTint(const StripGeometry& g, CCoord x, CCoord y) {
  const CRect& s = g.strip;
  if (!s.pointInside(CPoint(x, y)) || y < s.top + 2) return false;
  if (!g.textMode) return true;
  if (x < s.left + 3 || x >= s.right - 3) return true;
  return y < g.typeAreaBottom + 9 || y >= g.lowestRowBottom + 7;
}

// Compares every pixel of the frame with `expected` (0xRRGGBB, opaque); names the first few that differ.
void expectPicture(KitHarness& kit, CCoord width, CCoord height,
                   const std::function<uint32_t(CCoord, CCoord)>& expected) {
  int wrong = 0;
  std::string first;
  for (CCoord y = 0; y < height; ++y)
    for (CCoord x = 0; x < width; ++x) {
      const uint32_t want = testsupport::opaque(expected(x, y)), got = kit.pixel(x, y);
      if (want == got) continue;
      if (++wrong <= 5) {
        char line[80];
        std::snprintf(line, sizeof line, "(%d,%d) %08X, want %08X; ", x, y, got, want);
        first += line;
      }
    }
  EXPECT_EQ(wrong, 0) << first;
}

}  // namespace

TEST(StripBackPicture, KnobAndTextStripsSelectedAndNotShowTheirSkinRowsTintAndBackings) {
  struct Case {
    const char* what;
    CCoord panelHeight;
    bool textMode;
    bool selected;
  };
  // Panels of 284 pixels (knobs, subtype and group menus) and 210 (text, subtype, groups and the extra
  // row). With the type button at y = 5 the type area ends at 32; the value rows start at 85 (knobs, pitch
  // 63) and 88 (text, pitch 22).
  const Case cases[] = {{"knobs", 284, false, false},
                        {"knobs selected", 284, false, true},
                        {"text", 210, true, false},
                        {"text selected", 210, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CCoord x0 = 66;  // the second strip of a panel without labels
    KitHarness kit(140, c.panelHeight);
    kit.pump();
    const uint32_t backdrop = kit.pixel(0, 0) & 0xFFFFFF;
    Skins skins;
    const CRect rect(x0, 2, x0 + 65, c.panelHeight - 14);
    nStripBack* strip = kit.add(skins.strip(rect, &kit.listener(), 3));
    std::vector<CRect> backings;  // panel coordinates
    int32_t lowestRowBottom = 0;
    const int32_t rows = c.textMode ? 4 : 3, pitch = c.textMode ? 22 : 63, firstRow = c.textMode ? 88 : 85;
    for (int32_t j = 0; j < rows; ++j) {
      const int32_t r = firstRow + j * pitch;
      lowestRowBottom = r + 15;
      if (c.textMode) continue;
      backings.push_back(CRect(x0 + 16, r, x0 + 50, r + 41));
      strip->addKnobBacking(CRect(16, r - 2, 50, r + 39));
    }
    strip->setRowGeometry(c.textMode, 32, lowestRowBottom);
    strip->setValue(c.selected ? 1.0f : 0.0f);
    kit.pump();
    const StripGeometry g = strip->geometry();
    expectPicture(kit, 140, c.panelHeight, [&](CCoord x, CCoord y) {
      for (const CRect& b : backings)
        if (b.pointInside(CPoint(x, y))) return skinColour(kStripKnobBacking, x - b.left, y - b.top);
      const Source s =
          c.textMode ? textModeSource(rect, 32, lowestRowBottom, x, y) : knobModeSource(rect, x, y);
      if (s.skin < 0) return backdrop;
      const uint32_t shown = skinColour(s.skin, s.x, s.y);
      return c.selected && inTint(g, x, y) ? tinted(shown) : shown;
    });
  }
}

TEST(StripBackPicture, WithoutSkinsOnlyTheTintShows) {
  KitHarness kit(80, 100);
  kit.pump();
  const uint32_t backdrop = kit.pixel(0, 0) & 0xFFFFFF;
  auto* empty = new CBitmap(0, 0);
  auto* strip = kit.add(new nStripBack(CRect(0, 2, 65, 90), &kit.listener(), 700, nullptr, empty, nullptr,
                                       nullptr, empty, kGUISelectOnly, 0, nullptr));
  strip->addKnobBacking(CRect(16, 10, 50, 51));
  strip->setValue(1.0f);
  kit.pump();
  expectPicture(kit, 80, 100,
                [&](CCoord x, CCoord y) { return x < 65 && y >= 4 && y < 90 ? tinted(backdrop) : backdrop; });
  empty->forget();
}

namespace {

int run(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(StripBackPicture, TextStripOfTheRealSkinsMatchesImageMagicksStacking) {
  if (run("command -v compare && command -v convert") != 0)
    GTEST_SKIP() << "ImageMagick's convert and compare are not installed";
  // Over black, every skin pixel shows as its premultiplied colour, which is what the skin files written
  // here hold; the picture is then a plain stack of skin rows.
  KitHarness kit(65, 210);
  kit.frame().setBackgroundColor(MakeCColor(0, 0, 0));
  CDIB* skin[kStripSkinCount] = {getBitmap(602), getBitmap(601), getBitmap(600), getBitmap(603),
                                 getBitmap(212)};
  for (CDIB* s : skin) ASSERT_TRUE(s != nullptr && s->isLoaded());
  auto* strip = kit.add(new nStripBack(CRect(0, 2, 65, 196), &kit.listener(), 700, skin[0], skin[1], skin[2],
                                       skin[3], skin[4], kGUISelectOnly, 0, nullptr));
  strip->setRowGeometry(true, 32, 169);
  kit.pump();
  const std::filesystem::path picture = kit.writePng("strip-back/text-210.png");
  ASSERT_FALSE(picture.empty());
  const std::filesystem::path dir = picture.parent_path();
  std::string files[kStripSkinCount];
  const int numbers[kStripSkinCount] = {602, 601, 600, 603, 212};
  for (int i = 0; i < kStripSkinCount; ++i) {
    files[i] = (dir / (std::to_string(numbers[i]) + ".png")).string();
    ASSERT_TRUE(writePng(files[i].c_str(), skin[i]->getBits(), skin[i]->getWidth(), skin[i]->getHeight(),
                         skin[i]->getStride()));
  }
  auto rows = [&](int s, int count, int from) {
    return " \\( " + files[s] + " -crop 65x" + std::to_string(count) + "+0+" + std::to_string(from) +
           " +repage \\)";
  };
  auto black = [](int count) { return " -size 65x" + std::to_string(count) + " xc:black"; };
  // The panel's two rows above the strip and the strip's own two above its top cap; the cap; the body down to
  // the type area (38); the texture's top rows; its rows 4..157 tiled down to the lowest row (175); its rows
  // from 158; the body's last 15 rows (down to 194); the bottom cap from its row 2; the panel's 14 rows below
  // the strip.
  const std::filesystem::path expected = dir / "text-210-expected.png";
  const std::string cmd = "convert" + black(4) + rows(kStripTopCap, 4, 0) + rows(kStripBody, 30, 0) +
                          rows(kStripTexture, 4, 0) + " \\( " + files[kStripTexture] +
                          " -crop 65x154+0+4 +repage -write mpr:tile +delete -size 65x133 tile:mpr:tile \\)" +
                          rows(kStripTexture, 4, 158) + rows(kStripBody, 15, 391) +
                          rows(kStripBottomCap, 2, 2) + black(14) +
                          " -append +repage -depth 8 -type TrueColor PNG24:" + expected.string();
  std::string out;
  ASSERT_EQ(run(cmd, &out), 0) << cmd << "\n" << out;
  ASSERT_EQ(run("compare -metric AE " + picture.string() + " " + expected.string() + " null:", &out), 0)
      << out;
  EXPECT_EQ(out, "0");
}

// ---------------------------------------------------------------------------------------------------------
// Mouse, hover and lighting

TEST(StripBackMouse, ClicksSelectToggleAndDeleteHoverIsHeldBackAfterAClick) {
  // Band 4's strip at (10, 2)-(75, 270); its State parameter is 46 + 40 = 86. A press first reports the
  // hover of the strip it lands on.
  const std::vector<MouseSequence> table = {
      {"a plain click selects only", 0.f, {press(40, 100), release(40, 100)}, 0.f, "704=1 540=4"},
      {"Shift toggles", 0.f, {press(40, 100, kLButton | kShift), release(40, 100)}, 0.f, "704=1 564=4"},
      {"a selected strip keeps its value", 1.f, {press(40, 100), release(40, 100)}, 1.f, "704=1 540=4"},
      {"Control with Alt deletes",
       0.f,
       {press(40, 100, kLButton | kControl | kAlt), release(40, 100)},
       0.f,
       "704=1 begin 86 86=0 end 86"},
      {"a double-click with Alt deletes",
       0.f,
       {press(40, 100, kLButton | kDoubleClick | kAlt), release(40, 100)},
       0.f,
       "704=1 begin 86 86=0 end 86"},
      {"Control without an effect duplicates nothing",
       0.f,
       {press(40, 100, kLButton | kControl), release(40, 100)},
       0.f,
       "704=1"},
      {"hover in and out", 0.f, {moveTo(40, 100, 0), moveTo(150, 100, 0)}, 0.f, "704=1 704=0"},
      {"after a click no hover until the mouse leaves",
       0.f,
       {moveTo(40, 100, 0), press(40, 100), release(40, 100), moveTo(41, 120, 0), moveTo(150, 100, 0),
        moveTo(40, 100, 0)},
       0.f,
       "704=1 540=4 704=0 704=1"},
  };
  Skins skins;
  checkSequences(table, [&](CControlListener& l) { return skins.strip(CRect(10, 2, 75, 270), &l, 4); });
}

TEST(StripBackMouse, DeleteAndDuplicateTakeNoMovesAndSelectionTakesThem) {
  struct Case {
    CButtonState buttons;
    CMouseEventResult result;
  };
  const Case cases[] = {{kLButton, kMouseEventHandled},
                        {kLButton | kShift, kMouseEventHandled},
                        {kLButton | kControl, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
                        {kLButton | kDoubleClick, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
                        {kLButton | kControl | kAlt, kMouseDownEventHandledButDontNeedMovedOrUpEvents},
                        {kLButton | kAlt, kMouseEventHandled}};
  Skins skins;
  KitHarness kit;
  nStripBack* strip = kit.add(skins.strip(CRect(10, 2, 75, 190), &kit.listener(), 2));
  for (const Case& c : cases) {
    CPoint p(20, 20);
    EXPECT_EQ(strip->onMouseDown(p, c.buttons), c.result) << c.buttons;
    EXPECT_EQ(strip->getTag(), kGUISelectedBand + 2);
    EXPECT_EQ(strip->getValue(), 0.f);
  }
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(StripBackValue, LightsAndDimsEveryTintedControl) {
  Skins skins;
  KitHarness kit;
  nStripBack* strip = kit.add(skins.strip(CRect(10, 2, 75, 190), &kit.listener(), 1));
  std::vector<CEQText*> fields;
  for (int i = 0; i < 3; ++i) {
    auto* field = kit.add(new CEQText(CRect(13, 40 + 22 * i, 72, 57 + 22 * i), &kit.listener(), 56 + i,
                                      nullptr, nullptr, kGUISelectedBand, 1));
    field->setTintEnabled(true);
    strip->addTintedControl(field);
    fields.push_back(field);
  }
  kit.pump();
  for (float v : {1.0f, 0.0f, 1.0f}) {
    strip->setValue(v);
    EXPECT_EQ(strip->getValue(), v);
    for (CEQText* field : fields) {
      EXPECT_EQ(field->isActive(), v != 0.0f);
      EXPECT_TRUE(field->isDirty());
    }
    kit.pump();
  }
  // The stored flag again: nothing to redraw.
  strip->setValue(1.0f);
  for (CEQText* field : fields) EXPECT_FALSE(field->isDirty());
}

TEST(StripBackCopy, AnswersItsTypesAndCopiesBothLists) {
  Skins skins;
  KitHarness kit;
  nStripBack* strip = kit.add(skins.strip(CRect(10, 2, 75, 190), &kit.listener(), 5));
  auto* field = kit.add(new CEQText(CRect(13, 40, 72, 57), &kit.listener(), 96, nullptr, nullptr));
  strip->addTintedControl(field);
  strip->addKnobBacking(CRect(16, 83, 50, 124));
  strip->setRowGeometry(true, 32, 169);
  for (const char* type : {"nStripBack", "CControl", "CView"}) EXPECT_TRUE(strip->isTypeOf(type)) << type;
  for (const char* type : {"CViewContainer", "nControl", "bandStrips"})
    EXPECT_FALSE(strip->isTypeOf(type)) << type;

  CView* copyView = strip->newCopy();
  auto* copy = dynamic_cast<nStripBack*>(copyView);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getBand(), 5);
  EXPECT_EQ(copy->getTag(), kGUISelectedBand + 5);
  EXPECT_EQ(copy->getMessageTag(), kGUISelectOnly);
  EXPECT_EQ(copy->getKnobBackings(), strip->getKnobBackings());
  EXPECT_EQ(copy->getTintedControls(), strip->getTintedControls());
  EXPECT_EQ(copy->geometry().lowestRowBottom, 169);
  EXPECT_TRUE(copy->isTextMode());
  copy->setValue(1.0f);
  EXPECT_TRUE(field->isActive());
  copyView->forget();
}

// ---------------------------------------------------------------------------------------------------------
// Drags to the panel

namespace {

// A panel that writes down the drag state, moves and releases it is given, in its parent's coordinates.
class RecordingPanel : public bandStrips {
 public:
  using bandStrips::bandStrips;
  void setDragging(bool dragging) override {
    log.push_back(std::string("dragging ") + (dragging ? "on" : "off"));
    bandStrips::setDragging(dragging);
  }
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override {
    log.push_back("move " + std::to_string(where.h) + "," + std::to_string(where.v));
    if (isDragging()) return kMouseEventHandled;
    return bandStrips::onMouseMoved(where, buttons);
  }
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override {
    log.push_back("up " + std::to_string(where.h) + "," + std::to_string(where.v));
    if (!isDragging()) return bandStrips::onMouseUp(where, buttons);
    bandStrips::setDragging(false);
    return kMouseEventHandled;
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(StripBackDrag, ALeftButtonDragGoesToThePanelInItsOwnCoordinates) {
  Skins skins;
  KitHarness kit(300, 340);
  auto* panel = kit.add(new RecordingPanel(CRect(20, 30, 280, 330), &kit.frame(), nullptr, &kit.listener()));
  nStripBack* strip = kit.add(skins.strip(CRect(5, 2, 70, 286), &kit.listener(), 0), panel);

  // Through the frame: the first move reaches the strip, which turns the panel's drag on and hands the move
  // over; from then on the panel takes the moves and the release itself.
  kit.down(40, 100);
  kit.move(50, 100, kLButton);
  kit.move(60, 100, kLButton);
  kit.up(60, 100);
  EXPECT_EQ(panel->log, (Log{"move 50,100", "dragging on", "move 50,100", "move 60,100", "up 60,100"}));

  // Straight to the strip: a release after a drag goes to the panel, once.
  panel->log.clear();
  CPoint at(30, 70);
  EXPECT_EQ(strip->onMouseMoved(at, kLButton), kMouseEventHandled);
  EXPECT_EQ(strip->onMouseUp(at, kLButton), kMouseEventHandled);
  EXPECT_EQ(strip->onMouseUp(at, kLButton), kMouseEventHandled);
  EXPECT_EQ(panel->log, (Log{"dragging on", "move 50,100", "up 50,100"}));

  // Moves without the left button end the strip's part in a drag: the release stays with the strip.
  panel->log.clear();
  EXPECT_EQ(strip->onMouseMoved(at, kLButton), kMouseEventHandled);
  EXPECT_EQ(strip->onMouseMoved(at, 0), kMouseEventHandled);
  EXPECT_EQ(strip->onMouseUp(at, 0), kMouseEventHandled);
  EXPECT_EQ(panel->log, (Log{"dragging on", "move 50,100"}));
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(StripBackDrag, AParentOfAnotherKindIgnoresDragsAndAPanelHandingMovesBackGetsEachOnce) {
  Skins skins;
  {
    KitHarness kit(300, 300);
    auto* box = kit.add(new CViewContainer(CRect(20, 20, 280, 280), &kit.frame()));
    kit.add(skins.strip(CRect(5, 2, 70, 250), &kit.listener(), 0), box);
    kit.drag(CPoint(40, 100), CPoint(90, 100));
    EXPECT_EQ(kit.listener().summary(), "700=1 540=0 700=0");
  }
  {
    // The panel's own handling gives moves back to the view holding the mouse.
    KitHarness kit(300, 300);
    auto* panel = kit.add(new bandStrips(CRect(20, 20, 280, 280), &kit.frame(), nullptr, &kit.listener()));
    kit.add(skins.strip(CRect(5, 2, 70, 250), &kit.listener(), 0), panel);
    kit.down(40, 100);
    kit.move(50, 100, kLButton);
    kit.move(60, 100, kLButton);
    EXPECT_TRUE(panel->isDragging());
    kit.up(60, 100);
    EXPECT_FALSE(panel->isDragging()) << "the release ends the drag";
  }
}

// ---------------------------------------------------------------------------------------------------------
// Delete and duplicate on a real effect

namespace {

// Bands 0..n-1 in use (State On), the rest off.
void useBands(Plug& effect, int32_t n) {
  for (int32_t b = 0; b < kMaxBands; ++b) effect.setParameter(bandParam(b, kBandState), b < n ? 1.0f : 0.0f);
}

// The host's begin, automate and end calls for the parameters of one band, as "begin State" ... texts.
std::vector<std::string> bandEdits(const plugtest::Host& host, int32_t band) {
  static const char* const kFields[] = {"State",     "Groups", "Type",  "Subtype", "Gain",
                                        "Frequency", "Q",      "Shift", "Slope",   "Phase"};
  std::vector<std::string> out;
  for (const auto& [opcode, index] : host.edits()) {
    if (index < bandParam(band, 0) || index >= bandParam(band + 1, 0)) continue;
    const char* kind = opcode == kHostBeginEdit ? "begin " : opcode == kHostAutomate ? "set " : "end ";
    out.push_back(kind + std::string(kFields[index - bandParam(band, 0)]));
  }
  return out;
}

}  // namespace

TEST(StripBackEffect, ControlClickCopiesTheBandIntoTheLowestFreeOneWithStateLast) {
  EditorHarness harness;
  Plug& effect = harness.addEffect(2);
  KitHarness& kit = harness.viewFrame(200, 300);
  Skins skins;
  kit.add(skins.strip(CRect(10, 2, 75, 270), &kit.listener(), 4, &effect));
  useBands(effect, 6);
  // Band 4 bypassed, with values of its own; band 6 keeps the values of an earlier use.
  const float source[kParamsPerBand] = {0.5f, 0.25f, 0.4f, 0.3f, 0.8f, 0.35f, 0.6f, 0.45f, 0.2f, 0.7f};
  for (int32_t f = 0; f < kParamsPerBand; ++f) {
    effect.setParameter(bandParam(4, f), source[f]);
    if (f != kBandState) effect.setParameter(bandParam(6, f), 1.0f - source[f]);
  }
  float stored[kParamsPerBand];
  for (int32_t f = 0; f < kParamsPerBand; ++f) stored[f] = effect.getParameter(bandParam(4, f));
  ASSERT_EQ(stored[kBandState], 0.5f);
  harness.host().calls.clear();

  kit.click(40, 100, kLButton | kControl);

  for (int32_t f = 0; f < kParamsPerBand; ++f)
    EXPECT_EQ(effect.getParameter(bandParam(6, f)), stored[f]) << f;
  EXPECT_EQ(effect.getParameter(bandParam(7, kBandState)), 0.0f);
  std::vector<std::string> expected;
  for (const char* field :
       {"Groups", "Type", "Subtype", "Gain", "Frequency", "Q", "Shift", "Slope", "Phase", "State"})
    for (const char* kind : {"begin ", "set ", "end "}) expected.push_back(kind + std::string(field));
  EXPECT_EQ(bandEdits(harness.host(), 6), expected);
  // Nothing else was written, and the source band is as it was.
  for (int32_t b = 0; b < kMaxBands; ++b)
    if (b != 6) {
      EXPECT_TRUE(bandEdits(harness.host(), b).empty()) << b;
    }
  EXPECT_EQ(kit.listener().summary(), "704=1");
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST(StripBackEffect, AGapIsFilledFirstAndAFullSetTakesNothing) {
  EditorHarness harness;
  Plug& effect = harness.addEffect(2);
  KitHarness& kit = harness.viewFrame(200, 300);
  Skins skins;
  kit.add(skins.strip(CRect(10, 2, 75, 270), &kit.listener(), 9, &effect));

  // A double-click duplicates as Control does, into the lowest band that is off.
  useBands(effect, 12);
  effect.setParameter(bandParam(3, kBandState), 0.0f);
  harness.host().calls.clear();
  kit.click(40, 100, kLButton | kDoubleClick);
  EXPECT_EQ(effect.getParameter(bandParam(3, kBandState)), 1.0f);
  EXPECT_EQ(bandEdits(harness.host(), 3).size(), 30u);
  EXPECT_EQ(effect.getParameter(bandParam(12, kBandState)), 0.0f);

  useBands(effect, kMaxBands);
  harness.host().calls.clear();
  kit.click(40, 100, kLButton | kControl);
  EXPECT_TRUE(harness.host().edits().empty());
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST(StripBackEffect, ControlAltClickDeletesInOneBalancedGestureAndLeavesTheEffectToTheEditor) {
  EditorHarness harness;
  Plug& effect = harness.addEffect(2);
  KitHarness& kit = harness.viewFrame(200, 300);
  Skins skins;
  nStripBack* strip = kit.add(skins.strip(CRect(10, 2, 75, 270), &kit.listener(), 4, &effect));
  useBands(effect, 6);
  strip->setValue(1.0f);
  harness.host().calls.clear();
  kit.click(40, 100, kLButton | kControl | kAlt);
  EXPECT_EQ(kit.listener().summary(), "704=1 begin 86 86=0 end 86");
  ASSERT_NE(kit.editor(), nullptr);
  EXPECT_EQ(kit.editor()->calls, (std::vector<testsupport::RecordingEditor::Call>{{true, 86}, {false, 86}}));
  // The strip reports; the editor does the writing.
  EXPECT_TRUE(harness.host().edits().empty());
  EXPECT_EQ(strip->getTag(), kGUISelectedBand + 4);
  EXPECT_EQ(strip->getValue(), 1.0f);
  EXPECT_TRUE(harness.gesturesBalanced());
}
