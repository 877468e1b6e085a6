// Bitmaps: PNG decoding against the PngSuite (sizes, premultiplied pixels, corrupt files) and the three
// ways of drawing a bitmap, always clipped to both pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/win/Resources.h"
#include "support/TestSupport.h"

using namespace VSTGUI;

namespace {

// Channels stand in the bitmap's byte order, blue first, and hold the values expected after
// loading, so premultiplied ones. They are compared with the bytes as they are, without further
// scaling.
struct ReferencePixel {
  int x, y, b, g, r, a;
};
// An entry must give all five pixels: missing ones would be zero-initialised and then demand that
// pixel (0, 0) be fully clear.
struct ReferenceImage {
  const char* name;
  int width, height;
  ReferencePixel pixels[5];
};
const ReferenceImage kReference[] = {
#include "PngSuiteReference.inc"
};

// Binary mode matters because a PNG signature contains CR, LF and Ctrl-Z bytes that Windows text
// mode would translate or treat as the end. A file that can't be opened gives an empty vector, not
// an error, so the failure shows up later, when the bitmap doesn't load.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty path means the test data is absent; the tests that use it check this first and skip.
std::filesystem::path suite() { return testsupport::testDataDir("pngsuite"); }

// Needs four bytes from at onwards; there is no bounds check. The bytes are widened to uint32_t
// before shifting, since a byte of 128 or more shifted by 24 would not fit a signed int. Bytes 0,
// 0, 1, 4 give 256 + 4 = 260.
uint32_t readBigEndian(const std::vector<uint8_t>& d, std::size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

// Steps down by the stride, in bytes, and across by 4 bytes a pixel: with a stride of 16, pixel
// (1, 2) starts at byte 2 * 16 + 4 = 36. The bitmap must be loaded and the coordinates inside it,
// as neither is checked.
const uint8_t* pixelAt(const CBitmap& b, int x, int y) { return b.getBits() + y * b.getStride() + 4 * x; }

}  // namespace

TEST(GuiPng, ReferencePixelsOfEveryColourTypeDepthPaletteTransparencyAndInterlace) {
  if (suite().empty()) GTEST_SKIP() << "PngSuite test data not present";
  for (const ReferenceImage& ref : kReference) {
    SCOPED_TRACE(ref.name);
    const std::vector<uint8_t> data = readFile(suite() / (std::string(ref.name) + ".png"));
    CBitmap bitmap(data.data(), data.size());
    // This and the two size checks are ASSERTs because the reference pixels below would otherwise
    // be read through a null pointer or outside the picture.
    ASSERT_TRUE(bitmap.isLoaded());
    ASSERT_EQ(bitmap.getWidth(), ref.width);
    ASSERT_EQ(bitmap.getHeight(), ref.height);
    EXPECT_FALSE(bitmap.getNoAlpha());
    for (const ReferencePixel& p : ref.pixels) {
      SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
      const uint8_t* px = pixelAt(bitmap, p.x, p.y);
      EXPECT_EQ(px[0], p.b);
      EXPECT_EQ(px[1], p.g);
      EXPECT_EQ(px[2], p.r);
      EXPECT_EQ(px[3], p.a);
    }
  }
}

TEST(GuiPng, EveryValidSuiteImageLoadsAtItsHeaderSizeWithPremultipliedPixels) {
  if (suite().empty()) GTEST_SKIP() << "PngSuite test data not present";
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite())) {
    const std::string name = entry.path().filename().string();
    // A leading x marks the suite's corrupt files, which have their own test below.
    if (entry.path().extension() != ".png" || name[0] == 'x') continue;
    SCOPED_TRACE(name);
    const std::vector<uint8_t> data = readFile(entry.path());
    CBitmap bitmap(data.data(), data.size());
    ASSERT_TRUE(bitmap.isLoaded());
    // The header chunk comes first in a PNG: 8 signature bytes, 4 of length and 4 of type put the
    // width at 16 and the height at 20.
    EXPECT_EQ(uint32_t(bitmap.getWidth()), readBigEndian(data, 16));
    EXPECT_EQ(uint32_t(bitmap.getHeight()), readBigEndian(data, 20));
    // Byte 24 is the bit depth and byte 25 the colour type; types 4 and 6 carry an alpha channel
    // of their own.
    const int colourType = data[25];
    bool hasTransparency = colourType == 4 || colourType == 6;
    // Walks the chunks from the end of the signature. Each takes its data length plus 12 bytes for
    // length, type and checksum, so the 13-byte header chunk leads from 8 to 33. The condition
    // keeps the length and type fields inside the file. A tRNS chunk gives transparency to types
    // without an alpha channel.
    for (std::size_t at = 8; at + 8 <= data.size(); at += 12 + readBigEndian(data, at))
      if (std::string(data.begin() + at + 4, data.begin() + at + 8) == "tRNS") hasTransparency = true;
    for (int y = 0; y < bitmap.getHeight(); ++y)
      for (int x = 0; x < bitmap.getWidth(); ++x) {
        const uint8_t* p = pixelAt(bitmap, x, y);
        // Premultiplied: no channel above alpha (255 * 255 >> 8 = 254 even for white).
        ASSERT_LE(p[0], p[3] == 255 ? 254 : p[3]);
        ASSERT_LE(p[1], p[3] == 255 ? 254 : p[3]);
        ASSERT_LE(p[2], p[3] == 255 ? 254 : p[3]);
        if (p[3] == 0) {
          ASSERT_EQ(p[0] | p[1] | p[2], 0);
        }
        // With neither an alpha channel nor a tRNS chunk the decoder has to supply full opacity
        // itself.
        if (!hasTransparency) {
          ASSERT_EQ(p[3], 255);
        }
      }
    ++loaded;
  }
  // Guards against a nearly empty folder, where the loop would pass without having tested much.
  EXPECT_GT(loaded, 150);
}

TEST(GuiPng, CorruptSuiteImagesAndBrokenDataGiveABitmapWithoutPixels) {
  if (suite().empty()) GTEST_SKIP() << "PngSuite test data not present";
  int corrupt = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png" || name[0] != 'x') continue;
    SCOPED_TRACE(name);
    const std::vector<uint8_t> data = readFile(entry.path());
    CBitmap bitmap(data.data(), data.size());
    // A failed load must leave no half-decoded state: size 0 and null bits go together with
    // isLoaded() being false.
    EXPECT_FALSE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 0);
    EXPECT_EQ(bitmap.getHeight(), 0);
    EXPECT_EQ(bitmap.getBits(), nullptr);
    ++corrupt;
  }
  EXPECT_GE(corrupt, 14);

  // A valid file cut short, an empty buffer and a null buffer fail the same way.
  const std::vector<uint8_t> good = readFile(suite() / "basn6a08.png");
  // Each length stops at a different stage: nothing, one byte short of the signature, just after
  // the header chunk (8 + 25 = 33), amid the file, and one byte before the 12-byte end chunk,
  // which damages the checksum of the chunk in front of it.
  for (std::size_t length :
       {std::size_t(0), std::size_t(7), std::size_t(33), good.size() / 2, good.size() - 13}) {
    SCOPED_TRACE(length);
    CBitmap bitmap(good.data(), length);
    EXPECT_FALSE(bitmap.isLoaded());
  }
  // The length claims 100 bytes, so the pointer itself has to be tested, not just the size.
  CBitmap none(nullptr, 100);
  EXPECT_FALSE(none.isLoaded());
}

TEST(GuiBitmapDraw, SizesOutsideTheKitsRangeGiveNoPixels) {
  // The last size is 2^30 pixels of 4 bytes, 2^32 bytes in all, which would wrap to 0 in 32-bit
  // arithmetic and look like a tiny allocation.
  for (const CPoint& size :
       {CPoint(0, 5), CPoint(-3, 4), CPoint(kMaxPictureSide + 1, 1), CPoint(1, 1 << 30)}) {
    CBitmap bitmap(size.h, size.v);
    EXPECT_FALSE(bitmap.isLoaded()) << size.h << "x" << size.v;
    EXPECT_EQ(bitmap.getStride(), 0);
  }
  // The limit is inclusive: kMaxPictureSide still loads, while one more was refused above.
  CBitmap largest(kMaxPictureSide, 1);
  EXPECT_TRUE(largest.isLoaded());
}

TEST(GuiPng, MissingResourceGivesNoPixelsAndDrawingItDoesNothing) {
  CBitmap bitmap(987654);
  EXPECT_FALSE(bitmap.isLoaded());
  // The number is kept even though nothing was loaded under it.
  EXPECT_EQ(bitmap.getResourceNumber(), 987654);
  // A new bitmap starts with all bytes zero, so a single byte written by either draw would show.
  CBitmap target(4, 4);
  CDrawContext context(&target);
  bitmap.draw(&context, CRect(0, 0, 4, 4));
  bitmap.drawAlphaBlend(&context, CRect(0, 0, 4, 4), CPoint(0, 0), 100);
  for (int i = 0; i < 4 * 4 * 4; ++i) EXPECT_EQ(target.getBits()[i], 0);
}

namespace {

// A 3 x 2 source whose pixels are all different and premultiplied.
CBitmap* makeSource() {
  // The caller owns the reference and must call forget().
  auto* b = new CBitmap(3, 2);
  const uint8_t px[6][4] = {{10, 20, 30, 255}, {40, 50, 60, 255},    {0, 0, 0, 0},
                            {64, 32, 16, 128}, {100, 100, 100, 200}, {1, 2, 3, 255}};
  // Pixel i is (i % 3, i / 3), so the half-transparent entry 3 is (0, 1). Writing at 4 * i relies
  // on rows of exactly 12 bytes without padding.
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 4; ++c) b->getBits()[4 * i + c] = px[i][c];
  return b;
}

// Treats the picture as one run of pixels, so the stride has to be 4 * width.
void fillOpaque(CBitmap* b, uint8_t blue, uint8_t green, uint8_t red) {
  for (int i = 0; i < b->getWidth() * b->getHeight(); ++i) {
    uint8_t* p = b->getBits() + 4 * i;
    p[0] = blue, p[1] = green, p[2] = red, p[3] = 255;
  }
}

}  // namespace

TEST(GuiBitmapDraw, OpaqueCopyBlendAndConstantAlphaFollowTheirFormulas) {
  CBitmap* source = makeSource();
  struct Case {
    const char* name;
    bool noAlpha;
    int constant;  // -1: draw(), else drawAlphaBlend with that opacity
    int x, y;      // destination pixel (source pixel x - 1, y - 1)
    // In the last case 51 is a fifth of 255: the source becomes (2, 4, 6, 51) and the destination
    // keeps 204 / 255 of itself, (160, 80, 40).
    uint8_t expected[4];
  };
  // Destination: opaque (200, 100, 50); the source is drawn at (1, 1).
  const Case cases[] = {
      {"copy keeps the source as it is", true, -1, 2, 2, {100, 100, 100, 200}},
      {"copy of a clear pixel clears", true, -1, 3, 1, {0, 0, 0, 0}},
      {"blend of an opaque pixel replaces", false, -1, 1, 1, {10, 20, 30, 255}},
      {"blend of a clear pixel keeps the destination", false, -1, 3, 1, {200, 100, 50, 255}},
      // d + s * ... : 64 + 200 * 127 / 255 = 64 + 100 (rounded), 32 + 50, 16 + 25
      {"blend of half alpha adds the premultiplied source", false, -1, 1, 2, {164, 82, 41, 255}},
      // constant 128 scales the source first: (32, 16, 8, 64), then 32 + 200 * 191 / 255 = 32 + 150
      {"constant alpha scales the premultiplied source", false, 128, 1, 2, {182, 91, 45, 255}},
      {"constant alpha on an opaque pixel", false, 51, 1, 1, {2 + 160, 4 + 80, 6 + 40, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBitmap target(5, 4);
    fillOpaque(&target, 200, 100, 50);
    CDrawContext context(&target);
    // The source is shared by all cases, so the flag must be set each time or the previous case's
    // mode would carry over.
    source->setNoAlpha(c.noAlpha);
    if (c.constant < 0)
      source->draw(&context, CRect(1, 1, 4, 3));
    else
      source->drawAlphaBlend(&context, CRect(1, 1, 4, 3), CPoint(0, 0), static_cast<uint8_t>(c.constant));
    const uint8_t* p = pixelAt(target, c.x, c.y);
    EXPECT_EQ(p[0], c.expected[0]);
    EXPECT_EQ(p[1], c.expected[1]);
    EXPECT_EQ(p[2], c.expected[2]);
    EXPECT_EQ(p[3], c.expected[3]);
    // Outside the drawn rectangle nothing changed.
    EXPECT_EQ(pixelAt(target, 0, 0)[0], 200);
    // Right and bottom edges are exclusive, so (4, 3) is just past the corner of the rectangle (1,
    // 1)-(4, 3).
    EXPECT_EQ(pixelAt(target, 4, 3)[0], 200);
  }
  source->forget();
}

TEST(GuiBitmapDraw, BlitsAreClippedToSourceDestinationAndClip) {
  CBitmap* source = makeSource();
  // Plain copying lets the clear source pixel count as a change; blended, it would leave the
  // target alone and the whole source would change 5 pixels instead of 6.
  source->setNoAlpha(true);
  struct Case {
    const char* name;
    CRect rect;
    CPoint offset;
    CRect clip;
    // Offset (1, 1) leaves 2 x 1 source pixels. Offset (-4, -3) puts source pixel (0, 0) at (4,
    // 3), the target's last pixel. A rectangle starting at (-2, -1) brings just source pixel (2,
    // 1) onto the target, at (0, 0).
    int changed;  // pixels of the 5 x 4 target that must change
  };
  const Case cases[] = {
      {"whole source inside", CRect(0, 0, 3, 2), CPoint(0, 0), CRect(0, 0, 5, 4), 6},
      {"rectangle larger than the source", CRect(0, 0, 5, 4), CPoint(0, 0), CRect(0, 0, 5, 4), 6},
      {"offset into the source", CRect(0, 0, 5, 4), CPoint(1, 1), CRect(0, 0, 5, 4), 2},
      {"offset past the source", CRect(0, 0, 5, 4), CPoint(3, 0), CRect(0, 0, 5, 4), 0},
      {"negative offset starts inside the rectangle", CRect(0, 0, 5, 4), CPoint(-4, -3), CRect(0, 0, 5, 4),
       1},
      {"rectangle hanging off every edge", CRect(-2, -1, 9, 9), CPoint(0, 0), CRect(0, 0, 5, 4), 1},
      {"rectangle far outside", CRect(100, 100, 200, 200), CPoint(0, 0), CRect(0, 0, 5, 4), 0},
      {"clip narrower than the rectangle", CRect(0, 0, 3, 2), CPoint(0, 0), CRect(1, 0, 2, 4), 2},
      {"clip outside the surface", CRect(0, 0, 3, 2), CPoint(0, 0), CRect(-50, -50, -10, -10), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBitmap target(5, 4);
    // No source pixel has a blue value of 9, so every copied pixel is recognisable in the count
    // below.
    fillOpaque(&target, 9, 9, 9);
    CDrawContext context(&target);
    context.setClipRect(c.clip);
    source->draw(&context, c.rect, c.offset);
    int changed = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) changed += pixelAt(target, x, y)[0] != 9 || pixelAt(target, x, y)[3] != 255;
    EXPECT_EQ(changed, c.changed);
  }
  source->forget();
}

TEST(GuiBitmapDraw, DrawsThroughTheContextOffset) {
  CBitmap* source = makeSource();
  source->setNoAlpha(true);
  CBitmap target(8, 8);
  CDrawContext context(&target);
  // The offset is added to the destination: source pixel (2, 1), whose red is 3, lands at (2 + 4,
  // 1 + 5) = (6, 6).
  context.setOffset(CPoint(4, 5));
  source->draw(&context, CRect(0, 0, 3, 2));
  EXPECT_EQ(pixelAt(target, 4, 5)[0], 10);
  EXPECT_EQ(pixelAt(target, 5, 5)[0], 40);
  EXPECT_EQ(pixelAt(target, 6, 6)[2], 3);
  EXPECT_EQ(pixelAt(target, 0, 0)[3], 0);
  source->forget();
}

TEST(GuiPng, WrittenPngReadsBackAsTheSamePicture) {
  testsupport::TempDir dir;
  CBitmap picture(7, 3);
  fillOpaque(&picture, 12, 34, 56);
  picture.getBits()[4 * 8 + 2] = 200;  // pixel (1, 1) red
  const std::string path = (dir.path() / "out.png").string();
  ASSERT_TRUE(writePng(path.c_str(), picture.getBits(), 7, 3, picture.getStride()));
  const std::vector<uint8_t> data = readFile(path);
  CBitmap back(data.data(), data.size());
  ASSERT_TRUE(back.isLoaded());
  EXPECT_EQ(back.getWidth(), 7);
  // Loading premultiplies with alpha 255: c becomes (c * 255) >> 8.
  EXPECT_EQ(pixelAt(back, 0, 0)[0], (12 * 255) >> 8);
  // 200 * 255 = 51000, and 51000 >> 8 = 199, so even an opaque picture comes back one step darker
  // here.
  EXPECT_EQ(pixelAt(back, 1, 1)[2], (200 * 255) >> 8);
  // Writing reports failure through its result and does not create the folder.
  EXPECT_FALSE(writePng((dir.path() / "no such folder" / "x.png").string().c_str(), picture.getBits(), 7, 3,
                        picture.getStride()));
}

TEST(GuiPng, EveryEmbeddedPngResourceLoadsByItsNumber) {
  const ResourceEntry* table = resourceTable();
  int pngs = 0;
  for (std::size_t i = 0; i < resourceCount(); ++i) {
    const ResourceEntry& e = table[i];
    // Entries with a negative number are passed over, as this test looks pictures up by number.
    if (std::string(e.type) != "PNG" || e.number < 0) continue;
    SCOPED_TRACE(e.number);
    CBitmap bitmap(e.number);
    ASSERT_TRUE(bitmap.isLoaded());
    const std::vector<uint8_t> bytes(e.data, e.data + e.size);
    EXPECT_EQ(uint32_t(bitmap.getWidth()), readBigEndian(bytes, 16));
    EXPECT_EQ(uint32_t(bitmap.getHeight()), readBigEndian(bytes, 20));
    EXPECT_EQ(bitmap.getResourceNumber(), e.number);
    ++pngs;
  }
  // Decided after the loop, so a table without any PNG is reported as skipped and not as passed.
  if (pngs == 0) GTEST_SKIP() << "no PNG resources embedded yet";
}
