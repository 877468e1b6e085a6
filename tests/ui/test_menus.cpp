// The framework's menus in the kit harness: image rows and the open column, alternate tags, the group
// menu's value and ticks, the stereo-mode rows, the bitmap-font titles cut to fit, ticks through the
// preset submenus, the preset name field, the stale backdrop after a resize and the copied background.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "support/KitHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ResourceCache.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::opaque;
using testsupport::RecordingListener;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A group menu as the editor fills it: entry 0, a separator, one entry per group.
nGroupMenu* groupMenu(CControlListener* listener, const std::vector<const char*>& groups,
                      CCoord width = 200) {
  auto* menu = new nGroupMenu(CRect(0, 0, width, 14), listener, 3, getBitmap(101), nullptr, 0);
  menu->addEntry(groups.size() == 2 ? "Stereo" : "All");
  menu->addSeparator();
  for (const char* g : groups) menu->addEntry(g);
  return menu;
}

std::vector<bool> ticks(const COptionMenu& menu) {
  std::vector<bool> out;
  for (int32_t i = 0; i < menu.getNbEntries(); ++i) out.push_back(menu.isCheckEntry(i));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Pure arithmetic

TEST(MenuImages, RowsFromValuesAndTheOpenColumn) {
  struct Row {
    double value;
    int32_t menuHeight, bitmapHeight, y;
  } rows[] = {
      {0, 20, 160, 0},   {1, 20, 160, 20},   {7, 20, 160, 140},      {7.9, 20, 160, 158},
      {8, 20, 160, -1},  // past the image: nothing
      {-1, 20, 160, -1}, {kNaN, 20, 160, 0}, {INFINITY, 20, 160, 0}, {1e30, 20, 160, -1},
  };
  for (const Row& r : rows) EXPECT_EQ(menuImageY(r.value, r.menuHeight, r.bitmapHeight), r.y) << r.value;
  EXPECT_EQ(menuImageColumn(false, 30, 60), 0);
  EXPECT_EQ(menuImageColumn(true, 30, 60), 30);
  EXPECT_EQ(menuImageColumn(true, 30, 30), 0);  // the bitmap is not wider: column 0
}

TEST(GroupMenuRows, StereoRowsInMidSideAndLeftRightGenericOtherwise) {
  struct Case {
    int32_t items;
    float value;
    bool midSide;
    int32_t row;
  } cases[] = {
      {2, 0, true, 0},  {2, 2, true, 1},    {2, 3, true, 2}, {2, 2, false, 3}, {2, 3, false, 4},
      {2, 0, false, 0}, {2, kNaN, true, 0}, {6, 3, true, 5}, {8, 0, false, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(groupMenuRow(c.items, c.value, c.midSide), c.row) << c.value;
}

// ---------------------------------------------------------------------------------------------------------
// nGroupMenu

TEST(GroupMenu, ThreeGroupsValueAndTicks) {
  RecordingListener listener;
  nGroupMenu* menu = groupMenu(&listener, {"L", "C", "R"});
  menu->setCheckedFromValue(0.5f);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(menu->getValueFromChecked(), 0.5f);
  menu->setCheckedFromValue(0.625f);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false, true, false, true}));
  EXPECT_EQ(menu->getValueFromChecked(), 0.625f);
  menu->setCheckedFromValue(1.0f);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(menu->getValueFromChecked(), 0.875f);
  // Out of range and not a number are held in 0..1.
  menu->setCheckedFromValue(kNaN);
  EXPECT_EQ(menu->getValueFromChecked(), 0.f);
  menu->setCheckedFromValue(-3);
  EXPECT_EQ(menu->getValueFromChecked(), 0.f);
  menu->setCheckedFromValue(7);
  EXPECT_EQ(ticks(*menu)[0], true);

  // Choices toggle; entry 0 takes every group with it; indexes outside are ignored.
  menu->setCheckedFromValue(0);
  menu->setValue(2);
  menu->setValue(4);
  EXPECT_EQ(menu->getValueFromChecked(), 0.625f);
  menu->setValue(0);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{true, false, true, true, true}));
  menu->setValue(0);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false, false, false, false}));
  menu->setValue(5);
  menu->setValue(-1);
  menu->setValue(kNaN);
  EXPECT_EQ(menu->getValueFromChecked(), 0.f);
  menu->forget();
}

TEST(GroupMenu, TwoGroupsEntryZeroStandsForBoth) {
  RecordingListener listener;
  nGroupMenu* menu = groupMenu(&listener, {"Left", "Right"});
  for (float v : {0.75f, 1.0f}) {
    menu->setCheckedFromValue(v);
    EXPECT_EQ(ticks(*menu), (std::vector<bool>{true, false, false, false})) << v;
    std::string label;
    menu->getLabel(label);
    EXPECT_EQ(label, "Stereo");
    EXPECT_EQ(menu->getValueFromChecked(), 0.75f);
  }
  menu->setCheckedFromValue(0.5f);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false, true, false}));
  // A choice ticks the chosen entry alone and stores no value.
  menu->setValue(3);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(menu->getValueFromChecked(), 0.25f);
  menu->forget();
}

TEST(GroupMenu, BeforeItIsFilledNothingIsTickedAndTheValueIsZero) {
  RecordingListener listener;
  auto* empty = new nGroupMenu(CRect(0, 0, 50, 14), &listener, 3, getBitmap(101), nullptr, 0);
  empty->setCheckedFromValue(1);
  EXPECT_EQ(empty->getValueFromChecked(), 0.f);
  empty->addEntry("All");
  empty->setCheckedFromValue(1);
  EXPECT_EQ(empty->getValueFromChecked(), 0.f);
  EXPECT_FALSE(empty->isCheckEntry(0));
  std::string label;
  EXPECT_EQ(empty->getLabel(label), 0);
  EXPECT_EQ(label, "");
  empty->forget();
}

TEST(GroupMenu, LabelJoinsTheTickedGroupsCutToTheWidthLessTwo) {
  RecordingListener listener;
  nGroupMenu* wide = groupMenu(&listener, {"Front", "Centre", "Surround"});
  wide->setCheckedFromValue(0.625f);
  std::string label;
  const int32_t w = wide->getLabel(label);
  EXPECT_EQ(label, "Front+Surround");
  const BitmapFont font(getBitmap(101));
  EXPECT_EQ(w, font.getStringWidth("Front+Surround"));
  // A menu narrower than the label: cut from the end until it fits width - 2.
  const CCoord narrow = font.getStringWidth("Front+Su") + 2;
  nGroupMenu* cut = groupMenu(&listener, {"Front", "Centre", "Surround"}, narrow);
  cut->setCheckedFromValue(0.625f);
  EXPECT_EQ(cut->getLabel(label), font.getStringWidth("Front+Su"));
  EXPECT_EQ(label, "Front+Su");
  wide->forget();
  cut->forget();
}

// ---------------------------------------------------------------------------------------------------------
// nPFMenu

TEST(PFMenu, TitleCutToFitGreyWhileTintedAndInactiveAndHoverReports) {
  OwnedDIB back(new CDIB(40, 14, 1));  // a given background stays the caller's: it outlives the menu
  KitHarness kit(120, 40);
  auto* menu =
      kit.add(new nPFMenu(CRect(10, 10, 50, 24), &kit.listener(), 8, getBitmap(101), back.get(), 705));
  menu->addEntry("Butterworth 24");
  menu->setCurrent(0);
  std::string title;
  const BitmapFont font(getBitmap(101));
  const int32_t w = menu->fittedTitle(title);
  EXPECT_LE(w, 40);
  EXPECT_EQ(std::string("Butterworth 24").rfind(title, 0), 0u);
  ASSERT_LT(title.size(), std::string("Butterworth 24").size());
  EXPECT_GT(font.getStringWidth(std::string("Butterworth 24").substr(0, title.size() + 1).c_str()), 40);

  menu->setDirty(false);
  menu->setActive(false);  // unchanged: stays clean
  EXPECT_FALSE(menu->isDirty());
  menu->setActive(true);
  EXPECT_TRUE(menu->isDirty());

  kit.clearRecords();
  kit.move(20, 15);
  kit.move(100, 35);
  EXPECT_EQ(kit.listener().summary(), "705=1 705=0");
  EXPECT_EQ(menu->getTag(), 8);
}

TEST(PFMenu, CopyBackgroundOwnsTheBlockAndCopiesOwnTheirs) {
  RecordingListener listener;
  CDIB source(100, 50, 1);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      uint8_t* p = source.pixelAt(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
    }
  auto* menu = new nPFMenu(CRect(0, 0, 30, 12), &listener, 1, getBitmap(101), nullptr, 0);
  EXPECT_EQ(menu->getCanvas(), nullptr);
  menu->copyBackground(&source, CPoint(60, 20));
  ASSERT_TRUE(menu->ownsBackgroundBitmap());
  CDIB* bg = menu->getBackgroundDib();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->width(), 30);
  EXPECT_EQ(bg->pixelAt(0, 0)[0], 60);
  EXPECT_EQ(bg->pixelAt(29, 11)[1], 31);
  // Partly outside the source: only what exists is copied.
  menu->copyBackground(&source, CPoint(90, 45));
  EXPECT_EQ(menu->getBackgroundDib()->pixelAt(9, 4)[0], 99);
  EXPECT_EQ(menu->getBackgroundDib()->pixelAt(10, 5)[3], 0);

  auto* copy = static_cast<nPFMenu*>(menu->newCopy());
  EXPECT_NE(copy->getBackgroundDib(), menu->getBackgroundDib());
  EXPECT_EQ(copy->getBackgroundDib()->pixelAt(9, 4)[0], 99);
  menu->forget();
  CBitmap target(30, 12);
  CDrawContext context(&target);
  copy->draw(&context);  // still whole after the original is gone
  copy->forget();
}

// ---------------------------------------------------------------------------------------------------------
// SOptionMenu, CopyToMenu

TEST(ABMenu, RightOrCommandReportsUnderTheAlternateTagWithoutAPopUp) {
  for (CButtonState b : {CButtonState(kRButton), CButtonState(kLButton | kApple)}) {
    KitHarness kit(200, 200);
    CBitmap* grid = testsupport::makeStripBitmap(20, 10, {0x100000, 0x200000, 0x300000});
    auto* menu = kit.add(new SOptionMenu(CRect(10, 10, 30, 20), &kit.listener(), 40, grid, 41));
    grid->forget();
    for (const char* t : {"A", "B", "C"}) menu->addEntry(t);
    menu->setValue(2);
    kit.clearRecords();
    kit.down(15, 15, b);
    kit.up(15, 15, b);
    EXPECT_EQ(kit.popup(), nullptr);
    EXPECT_EQ(kit.listener().summary(), "41=2");
    EXPECT_EQ(menu->getTag(), 40);
    EXPECT_TRUE(kit.gesturesBalanced());
  }
}

TEST(ABMenu, ShowsTheRowOfItsValueAndTheOpenColumnWhileItsPopUpIsUp) {
  KitHarness kit(200, 200);
  // Two columns (closed, open) of three rows.
  CBitmap* grid = new CBitmap(40, 30);
  const uint32_t colours[2][3] = {{0x110000, 0x220000, 0x330000}, {0x001100, 0x002200, 0x003300}};
  for (CCoord y = 0; y < 30; ++y)
    for (CCoord x = 0; x < 40; ++x) {
      const uint32_t c = colours[x / 20][y / 10];
      uint8_t* p = grid->getBits() + (y * 40 + x) * 4;
      p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255, p[3] = 255;
    }
  auto* menu = kit.add(new SOptionMenu(CRect(10, 10, 30, 20), &kit.listener(), 40, grid, 0));
  grid->forget();
  for (const char* t : {"A", "B", "C"}) menu->addEntry(t);
  menu->setValue(1);
  menu->setDirty(true);
  kit.pump();
  EXPECT_EQ(kit.pixel(15, 15), opaque(0x220000));
  kit.down(15, 15);
  ASSERT_NE(kit.popup(), nullptr);
  CBitmap target(200, 200);
  CDrawContext context(&target);
  menu->draw(&context);
  EXPECT_EQ(context.getPoint(CPoint(15, 15)) & 0xFFFFFF, 0x002200u);
  EXPECT_TRUE(kit.cancelMenu());
  // A row past the image draws nothing.
  menu->setValue(3);
  CBitmap empty(200, 200);
  CDrawContext emptyContext(&empty);
  menu->draw(&emptyContext);
  EXPECT_EQ(emptyContext.getPoint(CPoint(15, 15)), 0u);
}

// ---------------------------------------------------------------------------------------------------------
// SGroupMenu

TEST(StereoMenu, MonoIsInvisibleAndDeafStereoListsBothMoreListNone) {
  RecordingListener listener;
  auto* mono = new SGroupMenu(CRect(0, 0, 30, 10), &listener, 50, nullptr, 51, 1);
  mono->setItems({"M"});
  EXPECT_FALSE(mono->isVisible());
  EXPECT_FALSE(mono->getMouseEnabled());
  EXPECT_EQ(mono->getNbEntries(), 0);
  auto* stereo = new SGroupMenu(CRect(0, 0, 30, 10), &listener, 50, nullptr, 51, 2);
  stereo->setItems({"L", "R", "extra"});
  ASSERT_EQ(stereo->getNbEntries(), 4);
  EXPECT_STREQ(stereo->getEntry(0)->getTitle(), "Both");
  EXPECT_TRUE(stereo->getEntry(1)->isSeparator());
  auto* six = new SGroupMenu(CRect(0, 0, 30, 10), &listener, 50, nullptr, 51, 6);
  six->setItems({"1", "2", "3", "4", "5", "6"});
  ASSERT_EQ(six->getNbEntries(), 8);
  EXPECT_STREQ(six->getEntry(0)->getTitle(), "None");
  mono->forget(), stereo->forget(), six->forget();
}

TEST(StereoMenu, EachTagKeepsItsValueAndAClickLoadsIt) {
  KitHarness kit(300, 300);
  auto* menu = kit.add(new SGroupMenu(CRect(10, 10, 40, 20), &kit.listener(), 50, nullptr, 51, 6));
  menu->setItems({"1", "2", "3", "4", "5", "6"});
  menu->setValue(3);  // main
  EXPECT_EQ(menu->getMainValue(), 3);
  kit.down(15, 15, kRButton);
  ASSERT_NE(kit.popup(), nullptr);
  EXPECT_EQ(menu->getTag(), 51);
  EXPECT_EQ(menu->getValue(), 3);  // the alternate tag's remembered value
  ASSERT_TRUE(kit.choose({5}));
  kit.pump();
  EXPECT_EQ(menu->getAltValue(), 5);
  EXPECT_EQ(menu->getMainValue(), 3);
  kit.down(15, 15);
  ASSERT_NE(kit.popup(), nullptr);
  EXPECT_EQ(menu->getTag(), 50);
  EXPECT_EQ(menu->getValue(), 3);
  EXPECT_TRUE(menu->isCheckEntry(3));
  kit.cancelMenu();
  EXPECT_TRUE(kit.gesturesBalanced());
}

// ---------------------------------------------------------------------------------------------------------
// TOptionMenu

TEST(TOptionMenu, TakesItsBackdropAgainAfterAResizeOrAParentChange) {
  KitHarness kit(200, 100);
  CDIB* sheet = new CDIB(200, 100, 0);
  for (int32_t i = 0; i < 200 * 100; ++i) sheet->pixels()[4 * i + 1] = 0x40;
  auto* parent = kit.add(new CViewContainer(CRect(0, 0, 200, 100), &kit.frame(), sheet));
  sheet->forget();
  auto* menu = kit.add(new TOptionMenu(CRect(10, 10, 60, 22), &kit.listener(), 3), parent);
  menu->addEntry("Linear");
  menu->setCurrent(0);
  EXPECT_TRUE(menu->isBackgroundStale());
  kit.pump();
  EXPECT_FALSE(menu->isBackgroundStale());
  menu->setViewSize(CRect(100, 50, 180, 70));  // larger: the bitmaps keep their first size
  EXPECT_TRUE(menu->isBackgroundStale());
  kit.pump();
  EXPECT_FALSE(menu->isBackgroundStale());
  EXPECT_EQ((kit.pixel(101, 60) >> 8) & 255, 0x40u);
  menu->parentSizeChanged();
  EXPECT_TRUE(menu->isBackgroundStale());
}

// ---------------------------------------------------------------------------------------------------------
// CJSONMenu, CPresetMenu

TEST(PresetMenus, CheckNodeTicksTheNodeWhereverItSits) {
  JSONValue root{}, folder{}, deeper{};
  RecordingListener listener;
  auto* top = new CJSONMenu(CRect(0, 0, 60, 14), &listener, 1, &root, nullptr);
  auto* sub = new CJSONMenu(CRect(), &listener, 1, &folder, nullptr);
  auto* subsub = new CJSONMenu(CRect(), &listener, 1, &deeper, nullptr);
  for (const char* t : {"a", "b", "c"}) sub->addEntry(t), subsub->addEntry(t);
  subsub->addEntry("d");
  sub->addEntry(subsub, "more");
  top->addEntry("x");
  top->addEntry(sub, "folder");
  subsub->forget(), sub->forget();

  top->checkNode(&deeper, 3);
  EXPECT_EQ(subsub->getCurrentIndex(), 3);
  EXPECT_EQ(ticks(*subsub), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(sub->getCurrentIndex(), -1);
  EXPECT_EQ(top->getCurrentIndex(), -1);
  top->checkNode(&root, 0);
  EXPECT_EQ(top->getCurrentIndex(), 0);
  EXPECT_EQ(ticks(*subsub), (std::vector<bool>{false, false, false, false}));
  top->checkNode(&root, 9);  // an index outside the entries ticks nothing
  EXPECT_EQ(ticks(*top), (std::vector<bool>{false, false}));
  top->forget();
}

TEST(PresetMenus, NameFieldSetValueMinusOneAndTheRenameClick) {
  KitHarness kit(300, 200);
  JSONValue root{};
  CBitmap* face = testsupport::makeStripBitmap(120, 16, {0x202020});
  auto* menu =
      kit.add(new CPresetMenu(CRect(10, 10, 130, 26), &kit.listener(), 515, &root, face, getBitmap(101)));
  face->forget();
  for (const char* t : {"01 Init", "02 Warm"}) menu->addEntry(t);
  CEQText* field = menu->getNameField();
  EXPECT_EQ(field->getTag(), kPresetNameTag);
  EXPECT_EQ(field->getViewSize(), CRect(11, 11, 129, 25));
  menu->setPresetName("02 Warm");
  menu->setValue(1);
  menu->checkEntryAlone(1);
  menu->setValue(-1);
  EXPECT_EQ(menu->getCurrentIndex(), -1);
  EXPECT_EQ(menu->getValue(), -1);
  EXPECT_EQ(ticks(*menu), (std::vector<bool>{false, false}));
  EXPECT_STREQ(field->getText(), "02 Warm");
  kit.pump();

  // A right click opens the name's text edit, without its leading number; a left click the pop-up.
  kit.down(50, 18, kRButton);
  EXPECT_EQ(kit.popup(), nullptr);
  EXPECT_EQ(kit.frame().getFocusView(), field);
  EXPECT_STREQ(field->getText(), "Warm");
  kit.typeThenReturn("Bright");
  kit.pump();
  EXPECT_EQ(kit.frame().getFocusView(), nullptr);
  bool heard = false;
  for (const auto& e : kit.listener().changes()) heard |= e.tag == kPresetNameTag;
  EXPECT_TRUE(heard);
  kit.down(50, 18);
  EXPECT_NE(kit.popup(), nullptr);
  kit.cancelMenu();
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(TTMenu, DrawsTheCurrentTitleOrNothing) {
  KitHarness kit(200, 60);
  auto* menu = kit.add(new nTTMenu(CRect(10, 10, 190, 40), &kit.listener(), 2));
  menu->addEntry("Linear Phase");
  kit.pump();
  const auto before = kit.pixels(CRect(10, 10, 190, 40));
  menu->setCurrent(0);
  menu->setDirty(true);
  kit.pump();
  EXPECT_NE(kit.pixels(CRect(10, 10, 190, 40)), before);
}
