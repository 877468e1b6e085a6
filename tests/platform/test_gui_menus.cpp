// The kit's option menus and their pop-up: the entry list (separators counted, titles cut, submenus kept
// and never looping), the geometry of the boxes, the asynchronous pop-up as the frame's modal view, choices
// in the root and in submenus, cancels, the mouse, wheel and keys on the pop-up, and gestures balanced in
// every way a pop-up can end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/MenuLayout.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

constexpr int32_t kRootTag = 7;
constexpr int32_t kSubTag = 8;

CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A frame with one menu: "Zero", "One", a separator, "Sub" > ("A", "B", "C"), "Off" (disabled).
struct MenuScene {
  explicit MenuScene(CCoord width = 200, CCoord height = 200, CRect at = CRect(20, 20, 80, 40))
      : h(width, height) {
    menu = h.add(new COptionMenu(at, &h.listener(), kRootTag, nullptr, nullptr, kCheckStyle));
    menu->addEntry("Zero");
    menu->addEntry("One");
    menu->addEntry("-");
    sub = new COptionMenu(CRect(), &h.listener(), kSubTag);
    sub->addEntry("A");
    sub->addEntry("B");
    sub->addEntry("C");
    menu->addEntry(sub, "Sub");
    sub->forget();
    menu->addEntry("Off", -1, CMenuItem::kDisabled);
    h.pump();
  }
  void open() {
    const CPoint p = centre(menu->getViewSize());
    h.click(p.h, p.v);
  }
  KitHarness h;
  COptionMenu* menu;
  COptionMenu* sub;
};

}  // namespace

TEST(GuiMenuLayout, BoxesStayInsideTheFrameAndLargerOnesAreCut) {
  const CRect frame(0, 0, 200, 100);
  struct Case {
    const char* name;
    CRect anchor;
    CPoint size;
    bool beside;
    CRect expected;
  } cases[] = {
      {"below the control", CRect(10, 10, 60, 30), CPoint(80, 40), false, CRect(10, 30, 90, 70)},
      {"above when only that fits", CRect(10, 70, 60, 90), CPoint(80, 40), false, CRect(10, 30, 90, 70)},
      {"moved up when neither fits", CRect(10, 40, 60, 60), CPoint(80, 50), false, CRect(10, 50, 90, 100)},
      {"moved left at the right edge", CRect(150, 10, 190, 30), CPoint(80, 40), false,
       CRect(120, 30, 200, 70)},
      {"cut to the frame", CRect(10, 10, 60, 30), CPoint(300, 150), false, CRect(0, 0, 200, 100)},
      {"submenu to the right", CRect(10, 20, 90, 38), CPoint(60, 40), true, CRect(89, 19, 149, 59)},
      {"submenu to the left when only that fits", CRect(100, 20, 180, 38), CPoint(60, 40), true,
       CRect(41, 19, 101, 59)},
      {"submenu moved inside when neither fits", CRect(20, 70, 180, 88), CPoint(60, 40), true,
       CRect(140, 60, 200, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeMenuBox(c.anchor, c.size, frame, c.beside), c.expected);
  }
}

TEST(GuiMenuLayout, RowsUnderAPointCountSeparatorsAndIgnoreCutRows) {
  const std::vector<MenuRowSpec> rows = {{false, 30}, {true, 0}, {false, 50}};
  // 1 border, rows at 1..19, 19..26 (separator), 26..44, border at 44: height 45.
  EXPECT_EQ(menuBoxSize(rows, 0), CPoint(2 + kMenuTickColumn + 50 + kMenuTextPad + kMenuArrowColumn, 45));
  EXPECT_EQ(menuBoxSize(rows, 500).h, 500);
  EXPECT_EQ(menuRowTop(rows, 2), 26);
  const struct {
    CCoord y, height;
    int32_t row;
  } cases[] = {{0, 45, -1}, {1, 45, 0},  {18, 45, 0},  {19, 45, 1},  {25, 45, 1},
               {26, 45, 2}, {43, 45, 2}, {44, 45, -1}, {30, 40, -1}, {10, 40, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(menuRowAt(rows, c.y, c.height), c.row) << "y " << c.y << " in " << c.height;
}

TEST(GuiMenus, EntriesCountSeparatorsCutTitlesAndRefuseBadIndexes) {
  COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
  menu.addEntry("b");
  menu.addEntry("-");
  menu.addEntry("c", -1, CMenuItem::kSeparator);
  menu.addEntry("a", 0);
  menu.addEntry("z", 99);
  ASSERT_EQ(menu.getNbEntries(), 5);
  const char* titles[] = {"a", "b", "-", "c", "z"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(menu.getEntry(i)->getTitle(), titles[i]);
  EXPECT_TRUE(menu.getEntry(2)->isSeparator());
  EXPECT_TRUE(menu.getEntry(3)->isSeparator());
  EXPECT_FALSE(menu.getEntry(4)->isSeparator());
  EXPECT_EQ(menu.getIndex("z"), 4);
  EXPECT_EQ(menu.getIndex("nothing"), -1);
  for (int32_t bad : {-1, 5, 1000}) {
    EXPECT_EQ(menu.getEntry(bad), nullptr);
    EXPECT_EQ(menu.getSubMenu(bad), nullptr);
    EXPECT_FALSE(menu.checkEntry(bad, true));
    EXPECT_FALSE(menu.isCheckEntry(bad));
  }
  const std::string longTitle(300, 'x');
  EXPECT_EQ(std::string(menu.addEntry(longTitle.c_str())->getTitle()).size(), 255u);

  // The value is an index; it makes that entry current, other values leave the current entry alone.
  menu.setValue(4.f);
  EXPECT_EQ(menu.getCurrentIndex(), 4);
  for (float v : {-1.f, 6.5f, 1e9f, std::nanf("")}) {
    menu.setValue(v);
    EXPECT_EQ(menu.getCurrentIndex(), 4) << v;
  }
  EXPECT_FALSE(menu.setCurrent(77));
  EXPECT_EQ(menu.getCurrentIndex(), 4);
  menu.addEntry("first", 0);  // inserting before the current entry keeps it current
  EXPECT_STREQ(menu.getCurrent()->getTitle(), "z");
  EXPECT_TRUE(menu.setCurrent(-1));
  EXPECT_EQ(menu.getCurrent(), nullptr);

  // Ticks are the owner's: one or several.
  EXPECT_TRUE(menu.checkEntry(0, true));
  EXPECT_TRUE(menu.checkEntry(1, true));
  EXPECT_TRUE(menu.isCheckEntry(0) && menu.isCheckEntry(1));
  EXPECT_TRUE(menu.checkEntryAlone(5));
  for (int32_t i = 0; i < menu.getNbEntries(); ++i) EXPECT_EQ(menu.isCheckEntry(i), i == 5) << i;
  menu.setValue(4.f);
  EXPECT_TRUE(menu.removeAllEntry());
  EXPECT_EQ(menu.getNbEntries(), 0);
  EXPECT_EQ(menu.getCurrentIndex(), -1);
}

TEST(GuiMenus, SubmenusAreKeptByTheirParentAndNeverContainTheirParent) {
  auto* root = new COptionMenu(CRect(), nullptr, 0);
  auto* sub = new COptionMenu(CRect(), nullptr, 1);
  auto* subsub = new COptionMenu(CRect(), nullptr, 2);
  ASSERT_NE(root->addEntry(sub, "sub"), nullptr);
  ASSERT_NE(sub->addEntry(subsub, "subsub"), nullptr);
  EXPECT_EQ(sub->getNbReference(), 2);
  sub->forget();  // the callers drop theirs; the parents keep the menus
  subsub->forget();
  EXPECT_EQ(root->getSubMenu(0), sub);
  EXPECT_EQ(sub->getSubMenu(0), subsub);
  EXPECT_EQ(root->getEntry(0)->getSubmenu(), sub);

  EXPECT_EQ(root->addEntry(root, "itself"), nullptr);
  EXPECT_EQ(sub->addEntry(root, "its parent"), nullptr);
  EXPECT_EQ(subsub->addEntry(root, "its grandparent"), nullptr);
  EXPECT_EQ(subsub->addEntry(sub, "its parent"), nullptr);
  EXPECT_EQ(root->addEntry(nullptr, "none"), nullptr);
  EXPECT_EQ(sub->getNbEntries(), 1);
  EXPECT_EQ(subsub->getNbEntries(), 0);
  // The same menu may sit under two entries: it is not a loop.
  EXPECT_NE(root->addEntry(subsub, "again"), nullptr);
  EXPECT_TRUE(root->contains(subsub));
  EXPECT_FALSE(subsub->contains(root));
  root->forget();  // frees the whole tree (the sanitizer run checks)
}

TEST(GuiMenus, PopUpOpensAsTheModalViewAndIdleGoesOnWhileItIsOpen) {
  MenuScene s;
  const uint32_t behind = s.h.pixel(60, 60);
  s.open();
  // Asynchronous: the click has returned, the menu is the focus view and its pop-up the modal view.
  ASSERT_TRUE(s.menu->isOpen());
  EXPECT_EQ(s.h.frame().getFocusView(), s.menu);
  ASSERT_NE(s.h.popup(), nullptr);
  EXPECT_EQ(s.h.frame().getModalView(), s.h.popup());
  EXPECT_EQ(s.h.listener().summary(), "begin 7");
  EXPECT_EQ(s.h.editor()->calls.size(), 1u);

  // Idle draws the box below the control and keeps redrawing the views behind it.
  auto* other = s.h.add(new CTextLabel(CRect(150, 150, 190, 190), "x"));
  s.h.pump();
  const CRect box = s.h.popup()->getBox(0);
  EXPECT_EQ(box.top, 40);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(s.h.pixel(box.left + 2, box.bottom - 2), 0xFFF0F0F0u);
  EXPECT_NE(s.h.pixel(box.left + 2, box.bottom - 2), behind);
  other->setBackColor(kRedCColor);
  s.h.pump();
  EXPECT_EQ(s.h.pixel(152, 152), 0xFFFF0000u);
  EXPECT_TRUE(s.menu->isOpen());
}

TEST(GuiMenus, ChoicesSetTheValueOfTheMenuThatHoldsTheEntryAndTellItsListener) {
  {
    MenuScene s;
    s.menu->checkEntry(0, true);
    s.open();
    ASSERT_TRUE(s.h.choose({1}));
    EXPECT_FLOAT_EQ(s.menu->getValue(), 1.f);
    EXPECT_EQ(s.menu->getCurrentIndex(), 1);
    EXPECT_EQ(s.h.listener().summary(), "begin 7 7=1 end 7");
    EXPECT_FALSE(s.menu->isOpen());
    EXPECT_EQ(s.h.frame().getFocusView(), nullptr);
    EXPECT_EQ(s.h.frame().getModalView(), nullptr);
    EXPECT_TRUE(s.menu->isCheckEntry(0));  // the kit never moves a tick
    EXPECT_FALSE(s.menu->isCheckEntry(1));
    EXPECT_TRUE(s.h.gesturesBalanced());
  }
  {
    MenuScene s;
    s.open();
    ASSERT_TRUE(s.h.choose({3, 2}));
    EXPECT_FLOAT_EQ(s.sub->getValue(), 2.f);
    EXPECT_EQ(s.sub->getCurrentIndex(), 2);
    EXPECT_FLOAT_EQ(s.menu->getValue(), 0.f);  // the root keeps its value
    EXPECT_EQ(s.menu->getCurrentIndex(), -1);
    EXPECT_EQ(s.h.listener().summary(), "begin 7 8=2 end 7");
    EXPECT_EQ(s.h.listener().changes().at(0).control, s.sub);
    EXPECT_TRUE(s.h.gesturesBalanced());
  }
}

TEST(GuiMenus, PathsThatLeadNowhereChooseNothingAndKeepThePopUpOpen) {
  MenuScene s;
  s.open();
  const std::vector<std::vector<int32_t>> bad = {{},  {9},    {-1},   {2},     {3},
                                                 {4}, {0, 1}, {3, 3}, {3, -1}, {2, 0}};
  for (const auto& path : bad) EXPECT_FALSE(s.h.choose(path)) << ::testing::PrintToString(path);
  EXPECT_TRUE(s.menu->isOpen());
  EXPECT_EQ(s.h.listener().summary(), "begin 7");
  EXPECT_TRUE(s.h.choose({0}));
  EXPECT_TRUE(s.h.gesturesBalanced());
}

TEST(GuiMenus, ClicksOnThePopUpReachItAndOpenSubmenusOrChoose) {
  MenuScene s;
  s.open();
  COptionMenuPopup* popup = s.h.popup();
  ASSERT_NE(popup, nullptr);
  // A click on a separator or a disabled entry is taken and changes nothing.
  for (int32_t row : {2, 4}) {
    const CPoint p = centre(popup->getEntryRect(0, row));
    s.h.click(p.h, p.v);
    EXPECT_TRUE(s.menu->isOpen()) << row;
  }
  // A click on "Sub" opens its box beside the root's; the pointer highlights there.
  const CPoint onSub = centre(popup->getEntryRect(0, 3));
  s.h.click(onSub.h, onSub.v);
  ASSERT_EQ(popup->getLevelCount(), 2);
  EXPECT_EQ(popup->getBox(1).left, popup->getBox(0).right - kMenuBorder);
  EXPECT_EQ(popup->getEntryRect(1, 0).top, popup->getEntryRect(0, 3).top);
  const CPoint onB = centre(popup->getEntryRect(1, 1));
  s.h.move(onB.h, onB.v);
  EXPECT_EQ(popup->getHighlight(1), 1);
  s.h.pump();
  EXPECT_EQ(s.h.pixel(popup->getEntryRect(1, 1).left + 2, onB.v), 0xFF5785A6u);
  // Moving back onto a plain entry of the root closes the submenu; back onto "Sub" opens it again.
  const CPoint onOne = centre(popup->getEntryRect(0, 1));
  s.h.move(onOne.h, onOne.v);
  EXPECT_EQ(popup->getLevelCount(), 1);
  EXPECT_EQ(popup->getHighlight(0), 1);
  s.h.move(onSub.h, onSub.v);
  ASSERT_EQ(popup->getLevelCount(), 2);
  s.h.click(onB.h, onB.v);
  EXPECT_FALSE(s.menu->isOpen());
  EXPECT_EQ(s.h.listener().summary(), "begin 7 8=1 end 7");
  EXPECT_TRUE(s.h.gesturesBalanced());
}

TEST(GuiMenus, WheelAndKeysWorkTheBoxes) {
  MenuScene s;
  s.open();
  COptionMenuPopup* popup = s.h.popup();
  const CPoint inBox = centre(popup->getBox(0));
  s.h.wheel(inBox.h, inBox.v, -1.f);
  EXPECT_EQ(popup->getHighlight(0), 0);
  s.h.wheel(inBox.h, inBox.v, -2.f);  // skips the separator
  EXPECT_EQ(popup->getHighlight(0), 3);
  s.h.wheel(inBox.h, inBox.v, -1.f);  // the disabled entry cannot be highlighted
  EXPECT_EQ(popup->getHighlight(0), 3);
  EXPECT_EQ(s.h.key(0, kVKeyUp), 1);
  EXPECT_EQ(popup->getHighlight(0), 1);
  EXPECT_EQ(s.h.key(0, kVKeyDown), 1);
  EXPECT_EQ(s.h.key(0, kVKeyRight), 1);
  ASSERT_EQ(popup->getLevelCount(), 2);
  EXPECT_EQ(popup->getHighlight(1), 0);
  s.h.key(0, kVKeyLeft);
  EXPECT_EQ(popup->getLevelCount(), 1);
  s.h.key(0, kVKeyReturn);  // on "Sub": opens it
  ASSERT_EQ(popup->getLevelCount(), 2);
  s.h.key(0, kVKeyDown);
  s.h.key('q');  // other keys stay in the pop-up
  s.h.key(0, kVKeyReturn);
  EXPECT_FALSE(s.menu->isOpen());
  EXPECT_EQ(s.h.listener().summary(), "begin 7 8=1 end 7");
  EXPECT_TRUE(s.h.gesturesBalanced());
}

TEST(GuiMenus, EveryWayOfClosingEndsTheGestureAndOnlyAChoiceChangesAValue) {
  struct Case {
    const char* name;
    CButtonState buttons;
    std::function<void(MenuScene&)> close;
    const char* log;
  } cases[] = {
      {"cancel", kLButton, [](MenuScene& s) { EXPECT_TRUE(s.h.cancelMenu()); }, "begin 7 end 7"},
      {"click outside every box", kLButton, [](MenuScene& s) { s.h.click(190, 190); }, "begin 7 end 7"},
      {"click on the control itself", kLButton, [](MenuScene& s) { s.h.click(25, 25); }, "begin 7 end 7"},
      {"escape", kLButton, [](MenuScene& s) { s.h.key(0, kVKeyEscape); }, "begin 7 end 7"},
      {"focus taken away", kLButton, [](MenuScene& s) { s.h.frame().setFocusView(nullptr); },
       "begin 7 end 7"},
      {"menu removed from the tree", kLButton,
       [](MenuScene& s) {
         s.menu->remember();
         s.h.frame().removeView(s.menu);
       },
       "begin 7 end 7"},
      {"right button, then a choice", kRButton, [](MenuScene& s) { s.h.choose({0}); }, "begin 7 7=0 end 7"},
      {"command, then a scripted choice", kApple,
       [](MenuScene& s) {
         s.h.scriptMenu({3, 0});
         s.h.pump();
       },
       "begin 7 8=0 end 7"},
      {"scripted cancel", kLButton,
       [](MenuScene& s) {
         s.h.scriptMenu({});
         s.h.pump();
       },
       "begin 7 end 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuScene s;
    s.menu->setValue(1.f);
    s.h.click(30, 30, c.buttons);
    ASSERT_TRUE(s.menu->isOpen());
    EXPECT_EQ(s.menu->getLastButton(), c.buttons);
    c.close(s);
    EXPECT_FALSE(s.menu->isOpen());
    EXPECT_EQ(s.h.frame().getModalView(), nullptr);
    EXPECT_EQ(s.h.frame().getFocusView(), nullptr);
    EXPECT_EQ(s.h.listener().summary(), c.log);
    EXPECT_TRUE(s.h.gesturesBalanced());
    if (std::string(c.log) == "begin 7 end 7") {
      EXPECT_FLOAT_EQ(s.menu->getValue(), 1.f);
    }
    if (std::string(c.name) == "menu removed from the tree") s.menu->forget();
  }
  // A middle click alone does not open the menu, and an empty menu never opens.
  MenuScene s;
  s.h.click(30, 30, kMButton);
  EXPECT_FALSE(s.menu->isOpen());
  EXPECT_EQ(s.h.listener().summary(), "");
  s.menu->removeAllEntry();
  s.h.click(30, 30);
  EXPECT_FALSE(s.menu->isOpen());
  EXPECT_EQ(s.h.frame().getFocusView(), nullptr);
  EXPECT_EQ(s.h.listener().summary(), "begin 7 end 7");
  EXPECT_TRUE(s.h.gesturesBalanced());
}

TEST(GuiMenus, TakingTheFocusDirectlyOpensTheMenuAsTheFocusView) {
  MenuScene s;
  auto* edit = s.h.add(new CTextEdit(CRect(100, 150, 180, 170), &s.h.listener(), 9, "t"));
  s.h.click(120, 160);
  ASSERT_TRUE(edit->isEditing());
  s.h.type("u");
  s.menu->beginEdit();
  s.menu->takeFocus();  // the way an owner opens its menu
  EXPECT_FALSE(edit->isEditing());
  EXPECT_STREQ(edit->getText(), "tu");
  ASSERT_TRUE(s.menu->isOpen());
  EXPECT_EQ(s.h.frame().getFocusView(), s.menu);
  EXPECT_TRUE(s.h.choose({1}));
  EXPECT_EQ(s.h.listener().summary(), "begin 9 begin 7 end 9 9=0 7=1 end 7");
  EXPECT_TRUE(s.h.gesturesBalanced());
}

TEST(GuiMenus, AMenuAttachedButNotAChildOpensWhenPassedAMouseDown) {
  KitHarness h(200, 200);
  auto* page = h.add(new CViewContainer(CRect(10, 10, 190, 190), &h.frame()));
  COptionMenu menu(CRect(40, 50, 41, 51), &h.listener(), 3);
  menu.addEntry("x");
  menu.addEntry("y");
  ASSERT_TRUE(menu.attached(page));
  EXPECT_FALSE(page->isChild(&menu));
  CPoint where(40, 50);
  EXPECT_EQ(menu.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  ASSERT_TRUE(menu.isOpen());
  // The box hangs at the click point, in frame coordinates.
  EXPECT_EQ(h.popup()->getBox(0).getTopLeft(), CPoint(50, 61));
  const CPoint y = centre(h.popup()->getEntryRect(0, 1));
  h.click(y.h, y.v);
  EXPECT_FLOAT_EQ(menu.getValue(), 1.f);
  EXPECT_EQ(h.listener().summary(), "begin 3 3=1 end 3");
  EXPECT_TRUE(h.gesturesBalanced());
  menu.removed(page);
}

TEST(GuiMenus, APopUpLargerThanTheFrameIsMovedInsideAndCut) {
  KitHarness h(120, 100);
  auto* menu = h.add(new COptionMenu(CRect(60, 70, 110, 90), &h.listener(), 1));
  for (int i = 0; i < 30; ++i) menu->addEntry(("Entry number " + std::to_string(i)).c_str());
  h.click(70, 80);
  ASSERT_NE(h.popup(), nullptr);
  EXPECT_EQ(h.popup()->getBox(0), CRect(0, 0, 120, 100));
  EXPECT_FALSE(h.popup()->getEntryRect(0, 4).isEmpty());
  EXPECT_TRUE(h.popup()->getEntryRect(0, 5).isEmpty());  // cut off
  h.pump();
  EXPECT_EQ(h.pixel(119, 99), 0xFF646464u);  // the border, inside the frame
  // The wheel cannot move the highlight onto a cut row.
  for (int i = 0; i < 10; ++i) h.wheel(50, 50, -1.f);
  EXPECT_EQ(h.popup()->getHighlight(0), 4);
  EXPECT_TRUE(h.choose({20}));  // the script still reaches every entry
  EXPECT_FLOAT_EQ(menu->getValue(), 20.f);

  // A frame smaller than one row still opens, draws and closes the pop-up.
  KitHarness tiny(6, 5);
  auto* small = tiny.add(new COptionMenu(CRect(0, 0, 6, 5), &tiny.listener(), 2));
  small->addEntry("a rather long title");
  tiny.click(2, 2);
  ASSERT_NE(tiny.popup(), nullptr);
  EXPECT_EQ(tiny.popup()->getBox(0), CRect(0, 0, 6, 5));
  EXPECT_TRUE(tiny.popup()->getEntryRect(0, 0).isEmpty());
  tiny.pump();
  tiny.click(2, 2);  // on the box, on no row: nothing
  ASSERT_NE(tiny.popup(), nullptr);
  tiny.key(0, kVKeyEscape);
  EXPECT_EQ(tiny.popup(), nullptr);
  EXPECT_TRUE(tiny.gesturesBalanced());
}

TEST(GuiMenus, TheClickedBackgroundShowsWhileThePopUpIsOpen) {
  KitHarness h(100, 100);
  CBitmap* normal = testsupport::makeStripBitmap(40, 20, {0x102030});
  CBitmap* clicked = testsupport::makeStripBitmap(40, 20, {0xA0B0C0});
  auto* menu = h.add(new COptionMenu(CRect(10, 10, 50, 30), &h.listener(), 1, normal, clicked, kNoFrame));
  normal->forget();
  clicked->forget();
  menu->addEntry("a");
  h.pump();
  EXPECT_EQ(h.pixel(12, 12), 0xFF102030u);
  h.click(20, 20);
  h.pump();
  EXPECT_EQ(h.pixel(12, 12), 0xFFA0B0C0u);
  h.cancelMenu();
  h.pump();
  EXPECT_EQ(h.pixel(12, 12), 0xFF102030u);
}

TEST(GuiMenus, AMenuGoingAwayWhileOpenLeavesNothingBehind) {
  {
    // The frame closes with the pop-up open.
    MenuScene s;
    s.open();
    ASSERT_TRUE(s.menu->isOpen());
  }
  {
    // The listener rebuilds the menu from inside the choice.
    MenuScene s;
    s.h.listener().onChanged = [&s](CControl*) {
      s.menu->removeAllEntry();
      s.menu->addEntry("new");
    };
    s.open();
    ASSERT_TRUE(s.h.choose({3, 1}));
    EXPECT_EQ(s.menu->getNbEntries(), 1);
    EXPECT_TRUE(s.h.gesturesBalanced());
    // And a menu emptied while open closes its pop-up first.
    s.open();
    s.menu->removeAllEntry();
    EXPECT_FALSE(s.menu->isOpen());
    EXPECT_EQ(s.h.frame().getModalView(), nullptr);
    EXPECT_TRUE(s.h.gesturesBalanced());
  }
}
