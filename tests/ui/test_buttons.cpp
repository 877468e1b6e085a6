// The small widgets (page select, tiled bars, arrows, movie buttons, the veil, text displays), the muted
// band colour and TrueType text drawing: colours derived by hand, the ink of drawText against
// stb_truetype's own glyph boxes, advances and kerning, and the mouse sequences in the kit harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"

#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
// Picks stb_truetype's older rasteriser for the copy built into this test. The stbtt calls made
// here ask for metrics and boxes, which do not depend on that choice.
#define STBTT_RASTERIZER_VERSION 1
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::moveTo;
using testsupport::opaque;
using testsupport::press;
using testsupport::release;

namespace {

// A missing font marks the test as failed but does not stop it, so tests that go on to measure
// with the font assert on the result again.
const stbtt_fontinfo* futura() {
  const stbtt_fontinfo* font = getFont("FUTURAB");
  EXPECT_NE(font, nullptr);
  return font;
}

// The bounding box of the pixels with any alpha in a bitmap, empty when there is none.
CRect inkBox(const CBitmap& bitmap) {
  // The box starts inside out, with left and top at the maximum and right and bottom at 0, so the
  // first inked pixel sets all four edges.
  CRect box(std::numeric_limits<CCoord>::max(), std::numeric_limits<CCoord>::max(), 0, 0);
  bool any = false;
  const uint8_t* bits = bitmap.getBits();
  // Rows are taken as width x 4 bytes without padding, and byte 3 of a pixel is its alpha.
  for (CCoord y = 0; y < bitmap.getHeight(); ++y)
    for (CCoord x = 0; x < bitmap.getWidth(); ++x)
      if (bits[(y * bitmap.getWidth() + x) * 4 + 3] != 0) {
        any = true;
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        // Right and bottom are one past the ink: a single pixel at 3,5 gives the box 3,5,4,6.
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  // Without ink the inside-out starting box must not escape, so callers get a plain empty
  // rectangle.
  return any ? box : CRect();
}

// What stb_truetype says of a text placed in `rect` by the centring rules: its size from the advances and
// kerning at the pixel-height scale, and the union of every glyph's bitmap box at its pen position.
struct StbLayout {
  // width is the distance the pen travels, not the extent of the ink. height depends on the
  // letters too: a text with descenders is taller than one without at the same size.
  int width = 0, height = 0;
  CRect ink;  // relative to the text's top-left corner
};

// Walks a pen along the text in fractional pixels. The whole part of the pen places a glyph and
// the fraction goes into the box call, because a shifted glyph can cover one more column: at pen
// 10.75 the box is asked for with shift 0.75 and placed from column 10.
StbLayout stbLayout(const stbtt_fontinfo* font, float pixelHeight, const char* text) {
  StbLayout out;
  const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  // The fraction is dropped, so an ascent of 11.8 pixels puts the baseline at row 11. Glyph boxes
  // count from there, with negative rows above it.
  const int baseline = int(ascent * scale);
  const std::size_t n = std::strlen(text);
  float x = 0;
  int deepest = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    // Read as unsigned so that bytes above 127 stay positive code points.
    const int cp = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, cp, &advance, &bearing);
    // After the last character there is nothing to kern against, so code 0 stands in for the next
    // one.
    const int next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
    const int kern = stbtt_GetCodepointKernAdvance(font, cp, next);
    int x0, y0, x1, y1;
    const float shift = x - std::floor(x);
    stbtt_GetCodepointBitmapBoxSubpixel(font, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
    // A glyph without ink, such as a space, has an empty box. It still moves the pen but must not
    // stretch the union.
    if (x1 > x0 && y1 > y0) {
      deepest = std::max(deepest, y1);
      const CRect glyph(int(x) + x0, baseline + y0, int(x) + x1, baseline + y1);
      out.ink = any ? out.ink.unite(glyph) : glyph;
      any = true;
    }
    // Kerning is added after the glyph is placed, so it shifts the following glyph and not this
    // one.
    x += (advance + kern) * scale;
  }
  // Rounded up, so a pen that ends at 61.2 gives a width of 62.
  out.width = int(std::ceil(x));
  // deepest starts at 0, so the height reaches at least one row below the baseline row count:
  // baseline 11 with no ink below it gives 12.
  out.height = baseline + deepest + 1;
  return out;
}

// Moves both edges of each axis by the same amount, so the size is kept; the rectangle is a copy
// and the caller's stays unchanged.
CRect offsetRect(CRect r, CCoord dx, CCoord dy) {
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// mutedColour

TEST(MutedColour, HandDerivedValues) {
  // Colours here carry red in the low byte. The values fit a channel moved to 70 % of its distance
  // from the mean m, multiplied by 1.05 and cut to a whole number: red 255 gives (85 + 170 x 0.7)
  // x 1.05 = 214.2, and green 0 gives 25.5 x 1.05 = 26.8, hence 26.
  struct Case {
    int32_t in, out;
  } cases[] = {
      {0x0000FF, 0x1A1AD6},  // pure red: m = 85, red 214, green and blue 26
      {0x808080, 0x868686},  // grey 128 stays grey, 5 % brighter: 134
      {0xFF0000, 0xD61A1A},  // pure blue, the same arithmetic in the other channel
      {0xFFFFFF, 0xFFFFFF},  // 255 x 1.05 is held at 255
      {0x000000, 0x000000},  // 0 stays 0
      {0x7F000000, 0},       // a set high byte with black channels is black too (no division by 0)
      {0x01000000 | 0x808080, 0x868686},  // the high byte never reaches the result
  };
  for (const Case& c : cases) EXPECT_EQ(mutedColour(c.in), c.out) << std::hex << c.in;
}

// ---------------------------------------------------------------------------------------------------------
// drawText

TEST(DrawText, InkEqualsStbTruetypesGlyphBoxesPlacedByTheCentring) {
  // The cases cover no centring, both directions together and each direction alone, so a mix-up of
  // the two flags shows as a shifted box.
  const stbtt_fontinfo* font = futura();
  ASSERT_NE(font, nullptr);
  struct Case {
    float size;
    bool centreH, centreV;
    CRect rect;
  } cases[] = {
      {15, false, false, CRect(10, 7, 190, 40)}, {12, false, false, CRect(3, 50, 190, 80)},
      {15, true, true, CRect(0, 0, 200, 60)},    {12, true, false, CRect(20, 10, 181, 31)},
      {12, false, true, CRect(20, 10, 181, 31)},
  };
  for (const Case& c : cases) {
    const StbLayout stb = stbLayout(font, c.size, "FUTURAB");
    CBitmap target(200, 100);
    CDrawContext context(&target);
    drawText(&context, c.rect, font, "FUTURAB", c.size, c.centreH, c.centreV, 0xFFFFFF);
    // Halving drops the fraction: in the 161 pixel wide rectangle a text 62 wide starts (161 - 62)
    // / 2 = 49 pixels in. Without centring it starts at the rectangle's corner.
    const CCoord x = c.rect.left + (c.centreH ? (c.rect.width() - stb.width) / 2 : 0);
    const CCoord y = c.rect.top + (c.centreV ? (c.rect.height() - stb.height) / 2 : 0);
    // Compares place and extent of the ink; the colour and coverage of single pixels are left to
    // the tests below.
    EXPECT_EQ(inkBox(target), offsetRect(stb.ink, x, y)) << c.size << " " << c.centreH << c.centreV;
  }
}

TEST(DrawText, TheClipAloneCutsTheInkAndAWideTextStartsLeftOfItsRectangle) {
  const stbtt_fontinfo* font = futura();
  ASSERT_NE(font, nullptr);
  const StbLayout stb = stbLayout(font, 15, "FUTURAB");
  // A rectangle narrower than the text: centred, the text starts left of it and runs past its right.
  const CRect rect(60, 20, 80, 45);
  // The difference is negative here and division cuts toward zero: a text 63 wide gives (20 - 63)
  // / 2 = -21, so it would start at column 39.
  const CCoord x = rect.left + (rect.width() - stb.width) / 2;
  const CCoord y = rect.top;
  // Makes sure the text really is wider than the rectangle; otherwise the overflow would go
  // untested.
  ASSERT_LT(x, rect.left);
  const CRect whole = offsetRect(stb.ink, x, y);
  {
    CBitmap target(200, 100);
    CDrawContext context(&target);
    drawText(&context, rect, font, "FUTURAB", 15, true, false, 0xFFFFFF);
    // The full ink box is expected although the rectangle is narrower, since the rectangle places
    // the text and does not cut it.
    EXPECT_EQ(inkBox(target), whole);
  }
  // With a clip, exactly the pixels inside it are those of the unclipped text.
  CBitmap free(200, 100), clipped(200, 100);
  {
    CDrawContext context(&free);
    drawText(&context, rect, font, "FUTURAB", 15, true, false, 0xFFFFFF);
  }
  // Cuts into the ink on the left, top and right. The bottom lies at the edge of the bitmap, so
  // that side stays whole.
  const CRect clip(whole.left + 7, whole.top + 3, whole.right - 5, 100);
  {
    CDrawContext context(&clipped);
    context.setClipRect(clip);
    drawText(&context, rect, font, "FUTURAB", 15, true, false, 0xFFFFFF);
  }
  for (CCoord yy = 0; yy < 100; ++yy)
    for (CCoord xx = 0; xx < 200; ++xx) {
      const std::size_t at = std::size_t(yy * 200 + xx) * 4;
      // Outside the clip a pixel must still have the alpha 0 of an untouched bitmap. Inside, gaps
      // between letters are compared as well as ink.
      const uint32_t want = clip.pointInside(CPoint(xx, yy)) ? free.getBits()[at + 3] : 0;
      ASSERT_EQ(clipped.getBits()[at + 3], want) << xx << "," << yy;
    }
}

TEST(DrawText, ColourIsTheCoverageTimesTheColour) {
  const stbtt_fontinfo* font = futura();
  ASSERT_NE(font, nullptr);
  int32_t tw = 0, th = 0;
  // The coverage map comes from the same font, size and letter. The text is drawn uncentred at
  // 0,0, so a position in the map is the same position in the target.
  auto coverage = renderTextDefault(font, 15, "B", &tw, &th);
  ASSERT_NE(coverage, nullptr);
  CBitmap target(40, 40);
  CDrawContext context(&target);
  drawText(&context, CRect(0, 0, 40, 40), font, "B", 15, false, false, 0x4080C0);  // red C0, blue 40
  int checked = 0;
  for (int32_t yy = 0; yy < th; ++yy)
    for (int32_t xx = 0; xx < tw; ++xx) {
      const uint32_t m = coverage[yy * tw + xx];
      // Partly covered edge pixels are skipped, which keeps the expected products exact.
      if (m != 255) continue;
      const uint8_t* p = target.getBits() + (yy * 40 + xx) * 4;
      // Multiplying and shifting by 8 loses a little even at full coverage: 255 x 64 / 256 is
      // 63.75, so blue is 63 and not 64, and red is 191 and not 192. Byte 0 is blue, byte 2 red.
      EXPECT_EQ(p[0], (255 * 0x40) >> 8);
      EXPECT_EQ(p[2], (255 * 0xC0) >> 8);
      EXPECT_EQ(p[3], 255);
      ++checked;
    }
  // Fails when no pixel had full coverage, since the loop would then have compared nothing.
  EXPECT_GT(checked, 0);
}

// The four calls lack in turn the font, the characters, the text pointer and the context. The
// first three share one target, so ink from any of them shows in the final check.
TEST(DrawText, NoFontOrNoTextDrawsNothing) {
  CBitmap target(40, 40);
  CDrawContext context(&target);
  drawText(&context, CRect(0, 0, 40, 40), nullptr, "A", 15, false, false, 0xFFFFFF);
  drawText(&context, CRect(0, 0, 40, 40), futura(), "", 15, false, false, 0xFFFFFF);
  drawText(&context, CRect(0, 0, 40, 40), futura(), nullptr, 15, false, false, 0xFFFFFF);
  drawText(nullptr, CRect(0, 0, 40, 40), futura(), "A", 15, false, false, 0xFFFFFF);
  EXPECT_TRUE(inkBox(target).isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// nTextDisplay

TEST(TextDisplay, LinesSplitAtBackslashesLie25PixelsApartWhateverTheSize) {
  const stbtt_fontinfo* font = futura();
  ASSERT_NE(font, nullptr);
  for (float size : {12.f, 15.f}) {
    CBitmap one(200, 120), three(200, 120);
    {
      CDrawContext context(&one);
      // The rectangle is 10 pixels high, less than one line step, so the three-line display below
      // also shows that its height does not cut the later lines.
      nTextDisplay display(CRect(5, 10, 195, 20), 0, "Ab", font, size, false, false, 0xFFFFFF);
      display.draw(&context);
    }
    {
      CDrawContext context(&three);
      // Each doubled backslash in the source is a single character in the text, giving three lines
      // of the same two letters.
      nTextDisplay display(CRect(5, 10, 195, 20), 0, "Ab\\Ab\\Ab", font, size, false, false, 0xFFFFFF);
      display.draw(&context);
    }
    const CRect first = inkBox(one);
    // Two blank bitmaps would agree everywhere, so the single line must have ink for the
    // comparison to mean anything.
    ASSERT_FALSE(first.isEmpty());
    // The three lines' ink: the single line's, moved down by 25 and 50, nothing else.
    for (int line = 0; line < 3; ++line)
      for (CCoord yy = 0; yy < 25; ++yy)
        for (CCoord xx = 0; xx < 200; ++xx) {
          // The 25-row bands join without a gap: row yy of the third line is row 60 + yy here and
          // row 10 + yy in the single-line bitmap.
          const CCoord y3 = 10 + 25 * line + yy, y1 = 10 + yy;
          if (y3 >= 120) continue;
          ASSERT_EQ(three.getBits()[(y3 * 200 + xx) * 4 + 3], one.getBits()[(y1 * 200 + xx) * 4 + 3])
              << "line " << line << " at " << xx << "," << yy << " size " << size;
        }
  }
}

// The original gets a new text and is then released before the copy is read, so a copy that shared
// the string would show the wrong text or read freed memory.
TEST(TextDisplay, CopyOwnsItsTextAndClicksPassThrough) {
  auto* display = new nTextDisplay(CRect(0, 0, 50, 20), 7, "2 Channels", futura(), 12, true, false, 0xA6A6A6);
  EXPECT_FALSE(display->getMouseEnabled());
  EXPECT_TRUE(display->getMouseableArea().isEmpty());
  EXPECT_TRUE(display->getTransparency());
  // newCopy hands over a reference of its own, which is why the copy needs a separate forget at
  // the end.
  auto* copy = static_cast<nTextDisplay*>(display->newCopy());
  display->setText("8 Channels");
  EXPECT_TRUE(display->isDirty());
  display->forget();
  EXPECT_EQ(copy->getText(), "2 Channels");
  EXPECT_TRUE(copy->isTypeOf("nTextDisplay"));
  copy->forget();
}

// The three displays draw into one bitmap, so ink from an empty text, a missing font or a null
// text would each fail the single check at the end.
TEST(TextDisplay, EmptyTextOrNoFontDrawsNothing) {
  CBitmap target(60, 60);
  CDrawContext context(&target);
  nTextDisplay empty(CRect(0, 0, 60, 60), 0, "", futura(), 15, false, false, 0xFFFFFF);
  empty.draw(&context);
  nTextDisplay noFont(CRect(0, 0, 60, 60), 0, "A", nullptr, 15, false, false, 0xFFFFFF);
  noFont.draw(&context);
  nTextDisplay nullText(CRect(0, 0, 60, 60), 0, nullptr, futura(), 15, false, false, 0xFFFFFF);
  nullText.draw(&context);
  EXPECT_TRUE(inkBox(target).isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// Type names and copies

TEST(SmallWidgets, AnswerTheirOwnNameTheKitsAndCopyAsThemselves) {
  // The views are reference counted and live on the heap, so they are released with forget rather
  // than delete. Their order must match names below, which is read with the same index.
  std::vector<CView*> views = {new nPageSelect(CRect(0, 0, 10, 10), nullptr, 1),
                               new nTiled(CRect(0, 0, 10, 10), nullptr, 1, nullptr),
                               new nDarken(CRect(0, 0, 10, 10), 1, nullptr),
                               new nTextDisplay(CRect(0, 0, 10, 10), 1, "x", nullptr, 12, false, false, 0)};
  const char* names[] = {"nPageSelect", "nTiled", "nDarken", "nTextDisplay"};
  for (std::size_t i = 0; i < views.size(); ++i) {
    // A widget must answer to its own name and to those of its base classes, since isTypeOf is how
    // code asks for a kind of view.
    for (const char* n : {names[i], "CControl", "CView"}) EXPECT_TRUE(views[i]->isTypeOf(n)) << names[i] << n;
    EXPECT_FALSE(views[i]->isTypeOf("COptionMenu"));
    CView* copy = views[i]->newCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf(names[i]));
    copy->forget();
    views[i]->forget();
  }
  // The vertical bar is checked by its real class: if the copy came back as the horizontal kind,
  // the cast would give null.
  nTiledV vertical(CRect(0, 0, 10, 10), nullptr, 1, nullptr);
  CView* copy = vertical.newCopy();
  EXPECT_NE(dynamic_cast<nTiledV*>(copy), nullptr);
  copy->forget();
}

// ---------------------------------------------------------------------------------------------------------
// nPageSelect

TEST(PageSelect, ReportsOnReleaseTheSelectValueInsideAndTheOldValueOutside) {
  // checkSequences calls this with its listener to get the widget under test. The select value 3
  // differs from the starting value 1, so the two outcomes can be told apart.
  auto make = [](CControlListener& l) {
    auto* page = new nPageSelect(CRect(10, 10, 50, 30), &l, 9);
    page->setSelectValue(3);
    return page;
  };
  // A row holds a name, the starting value, the mouse steps, the value left at the end and the
  // listener's record as tag=value. Releasing outside still reports, but with the old value. The
  // rectangle ends at 50,30, so 49,29 is its last inside point and x = 50 is already out.
  testsupport::checkSequences(
      {
          {"click inside", 1, {press(20, 20), release(20, 20)}, 3, "9=3"},
          {"released outside", 1, {press(20, 20), moveTo(60, 20), release(60, 20)}, 1, "9=1"},
          {"back inside", 1, {press(20, 20), moveTo(60, 20), moveTo(49, 29), release(49, 29)}, 3, "9=3"},
          {"right edge is outside", 1, {press(20, 20), moveTo(50, 20), release(50, 20)}, 1, "9=1"},
          {"right button", 1, {press(20, 20, kRButton), release(20, 20, kRButton)}, 1, ""},
      },
      make);
}

// ---------------------------------------------------------------------------------------------------------
// nTiled / nTiledV

TEST(Tiled, TilesAcrossOrDownAndABitmapWithoutSizeDrawsNothing) {
  KitHarness kit(100, 60);
  CBitmap* tile = testsupport::makeStripBitmap(7, 5, {0x102030, 0x405060});  // 7 x 10, two bands
  auto* across = kit.add(new nTiled(CRect(0, 0, 30, 10), nullptr, 0, tile));
  auto* down = kit.add(new nTiledV(CRect(40, 0, 52, 23), nullptr, 0, tile));
  // Gives up the test's own reference; the bars still draw from the bitmap in pump, so they must
  // hold theirs.
  tile->forget();
  kit.pump();
  // Across: copies at 0, 7, 14, 21, 28; the last reaches past the right edge, where the frame's clip to
  // the view cuts it.
  for (CCoord x : {0, 6, 7, 13, 28, 29}) EXPECT_EQ(kit.pixel(x, 0), opaque(0x102030)) << x;
  // Row 9 lies in the second band (rows 5 to 9), which shows that the whole height of the bitmap
  // is drawn and not just its first band.
  EXPECT_EQ(kit.pixel(28, 9), opaque(0x405060));
  // Down: copies at 0, 10, 20 over the full width, cut at the bottom edge 23.
  for (CCoord y : {0, 10, 20}) EXPECT_EQ(kit.pixel(46, y), opaque(0x102030)) << y;
  // Row 22 is row 2 of the copy that starts at 20, so it has the first band's colour; row 19 below
  // is row 9 of the copy before it.
  EXPECT_EQ(kit.pixel(46, 22), opaque(0x102030));
  EXPECT_EQ(kit.pixel(46, 19), opaque(0x405060));
  EXPECT_NE(kit.pixel(46, 23), opaque(0x102030));  // cut at the bottom edge
  EXPECT_NE(kit.pixel(47, 0), opaque(0x102030));   // one bitmap wide here, the rest left as it was
  (void)across, (void)down;

  // A bitmap with no pixels has width 0: nothing is drawn and the loop ends.
  CBitmap empty(0, 0);
  // Drawn straight into a transparent bitmap without the kit, so any pixel written would show as
  // ink.
  CBitmap target(30, 30);
  CDrawContext context(&target);
  nTiled(CRect(0, 0, 30, 30), nullptr, 0, &empty).draw(&context);
  nTiledV(CRect(0, 0, 30, 30), nullptr, 0, &empty).draw(&context);
  nTiled(CRect(0, 0, 30, 30), nullptr, 0, nullptr).draw(&context);
  EXPECT_TRUE(inkBox(target).isEmpty());
}

TEST(Tiled, SwallowsClicks) {
  nTiled bar(CRect(0, 0, 30, 10), nullptr, 0, nullptr);
  CPoint p(3, 3);
  // This answer claims the press without asking for the moves and the release that follow it.
  EXPECT_EQ(bar.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

// ---------------------------------------------------------------------------------------------------------
// SpecialArrows, CMovieButton3, CMovieButton4

TEST(SpecialArrows, DrawsTheFrameForTheValueFromOnePixelRightAndFiveDown) {
  // The strip has two images of 9 x 6. Drawn from 11,15, one image covers columns 11 to 19 and
  // rows 15 to 20, so 19,20 is its last pixel, while row 21 and column 10 must stay free of it.
  KitHarness kit(60, 60);
  CBitmap* strip = testsupport::makeStripBitmap(9, 6, {0x112233, 0x445566});
  auto* arrows = kit.add(new SpecialArrows(CRect(10, 10, 30, 30), &kit.listener(), 4, 6, strip));
  strip->forget();
  kit.pump();
  EXPECT_EQ(kit.pixel(11, 15), opaque(0x112233));
  EXPECT_EQ(kit.pixel(19, 20), opaque(0x112233));
  EXPECT_NE(kit.pixel(11, 21), opaque(0x445566));  // one image high
  EXPECT_NE(kit.pixel(10, 15), opaque(0x112233));
  // Value 1 selects the second image, 6 rows further down the strip. The view is marked dirty so
  // that pump paints it again.
  arrows->setValue(1);
  arrows->setDirty(true);
  kit.pump();
  EXPECT_EQ(kit.pixel(11, 15), opaque(0x445566));

  // Left presses as a kick button from 0; other buttons are not taken.
  kit.clearRecords();
  kit.down(15, 15);
  kit.up(15, 15);
  // The press reports 1 and the release 0, both inside one begin and end pair for tag 4.
  EXPECT_EQ(kit.listener().summary(), "begin 4 4=1 4=0 end 4");
  EXPECT_TRUE(kit.gesturesBalanced());
  // The handler is called directly because its return value, which the kit's mouse calls do not
  // show here, is what matters.
  CPoint p(15, 15);
  EXPECT_EQ(arrows->onMouseDown(p, kRButton), kMouseEventNotHandled);
}

TEST(MovieButtons, ThreeTogglesOnReleaseFourOnPressCommandIsLeftAlone) {
  CBitmap* strip = testsupport::makeStripBitmap(20, 20, {0x000010, 0x001000});
  // Both factories capture the same strip, so the test keeps its reference until the last button
  // has been made.
  auto make3 = [strip](CControlListener& l) { return new CMovieButton3(CRect(0, 0, 20, 20), &l, 5, strip); };
  auto make4 = [strip](CControlListener& l) { return new CMovieButton4(CRect(0, 0, 20, 20), &l, 6, strip); };
  // The dragged row records 1 and then 0, so leaving the button takes the change back within the
  // same gesture. With the command key no gesture begins at all.
  testsupport::checkSequences(
      {
          {"click", 0, {press(5, 5), release(5, 5)}, 1, "begin 5 5=1 end 5"},
          {"dragged off", 0, {press(5, 5), moveTo(30, 5), release(30, 5)}, 0, "begin 5 5=1 5=0 end 5"},
          {"command", 0, {press(5, 5, kLButton | kApple), release(5, 5, kLButton | kApple)}, 0, ""},
      },
      make3);
  // The first row has no release, so the whole gesture must be complete after the press, and the
  // drag in the second row adds nothing to it. Only 0 turns into 1; 0.4 goes to 0 like any other
  // value.
  testsupport::checkSequences(
      {
          {"press toggles on", 0, {press(5, 5)}, 1, "begin 6 6=1 end 6"},
          {"press toggles off", 1, {press(5, 5), moveTo(30, 5), release(30, 5)}, 0, "begin 6 6=0 end 6"},
          {"any other value goes to 0", 0.4f, {press(5, 5)}, 0, "begin 6 6=0 end 6"},
          {"right", 0, {press(5, 5, kRButton)}, 0, ""},
          {"command", 0, {press(5, 5, kLButton | kApple)}, 0, ""},
      },
      make4);
  CMovieButton3 three(CRect(0, 0, 20, 30), nullptr, 0, strip);
  // The height of one image comes from the view, 30, and not from the strip's bands, which are 20
  // high.
  EXPECT_EQ(three.getHeightOfOneImage(), 30);
  strip->forget();
}

// ---------------------------------------------------------------------------------------------------------
// nDarken

TEST(Darken, ShownWhileItsValueIsNotZeroBlackAt0x99AndAClickClosesIt) {
  KitHarness kit(40, 40);
  // A background of known colour is needed because the veil's effect can only be measured against
  // what lies under it.
  CBitmap* white = testsupport::makeStripBitmap(40, 40, {0xFFFFFF});
  kit.frame().setBackground(white);
  white->forget();
  auto* veil = kit.add(new nDarken(CRect(0, 0, 40, 40), 42, &kit.listener()));
  EXPECT_FALSE(veil->isVisible());
  EXPECT_TRUE(veil->getTransparency());
  // The point lies on the far edge of the veil. It must miss while the veil is hidden and hit once
  // it is shown.
  CPoint corner(40, 40);
  EXPECT_FALSE(veil->hitTest(corner));
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(0xFFFFFF));

  veil->setValue(1);
  EXPECT_TRUE(veil->isVisible());
  EXPECT_TRUE(veil->hitTest(corner));  // edges inclusive
  // Has the whole frame painted again, so the veil is blended once over fresh white.
  kit.frame().invalid();
  kit.pump();
  // White under black at alpha 153: 255 x (255 - 153) / 255 = 102.
  const uint32_t p = kit.pixel(20, 20);
  // The tolerance of 1 leaves room for rounding in the blend; the next check asks for two equal
  // channels, so the veil adds no tint there.
  EXPECT_NEAR(int(p & 255), 102, 1);
  EXPECT_EQ((p >> 8) & 255, p & 255);

  // The click sets the value to 0 and reports it without a begin and end pair; that same value
  // hides the veil again.
  kit.click(20, 20);
  EXPECT_EQ(kit.listener().summary(), "42=0");
  EXPECT_FALSE(veil->isVisible());
  EXPECT_EQ(veil->getValue(), 0);
}
