// The UI preferences page on the embedded layout's "GUI" setup page, through the editor harness: the
// sections and rows as the tree lays them out, opening and closing sections, choice boxes and the choice
// menu, the "Load/Save..." menu, saving and restoring the default UI settings through the default bank
// file (also from files that lack or misspell what the tree holds), the scroll bar and wheel, pixels that
// follow the tree, and the editor's rebinding. One case keeps the saved bank for the Python check beside
// this file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "core/Parameters.h"
#include "core/StateChunk.h"
#include "core/TagEnumeration.h"
#include "core/UIPrefsTree.h"
#include "platform/gui/CDrawContext.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/UIPreferences.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class UIPrefsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    ed = harness.plugEd();
    ASSERT_NE(ed, nullptr);
    harness.pump(100);
    page = ed->uiPreferencesPage;
    ASSERT_NE(page, nullptr);
    tree = ed->uiPrefs.get();
  }

  // A point `dx`, `dy` from the page's top-left corner, in the page's parent coordinates.
  CPoint at(CCoord dx, CCoord dy) const {
    return CPoint(page->getViewSize().left + dx, page->getViewSize().top + dy);
  }
  CMouseEventResult clickAt(CCoord dx, CCoord dy, CButtonState buttons = kLButton) {
    CPoint where = at(dx, dy);
    const CMouseEventResult result = page->onMouseDown(where, buttons);
    if (result == kMouseEventHandled) page->onMouseUp(where, buttons);
    return result;
  }
  int32_t sectionIndex(const char* name) const {
    const auto& sections = page->getSections();
    for (std::size_t s = 0; s < sections.size(); ++s)
      if (std::strcmp(sections[s]->name, name) == 0) return static_cast<int32_t>(s);
    ADD_FAILURE() << "no section " << name;
    return -1;
  }
  CCoord headingY(const char* name) const {
    return page->getSectionPositions()[static_cast<std::size_t>(sectionIndex(name))] + 11 - scrolled();
  }
  CCoord rowY(const char* name) const {
    const auto& rows = page->getRows();
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (std::strcmp(rows[r]->name, name) == 0) return page->getRowPositions()[r] + 11 - scrolled();
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  CCoord scrolled() const {
    const int32_t over = page->getContentHeight() - static_cast<int32_t>(page->getViewSize().height());
    return over > 0 ? static_cast<int32_t>(over * page->getValue()) : 0;
  }
  void toggle(const char* section) { ASSERT_EQ(clickAt(100, headingY(section)), kMouseEventHandled); }
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    for (const JSONValue* row : page->getRows()) names.push_back(row->name);
    return names;
  }
  int32_t pref(const char* section, const char* name) const { return uiPrefValue(tree, section, name); }
  std::filesystem::path bankPath() const { return harness.defaultBankPath(); }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  PlugEd* ed = nullptr;
  UIPreferences* page = nullptr;
  JSONValue* tree = nullptr;
};

TEST_F(UIPrefsPage, TheFactoryMakesThePageOverTheEditorsTreeWithAllSectionsClosed) {
  EXPECT_EQ(page->getTag(), kGUIUIPrefsChange);
  EXPECT_EQ(page->getListener(), ed);
  EXPECT_EQ(page->getViewSize().width(), 482);
  EXPECT_TRUE(page->isTypeOf("UIPreferences"));
  EXPECT_TRUE(page->isTypeOf("CControl"));
  EXPECT_TRUE(page->isTypeOf("CView"));
  EXPECT_FALSE(page->isTypeOf("Preferences"));
  EXPECT_EQ(page->getContentHeight(), 154);
  EXPECT_EQ(page->getSectionPositions(), (std::vector<int32_t>{10, 34, 58, 82, 106, 130}));
  std::vector<std::string> names;
  for (const JSONValue* s : page->getSections()) {
    names.push_back(s->name);
    const JSONValue* open = jsonGetMember(s, "open");
    ASSERT_NE(open, nullptr) << s->name;
    EXPECT_EQ(open->valueInt, 0) << s->name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Layout", "Graph", "BandStrips", "Meters", "Analyser", "Misc"}));
  EXPECT_TRUE(page->getRows().empty());
  // Binding the bound tree again adds no second flag.
  page->setPrefsTree(tree);
  int opens = 0;
  for (const JSONValue* m = jsonGetMember(tree, "Layout")->child; m != nullptr; m = m->next)
    opens += std::strcmp(m->name, "open") == 0;
  EXPECT_EQ(opens, 1);
  // A closed editor forgets the page.
  harness.close();
  EXPECT_EQ(ed->uiPreferencesPage, nullptr);
}

TEST_F(UIPrefsPage, OpeningASectionListsItsRowsBelowItsHeadingAndClosingRemovesThem) {
  toggle("Meters");
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ballistic Type", "Meter Peak/Hold", "Scale"}));
  EXPECT_EQ(page->getRowPositions(), (std::vector<int32_t>{106, 128, 150}));
  EXPECT_EQ(page->getSectionPositions(), (std::vector<int32_t>{10, 34, 58, 82, 172, 196}));
  EXPECT_EQ(page->getContentHeight(), 220);
  const JSONValue* open = jsonGetMember(jsonGetMember(tree, "Meters"), "open");
  EXPECT_EQ(open->valueInt, 1);
  EXPECT_EQ(open->valueDouble, 1.0);
  toggle("Meters");
  EXPECT_TRUE(page->getRows().empty());
  EXPECT_EQ(page->getContentHeight(), 154);
  EXPECT_EQ(open->valueDouble, 0.0);
}

TEST_F(UIPrefsPage, ChoiceBoxesStoreTheChoiceAndTellTheEditor) {
  toggle("Layout");
  struct Case {
    const char* what;
    const char* name;
    CCoord x;
    int32_t before, after;
  };
  const Case table[] = {
      {"Graph at 220: Show", "Graph", 220, 0, 1},
      {"Graph at 289: Show", "Graph", 289, 0, 1},
      {"Graph at 150: Hide", "Graph", 150, 1, 0},
      {"Graph at 290: past its two choices", "Graph", 290, 0, 0},
      {"Graph at 149: its name", "Graph", 149, 1, 1},
      {"BandStrips at 300: the third", "BandStrips", 300, 0, 2},
      {"UI Size at 230: right of its one box", "UI Size", 230, 2, 2},
      {"UI Size at 149: left of its box", "UI Size", 149, 2, 2},
  };
  for (const Case& c : table) {
    setUIPrefValue(tree, "Layout", c.name, c.before);
    EXPECT_EQ(clickAt(c.x, rowY(c.name)), kMouseEventHandled) << c.what;
    EXPECT_EQ(harness.kit().popup(), nullptr) << c.what;
    EXPECT_EQ(pref("Layout", c.name), c.after) << c.what;
    EXPECT_EQ(jsonGetMember(jsonGetMember(jsonGetMember(tree, "Layout"), c.name), "value")->valueDouble,
              c.after)
        << c.what;
  }
  // The editor applied the new choice: the graph shown or hidden follows "Graph".
  setUIPrefValue(tree, "Layout", "Graph", 1);
  clickAt(160, rowY("Graph"));
  EXPECT_EQ(ed->layoutFlags & 1u, 0u) << "a hidden graph clears the graph bit of the layout word";
  clickAt(230, rowY("Graph"));
  EXPECT_NE(ed->layoutFlags & 1u, 0u);
  EXPECT_EQ(clickAt(160, rowY("Graph"), kRButton), kMouseEventNotHandled);
  EXPECT_EQ(pref("Layout", "Graph"), 1);
}

TEST_F(UIPrefsPage, FiveOrMoreChoicesOpenTheChoiceMenu) {
  toggle("Layout");
  for (CCoord x : {150, 219}) {
    setUIPrefValue(tree, "Layout", "UI Size", 2);
    clickAt(x, rowY("UI Size"));
    ASSERT_NE(harness.kit().popup(), nullptr) << x;
    COptionMenu* menu = page->getChoiceMenu();
    ASSERT_EQ(menu->getNbEntries(), 5);
    EXPECT_EQ(menu->getTag(), 0) << "the row index";
    EXPECT_EQ(menu->getViewSize().width(), 1);
    ASSERT_TRUE(harness.kit().choose({4}));
    EXPECT_EQ(pref("Layout", "UI Size"), 4) << x;
    EXPECT_EQ(ed->requestedUISize, 4) << "the editor applied it";
  }
  // A cancel changes nothing.
  clickAt(160, rowY("UI Size"));
  ASSERT_TRUE(harness.kit().cancelMenu());
  EXPECT_EQ(pref("Layout", "UI Size"), 4);
}

TEST_F(UIPrefsPage, TheHeadingsMenuNamesItsSection) {
  clickAt(320, headingY("Layout"));
  ASSERT_NE(harness.kit().popup(), nullptr);
  COptionMenu* menu = page->getSectionMenu();
  ASSERT_EQ(menu->getNbEntries(), 5);
  EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Save settings for Layout as default");
  EXPECT_STREQ(menu->getEntry(1)->getTitle(), "Restore settings for Layout to default");
  EXPECT_TRUE(menu->getEntry(2)->isSeparator());
  EXPECT_STREQ(menu->getEntry(3)->getTitle(), "Save all UI settings as Default");
  EXPECT_STREQ(menu->getEntry(4)->getTitle(), "Restore all UI settings to Default");
  EXPECT_EQ(menu->getTag(), 0);
  harness.kit().cancelMenu();
  // The heading left of the menu box only opens the section.
  clickAt(319, headingY("Misc"));
  EXPECT_EQ(harness.kit().popup(), nullptr);
  EXPECT_EQ(page->getRows().size(), 10u);
}

TEST_F(UIPrefsPage, SavingAllThenRestoringAllKeepsEveryValueAndWritesPlainFormattedJSON) {
  setUIPrefValue(tree, "Graph", "Range", 5);
  const JSONText before(jsonPrintCompact(tree));
  clickAt(330, headingY("Graph"));
  ASSERT_TRUE(harness.kit().choose({3}));
  const std::string saved = readText(bankPath());
  ASSERT_FALSE(saved.empty());
  EXPECT_FALSE(isCompressedChunk(saved.data(), saved.size()));
  EXPECT_EQ(saved.find('\0'), std::string::npos) << "no terminating NUL";
  EXPECT_NE(saved.find("\n\t"), std::string::npos) << "formatted";
  JSONTree bank(jsonParse(saved.c_str()));
  ASSERT_NE(bank, nullptr);
  EXPECT_NE(jsonGetMember(bank.get(), "presets"), nullptr) << "still the bank";
  EXPECT_EQ(uiPrefValue(jsonGetMember(bank.get(), "uiprefs"), "Graph", "Range"), 5);

  setUIPrefValue(tree, "Graph", "Range", 1);
  clickAt(330, headingY("Graph"));
  ASSERT_TRUE(harness.kit().choose({4}));
  const JSONText after(jsonPrintCompact(tree));
  EXPECT_STREQ(after.get(), before.get());
  // The effect still loads the saved file as its default bank.
  EXPECT_TRUE(harness.effect().ensureDefaultBankFile());
}

TEST_F(UIPrefsPage, DefaultUISettingsForThePythonCheck) {
  setUIPrefValue(tree, "Misc", "MIDI Bend Range", 7);
  toggle("Meters");
  clickAt(330, headingY("Misc"));
  ASSERT_TRUE(harness.kit().choose({3}));
  const std::filesystem::path out = testsupport::testTmpDir() / "uipreferences";
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(bankPath(), out / "saved-default-bank.hvp",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(UIPrefsPage, SectionSavesAndRestoresTouchOnlyTheirSection) {
  // Without "uiprefs" in the file a section save does nothing.
  const std::string original = readText(bankPath());
  clickAt(330, headingY("Meters"));
  ASSERT_TRUE(harness.kit().choose({0}));
  EXPECT_EQ(readText(bankPath()), original);

  clickAt(330, headingY("Meters"));
  ASSERT_TRUE(harness.kit().choose({3}));
  setUIPrefValue(tree, "Meters", "Scale", 3);
  setUIPrefValue(tree, "Misc", "Hide Mouse", 1);
  clickAt(330, headingY("Meters"));
  ASSERT_TRUE(harness.kit().choose({0}));
  JSONTree bank(jsonParse(readText(bankPath()).c_str()));
  EXPECT_EQ(uiPrefValue(jsonGetMember(bank.get(), "uiprefs"), "Meters", "Scale"), 3);
  EXPECT_EQ(uiPrefValue(jsonGetMember(bank.get(), "uiprefs"), "Misc", "Hide Mouse"), 0);

  setUIPrefValue(tree, "Meters", "Scale", 1);
  clickAt(330, headingY("Misc"));
  ASSERT_TRUE(harness.kit().choose({1}));
  EXPECT_EQ(pref("Misc", "Hide Mouse"), 0) << "Misc restored";
  EXPECT_EQ(pref("Meters", "Scale"), 1) << "Meters left alone";
  clickAt(330, headingY("Meters"));
  ASSERT_TRUE(harness.kit().choose({1}));
  EXPECT_EQ(pref("Meters", "Scale"), 3);
}

TEST_F(UIPrefsPage, RestoringFromAnOddFileTakesWhatMatchesAndLeavesTheRest) {
  setUIPrefValue(tree, "Meters", "Scale", 2);
  setUIPrefValue(tree, "Meters", "Ballistic Type", 1);
  setUIPrefValue(tree, "Graph", "Range", 4);
  toggle("Meters");
  // "scale" differs only in case; "Ballistic Type" is missing; "open" is never taken.
  writeText(bankPath(), R"({"presets": [], "uiprefs": {"meters": {"open": 0, "scale": {"value": 3}},
                             "Graph": {"Range": {"value": 1}}}})");
  clickAt(330, headingY("Layout"));
  ASSERT_TRUE(harness.kit().choose({4}));
  EXPECT_EQ(pref("Meters", "Scale"), 3);
  EXPECT_EQ(pref("Meters", "Ballistic Type"), 1);
  EXPECT_EQ(pref("Graph", "Range"), 1);
  EXPECT_EQ(jsonGetMember(jsonGetMember(tree, "Meters"), "open")->valueInt, 1);

  // Files that cannot be read as a bank, or hold no "uiprefs", change nothing and are not written over.
  for (const std::string& text :
       {std::string("not json"), std::string("[1, 2]"), std::string("{\"a\": 1}")}) {
    writeText(bankPath(), text);
    for (int32_t entry : {4, 1, 0}) {
      clickAt(330, headingY("Graph"));
      ASSERT_TRUE(harness.kit().choose({entry})) << text;
      EXPECT_EQ(pref("Graph", "Range"), 1) << text;
      EXPECT_EQ(readText(bankPath()), text) << text << " " << entry;
    }
  }
  // Saving the whole tree adds "uiprefs" to a bank that has none; text that is no bank stays as it is.
  clickAt(330, headingY("Graph"));
  ASSERT_TRUE(harness.kit().choose({3}));
  JSONTree bank(jsonParse(readText(bankPath()).c_str()));
  EXPECT_EQ(jsonGetMember(bank.get(), "a")->valueInt, 1);
  EXPECT_EQ(uiPrefValue(jsonGetMember(bank.get(), "uiprefs"), "Graph", "Range"), 1);
  writeText(bankPath(), "not json");
  clickAt(330, headingY("Graph"));
  ASSERT_TRUE(harness.kit().choose({3}));
  EXPECT_EQ(readText(bankPath()), "not json");
}

TEST_F(UIPrefsPage, TheScrollBarAndTheWheelMoveTheRows) {
  for (const char* s : {"Layout", "Graph", "Analyser"}) toggle(s);
  const int32_t content = page->getContentHeight();
  EXPECT_EQ(content, 154 + 22 * (8 + 22 + 11));
  const CCoord height = page->getViewSize().height();
  CPoint where = at(page->getViewSize().width() - 13, 4 + (height - 8) / 2);
  EXPECT_EQ(page->onMouseDown(where, kLButton), kMouseEventHandled);
  EXPECT_TRUE(page->isDragging());
  EXPECT_NEAR(page->getValue(), 0.5f, 1e-6);
  where.v = page->getViewSize().bottom + 50;
  page->onMouseMoved(where, kLButton);
  EXPECT_EQ(page->getValue(), 1.f);
  page->onMouseUp(where, kLButton);
  EXPECT_FALSE(page->isDragging());
  // Scrolled to the end, the last row is the last thing on the page.
  EXPECT_EQ(scrolled(), content - height);
  setUIPrefValue(tree, "Analyser", "Curves", 0);
  clickAt(230, rowY("Curves"));
  EXPECT_EQ(pref("Analyser", "Curves"), 1);
  EXPECT_TRUE(page->onWheel(at(100, 100), kMouseWheelAxisY, 3.f, 0));
  EXPECT_NEAR(page->getValue(), 0.7f, 1e-6);
  EXPECT_FALSE(page->onWheel(at(100, 100), kMouseWheelAxisX, 3.f, 0));
  EXPECT_NEAR(page->getValue(), 0.7f, 1e-6);
}

// A surface of its own to draw into (BGRA), so the page draws even while the setup window is hidden.
struct Surface {
  Surface(int32_t w, int32_t h)
      : width(w), bytes(static_cast<std::size_t>(w * h * 4), 0), context(bytes.data(), w, h, w * 4) {}
  uint8_t red(int32_t x, int32_t y) const { return bytes[static_cast<std::size_t>((y * width + x) * 4 + 2)]; }
  int32_t width;
  std::vector<uint8_t> bytes;
  CDrawContext context;
};

TEST(UIPrefsArrow, PointsRightWhenTurnedNotAndDownAtAQuarterBack) {
  Surface right(20, 20);
  right.context.setFillColor({255, 0, 0, 255});
  drawSectionArrow(&right.context, 10.5, 10.5, 0.0, 4.0);
  EXPECT_EQ(right.red(11, 10), 255);
  EXPECT_EQ(right.red(6, 10), 0) << "behind the back edge at x = 8";
  EXPECT_EQ(right.red(15, 10), 0) << "past the tip at x = 14";
  Surface down(20, 20);
  down.context.setFillColor({255, 0, 0, 255});
  drawSectionArrow(&down.context, 10.5, 10.5, -0.25, 4.0);
  EXPECT_EQ(down.red(10, 12), 255);
  EXPECT_EQ(down.red(10, 6), 0) << "above the back edge at y = 8";
  EXPECT_EQ(down.red(10, 15), 0) << "past the tip at y = 14";
}

TEST_F(UIPrefsPage, ThePixelsFollowTheTree) {
  toggle("Layout");
  const auto draw = [this] {
    Surface surface(static_cast<int32_t>(page->getViewSize().right),
                    static_cast<int32_t>(page->getViewSize().bottom));
    page->draw(&surface.context);
    return surface.bytes;
  };
  const auto first = draw();
  // The "Graph" row's "Hide" box (x = 150) turns white when chosen.
  const CCoord y = rowY("Graph");
  setUIPrefValue(tree, "Layout", "Graph", 0);
  const auto hidden = draw();
  const auto at = [&](const std::vector<uint8_t>& b, CCoord x, CCoord yy) {
    return b[static_cast<std::size_t>(
        ((page->getViewSize().top + yy) * page->getViewSize().right + page->getViewSize().left + x) * 4)];
  };
  EXPECT_EQ(at(hidden, 155, y), 255);
  EXPECT_NE(at(first, 155, y), 255);
  EXPECT_NE(hidden, first);
  setUIPrefValue(tree, "Layout", "Graph", 1);
  EXPECT_EQ(draw(), first);
  // The open section's arrow points down: its tip at y + 14 is lit.
  const CCoord heading = headingY("Layout") - 11;
  EXPECT_EQ(at(first, 15, heading + 12), 166) << "the blue of the arrow";
  toggle("Layout");
  EXPECT_NE(at(draw(), 15, heading + 12), 166);
}

TEST_F(UIPrefsPage, ACopyHasItsOwnMenusOverTheSameTree) {
  toggle("Meters");
  CView* copy = page->newCopy();
  auto* twin = dynamic_cast<UIPreferences*>(copy);
  ASSERT_NE(twin, nullptr);
  EXPECT_NE(twin->getChoiceMenu(), page->getChoiceMenu());
  EXPECT_EQ(twin->getChoiceMenu()->getListener(), twin);
  EXPECT_EQ(twin->getRows(), page->getRows());
  EXPECT_EQ(twin->getContentHeight(), page->getContentHeight());
  copy->forget();
}

}  // namespace

namespace {

TEST_F(UIPrefsPage, AChoiceIsAppliedAtOnceAndAStalePopUpChangesNothing) {
  toggle("Layout");
  setUIPrefValue(tree, "Layout", "Keyboard", 1);
  clickAt(230, rowY("Keyboard"));
  harness.pump(100);
  const CCoord shown = harness.frame().getHeight();
  clickAt(160, rowY("Keyboard"));
  harness.pump(100);
  EXPECT_EQ(pref("Layout", "Keyboard"), 0);
  EXPECT_EQ(harness.frame().getHeight(), shown - 40) << "the keyboard hidden";

  // The rows laid out again while the choice menu is open: its row index names another row by then.
  setUIPrefValue(tree, "Layout", "UI Size", 2);
  clickAt(160, rowY("UI Size"));
  ASSERT_NE(harness.kit().popup(), nullptr);
  const JSONText before(jsonPrintCompact(tree));
  page->rebuildRows();
  ASSERT_TRUE(harness.kit().choose({0}));
  const JSONText after(jsonPrintCompact(tree));
  EXPECT_STREQ(after.get(), before.get());
}

TEST_F(UIPrefsPage, ANewInstanceLoadsTheSavedFileAsItsDefaultBank) {
  harness.effect().setParameter(kGain, 0.375f);
  std::filesystem::remove(bankPath());
  setUIPrefValue(tree, "Graph", "Range", 5);
  clickAt(330, headingY("Graph"));
  ASSERT_TRUE(harness.kit().choose({3}));
  ASSERT_TRUE(std::filesystem::exists(bankPath()));
  auto& second = harness.addEffect(2);
  EXPECT_FLOAT_EQ(second.getParameter(kGain), 0.375f);
  ASSERT_NE(harness.plugEd(1), nullptr);
  // The saved preferences come with the bank's state into the new editor.
  EXPECT_EQ(harness.plugEd(1)->getUIPref("Graph", "Range"), 5);
}

}  // namespace
