// The demo scene rendered headlessly: a handful of pixels of every part, the same picture from the demo
// program's PNG, and the parts reacting to clicks, drags, hover and the wheel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/HeadlessWindow.h"
#include "support/KitHarness.h"
#include "support/TestSupport.h"

using namespace VSTGUI;

namespace {

uint32_t rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

struct Probe {
  const char* what;
  CCoord x, y;
  uint32_t expected;
};

// Colours as the scene sets them; the veil is white at alpha 128 over the panel (40, 48, 60):
// (255 * 128 + c * 127 + 127) / 255.
const Probe kStartPicture[] = {
    {"frame background", 5, 5, rgb(0, 0, 0)},
    {"panel", 20, 20, rgb(40, 48, 60)},
    {"slider frame", 30, 40, rgb(255, 255, 255)},
    {"slider track above the value", 45, 60, rgb(20, 20, 24)},
    {"slider fill below the value", 45, 130, rgb(87, 133, 166)},
    {"toggle off", 100, 45, rgb(20, 20, 24)},
    {"toggle frame", 90, 40, rgb(255, 255, 255)},
    {"veil over the panel", 270, 60, rgb(148, 152, 158)},
    {"triangle inside", 175, 175, rgb(166, 60, 40)},
    {"triangle's empty half", 225, 125, rgb(40, 48, 60)},
};

class DemoFrame {
 public:
  DemoFrame() : frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), nullptr, nullptr) {
    kitdemo::buildScene(frame);
    window = HeadlessWindow::of(&frame);
    window->idle();
  }
  CFrame frame;
  HeadlessWindow* window;
};

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GuiDemo, StartPictureHasTheColoursOfEveryPart) {
  DemoFrame demo;
  for (const Probe& p : kStartPicture) EXPECT_EQ(demo.window->pixel(p.x, p.y), p.expected) << p.what;
  // The label's text is inked inside its rectangle only.
  int ink = 0;
  for (CCoord y = kitdemo::kPanel.top; y < kitdemo::kPanel.bottom; ++y)
    for (CCoord x = kitdemo::kPanel.left; x < kitdemo::kPanel.right; ++x) {
      const bool inLabel = kitdemo::kLabel.pointInside(CPoint(x, y));
      if (inLabel && demo.window->pixel(x, y) != rgb(40, 48, 60)) ++ink;
    }
  EXPECT_GT(ink, 150);
}

TEST(GuiDemo, ProgramWritesTheSamePictureAsAPng) {
  testsupport::TempDir dir;
  const std::string out = (dir.path() / "demo.png").string();
  const std::string command = std::string("\"") + KIT_DEMO_PROGRAM + "\" --png \"" + out + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<uint8_t> data = readFile(out);
  CBitmap picture(data.data(), data.size());
  ASSERT_TRUE(picture.isLoaded());
  ASSERT_EQ(picture.getWidth(), kitdemo::kWidth);
  ASSERT_EQ(picture.getHeight(), kitdemo::kHeight);
  DemoFrame demo;
  // Loading premultiplies opaque pixels as (c * 255) >> 8; apart from that every pixel is the frame's.
  int differing = 0;
  for (CCoord y = 0; y < kitdemo::kHeight; ++y)
    for (CCoord x = 0; x < kitdemo::kWidth; ++x) {
      const uint8_t* p = picture.getBits() + y * picture.getStride() + 4 * x;
      const uint32_t f = demo.window->pixel(x, y);
      for (int c = 0; c < 3; ++c) differing += p[c] != (((f >> (8 * c)) & 255) * 255 >> 8);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_NE(std::system((std::string("\"") + KIT_DEMO_PROGRAM + "\" --bogus 2> /dev/null").c_str()), 0);
}

TEST(GuiDemo, PartsReactToClicksHoverDragsAndTheWheel) {
  DemoFrame demo;
  HeadlessWindow& w = *demo.window;
  // Hover lights the toggle's frame, a click switches it on.
  w.mouseMove(120, 55);
  w.idle();
  EXPECT_EQ(w.pixel(90, 40), rgb(255, 255, 0));
  w.click(120, 55);
  w.idle();
  EXPECT_EQ(w.pixel(100, 45), rgb(87, 133, 166));
  w.mouseMove(5, 5);
  w.idle();
  EXPECT_EQ(w.pixel(90, 40), rgb(255, 255, 255));

  // Dragging the slider up by a quarter of its height raises the fill from row 100 to row 70.
  w.mouseDown(45, 100);
  w.mouseMove(45, 85, kLButton);
  w.mouseMove(45, 70, kLButton);
  w.mouseUp(45, 70);
  w.idle();
  EXPECT_EQ(w.pixel(45, 75), rgb(87, 133, 166));
  EXPECT_EQ(w.pixel(45, 65), rgb(20, 20, 24));
  // Two wheel steps down of 0.05 each: value 0.65, the fill starts at row 160 - 78 = 82.
  EXPECT_TRUE(w.wheel(45, 120, -2.f));
  w.idle();
  EXPECT_EQ(w.pixel(45, 80), rgb(20, 20, 24));
  EXPECT_EQ(w.pixel(45, 84), rgb(87, 133, 166));
  // Control + left resets it to 0.5.
  w.click(45, 120, kControl | kLButton);
  w.idle();
  EXPECT_EQ(w.pixel(45, 99), rgb(20, 20, 24));
  EXPECT_EQ(w.pixel(45, 101), rgb(87, 133, 166));
  // The veil lets clicks through to nothing and stays as it was.
  w.click(270, 60);
  w.idle();
  EXPECT_EQ(w.pixel(270, 60), rgb(148, 152, 158));
}

TEST(GuiDemo, TheMenuPaintsTheSwatchAndTheTextEditTakesTyping) {
  testsupport::KitHarness h(kitdemo::kWidth, kitdemo::kHeight);
  kitdemo::buildScene(h.frame(), &h.listener());
  h.pump();
  const CPoint swatch(kitdemo::kSwatch.left + 5, kitdemo::kSwatch.top + 5);
  EXPECT_EQ(h.pixel(swatch.h, swatch.v), rgb(255, 0, 0));
  h.click(kitdemo::kMenu.left + 5, kitdemo::kMenu.top + 5);
  ASSERT_NE(h.popup(), nullptr);
  COptionMenu* menu = h.popup()->getMenu();
  EXPECT_TRUE(h.choose({1}));  // "Green"
  h.pump();
  EXPECT_EQ(h.pixel(swatch.h, swatch.v), rgb(0, 255, 0));
  EXPECT_TRUE(menu->isCheckEntry(1));
  EXPECT_FALSE(menu->isCheckEntry(0));
  h.scriptMenu({3, 2});  // "More" > "Yellow"
  h.click(kitdemo::kMenu.left + 5, kitdemo::kMenu.top + 5);
  h.pump();
  EXPECT_EQ(h.pixel(swatch.h, swatch.v), rgb(255, 255, 0));
  EXPECT_TRUE(menu->getSubMenu(3)->isCheckEntry(2));

  h.click(kitdemo::kTextEdit.left + 5, kitdemo::kTextEdit.top + 5);
  auto* edit = dynamic_cast<CTextEdit*>(h.frame().getFocusView());
  ASSERT_NE(edit, nullptr);
  h.typeThenClick("!", 5, 5);
  EXPECT_STREQ(edit->getText(), "Edit me!");
  EXPECT_EQ(h.listener().summary(), "begin 3 3=1 end 3 begin 3 5=2 end 3 begin 4 end 4 4=0");
  EXPECT_TRUE(h.gesturesBalanced());
}
