// The band's type button with its bypass button, and the filter type menu it fills itself with: icon
// indexes from Type values as the taper stores them, the tints by pixels, the bypass toggle, the pop-up
// path with a scripted submenu choice turned into Type and Subtype edits, hover reports, and the menu's
// entries and submenus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "dsp/SubtypeNames.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "support/KitHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/FilterTypeMenu.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/TypeButton.h"

using namespace VSTGUI;
using testsupport::KitHarness;
using testsupport::RecordingListener;

namespace {

constexpr int32_t kType = 12, kSubtype = 13, kState = 11, kHover = 703;

// The six Type values as the taper stores them: (type - 1) / 5 would be a wider taper; ours is i / 6 in
// single precision.
float storedType(int i) { return float(double(i) / 6.0); }

CTypeButton* makeButton(CControlListener* listener, bool ownMenu, int32_t hoverTag = kHover,
                        CRect rect = CRect(10, 10, 41, 42)) {
  return new CTypeButton(rect, listener, kType, kSubtype, kState, getBitmap(402), getBitmap(401), nullptr,
                         ownMenu, hoverTag);
}

// A solid bitmap: every pixel opaque white, so a tinted blit shows the tint itself.
CDIB* solidWhite(int32_t w, int32_t h) {
  auto* dib = new CDIB(w, h, 1);
  for (int32_t i = 0; i < w * h; ++i) {
    uint8_t* p = dib->pixels() + 4 * i;
    p[0] = p[1] = p[2] = p[3] = 255;
  }
  return dib;
}

// Opaque and each channel within the tinted blit's fixed-point error (it scales by 1/65536, not 1/65025).
bool near(uint32_t pixel, uint32_t rgb) {
  if ((pixel >> 24) != 255) return false;
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 255) - int((rgb >> shift) & 255)) > 3) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Icon arithmetic

TEST(TypeIcon, IndexFromTheValueWithTheTapersGuard) {
  struct Case {
    float value;
    int32_t index;
  } cases[] = {
      {0.f, 0},
      {0.5f, 3},
      {1.f, 5},  // hosts send 1.0: Notch, not a seventh cell
      {-0.25f, 0},
      {7.f, 5},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 5},
      {-std::numeric_limits<float>::infinity(), 0},
      {0.16f, 0},
      {0.17f, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(typeIconIndex(c.value), c.index) << c.value;
  // The stored sixths give their own icons, Notch (5/6 as a float) included.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(typeIconIndex(storedType(i)), i) << i;
  EXPECT_EQ(typeIconSourceX(typeIconIndex(0.5f)), 187);
}

// ---------------------------------------------------------------------------------------------------------
// Drawing

TEST(TypeButtonDraw, TintedInTheMutedColourGreyWhileBypassedWithTheIconOfTheValue) {
  KitHarness kit(100, 60);
  // Plain bitmaps: a white shape and a strip whose icon cells hold white only in the chosen cell's
  // columns, so the pixels say which tint and which cell were used.
  CDIB* shape = solidWhite(31, 32);
  auto* icons = new CDIB(7 * 58, 29, 1);
  for (int32_t y = 0; y < 29; ++y)
    for (int32_t x = 3 * 58 + 13; x < 3 * 58 + 13 + 31; ++x) {
      uint8_t* p = icons->pixelAt(x, y);
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  auto* button = kit.add(new CTypeButton(CRect(10, 10, 41, 42), &kit.listener(), kType, kSubtype, kState,
                                         icons, shape, nullptr, true, kHover));
  button->setColour(0x0000FF);
  EXPECT_EQ(button->getColour(), 0x1A1AD6);
  ASSERT_NE(button->getBypassButton(), nullptr);

  struct Case {
    float type, state;
    uint32_t top, icon;  // pixel in the top rows (shape only) and in the icon rows
  } cases[] = {
      {0.5f, 1.f, 0xD61A1A, 0xFFFFFF},   // on: the muted red shape, a white icon (cell 3 is the white one)
      {0.5f, 0.5f, 0x808080, 0x808080},  // bypassed: greys
      {0.5f, 0.6666f, 0x808080, 0x808080},
      {0.f, 1.f, 0xD61A1A, 0xD61A1A},  // icon cell 0 is empty: the shape shows through
  };
  for (const Case& c : cases) {
    button->setValue(c.type);
    button->getBypassButton()->setValue(c.state);
    button->setDirty(true);
    kit.pump();
    EXPECT_TRUE(near(kit.pixel(20, 11), c.top))
        << std::hex << kit.pixel(20, 11) << " " << c.type << " " << c.state;
    EXPECT_TRUE(near(kit.pixel(20, 25), c.icon))
        << std::hex << kit.pixel(20, 25) << " " << c.type << " " << c.state;
  }
  shape->forget();
  icons->forget();
}

TEST(TypeButtonDraw, SkinsDrawInsideTheButtonWithoutAHighlight) {
  KitHarness kit(60, 60);
  auto* button = kit.add(makeButton(&kit.listener(), true));
  button->setColour(0x30C060);
  for (int i = 0; i < 6; ++i) {
    button->setValue(storedType(i));
    button->setDirty(true);
    kit.pump();
  }
  button->setValue(1.0f);  // no seventh cell
  button->setDirty(true);
  kit.pump();
  // Nothing is drawn outside the rectangle.
  for (CCoord x = 0; x < 60; ++x) EXPECT_EQ(kit.pixel(x, 5), kit.pixel(0, 0)) << x;
}

// ---------------------------------------------------------------------------------------------------------
// Bypass

TEST(TypeButtonMouse, LeftClickTogglesOnAndBypassedDraggingOffRestores) {
  struct Case {
    const char* what;
    float start;
    std::vector<testsupport::InputStep> steps;
    float end;
    std::string log;
  } cases[] = {
      {"on to bypassed",
       1.f,
       {testsupport::press(20, 20), testsupport::release(20, 20)},
       0.5f,
       "begin 11 11=0.5 end 11"},
      {"bypassed to on",
       0.5f,
       {testsupport::press(20, 20), testsupport::release(20, 20)},
       1.f,
       "begin 11 11=1 end 11"},
      {"state 0 counts as on",
       0.f,
       {testsupport::press(20, 20), testsupport::release(20, 20)},
       0.5f,
       "begin 11 11=0.5 end 11"},
      {"dragged off",
       1.f,
       {testsupport::press(20, 20), testsupport::moveTo(60, 20), testsupport::release(60, 20)},
       1.f,
       "begin 11 11=0.5 11=1 end 11"},
      {"the edges are inside",
       1.f,
       {testsupport::press(20, 20), testsupport::moveTo(41, 42), testsupport::release(41, 42)},
       0.5f,
       "begin 11 11=0.5 end 11"},
  };
  for (const Case& c : cases) {
    KitHarness kit(100, 100);
    auto* button = kit.add(makeButton(&kit.listener(), true, 0));
    button->getBypassButton()->setValue(c.start);
    kit.clearRecords();
    kit.play(c.steps);
    EXPECT_EQ(button->getBypassButton()->getValue(), c.end) << c.what;
    EXPECT_EQ(kit.listener().summary(), c.log) << c.what;
    EXPECT_TRUE(kit.gesturesBalanced()) << c.what;
    // One State gesture from press to release reached the editor.
    ASSERT_EQ(kit.editor()->calls.size(), 2u) << c.what;
    EXPECT_EQ(kit.editor()->calls[0], (testsupport::RecordingEditor::Call{true, kState}));
  }
}

TEST(TypeButtonMouse, TheBypassButtonLivesInTheParentAndIsReachedOnlyThroughTheTypeButton) {
  KitHarness kit(100, 100);
  auto* container = kit.add(new CViewContainer(CRect(0, 0, 100, 100), &kit.frame()));
  auto* button = kit.add(makeButton(&kit.listener(), true), container);
  CBypassButton* bypass = button->getBypassButton();
  ASSERT_NE(bypass, nullptr);
  EXPECT_EQ(bypass->getParentView(), container);
  EXPECT_EQ(bypass->getViewSize(), button->getViewSize());
  EXPECT_EQ(bypass->getTag(), kState);
  EXPECT_FALSE(bypass->getMouseEnabled());
  EXPECT_TRUE(bypass->getMouseableArea().isEmpty());
  EXPECT_TRUE(bypass->getTransparency());
  // Taken out and put back, the button keeps its one bypass button.
  button->remember();
  container->removeView(button, true);
  container->addView(button);
  EXPECT_EQ(button->getBypassButton(), bypass);
}

TEST(TypeButtonMouse, WithoutABypassButtonClicksDoNothing) {
  RecordingListener listener;
  auto* button = makeButton(&listener, true);  // never attached: no bypass button
  for (CButtonState b : {CButtonState(kLButton), CButtonState(kRButton), CButtonState(kLButton | kControl)}) {
    CPoint p(20, 20);
    EXPECT_EQ(button->onMouseDown(p, b), kMouseEventNotHandled);
    EXPECT_EQ(button->onMouseUp(p, b), kMouseEventHandled);
  }
  EXPECT_TRUE(listener.events.empty());
  button->forget();
}

// ---------------------------------------------------------------------------------------------------------
// The type pop-up

TEST(TypeButtonMenu, ControlRightOrCommandOpensThePopUpWithoutTouchingTheState) {
  for (CButtonState b :
       {CButtonState(kLButton | kControl), CButtonState(kRButton), CButtonState(kLButton | kApple)}) {
    KitHarness kit(300, 300);
    auto* button = kit.add(makeButton(&kit.listener(), true, 0));
    button->getBypassButton()->setValue(1);
    kit.clearRecords();
    kit.down(20, 20, b);
    kit.up(20, 20, b);
    ASSERT_NE(kit.popup(), nullptr) << b;
    EXPECT_EQ(kit.popup()->getMenu(), button);
    EXPECT_TRUE(kit.cancelMenu());
    EXPECT_EQ(button->getBypassButton()->getValue(), 1) << b;
    EXPECT_TRUE(kit.listener().events.empty());
    EXPECT_TRUE(kit.gesturesBalanced());
  }
}

TEST(TypeButtonMenu, ASubmenuChoiceReachesTheStripAsTypeThenSubtypeEachInItsOwnGesture) {
  KitHarness kit(400, 400);
  auto* button = kit.add(makeButton(&kit.listener(), true, 0));
  button->setValue(0.5f);
  kit.clearRecords();
  kit.down(20, 20, kRButton);
  ASSERT_NE(kit.popup(), nullptr);
  ASSERT_TRUE(kit.choose({2, 5}));  // Low Shelf, its sixth shelf model
  EXPECT_TRUE(button->isDirty());
  kit.pump();
  EXPECT_EQ(kit.popup(), nullptr);
  // The strip listener hears the type (the submenu's tag) and the subtype (the entry).
  const auto changes = kit.listener().changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].tag, kType);
  EXPECT_EQ(changes[0].value, 2);
  EXPECT_EQ(changes[1].tag, kSubtype);
  EXPECT_EQ(changes[1].value, 5);
  // Each in its own gesture, both inside the pop-up's.
  using Call = testsupport::RecordingEditor::Call;
  const std::vector<Call> expected = {{true, kType},    {true, kType},     {false, kType},
                                      {true, kSubtype}, {false, kSubtype}, {false, kType}};
  EXPECT_EQ(kit.editor()->calls, expected);
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(button->getTag(), kType);
}

TEST(TypeButtonMenu, WithTheStripAsListenerThePopUpListsTheSixTypesAndReportsToIt) {
  KitHarness kit(400, 400);
  auto* button = kit.add(makeButton(&kit.listener(), false, 0));
  EXPECT_EQ(button->getListener(), &kit.listener());
  ASSERT_EQ(button->getNbEntries(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(button->getSubMenu(i), nullptr);
  kit.clearRecords();
  kit.down(20, 20, kRButton);
  ASSERT_TRUE(kit.choose({4}));
  kit.pump();
  EXPECT_EQ(kit.listener().summary(), "begin 12 12=4 end 12");
  EXPECT_TRUE(kit.gesturesBalanced());
}

TEST(TypeButtonHover, ReportsUnderTheHoverTagAndRestoresTagAndValue) {
  KitHarness kit(100, 100);
  auto* button = kit.add(makeButton(&kit.listener(), true));
  button->setValue(0.5f);
  kit.clearRecords();
  kit.move(20, 20);
  kit.move(80, 80);
  EXPECT_EQ(kit.listener().summary(), "703=1 703=0");
  EXPECT_EQ(button->getTag(), kType);
  EXPECT_EQ(button->getValue(), 0.5f);
  EXPECT_TRUE(kit.editor()->calls.empty());

  KitHarness quiet(100, 100);
  quiet.add(makeButton(&quiet.listener(), true, 0));
  quiet.move(20, 20);
  quiet.move(80, 80);
  EXPECT_TRUE(quiet.listener().events.empty());
}

TEST(TypeButtonColour, SetColourRedrawsOnlyWhenTheMutedColourChanges) {
  RecordingListener listener;
  auto* button = makeButton(&listener, true);
  EXPECT_EQ(button->getColour(), -1);
  button->setColour(0x808080);
  EXPECT_EQ(button->getColour(), 0x868686);
  button->setDirty(false);
  button->setColour(0x808080);
  EXPECT_FALSE(button->isDirty());
  button->setColour(0x818181);  // muted: 135
  EXPECT_TRUE(button->isDirty());
  button->forget();
}

// ---------------------------------------------------------------------------------------------------------
// fillFilterTypeMenu

TEST(FilterTypeMenu, SixEntriesPlainOrWithSubtypeSubmenus) {
  const char* titles[] = {"Peak", "HPF", "Low Shelf", "High Shelf", "LPF", "Notch"};
  struct List {
    const char* const* names;
    int count;
  } lists[] = {{PeakSubtypeNames, kPeakSubtypeCount},
               {PassSubtypeNames, kPassSubtypeCount},
               {ShelfSubtypeNames, kShelfSubtypeCount},
               {ShelfSubtypeNames, kShelfSubtypeCount},
               {PassSubtypeNames, kPassSubtypeCount}};
  RecordingListener listener;
  COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
  menu.addEntry("stale");

  fillFilterTypeMenu(&menu, false, &listener);
  ASSERT_EQ(menu.getNbEntries(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(menu.getEntry(i)->getTitle(), titles[i]);
    EXPECT_EQ(menu.getSubMenu(i), nullptr);
  }

  fillFilterTypeMenu(&menu, true, &listener);  // refilled, not appended
  ASSERT_EQ(menu.getNbEntries(), 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(menu.getEntry(i)->getTitle(), titles[i]);
    COptionMenu* sub = menu.getSubMenu(i);
    ASSERT_NE(sub, nullptr) << i;
    EXPECT_EQ(sub->getTag(), i);
    EXPECT_EQ(sub->getListener(), &listener);
    ASSERT_EQ(sub->getNbEntries(), lists[i].count) << i;
    for (int k = 0; k < lists[i].count; ++k) EXPECT_STREQ(sub->getEntry(k)->getTitle(), lists[i].names[k]);
  }
  EXPECT_STREQ(menu.getEntry(5)->getTitle(), "Notch");
  EXPECT_EQ(menu.getSubMenu(5), nullptr);
  // Both shelves list the same eight names.
  for (int k = 0; k < 8; ++k)
    EXPECT_STREQ(menu.getSubMenu(2)->getEntry(k)->getTitle(), menu.getSubMenu(3)->getEntry(k)->getTitle());
  fillFilterTypeMenu(nullptr, true, &listener);  // nothing to fill
}
