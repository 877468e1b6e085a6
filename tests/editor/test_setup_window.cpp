// The setup window's page list: clicks as a table (rows, the name band, the separator, the wizard entry,
// edges, buttons), selecting a page from elsewhere, and its pixels over a plain panel (the selected row left
// clear, the other rows tinted across the whole width, the separators and the grey bands); the about action
// opening the setup window on its last page through the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/SetupWindow.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ResourceCache.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;
using testsupport::MouseSequence;
using testsupport::press;
using testsupport::release;

namespace {

// The list as the embedded layout places it: 150 x 346.
constexpr CCoord kLeft = 20, kTop = 10, kHeight = 346;
const CRect kListRect(kLeft, kTop, kLeft + SetupWindow::kListWidth, kTop + kHeight);

SetupWindow* makeList(CControlListener& listener) {
  return new SetupWindow(kListRect, kGUISetupPage, &listener, getFont("FUTURAB"));
}

std::vector<testsupport::InputStep> clickAt(CCoord x, CCoord yBelowTop, CButtonState b = kLButton) {
  return {press(x, kTop + yBelowTop, b), release(x, kTop + yBelowTop, b)};
}

TEST(SetupWindowRows, RowUnderAPointAsTheBandsGiveIt) {
  const struct {
    int32_t y, row;
  } table[] = {{-1, -1}, {0, -1},  {24, -1}, {25, 0},   {30, 0},   {49, 0},   {50, 1},
               {124, 3}, {125, 4}, {149, 4}, {150, -1}, {174, -1}, {321, -1}, {345, -1}};
  for (const auto& c : table) EXPECT_EQ(SetupWindow::rowAt(c.y), c.row) << "y " << c.y;
}

TEST(SetupWindowRows, EachPixelRowHasItsLine) {
  struct Case {
    int32_t y, selected;
    bool drawn;
    int32_t red;
    float opacity;
  };
  const Case table[] = {
      {0, 2, true, 128, 0.51f},   {24, 2, true, 128, 0.51f},  // the name band
      {25, 2, true, 26, 1.f},     {26, 2, true, 135, 0.5f},   // separator, row 0 tinted
      {75, 2, true, 26, 1.f},     {76, 2, false, 135, 0.5f},  // the selected row is left clear
      {99, 2, false, 135, 0.5f},  {100, 2, true, 26, 1.f},    {149, 2, true, 135, 0.5f},
      {150, 2, true, 26, 1.f},    {151, 2, true, 128, 0.51f},  // the separator under the last row
      {174, 2, true, 128, 0.51f}, {175, 2, true, 128, 0.51f}, {343, 2, true, 128, 0.51f},
      {130, 4, false, 135, 0.5f}, {30, -1, true, 135, 0.5f},
  };
  for (const Case& c : table) {
    SetupWindow::BandLine line{};
    EXPECT_EQ(SetupWindow::bandLine(c.y, c.selected, line), c.drawn) << "y " << c.y;
    EXPECT_EQ(line.red, c.red) << "y " << c.y;
    EXPECT_FLOAT_EQ(line.opacity, c.opacity) << "y " << c.y;
  }
}

TEST(SetupWindowMouse, ClicksAsATable) {
  const std::string row = std::to_string(kGUISetupPage) + "=";
  const std::string wizard = std::to_string(kGUIWizardOpen) + "=1";
  const std::vector<MouseSequence> table = {
      {"10 px below the top: the name band", 2, clickAt(60, 10), 2, ""},
      {"24 px: still the name band", 2, clickAt(60, 24), 2, ""},
      {"25 px: row 0", 2, clickAt(60, 25), 0, row + "0"},
      {"30 px: row 0 (DSP)", 2, clickAt(60, 30), 0, row + "0"},
      {"149 px: row 4", 2, clickAt(60, 149), 4, row + "4"},
      {"150 px: the separator under the last row", 2, clickAt(60, 150), 2, ""},
      {"between the rows and the wizard", 2, clickAt(60, 250), 2, ""},
      {"321 px: not yet the wizard", 2, clickAt(60, 321), 2, ""},
      {"322 px: the wizard, row and tag kept", 2, clickAt(60, 322), 2, wizard},
      {"the last pixel row: the wizard", 3, clickAt(60, 345), 3, wizard},
      {"left column", 1, clickAt(kLeft, 80), 2, row + "2"},
      {"right column", 1, clickAt(kLeft + 149, 80), 2, row + "2"},
      {"the right button", 2, clickAt(60, 30, kRButton), 2, ""},
  };
  checkSequences(
      table, [](CControlListener& l) { return makeList(l); }, 200, 400);
}

TEST(SetupWindowMouse, EdgesBelongToTheControlAndTheWizardPutsTheTagBack) {
  KitHarness kit(200, 400);
  SetupWindow* list = kit.add(makeList(kit.listener()));
  list->setValue(1);
  // The rectangle's far edges count as inside; one pixel beyond does not.
  CPoint right(kListRect.right, kTop + 30), beyond(kListRect.right + 1, kTop + 30);
  CPoint bottom(60, kListRect.bottom), below(60, kListRect.bottom + 1);
  EXPECT_EQ(list->onMouseDown(right, kLButton), kMouseEventHandled);
  EXPECT_EQ(list->getValue(), 0.f);
  EXPECT_EQ(list->onMouseDown(beyond, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(list->onMouseDown(bottom, kLButton), kMouseEventHandled);
  EXPECT_EQ(list->onMouseDown(below, kLButton), kMouseEventNotHandled);
  EXPECT_EQ(kit.listener().summary(),
            std::to_string(kGUISetupPage) + "=0 " + std::to_string(kGUIWizardOpen) + "=1");
  EXPECT_EQ(list->getTag(), kGUISetupPage);
  EXPECT_EQ(list->getValue(), 0.f);
  // A listener that looks at the control during the report sees the wizard tag.
  int32_t seenTag = 0;
  kit.listener().onChanged = [&](CControl* c) { seenTag = c->getTag(); };
  CPoint wizard(60, kTop + 330);
  list->onMouseDown(wizard, kLButton);
  EXPECT_EQ(seenTag, kGUIWizardOpen);
  EXPECT_EQ(list->getTag(), kGUISetupPage);
}

TEST(SetupWindowPages, SelectPageTakesTheLastRowForMinusOneAndTellsNoOne) {
  KitHarness kit(200, 400);
  SetupWindow* list = kit.add(makeList(kit.listener()));
  list->selectPage(-1);
  EXPECT_EQ(list->getValue(), 4.f);
  list->selectPage(1);
  EXPECT_EQ(list->getValue(), 1.f);
  for (int32_t bad : {-2, 5, 1000}) {
    list->selectPage(bad);
    EXPECT_EQ(list->getValue(), 1.f) << bad;
  }
  EXPECT_TRUE(kit.listener().events.empty());
  EXPECT_TRUE(list->isTypeOf("SetupWindow"));
  EXPECT_TRUE(list->isTypeOf("CControl"));
  EXPECT_TRUE(list->isTypeOf("CView"));
  EXPECT_FALSE(list->isTypeOf("Preferences"));
  CView* copy = list->newCopy();
  auto* same = dynamic_cast<SetupWindow*>(copy);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->getValue(), 1.f);
  EXPECT_EQ(same->getTag(), kGUISetupPage);
  EXPECT_EQ(same->getWizardTag(), kGUIWizardOpen);
  EXPECT_EQ(same->getRowCount(), 5);
  copy->forget();
}

// ---- pixels ---------------------------------------------------------------------------------------------

constexpr CColor kPanel = {40, 60, 80, 255};

uint32_t blendOver(CColor c, int32_t alpha) {
  auto mix = [alpha](int32_t src, int32_t dst) { return (src * alpha + dst * (255 - alpha) + 127) / 255; };
  return 0xFF000000u | uint32_t(mix(c.red, kPanel.red)) << 16 | uint32_t(mix(c.green, kPanel.green)) << 8 |
         uint32_t(mix(c.blue, kPanel.blue));
}

::testing::AssertionResult near(uint32_t got, uint32_t want) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)) > 1)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  return ::testing::AssertionSuccess();
}

// The list drawn over a plain panel with one row selected.
class SetupWindowPixels : public ::testing::Test {
 protected:
  void drawWith(int32_t selected) {
    kit.frame().setBackgroundColor(kPanel);
    list = kit.add(makeList(kit.listener()));
    list->selectPage(selected);
    kit.frame().invalid();
    kit.pump();
  }
  KitHarness kit{200, 400};
  SetupWindow* list = nullptr;
};

TEST_F(SetupWindowPixels, TheSelectedRowIsLeftClearAndTheOthersAreTintedAcross) {
  drawWith(2);
  kit.writePng("setup-window/rows.png");
  const uint32_t panel = testsupport::opaque(0x283C50);
  const uint32_t tint = blendOver({135, 167, 191, 255}, 127);
  const uint32_t grey = blendOver({128, 128, 128, 255}, 130);
  // A pixel row near the foot of each band, clear of the row texts' ink.
  for (int32_t row = 0; row < 5; ++row) {
    const CCoord y = kTop + 25 * (row + 1) + 23;
    for (CCoord x : {CCoord(0), CCoord(5), CCoord(149)}) {
      const uint32_t want = row == 2 ? panel : tint;
      EXPECT_TRUE(near(kit.pixel(kLeft + x, y), want)) << "row " << row << " x " << x;
    }
    // Nothing is drawn right of the list.
    EXPECT_EQ(kit.pixel(kLeft + 150, y), panel) << "row " << row;
  }
  for (CCoord x : {CCoord(0), CCoord(149)}) {
    EXPECT_EQ(kit.pixel(kLeft + x, kTop + 25), testsupport::opaque(0x1A1A1A)) << x;   // under the name band
    EXPECT_EQ(kit.pixel(kLeft + x, kTop + 150), testsupport::opaque(0x1A1A1A)) << x;  // under the last row
    EXPECT_TRUE(near(kit.pixel(kLeft + x, kTop + 3), grey)) << x;                     // the name band
    EXPECT_TRUE(near(kit.pixel(kLeft + x, kTop + 200), grey)) << x;                   // below the rows
    EXPECT_TRUE(near(kit.pixel(kLeft + x, kTop + kHeight - 3), grey)) << x;
    // The last two pixel rows stay the panel's.
    EXPECT_EQ(kit.pixel(kLeft + x, kTop + kHeight - 2), panel) << x;
    EXPECT_EQ(kit.pixel(kLeft + x, kTop + kHeight - 1), panel) << x;
  }
  // White ink of the row texts in every row band and of "Setup Wizard..." in the last 25 pixels.
  auto whiteInk = [&](CCoord top, CCoord bottom) {
    int count = 0;
    for (const uint32_t p : kit.pixels(CRect(kLeft + 10, top, kLeft + 150, bottom)))
      if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200) ++count;
    return count;
  };
  for (int32_t row = 0; row < 5; ++row)
    EXPECT_GT(whiteInk(kTop + 25 * (row + 1) + 1, kTop + 25 * (row + 2)), 10) << "row " << row;
  EXPECT_GT(whiteInk(kTop + kHeight - 25, kTop + kHeight), 10);
  EXPECT_EQ(whiteInk(kTop + 151, kTop + kHeight - 25), 0);
}

TEST_F(SetupWindowPixels, ChoosingAnotherRowMovesTheClearBand) {
  drawWith(0);
  const uint32_t panel = testsupport::opaque(0x283C50);
  const CCoord row0 = kTop + 25 + 23, row3 = kTop + 100 + 23;
  EXPECT_EQ(kit.pixel(kLeft + 5, row0), panel);
  kit.click(kLeft + 60, kTop + 110);
  kit.pump();
  EXPECT_EQ(list->getValue(), 3.f);
  EXPECT_EQ(kit.pixel(kLeft + 5, row3), panel);
  // Redrawn over the panel, not over the old picture: the tint is the same as before.
  EXPECT_TRUE(near(kit.pixel(kLeft + 5, row0), blendOver({135, 167, 191, 255}, 127)));
}

// ---- through the editor, on the embedded layout -----------------------------------------------------------

// The views of a type (and, for pages, of a tag) in the frame's tree, in tree order.
template <class View>
void collect(CView* view, std::vector<View*>& out) {
  if (auto* v = dynamic_cast<View*>(view)) out.push_back(v);
  if (auto* container = dynamic_cast<CViewContainer*>(view))
    for (CCView* n = container->getFirstChildNode(); n != nullptr; n = n->next) collect(n->view, out);
}

// The five setup pages by page number.
std::vector<nPage*> setupPages(CFrame& frame) {
  std::vector<nPage*> all, pages(5, nullptr);
  collect(&frame, all);
  for (nPage* page : all)
    if (page->iControl::getTag() == kGUISetupPage && page->getPageNumber() >= 0 && page->getPageNumber() < 5)
      pages[static_cast<std::size_t>(page->getPageNumber())] = page;
  return pages;
}

// A point `dx`, `dy` from a view's top-left corner, in frame coordinates.
CPoint inFrame(const CView* view, CCoord dx, CCoord dy) {
  CPoint p(view->getViewSize().left + dx, view->getViewSize().top + dy);
  return view->localToFrame(p);
}

class SetupWindowEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    ed = harness.plugEd();
    ASSERT_NE(ed, nullptr);
    harness.pump(100);
    std::vector<SetupWindow*> lists;
    collect(&harness.frame(), lists);
    ASSERT_EQ(lists.size(), 1u);
    list = lists[0];
    pages = setupPages(harness.frame());
    for (nPage* page : pages) ASSERT_NE(page, nullptr);
  }
  // The about button's message, as its click sends it.
  void about() {
    CControl button(CRect(0, 0, 10, 10), ed, kGUIAbout);
    button.setValue(1);
    ed->valueChanged(&button);
  }
  bool shown(int32_t page) {
    for (CView* v = pages[static_cast<std::size_t>(page)]; v != nullptr; v = v->getParentView())
      if (!v->isVisible()) return false;
    return true;
  }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  PlugEd* ed = nullptr;
  SetupWindow* list = nullptr;
  std::vector<nPage*> pages;
};

TEST_F(SetupWindowEditor, TheLayoutsListIsTheFactorysSetupWindow) {
  EXPECT_EQ(list->getViewSize().width(), 150);
  // The layout engine stretches the list with the pages beside it to the editor's height.
  EXPECT_EQ(list->getViewSize().height(), pages[3]->getViewSize().height());
  EXPECT_EQ(list->getTag(), kGUISetupPage);
  EXPECT_EQ(list->getListener(), ed);
  EXPECT_FALSE(ed->setupOpen);
  EXPECT_FALSE(shown(0));
}

TEST_F(SetupWindowEditor, TheAboutClickOpensTheSetupWindowOnItsLastPage) {
  about();
  EXPECT_TRUE(ed->setupOpen);
  EXPECT_EQ(list->getValue(), 4.f);
  EXPECT_EQ(ed->cachedValue(kGUISetup), 1.f);
  harness.pump(100);
  for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(shown(p), p == 4) << p;
  EXPECT_EQ(list->getValue(), 4.f);
  harness.kit().writePng("setup-window/about.png");
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(SetupWindowEditor, ARowClickShowsItsPageThroughTheCache) {
  about();
  harness.pump(100);
  const struct {
    CCoord y;
    int32_t page;
  } table[] = {{30, 0}, {25 * 4 + 5, 3}, {25 * 2 + 12, 1}, {149, 4}, {25 * 3 + 1, 2}};
  for (const auto& c : table) {
    const CPoint at = inFrame(list, 60, c.y);
    harness.kit().click(at.h, at.v);
    harness.pump(100);
    EXPECT_EQ(list->getValue(), float(c.page)) << c.y;
    EXPECT_EQ(ed->cachedValue(kGUISetupPage), float(c.page)) << c.y;
    for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(shown(p), p == c.page) << "after " << c.y << ": page " << p;
  }
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(SetupWindowEditor, TheWizardEntrySendsTheWizardTagAndKeepsThePage) {
  about();
  harness.pump(100);
  int32_t seen = 0;
  float seenValue = 0.f;
  // What the editor hears: the listener is the editor, so watch its wizard action.
  struct Spy : CControlListener {
    CControlListener* inner;
    int32_t* tag;
    float* value;
    void valueChanged(CControl* c) override {
      if (c->getTag() == kGUIWizardOpen) *tag = c->getTag(), *value = c->getValue();
      inner->valueChanged(c);
    }
  } spy;
  spy.inner = ed, spy.tag = &seen, spy.value = &seenValue;
  list->setListener(&spy);
  const CPoint at = inFrame(list, 60, list->getViewSize().height() - 10);
  harness.kit().click(at.h, at.v);
  list->setListener(ed);
  EXPECT_EQ(seen, kGUIWizardOpen);
  EXPECT_EQ(seenValue, 1.f);
  EXPECT_EQ(list->getTag(), kGUISetupPage);
  EXPECT_EQ(list->getValue(), 4.f);
}

TEST(SetupWindowEditorAlone, TheAboutActionNeedsASetupWindow) {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.layout = "<ui><COnOffButton tag=kGUIAbout x=0 y=0 width=20 height=20/></ui>";
  EditorHarness harness{options};
  harness.addEffect(2);
  ASSERT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  harness.pump(100);
  CControl button(CRect(0, 0, 10, 10), ed, kGUIAbout);
  button.setValue(1);
  ed->valueChanged(&button);
  EXPECT_FALSE(ed->setupOpen);
  EXPECT_FALSE(ed->isCacheDirty(kGUISetup));
  EXPECT_FALSE(ed->isCacheDirty(kGUISetupPage));
}

}  // namespace
