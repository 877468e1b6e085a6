// The framework's containers and pages, mounted alone in the kit harness: page switching by value, the
// hidden rules, click-through, the remembered mouse-down child, dragging against the frame's edges, the
// tiled background (checked against ImageMagick), the scroll box's offsets, bar and thumb, the highlight
// sheet, the fade ramp, and bitmap ownership when containers are resized and destroyed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/gui/CDrawContext.h"
#include "support/KitHarness.h"
#include "ui/framework/Containers.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ScrollBox.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::opaque;

namespace {

using Log = std::vector<std::string>;

// A view that fills its rectangle with one colour and logs the mouse and wheel events it gets
// ("name:down@x,y"), answering as told.
class Probe : public CView {
 public:
  Probe(const char* name, const CRect& r, Log* log, CColor colour = kRedCColor)
      : CView(r), name_(name), log_(log), colour_(colour) {}
  void draw(CDrawContext* context) override {
    context->setFillColor(colour_);
    context->fillRect(size);
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint& p, const CButtonState&) override { return note("down", p), down; }
  CMouseEventResult onMouseMoved(CPoint& p, const CButtonState&) override { return note("move", p), moved; }
  CMouseEventResult onMouseUp(CPoint& p, const CButtonState&) override {
    return note("up", p), kMouseEventHandled;
  }
  bool onWheel(const CPoint& p, const float&, const CButtonState&) override { return note("wheel", p), true; }

  CMouseEventResult down = kMouseEventHandled;
  CMouseEventResult moved = kMouseEventHandled;

 private:
  void note(const char* what, const CPoint& p) {
    if (log_ != nullptr)
      log_->push_back(name_ + ":" + what + "@" + std::to_string(p.h) + "," + std::to_string(p.v));
  }
  std::string name_;
  Log* log_;
  CColor colour_;
};

// A bitmap whose every row has its own opaque colour, so a row shown in the wrong place is seen.
CBitmap* makeRowBitmap(CCoord width, CCoord height) {
  auto* bitmap = new CBitmap(width, height);
  for (CCoord y = 0; y < height; ++y)
    for (CCoord x = 0; x < width; ++x) {
      uint8_t* p = bitmap->getBits() + std::size_t(y) * bitmap->getStride() + 4 * std::size_t(x);
      p[0] = uint8_t(y * 7 + x), p[1] = uint8_t(255 - y), p[2] = uint8_t(y * 2), p[3] = 255;
    }
  bitmap->setNoAlpha(true);
  return bitmap;
}

uint32_t bitmapPixel(const CBitmap* b, CCoord x, CCoord y) {
  const uint8_t* p = b->getBits() + std::size_t(y) * b->getStride() + 4 * std::size_t(x);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A work surface filled with a pattern that differs at every pixel of a small area.
CDIB* makePatternDIB(int32_t width, int32_t height) {
  auto* dib = new CDIB(width, height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = dib->pixelAt(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y), p[3] = 255;
    }
  return dib;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Pages under one tag

TEST(Pages, OneValueShowsExactlyThePageWithItsNumber) {
  KitHarness kit(300, 100);
  nPage* pages[3];
  for (int i = 0; i < 3; ++i)
    pages[i] = kit.add(new nPage(CRect(0, 0, 100, 100), &kit.frame(), nullptr, 7, i));
  EXPECT_TRUE(pages[0]->isVisible());
  EXPECT_FALSE(pages[1]->isVisible());
  EXPECT_FALSE(pages[2]->isVisible());

  struct Case {
    float value;
    bool shown[3];
  };
  const Case cases[] = {
      {1.f, {false, true, false}},
      {1.5f, {false, false, false}},
      {2.f, {false, false, true}},
      {0.f, {true, false, false}},
      {-0.f, {true, false, false}},
      {0.0001f, {false, false, false}},
      {std::numeric_limits<float>::quiet_NaN(), {false, false, false}},
  };
  for (const Case& c : cases) {
    for (nPage* p : pages) static_cast<iControl*>(p)->setValue(c.value);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pages[i]->isVisible(), c.shown[i]) << "value " << c.value << " page " << i;
      EXPECT_EQ(pages[i]->isHidden(), !c.shown[i]) << "value " << c.value << " page " << i;
      EXPECT_TRUE(pages[i]->CView::isDirty() || !c.shown[i]);
    }
  }
}

TEST(Pages, ControlFaceAnswersTagValueAndTheSizeItWasBuiltWith) {
  KitHarness kit;
  auto* page = kit.add(new nPage(CRect(10, 20, 110, 70), &kit.frame(), nullptr, 42, 3));
  iControl* face = page;
  EXPECT_EQ(face->getTag(), 42);
  EXPECT_EQ(face->getValue(), 0.f);
  face->setValue(3.f);
  EXPECT_EQ(face->getValue(), 3.f);
  face->setViewSize(CRect(0, 0, 50, 50), true);
  EXPECT_EQ(page->getViewSize(), CRect(0, 0, 50, 50));
  EXPECT_EQ(face->getViewSize(), CRect(10, 20, 110, 70));
  face->setMouseableArea(CRect(1, 2, 3, 4));
  EXPECT_EQ(page->getMouseableArea(), CRect(1, 2, 3, 4));
}

TEST(Pages, SettingTheSameBackgroundTwiceKeepsIt) {
  KitHarness kit(50, 50);
  CBitmap* bitmap = makeRowBitmap(50, 50);
  auto* page = kit.add(new nPage(CRect(0, 0, 50, 50), &kit.frame(), nullptr, 1, 0));
  iControl* face = page;
  face->setBackground(bitmap);
  face->setBackground(bitmap);
  EXPECT_EQ(bitmap->getNbReference(), 2);
  EXPECT_EQ(page->getBackground(), bitmap);
  kit.pump();
  EXPECT_EQ(kit.pixel(3, 9), bitmapPixel(bitmap, 3, 9));
  bitmap->forget();
}

// ---------------------------------------------------------------------------------------------------------
// Hidden containers

TEST(HiddenContainer, GetsNoHitNoMouseNoWheelAndDrawsNothing) {
  KitHarness kit(100, 100);
  Log log;
  auto* page = kit.add(new nPage(CRect(10, 10, 60, 60), &kit.frame(), nullptr, 1, 1));
  kit.add(new Probe("child", CRect(0, 0, 50, 50), &log), page);
  kit.pump();

  EXPECT_FALSE(page->hitTest(CPoint(20, 20)));
  kit.click(20, 20);
  EXPECT_FALSE(kit.wheel(20, 20, 1.f));
  CPoint p(20, 20);
  EXPECT_EQ(page->onMouseDown(p, kLButton), kMouseEventNotHandled);
  EXPECT_FALSE(page->onWheel(p, 1.f, 0));
  EXPECT_FALSE(page->onWheel(p, kMouseWheelAxisY, 1.f, 0));
  // Drawn directly, not only skipped by the kit for being invisible.
  page->draw(nullptr);
  page->drawRect(nullptr, page->getViewSize());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(kit.pixel(20, 20), opaque(0x000000));

  static_cast<iControl*>(page)->setValue(1.f);
  kit.pump();
  EXPECT_EQ(kit.pixel(20, 20), opaque(0xFF0000));
  kit.click(20, 20);
  EXPECT_TRUE(kit.wheel(20, 20, 1.f));
  EXPECT_EQ(log, (Log{"child:down@10,10", "child:up@10,10", "child:wheel@10,10"}));
}

TEST(HiddenContainer, ShownHitTestCountsTheRightAndBottomEdges) {
  KitHarness kit;
  auto* box = kit.add(new CGViewContainer(CRect(10, 20, 30, 40), &kit.frame()));
  struct Case {
    CPoint point;
    bool hit;
  };
  const Case cases[] = {{{10, 20}, true}, {{30, 40}, true},  {{30, 20}, true},  {{10, 40}, true},
                        {{9, 30}, false}, {{31, 30}, false}, {{20, 19}, false}, {{20, 41}, false}};
  for (const Case& c : cases) EXPECT_EQ(box->hitTest(c.point), c.hit) << c.point.h << "," << c.point.v;
  box->setHidden(true);
  for (const Case& c : cases) EXPECT_FALSE(box->hitTest(c.point));
}

TEST(HiddenContainer, ChildListIsTheFirstChildNode) {
  KitHarness kit;
  auto* box = kit.add(new CGViewContainer(CRect(0, 0, 50, 50), &kit.frame()));
  iCGinterface* face = box;
  EXPECT_EQ(face->getChildList(), nullptr);
  auto* a = kit.add(new Probe("a", CRect(0, 0, 5, 5), nullptr), box);
  auto* b = kit.add(new Probe("b", CRect(5, 0, 10, 5), nullptr), box);
  ASSERT_NE(face->getChildList(), nullptr);
  EXPECT_EQ(face->getChildList()->view, a);
  EXPECT_EQ(face->getChildList()->next->view, b);
}

// ---------------------------------------------------------------------------------------------------------
// The remembered mouse-down child

TEST(MouseDownChild, UpGoesToTheChildInLocalCoordinatesAndAMoveItRefusesForgetsIt) {
  KitHarness kit(200, 200);
  Log log;
  auto* box = kit.add(new CGViewContainer(CRect(20, 30, 120, 130), &kit.frame()));
  auto* child = kit.add(new Probe("c", CRect(10, 10, 50, 50), &log), box);

  kit.down(40, 50);
  EXPECT_EQ(box->getMouseDownView(), child);
  kit.move(45, 55);
  kit.up(47, 57);
  EXPECT_EQ(box->getMouseDownView(), nullptr);
  EXPECT_EQ(log, (Log{"c:down@20,20", "c:move@25,25", "c:up@27,27"}));

  log.clear();
  child->moved = kMouseEventNotHandled;
  kit.down(40, 50);
  CPoint p(41, 51);
  EXPECT_EQ(box->onMouseMoved(p, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(box->getMouseDownView(), nullptr);
  CPoint q(41, 51);
  EXPECT_EQ(box->onMouseUp(q, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(log, (Log{"c:down@20,20", "c:move@21,21"}));
}

TEST(MouseDownChild, HidingThePageCutsTheCapturedChildOffAndItsRemovalLeavesNothingBehind) {
  KitHarness kit(200, 200);
  Log log;
  auto* page = kit.add(new nPage(CRect(0, 0, 100, 100), &kit.frame(), nullptr, 5, 0));
  auto* child = kit.add(new Probe("c", CRect(10, 10, 50, 50), &log), page);

  kit.down(20, 20);
  ASSERT_EQ(page->getMouseDownView(), child);
  static_cast<iControl*>(page)->setValue(1.f);  // hidden
  kit.move(25, 25);
  kit.up(25, 25);
  EXPECT_EQ(log, (Log{"c:down@20,20"}));

  page->removeView(child);  // the child is released here
  EXPECT_EQ(page->getMouseDownView(), nullptr);
  static_cast<iControl*>(page)->setValue(0.f);
  CPoint p(25, 25);
  EXPECT_EQ(page->onMouseUp(p, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(page->onMouseMoved(p, kLButton), kMouseEventNotHandled);
}

// ---------------------------------------------------------------------------------------------------------
// Click-through pages and pages that size their first child

TEST(ClickThruPage, EmptyAreaClicksReachTheViewBelow) {
  KitHarness kit(200, 200);
  Log log;
  kit.add(new Probe("below", CRect(0, 0, 200, 200), &log));
  auto* page = kit.add(new nClickThruPage(CRect(50, 50, 150, 150), &kit.frame(), nullptr, 1, 0));
  kit.add(new Probe("onPage", CRect(10, 10, 30, 30), &log), page);
  EXPECT_TRUE(page->getTransparency());

  kit.click(100, 100);  // the page's empty area
  kit.click(65, 65);    // its child
  EXPECT_EQ(log, (Log{"below:down@100,100", "below:up@100,100", "onPage:down@15,15", "onPage:up@15,15"}));
  EXPECT_FALSE(page->hitTest(CPoint(100, 100)));
  EXPECT_TRUE(page->hitTest(CPoint(65, 65)));
}

TEST(PageR, FirstChildFollowsThePagesSizeAndMouseArea) {
  KitHarness kit(400, 400);
  auto* page = kit.add(new nPageR(CRect(10, 10, 110, 60), &kit.frame(), nullptr, 1, 0));
  auto* first = kit.add(new Probe("first", CRect(5, 6, 50, 30), nullptr), page);
  auto* second = kit.add(new Probe("second", CRect(1, 2, 3, 4), nullptr), page);
  first->setMouseableArea(CRect(7, 8, 20, 20));
  EXPECT_TRUE(page->getTransparency());

  iControl* face = page;
  face->setViewSize(CRect(20, 30, 220, 130), true);
  EXPECT_EQ(page->getViewSize(), CRect(20, 30, 220, 130));
  EXPECT_EQ(first->getViewSize(), CRect(5, 6, 205, 106));
  EXPECT_EQ(second->getViewSize(), CRect(1, 2, 3, 4));

  face->setMouseableArea(CRect(0, 0, 300, 200));
  EXPECT_EQ(page->getMouseableArea(), CRect(0, 0, 300, 200));
  EXPECT_EQ(first->getMouseableArea(), CRect(7, 8, 307, 208));
  EXPECT_EQ(second->getMouseableArea(), CRect(1, 2, 3, 4));

  auto* empty = kit.add(new nPageR(CRect(0, 0, 10, 10), &kit.frame(), nullptr, 1, 0));
  empty->setViewSize(CRect(0, 0, 20, 20));
  empty->setMouseableArea(CRect(0, 0, 20, 20));
  EXPECT_EQ(empty->getViewSize(), CRect(0, 0, 20, 20));
}

// ---------------------------------------------------------------------------------------------------------
// The control wrapper

namespace {

class RecordingFace : public iControl {
 public:
  RecordingFace() : iControl(33, CRect(1, 2, 41, 32)) {}
  void setDirty(bool s) override { log.push_back(std::string("dirty ") + (s ? "1" : "0")); }
  void setViewSize(const CRect& r, bool inv) override {
    log.push_back("size " + std::to_string(r.right) + (inv ? " inv" : ""));
  }
  void setMouseableArea(const CRect& r) override { log.push_back("area " + std::to_string(r.right)); }
  void setBackground(CBitmap* b) override { log.push_back(b != nullptr ? "background" : "no background"); }
  void setValue(float v) override {
    iControl::setValue(v);
    log.push_back("value " + std::to_string(int(v)));
  }
  Log log;
};

}  // namespace

TEST(ControlWrapper, ForwardsEachOperationToTheWrappedFace) {
  RecordingFace face;
  auto* wrapper = new iControlWrapper(&face);
  EXPECT_EQ(wrapper->getViewSize(), CRect(1, 2, 41, 32));
  EXPECT_EQ(wrapper->getListener(), nullptr);
  EXPECT_EQ(wrapper->getBackground(), nullptr);
  EXPECT_EQ(wrapper->getTag(), 33);

  CBitmap* bitmap = new CBitmap(4, 4);
  wrapper->setDirty(true);
  wrapper->setViewSize(CRect(0, 0, 9, 9), true);
  wrapper->setMouseableArea(CRect(0, 0, 8, 8));
  wrapper->setBackground(bitmap);
  wrapper->setValue(6.f);
  EXPECT_EQ(face.log, (Log{"dirty 1", "size 9 inv", "area 8", "background", "value 6"}));
  EXPECT_EQ(wrapper->getValue(), 6.f);
  EXPECT_EQ(wrapper->getBackground(), nullptr);  // the wrapper itself keeps none

  for (const char* type : {"iControlWrapper", "CControl", "CView"})
    EXPECT_TRUE(wrapper->isTypeOf(type)) << type;
  EXPECT_FALSE(wrapper->isTypeOf("CViewContainer"));
  EXPECT_FALSE(wrapper->isTypeOf(nullptr));

  auto* copy = dynamic_cast<iControlWrapper*>(wrapper->newCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getWrapped(), &face);
  EXPECT_EQ(copy->getTag(), 33);

  copy->forget();
  wrapper->forget();
  bitmap->forget();
}

TEST(ControlWrapper, WrapsAPageSoItsValueSwitchesThePage) {
  KitHarness kit;
  auto* page = kit.add(new nPage(CRect(0, 0, 50, 50), &kit.frame(), nullptr, 9, 2));
  auto* wrapper = new iControlWrapper(page);
  wrapper->setValue(2.f);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(wrapper->getValue(), 2.f);
  EXPECT_EQ(wrapper->getTag(), 9);
  wrapper->forget();
}

// ---------------------------------------------------------------------------------------------------------
// Dragging a page

TEST(DraggablePage, StaysAtLeast100PixelsInsideTheFrame) {
  struct Case {
    const char* name;
    CPoint to;
    CRect expected;
  };
  // Frame 400 x 300; the page starts at (50, 50)-(250, 200) and is grabbed at (60, 60).
  const Case cases[] = {
      {"far right", {5000, 60}, CRect(300, 50, 500, 200)},   // left = 400 - 100
      {"far left", {-5000, 60}, CRect(-100, 50, 100, 200)},  // right = 100
      {"far up", {60, -5000}, CRect(50, 0, 250, 150)},       // top = 0
      {"far down", {60, 5000}, CRect(50, 200, 250, 350)},    // top = 300 - 100
      {"a little", {70, 65}, CRect(60, 55, 260, 205)},
  };
  for (const Case& c : cases) {
    KitHarness kit(400, 300);
    auto* page = kit.add(new nDraggablePageTiled(CRect(50, 50, 250, 200), &kit.frame(), nullptr, 1, 0));
    EXPECT_FALSE(page->getTransparency());
    kit.drag(CPoint(60, 60), c.to);
    EXPECT_EQ(page->getViewSize(), c.expected) << c.name;
    EXPECT_EQ(page->getMouseableArea(), c.expected) << c.name;
    EXPECT_FALSE(page->isDragging()) << c.name;
  }
}

TEST(DraggablePage, AClickOnAChildGoesToTheChildAndMovesNothing) {
  KitHarness kit(400, 300);
  Log log;
  auto* page = kit.add(new nDraggablePageTiled(CRect(50, 50, 250, 200), &kit.frame(), nullptr, 1, 0));
  kit.add(new Probe("button", CRect(10, 10, 40, 40), &log), page);
  kit.drag(CPoint(70, 70), CPoint(170, 170), kLButton, 1);
  EXPECT_EQ(page->getViewSize(), CRect(50, 50, 250, 200));
  EXPECT_EQ(log, (Log{"button:down@20,20", "button:move@120,120", "button:up@120,120"}));
}

TEST(DraggablePage, ADragCutShortByAHideDoesNotCarryOver) {
  KitHarness kit(400, 300);
  Log log;
  auto* page = kit.add(new nDraggablePageTiled(CRect(50, 50, 250, 200), &kit.frame(), nullptr, 1, 0));
  kit.add(new Probe("button", CRect(10, 10, 40, 40), &log), page);
  kit.down(150, 150);
  ASSERT_TRUE(page->isDragging());
  static_cast<iControl*>(page)->setValue(1.f);
  kit.move(160, 160);
  kit.up(160, 160);
  static_cast<iControl*>(page)->setValue(0.f);
  kit.drag(CPoint(70, 70), CPoint(80, 80), kLButton, 1);
  EXPECT_EQ(page->getViewSize(), CRect(50, 50, 250, 200));
  EXPECT_EQ(log, (Log{"button:down@20,20", "button:move@30,30", "button:up@30,30"}));
}

// ---------------------------------------------------------------------------------------------------------
// The tiled background

namespace {

// Runs a command line; answers its exit status and what it wrote (both streams).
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

bool haveImageMagick() { return run("command -v compare && command -v convert") == 0; }

}  // namespace

TEST(TiledPage, ThreeBandsMatchImageMagicksPicture) {
  if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert and compare are not installed";
  struct Case {
    CCoord bitmapHeight;
    CCoord pageHeight;
  };
  // Middle pieces of 30 rows (four whole and one of 10), of 1 row, a page shorter than both edges, and a
  // page exactly as tall as the bitmap.
  const Case cases[] = {{130, 230}, {101, 140}, {130, 70}, {130, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bitmap " + std::to_string(c.bitmapHeight) + " page " + std::to_string(c.pageHeight));
    constexpr CCoord w = 40;
    KitHarness kit(w, c.pageHeight);
    CBitmap* source = makeRowBitmap(w, c.bitmapHeight);
    kit.add(new nDraggablePageTiled(CRect(0, 0, w, c.pageHeight), &kit.frame(), source, 1, 0));
    kit.pump();
    const std::string stem =
        "tiled-page/" + std::to_string(c.bitmapHeight) + "-" + std::to_string(c.pageHeight);
    const std::filesystem::path page = kit.writePng(stem + "-page.png");
    ASSERT_FALSE(page.empty());
    const std::filesystem::path src = page.parent_path() / (std::to_string(c.bitmapHeight) + "-source.png");
    ASSERT_TRUE(writePng(src.c_str(), source->getBits(), w, c.bitmapHeight, source->getStride()));
    source->forget();

    // Top 50 rows, then the middle rows tiled down to 50 rows above the page's bottom, then the last 50
    // rows; on a page lower than 100 rows the last 50 rows lie over the first ones.
    const CCoord m = c.pageHeight, h = c.bitmapHeight;
    const std::filesystem::path expected = page.parent_path() / (page.stem().string() + "-expected.png");
    auto crop = [&](CCoord rows, CCoord fromRow) {
      return " \\( " + src.string() + " -crop " + std::to_string(w) + "x" + std::to_string(rows) + "+0+" +
             std::to_string(fromRow) + " +repage \\)";
    };
    std::string cmd = "convert";
    if (m >= 100) {
      cmd += crop(50, 0);
      if (m > 100)
        cmd += " \\( " + src.string() + " -crop " + std::to_string(w) + "x" + std::to_string(h - 100) +
               "+0+50 +repage -write mpr:middle +delete -size " + std::to_string(w) + "x" +
               std::to_string(m - 100) + " tile:mpr:middle \\)";
      cmd += crop(50, h - 50) + " -append";
    } else {
      cmd += " -size " + std::to_string(w) + "x" + std::to_string(m) + " xc:black" + crop(50, 0) +
             " -composite" + crop(50, h - 50) + " -geometry +0+" + std::to_string(m - 50) + " -composite";
    }
    cmd += " -depth 8 -type TrueColor PNG24:" + expected.string();
    std::string out;
    ASSERT_EQ(run(cmd, &out), 0) << cmd << "\n" << out;
    ASSERT_EQ(run("compare -metric AE " + page.string() + " " + expected.string() + " null:", &out), 0)
        << out;
    EXPECT_EQ(out, "0");
  }
}

TEST(TiledPage, ABitmapOf100RowsOrFewerIsDrawnOnceFromItsTop) {
  struct Case {
    CCoord bitmapHeight;
  };
  for (const Case c : {Case{100}, Case{60}, Case{1}}) {
    constexpr CCoord w = 30, m = 150;
    KitHarness kit(w, m);
    CBitmap* source = makeRowBitmap(w, c.bitmapHeight);
    kit.add(new nDraggablePageTiled(CRect(0, 0, w, m), &kit.frame(), source, 1, 0));
    kit.pump();
    for (CCoord y = 0; y < m; ++y) {
      const uint32_t expected = y < c.bitmapHeight ? bitmapPixel(source, 5, y) : opaque(0x000000);
      ASSERT_EQ(kit.pixel(5, y), expected) << "bitmap " << c.bitmapHeight << " row " << y;
    }
    source->forget();
  }
}

TEST(TiledPage, WithoutABackgroundTheKitsColourIsDrawn) {
  KitHarness kit(50, 50);
  auto* page = kit.add(new nDraggablePageTiled(CRect(0, 0, 50, 50), &kit.frame(), nullptr, 1, 0));
  page->setBackgroundColor(kBlueCColor);
  kit.pump();
  EXPECT_EQ(kit.pixel(25, 25), opaque(0x0000FF));
}

// ---------------------------------------------------------------------------------------------------------
// The scroll box

namespace {

constexpr uint32_t kTrack = opaque(0x000000);
constexpr uint32_t kTrackFrame = opaque(0x3A3A3A);  // (58, 58, 58)
constexpr uint32_t kThumb = opaque(0x5785A6);       // (87, 133, 166)

// Box 100 x 100 at the frame's origin; one child whose bottom is 20 above the content's.
struct ScrollFixture {
  explicit ScrollFixture(CCoord contentHeight, CRect box = CRect(0, 0, 100, 100)) : kit(200, 200) {
    scroll = kit.add(new nScrollBox(box, &kit.frame(), 3));
    child = kit.add(new Probe("child", CRect(0, 0, 80, contentHeight - 20), &log, kGreyCColor), scroll);
  }
  KitHarness kit;
  Log log;
  nScrollBox* scroll;
  Probe* child;
};

}  // namespace

TEST(ScrollBox, OffsetsAndThumbFollowContentHeightAndPosition) {
  struct Case {
    CCoord content;
    float position;
    CCoord childTop;   // -(int)(range x position)
    CCoord thumbTop;   // 4 + (int)(92 x position x (1 - f)), f = 100 / content
    CCoord thumbRows;  // (int)(92 x f)
  };
  const Case cases[] = {
      {100, 0.f, 0, 4, 92},      {100, 1.f, 0, 4, 92},        // fits: range 0, the thumb fills the track
      {220, 0.f, 0, 4, 41},      {220, 0.5f, -60, 29, 41},    // f = 0.4545: 92 f = 41.8, 46 (1 - f) = 25.09
      {220, 1.f, -120, 54, 41},  {1100, 0.5f, -500, 45, 8},   // 92 (1 - f) = 50.18; f = 0.0909: 41.8 / 8.36
      {1100, 1.f, -1000, 87, 8}, {1100, 0.25f, -250, 24, 8},  // 83.64; 23 (0.909) = 20.9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("content " + std::to_string(c.content) + " position " + std::to_string(c.position));
    ScrollFixture f(c.content);
    f.scroll->setScrollPosition(c.position);
    EXPECT_EQ(f.scroll->getContentHeight(), c.content);
    EXPECT_EQ(f.child->getViewSize(), CRect(0, c.childTop, 80, c.childTop + c.content - 20));
    EXPECT_EQ(f.child->getMouseableArea(), f.child->getViewSize());
    f.kit.pump();
    // The track: x 87..99, framed in grey, black inside; the thumb x 91..95.
    EXPECT_EQ(f.kit.pixel(87, 50), kTrackFrame);
    EXPECT_EQ(f.kit.pixel(99, 50), kTrackFrame);
    EXPECT_EQ(f.kit.pixel(93, 0), kTrackFrame);
    EXPECT_EQ(f.kit.pixel(93, 99), kTrackFrame);
    EXPECT_EQ(f.kit.pixel(93, c.thumbTop - 1), kTrack);
    EXPECT_EQ(f.kit.pixel(93, c.thumbTop), kThumb);
    EXPECT_EQ(f.kit.pixel(93, c.thumbTop + c.thumbRows - 1), kThumb);
    EXPECT_EQ(f.kit.pixel(93, c.thumbTop + c.thumbRows), kTrack);
    EXPECT_EQ(f.kit.pixel(90, c.thumbTop), kTrack);
    EXPECT_EQ(f.kit.pixel(91, c.thumbTop), kThumb);
    EXPECT_EQ(f.kit.pixel(95, c.thumbTop), kThumb);
    EXPECT_EQ(f.kit.pixel(96, c.thumbTop), kTrack);
    // The content shows through its new place.
    EXPECT_EQ(f.kit.pixel(40, 0), c.childTop + c.content - 20 > 0 ? opaque(0x7F7F7F) : opaque(0x000000));
  }
}

TEST(ScrollBox, ContentThatFitsNeverMoves) {
  ScrollFixture f(90);
  for (float p : {0.3f, 1.f, 0.f, 5.f, -5.f}) {
    f.scroll->setScrollPosition(p);
    EXPECT_EQ(f.child->getViewSize(), CRect(0, 0, 80, 70));
  }
  EXPECT_EQ(f.scroll->getContentHeight(), 100);
  EXPECT_TRUE(f.kit.wheel(50, 50, -3.f));
  EXPECT_EQ(f.child->getViewSize().top, 0);
}

TEST(ScrollBox, ABoxBelowItsParentsTopMeasuresInItsOwnCoordinates) {
  // The box spans y 60..160 of the frame; its children's rectangles start at its own top.
  ScrollFixture fits(100, CRect(0, 60, 100, 160));
  fits.scroll->setScrollPosition(1.f);
  EXPECT_EQ(fits.scroll->getContentHeight(), 100);
  EXPECT_EQ(fits.child->getViewSize().top, 0);

  ScrollFixture tall(220, CRect(0, 60, 100, 160));
  tall.kit.down(93, 60 + 4 + 46);  // the bar's middle: position 0.5, offset 60
  tall.kit.up(93, 110);
  EXPECT_EQ(tall.scroll->getContentHeight(), 220);
  EXPECT_FLOAT_EQ(tall.scroll->getScrollPosition(), 0.5f);
  EXPECT_EQ(tall.child->getViewSize().top, -60);
  tall.kit.pump();
  EXPECT_EQ(tall.kit.pixel(93, 60 + 29), kThumb);
  EXPECT_EQ(tall.kit.pixel(93, 60 + 28), kTrack);
}

TEST(ScrollBox, AWheelStepUnderOnePixelLeavesThePosition) {
  ScrollFixture f(105);  // range 5: a step of 0.1 moves 0.5 pixels
  EXPECT_TRUE(f.kit.wheel(50, 50, -1.f));
  EXPECT_EQ(f.scroll->getScrollPosition(), 0.f);
  EXPECT_EQ(f.child->getViewSize().top, 0);
  EXPECT_TRUE(f.kit.wheel(50, 50, -2.f));  // one pixel
  EXPECT_FLOAT_EQ(f.scroll->getScrollPosition(), 0.2f);
  EXPECT_EQ(f.child->getViewSize().top, -1);
  EXPECT_TRUE(f.kit.wheel(50, 50, 5.f));  // up, past the top
  EXPECT_EQ(f.scroll->getScrollPosition(), 0.f);
  EXPECT_EQ(f.child->getViewSize().top, 0);
  EXPECT_TRUE(f.log.empty());  // the box takes the wheel itself
}

TEST(ScrollBox, NonFinitePositionsNeverReachTheChildren) {
  ScrollFixture f(300);
  f.scroll->setScrollPosition(0.5f);
  f.scroll->setScrollPosition(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(f.scroll->getScrollPosition(), 0.f);
  EXPECT_EQ(f.child->getViewSize().top, 0);
  f.scroll->setScrollPosition(std::numeric_limits<float>::infinity());
  EXPECT_EQ(f.scroll->getScrollPosition(), 1.f);
  EXPECT_EQ(f.child->getViewSize().top, -200);
}

TEST(ScrollBox, ResizingReturnsToTheTopFirst) {
  ScrollFixture f(220);
  f.scroll->setScrollPosition(1.f);
  ASSERT_EQ(f.child->getViewSize().top, -120);
  static_cast<iControl*>(f.scroll)->setViewSize(CRect(0, 0, 100, 150), true);
  EXPECT_EQ(f.scroll->getScrollPosition(), 0.f);
  EXPECT_EQ(f.child->getViewSize().top, 0);
  EXPECT_EQ(f.scroll->getViewSize(), CRect(0, 0, 100, 150));
}

TEST(ScrollBox, TheBarScrollsOnClickAndDragAndClicksBesideItReachTheContent) {
  ScrollFixture f(220);
  // (y - 4) / 92: y 50 -> 0.5 (offset 60), y 96 -> 1 (offset 120).
  f.kit.down(93, 50);
  EXPECT_TRUE(f.scroll->isBarDragging());
  EXPECT_EQ(f.child->getViewSize().top, -60);
  f.kit.move(93, 96, kLButton);
  EXPECT_EQ(f.child->getViewSize().top, -120);
  f.kit.up(93, 96);
  EXPECT_FALSE(f.scroll->isBarDragging());
  EXPECT_TRUE(f.log.empty());

  f.kit.click(40, 10);  // left of the bar: the content, now from y = -120 in the box
  EXPECT_EQ(f.log, (Log{"child:down@40,10", "child:up@40,10"}));
}

TEST(ScrollBox, BoxesTooLowForAThumb) {
  struct Case {
    CCoord height;
    bool thumb;
  };
  for (const Case& c : {Case{8, false}, Case{9, true}, Case{0, false}, Case{-5, false}}) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    KitHarness kit(200, 200);
    auto* scroll = kit.add(new nScrollBox(CRect(0, 0, 100, c.height), &kit.frame(), 3));
    kit.pump();
    scroll->drawScrollBar(nullptr);
    // No children: the content is the box itself, f = 1 (also when the box has no height at all).
    CDrawContext context(kit.frame().getSurface(), 200, 200, kit.frame().getSurfaceStride());
    scroll->drawScrollBar(&context);
    if (c.height > 0) {
      EXPECT_EQ(kit.pixel(87, 0), kTrackFrame);
      EXPECT_EQ(kit.pixel(93, 4), c.thumb ? kThumb : kTrack);
    } else {
      EXPECT_EQ(kit.pixel(87, 0), opaque(0x000000));
    }
    // A click on the bar changes nothing and never divides by zero.
    CPoint p(93, 3);
    scroll->scrollToPoint(p);
    EXPECT_EQ(scroll->getScrollPosition(), 0.f);
  }
}

TEST(ScrollBox, NineHighBoxScrollsByItsOnePixelTrack) {
  KitHarness kit(200, 200);
  auto* scroll = kit.add(new nScrollBox(CRect(0, 0, 100, 9), &kit.frame(), 3));
  auto* child = kit.add(new Probe("child", CRect(0, 0, 80, 80), nullptr), scroll);
  scroll->scrollToPoint(CPoint(93, 5));  // (5 - 4) / 1
  EXPECT_EQ(scroll->getScrollPosition(), 1.f);
  EXPECT_EQ(child->getViewSize().top, -91);  // content 100, box 9
}

TEST(ScrollBox, AHiddenChildPageCountsUntilTheValueClearsTheMeasure) {
  KitHarness kit(200, 200);
  auto* scroll = kit.add(new nScrollBox(CRect(0, 0, 100, 100), &kit.frame(), 3));
  auto* inner = kit.add(new nPage(CRect(0, 0, 80, 300), &kit.frame(), nullptr, 4, 0), scroll);
  scroll->measureContent();
  EXPECT_EQ(scroll->getContentHeight(), 320);
  static_cast<iControl*>(inner)->setValue(1.f);
  scroll->measureContent();
  EXPECT_EQ(scroll->getContentHeight(), 320);
  static_cast<iControl*>(scroll)->setValue(123.f);
  EXPECT_EQ(scroll->getContentHeight(), 0);
  EXPECT_TRUE(scroll->isVisible());  // the value never hides the box
  scroll->measureContent();
  EXPECT_EQ(scroll->getContentHeight(), 100);
}

// ---------------------------------------------------------------------------------------------------------
// Snapshots of the background behind a container

TEST(Snapshot, ContainerShowsWhatLiesBehindItEvenWhenBuiltBeforeItsParentIsAttached) {
  KitHarness kit(200, 200);
  CDIB* pattern = makePatternDIB(200, 200);
  auto* outer = kit.add(new CGViewContainer(CRect(0, 0, 200, 200), &kit.frame(), pattern));
  pattern->forget();

  // Built bottom-up: the inner container is added to the middle one before that is attached.
  auto* middle = new nCGViewContainer(CRect(20, 30, 120, 130), &kit.frame());
  auto* inner = new nCGViewContainer(CRect(5, 7, 25, 27), &kit.frame());
  middle->addView(inner);
  outer->addView(middle);

  EXPECT_EQ(middle->getBackground(), middle->getOwnBackground());
  for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 99}, std::pair{13, 57}})
    EXPECT_EQ(bitmapPixel(middle->getOwnBackground(), x, y), bitmapPixel(pattern, 20 + x, 30 + y));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 19}, std::pair{4, 11}})
    EXPECT_EQ(bitmapPixel(inner->getOwnBackground(), x, y), bitmapPixel(pattern, 25 + x, 37 + y));
  kit.pump();
  EXPECT_EQ(kit.pixel(30, 45), bitmapPixel(pattern, 30, 45));
  // Destroyed while attached (with the frame): the kit's background reference goes first.
}

TEST(Snapshot, HighlightSheetShowsItsColumnWhileItsValueIsItsBand) {
  KitHarness kit(200, 100);
  CDIB* pattern = makePatternDIB(200, 100);
  auto* outer = kit.add(new CGViewContainer(CRect(0, 0, 200, 100), &kit.frame(), pattern));
  pattern->forget();
  CBitmap* strip = testsupport::makeStripBitmap(20, 10, {0x110000, 0x002200, 0x000033}, false);
  auto* sheet = kit.add(new nHighlightSheet(CRect(40, 50, 60, 60), &kit.frame(), 700, strip, 4, 2), outer);
  EXPECT_EQ(sheet->getHighlightImage(), strip);
  EXPECT_EQ(bitmapPixel(sheet->getSnapshot(), 3, 4), bitmapPixel(pattern, 43, 54));

  kit.pump();
  EXPECT_FALSE(sheet->isHighlighted());
  EXPECT_EQ(kit.pixel(45, 55), bitmapPixel(pattern, 45, 55));
  iControl* face = sheet;
  face->setValue(4.f);
  EXPECT_TRUE(sheet->isHighlighted());
  EXPECT_TRUE(sheet->isVisible());
  kit.pump();
  EXPECT_EQ(kit.pixel(45, 55), opaque(0x000033));  // column 2 of the strip
  EXPECT_FALSE(sheet->isDirty());
  face->setValue(4.f);
  EXPECT_FALSE(sheet->isDirty());  // unchanged: not dirty
  face->setValue(5.f);
  EXPECT_TRUE(sheet->isDirty());
  EXPECT_TRUE(sheet->isVisible());  // never hides
  kit.pump();
  EXPECT_EQ(kit.pixel(45, 55), bitmapPixel(pattern, 45, 55));
  strip->forget();
}

TEST(Snapshot, HighlightSheetWithoutAnImageOrAColumnShowsItsSnapshotOrNothingOutsideTheImage) {
  KitHarness kit(100, 100);
  CDIB* pattern = makePatternDIB(100, 100);
  auto* outer = kit.add(new CGViewContainer(CRect(0, 0, 100, 100), &kit.frame(), pattern));
  pattern->forget();
  auto* bare = kit.add(new nHighlightSheet(CRect(0, 0, 20, 20), &kit.frame(), 700, nullptr, 0, 0), outer);
  CBitmap* strip = testsupport::makeStripBitmap(20, 20, {0x110000}, false);
  auto* past = kit.add(new nHighlightSheet(CRect(50, 50, 70, 70), &kit.frame(), 700, strip, 0, 3), outer);
  kit.pump();
  EXPECT_TRUE(bare->isHighlighted());
  EXPECT_TRUE(past->isHighlighted());
  EXPECT_EQ(kit.pixel(5, 5), bitmapPixel(pattern, 5, 5));
  EXPECT_EQ(kit.pixel(55, 55), bitmapPixel(pattern, 55, 55));  // behind the sheet, drawn by the outer one
  strip->forget();
}

TEST(Snapshot, HighlightSheetFallsBackToItsFirstChild) {
  KitHarness kit(200, 200);
  auto* sheet = kit.add(new nHighlightSheet(CRect(0, 0, 100, 50), &kit.frame(), 700, nullptr, 0, 0));
  EXPECT_EQ(sheet->getViewAt(CPoint(10, 10)), nullptr);
  auto* a = kit.add(new Probe("a", CRect(0, 0, 10, 10), nullptr), sheet);
  auto* b = kit.add(new Probe("b", CRect(50, 0, 60, 10), nullptr), sheet);
  EXPECT_EQ(sheet->getViewAt(CPoint(55, 5)), b);
  EXPECT_EQ(sheet->getViewAt(CPoint(30, 30)), a);
}

// ---------------------------------------------------------------------------------------------------------
// The fade

TEST(Faded, HundredRowsFadeOver81RowsAndLeave19Clear) {
  KitHarness kit(60, 100);
  auto* faded = kit.add(new nFaded(CRect(0, 0, 60, 100), &kit.frame(), 2));
  CDIB* fade = faded->getFadeBitmap();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(faded->getBackground(), fade);
  // Blended, not copied: a veil over what lies beneath.
  EXPECT_FALSE(fade->getNoAlpha());
  // n = 100 - 19 = 81; row i holds (81 - i) x 58 / 81, truncated.
  struct Row {
    int32_t row;
    uint8_t value;
  };
  const Row rows[] = {{0, 58}, {1, 57}, {2, 56}, {40, 29}, {67, 10},
                      {78, 2}, {79, 1}, {80, 0}, {81, 0},  {99, 0}};
  for (const Row& r : rows)
    for (int32_t x : {0, 31, 59})
      for (int k = 0; k < 4; ++k) EXPECT_EQ(fade->pixelAt(x, r.row)[k], r.value) << "row " << r.row;
  int fading = 0;
  for (int32_t y = 0; y < 100; ++y) fading += fade->pixelAt(0, y)[0] != 0;
  EXPECT_EQ(fading, 80);  // the 81st fading row truncates to 0
  kit.pump();
  // Over the frame's opaque black the veil's colour shows as it is.
  EXPECT_EQ(kit.pixel(10, 0), 0xFF3A3A3Au);
  EXPECT_EQ(kit.pixel(10, 40), 0xFF1D1D1Du);
}

TEST(Faded, IsAVeilOverWhatLiesBeneath) {
  // A mid-grey control under the veil: the veil lightens it, it does not hide it. The picture outlives
  // the frame, whose views let go of it as the frame goes.
  CDIB grey(60, 100, 0);
  std::fill_n(grey.pixels(), std::size_t(grey.stride()) * 100, uint8_t(0x80));
  KitHarness kit(60, 100);
  kit.add(new CView(CRect(0, 0, 60, 100)))->setBackground(&grey);
  kit.add(new nFaded(CRect(0, 0, 60, 100), &kit.frame(), 2));
  kit.pump();
  // d + s - d * s / 255 per channel: 128 + 58 - 128 * 58 / 255, within the kit's rounding.
  const uint32_t top = kit.pixel(10, 0) & 0xFF;
  EXPECT_NEAR(double(top), 128 + 58 - 128.0 * 58 / 255, 1.0);
  EXPECT_EQ(kit.pixel(10, 90) & 0xFFFFFF, 0x808080u) << "the clear rows leave the control as it is";
}

TEST(Faded, ResizedTwiceThenDestroyed) {
  KitHarness kit(100, 100);
  auto* faded = kit.add(new nFaded(CRect(0, 0, 60, 100), &kit.frame(), 2));
  iControl* face = faded;
  face->setViewSize(CRect(0, 0, 30, 50), true);
  CDIB* second = faded->getFadeBitmap();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(faded->getBackground(), second);
  EXPECT_EQ(second->getNbReference(), 2);  // the page's and the kit's
  EXPECT_EQ(second->width(), 30);
  EXPECT_EQ(second->pixelAt(0, 0)[0], 58);  // n = 31
  EXPECT_EQ(second->pixelAt(0, 30)[0], 1);  // 58 / 31
  EXPECT_EQ(second->pixelAt(0, 31)[0], 0);
  kit.pump();
  faded->setViewSize(CRect(0, 0, 30, 10));  // too low for a veil: all 0
  EXPECT_EQ(faded->getFadeBitmap()->pixelAt(0, 0)[0], 0);
  faded->setViewSize(CRect(0, 0, 0, 10));  // no pixels: no background
  EXPECT_EQ(faded->getFadeBitmap(), nullptr);
  EXPECT_EQ(faded->getBackground(), nullptr);
  kit.pump();
  kit.frame().removeView(faded);
}
