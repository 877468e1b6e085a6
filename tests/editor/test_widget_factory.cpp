// The editor's widget factory: every row of its table builds its own class from an element's
// attributes, in any mix of case, with the settings the row gives; names it does not know give null, and
// the kit's own elements never reach it.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Parameters.h"
#include "platform/gui/CTextLabel.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Preferences.h"
#include "ui/editor/UIPreferences.h"
#include "ui/editor/SetupWindow.h"
#include "ui/editor/SetupWizard.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Containers.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ScrollBox.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/BandButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/IRGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"
#include "ui/views/PhaseGraph.h"
#include "ui/views/RoutingMatrix.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// An element's attribute list as the XML reader hands it over: name, value, ..., null.
class Attributes {
 public:
  // The strings are all in place before any pointer is taken. Adding to texts_ afterwards could
  // move them and leave list_ pointing at freed or stale characters.
  Attributes(std::initializer_list<const char*> pairs) : texts_(pairs.begin(), pairs.end()) {
    for (std::string& t : texts_) list_.push_back(t.data());
    // The null marks the end of the list, so an empty Attributes still hands over a valid list
    // holding just that null.
    list_.push_back(nullptr);
  }
  char** get() { return list_.data(); }

 private:
  // The list needs writable char pointers and literals are const, so the texts are copied here.
  // The pointers in list_ stay good only as long as these strings do.
  std::vector<std::string> texts_;
  std::vector<char*> list_;
};

// Each test gets its own open editor with an effect behind it. Views go through make, which calls
// the factory directly and keeps the result for TearDown, so a test neither adds them to a parent
// nor releases them.
class WidgetFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    editor = harness.plugEd();
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    // The editor may remember views made here; it forgets them with its frame, before they go.
    harness.close();
    // Each view is released once here, for the reference it was created with. A test that called
    // forget on a view itself would release it twice.
    for (CView* view : made) view->forget();
  }
  CView* make(const char* name, Attributes attributes, int32_t tag = -1) {
    CView* view = editor->createView(name, CRect(10, 10, 110, 40), editor, tag, &harness.frame(),
                                     CPoint(0, 0), CPoint(0, 0), attributes.get());
    // A refused name gives null, which is left out because TearDown calls forget on each entry.
    if (view != nullptr) made.push_back(view);
    return view;
  }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  PlugEd* editor = nullptr;
  std::vector<CView*> made;
};

// The type_info a typeid refers to lasts until the program ends, so the rows below can keep a
// plain reference to it.
template <class T>
const std::type_info& classOf() {
  return typeid(T);
}

// The comparison is by exact class, so a row that built a subclass of the expected type would
// fail, where a dynamic_cast would let it pass.
TEST_F(WidgetFactory, EachNameInAnyCaseBuildsItsClass) {
  struct Row {
    const char* name;
    const std::type_info& made;
  };
  const Row rows[] = {
      {"ncgviewcontainer", classOf<nCGViewContainer>()},
      {"EQGRAPH", classOf<EQGraph>()},
      {"textlabel", classOf<CTextLabel>()},
      {"CeqKnob", classOf<CEQKnob>()},
      {"ceqtext", classOf<CEQText>()},
      {"CEQTEXT", classOf<CEQText>()},
      {"ceqTextG", classOf<CEQText>()},
      {"soptionmenu", classOf<SOptionMenu>()},
      {"SGROUPMENU", classOf<SGroupMenu>()},
      {"toptionmenu", classOf<TOptionMenu>()},
      {"copytomenu", classOf<CopyToMenu>()},
      {"NVU", classOf<nVU>()},
      {"npage", classOf<nPage>()},
      {"NPAGER", classOf<nPageR>()},
      {"nclickthrupage", classOf<nClickThruPage>()},
      {"nDRAGGABLEpage", classOf<nDraggablePageTiled>()},
      {"npageselect", classOf<nPageSelect>()},
      {"nhighlightsheet", classOf<nHighlightSheet>()},
      {"ceqvslider", classOf<CEQVSlider>()},
      {"CEQHSLIDER", classOf<CEQHSlider>()},
      {"cpresetmenu", classOf<CPresetMenu>()},
      {"bandbutton", classOf<CBandButton>()},
      {"NKICKBUTTON2", classOf<nKickButton>()},
      {"textdisplay", classOf<CEQText>()},
      {"cmoviebutton3", classOf<CMovieButton3>()},
      {"CMOVIEBUTTON4", classOf<CMovieButton4>()},
      {"ntiled", classOf<nTiled>()},
      {"NTILEDV", classOf<nTiledV>()},
      {"bandstrips", classOf<bandStrips>()},
      {"METERSECTION", classOf<meterSection>()},
      {"nfaded", classOf<nFaded>()},
      {"ntextdisplay", classOf<nTextDisplay>()},
      {"NTEXTDISPLAYC", classOf<nTextDisplay>()},
      {"ndarken", classOf<nDarken>()},
      {"nscrollbox", classOf<nScrollBox>()},
      {"NTTMENU", classOf<nTTMenu>()},
      {"phasegraph", classOf<PhaseGraph>()},
      {"IRGRAPH", classOf<IRGraph>()},
      {"routingmatrix", classOf<RoutingMatrix>()},
      {"nanalyserbutton", classOf<nAnalyserButton>()},
      {"KEYBOARD", classOf<nKeyboard>()},
      {"specialarrows", classOf<SpecialArrows>()},
      {"setupwindow", classOf<SetupWindow>()},
      {"PREFERENCES", classOf<Preferences>()},
      {"uipreferences", classOf<UIPreferences>()},
      {"SETUPWIZARD", classOf<SetupWizard>()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One set of attributes and one tag serve all the rows, so a row gets attributes whether or
    // not its class has a use for them.
    CView* view = make(row.name, {"background", "301", "pagenumber", "0"}, kGUIPresetPage);
    ASSERT_NE(view, nullptr);
    // Applied to the object and not the pointer, typeid gives the class really built. That needs a
    // view that is not null, hence the ASSERT before it.
    EXPECT_TRUE(typeid(*view) == row.made) << typeid(*view).name();
  }
  // The table above has 46 rows, but ceqtext and CEQTEXT are one name in two spellings, which
  // leaves 45. Adding a name to the factory breaks this count, a reminder to give the new name a
  // row as well.
  EXPECT_EQ(viewFactoryNames().size(), 45u);
}

TEST_F(WidgetFactory, RowsApplyTheirSettings) {
  auto* display = dynamic_cast<CEQText*>(make("TextDisplay", {}, kGUIMeterReadout));
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(display->getMouseEnabled());
  EXPECT_EQ(display->getTextColour(), 0xC0C0C0u);
  EXPECT_EQ(display->getHoverTag(), 0);
  EXPECT_EQ(display->getTag(), kGUIMeterReadout);

  // The band and tag are the same as for the CEQText below, so the differences in colour and hover
  // tag come from the row that was chosen.
  auto* grey = dynamic_cast<CEQText*>(make("CEQTextG", {"band", "3"}, kBand1Gain));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->getTextColour(), 0x999999u);
  EXPECT_EQ(grey->getHoverTag(), 0) << "hover base 0: no hover reports";
  auto* text = dynamic_cast<CEQText*>(make("CEQText", {"band", "3"}, kBand1Gain));
  ASSERT_NE(text, nullptr);
  // The hover tag is the row's base plus the band attribute, here kGUISelectedBand + 3. With a
  // base of 0, as in CEQTextG, the band is not added and the tag stays 0.
  EXPECT_EQ(text->getHoverTag(), kGUISelectedBand + 3);
  EXPECT_TRUE(text->getMouseEnabled());

  // With clickthru the view must both refuse the mouse and have an empty mouse area. The nTiled
  // below has no such attribute and keeps both.
  auto* through = dynamic_cast<nTiledV*>(make("nTiledV", {"background", "300", "clickthru", "true"}));
  ASSERT_NE(through, nullptr);
  EXPECT_FALSE(through->getMouseEnabled());
  EXPECT_TRUE(through->getMouseableArea().isEmpty());
  auto* solid = dynamic_cast<nTiled*>(make("nTiled", {"background", "300"}, kGUIBox3));
  ASSERT_NE(solid, nullptr);
  EXPECT_TRUE(solid->getMouseEnabled());
  EXPECT_FALSE(solid->getMouseableArea().isEmpty());
  EXPECT_EQ(solid->getTag(), kGUIBox3);

  auto* across = dynamic_cast<CEQSlider*>(make("CEQHSlider", {"style", "0"}, kScale));
  ASSERT_NE(across, nullptr);
  // The mask leaves only the two direction bits, so other style bits cannot disturb the check, and
  // equality also proves that kVertical is clear. The element's style of 0 does not take the
  // direction away.
  EXPECT_EQ(across->getStyle() & (kHorizontal | kVertical), kHorizontal);
  auto* down = dynamic_cast<CEQSlider*>(make("CEQVSlider", {"style", "1"}, kScale));
  ASSERT_NE(down, nullptr);
  EXPECT_NE(down->getStyle() & kVertical, 0);

  auto* select = dynamic_cast<nPageSelect*>(make("nPageSelect", {"val", "3"}, kGUISetupPage));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->getSelectValue(), 3);

  auto* page = dynamic_cast<nPage*>(make("nPage", {"pagenumber", "2"}, kGUISetupPage));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getPageNumber(), 2);
  // The qualified call asks for the tag held by the iControl base of the page.
  EXPECT_EQ(page->iControl::getTag(), kGUISetupPage);
  EXPECT_TRUE(page->getTransparency());
  // The page's number is 2 and nothing here has set its value to 2, so it starts out hidden.
  EXPECT_TRUE(page->isHidden()) << "a page shows only while its value is its number";

  auto* label = dynamic_cast<CTextLabel*>(make("TextLabel", {"txt", "Mode"}));
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->getText(), "Mode");
  EXPECT_TRUE(label->getTransparency());
}

TEST_F(WidgetFactory, AlternateTagsAndMenuEntriesComeFromTheirAttributes) {
  struct Case {
    const char* altTag;
    int32_t expected;
  };
  // The first case resolves a known tag name to its number. The other two give -1, and the last
  // shows that tag names, unlike widget names, must match in case.
  for (const Case& c :
       {Case{"kGUIABMenuAlt", kGUIABMenuAlt}, Case{"kNoSuchTag", -1}, Case{"kguiabmenualt", -1}}) {
    SCOPED_TRACE(c.altTag);
    auto* menu = dynamic_cast<SOptionMenu*>(make("SOptionMenu", {"alttag", c.altTag}, kGUIABMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getAltTag(), c.expected);
  }
  auto* noAlt = dynamic_cast<SOptionMenu*>(make("SOptionMenu", {}, kGUIABMenu));
  ASSERT_NE(noAlt, nullptr);
  // A missing attribute reads the same as an unknown name, so -1 stands for no alternate tag in
  // both.
  EXPECT_EQ(noAlt->getAltTag(), -1);

  // "txt" is split at each written backslash-n; a real line feed is no separator.
  struct Entries {
    const char* txt;
    std::vector<std::string> titles;
  };
  // In these literals \\n is two characters, a backslash and an n. So a\\nb gives two entries, and
  // a\\n gives a and an empty one: there is one entry more than there are separators. The third
  // case holds a real line feed and stays whole.
  const Entries entries[] = {
      {"a\\nb", {"a", "b"}}, {"one", {"one"}}, {"x\ny", {"x\ny"}}, {"a\\n", {"a", ""}}};
  // The four menu classes must split their text alike, so each one runs through the same entries.
  for (const char* name : {"SOptionMenu", "TOptionMenu", "CopyToMenu", "nTTMenu"})
    for (const Entries& e : entries) {
      SCOPED_TRACE(std::string(name) + " " + e.txt);
      auto* menu = dynamic_cast<COptionMenu*>(make(name, {"txt", e.txt}, kGUICopyTo));
      ASSERT_NE(menu, nullptr);
      // The count is asserted first because the loop below dereferences getEntry for each index.
      ASSERT_EQ(menu->getNbEntries(), int32_t(e.titles.size()));
      for (size_t i = 0; i < e.titles.size(); ++i)
        EXPECT_EQ(menu->getEntry(int32_t(i))->getTitle(), e.titles[i]);
    }
}

TEST_F(WidgetFactory, FixedTagsAndRememberedViews) {
  // The flags are set before the section is made, since the section is expected to report this
  // same value once built.
  editor->layoutFlags = 0x1234;
  // The tag passed in is deliberately a different one, so that reading back kGUIStripsChanged
  // shows the row overrides it. The meter section below is tested the same way.
  auto* strips = dynamic_cast<bandStrips*>(make("BandStrips", {}, kGUIEQGraph));
  ASSERT_NE(strips, nullptr);
  EXPECT_EQ(strips->iControl::getTag(), kGUIStripsChanged) << "whatever the element's tag says";
  EXPECT_EQ(editor->bandStripsView, strips);
  EXPECT_EQ(strips->getEffect(), &harness.effect());

  auto* section = dynamic_cast<meterSection*>(make("meterSection", {}, kGUIEQGraph));
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->iControl::getTag(), kGUIMeterSection);
  // The editor keeps a pointer to the very view it made. That is why TearDown closes the editor
  // before releasing the views.
  EXPECT_EQ(editor->meterSectionView, section);
  EXPECT_EQ(section->getLayoutFlags(), 0x1234u);
  EXPECT_EQ(section->getEditor(), editor);
  EXPECT_TRUE(section->getTransparency());

  auto* presets = dynamic_cast<CPresetMenu*>(make("CPresetMenu", {"font", "101"}, kGUIPresetMenu));
  ASSERT_NE(presets, nullptr);
  ASSERT_NE(presets->getNameField(), nullptr);
  // The menu brings a name field of its own with its own tag, distinct from the kGUIPresetMenu
  // given to the menu.
  EXPECT_EQ(presets->getNameField()->getTag(), kGUIPresetName);

  // The editor forgets them before they go (TearDown closes it first).
}

// The names are near misses as well as strangers: nPag lacks a letter of nPage and CEQTextGG has
// one more than CEQTextG, so a match on a prefix would be caught.
TEST_F(WidgetFactory, UnknownNamesGiveNull) {
  for (const char* name :
       {"", "CEQTextGG", "nPag", "CViewContainer", "CKickButton2", "CMovieButton2", "ui"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(make(name, {}), nullptr);
  }
  // A null name must be refused like an unknown one. The temporary attribute list lives until the
  // whole expression ends, which covers the call.
  EXPECT_EQ(editor->createView(nullptr, CRect(0, 0, 1, 1), editor, -1, &harness.frame(), CPoint(), CPoint(),
                               Attributes{}.get()),
            nullptr);
}

TEST_F(WidgetFactory, AMissingImageOrFontIsPassedOnAsNull) {
  // A number that is no resource gives an image without pixels, an absent or unreadable one none; the
  // views are made all the same and draw nothing of the image.
  auto* button = dynamic_cast<CMovieButton3*>(make("CMovieButton3", {"background", "99999"}, kBypass));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->getBackground(), nullptr);
  // Since 99999 reads as a number there is an image object, and only its zero width tells that
  // nothing was loaded. A missing or non-numeric background gives no object at all, as the next
  // two views show.
  EXPECT_EQ(button->getBackground()->getWidth(), 0);
  auto* arrows = dynamic_cast<SpecialArrows*>(make("SpecialArrows", {"heightOfOneImage", "30"}, kBypass));
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(arrows->getBackground(), nullptr);
  auto* tiled = dynamic_cast<nTiled*>(make("nTiled", {"background", "nonsense"}));
  ASSERT_NE(tiled, nullptr);
  EXPECT_EQ(tiled->getBackground(), nullptr);
}

// Only names the builder does not know reach the factory.
class NamingEd : public PlugEd {
 public:
  using PlugEd::PlugEd;
  // The name is noted before the real factory is asked, so a name it refuses is recorded too. The
  // result is passed on unchanged, and the layout is built as usual.
  CView* createView(const char* name, const CRect& rect, CControlListener* listener, int32_t tag,
                    CFrame* frame, const CPoint& offset, const CPoint& secondOffset,
                    char** attributes) override {
    asked.emplace_back(name);
    return PlugEd::createView(name, rect, listener, tag, frame, offset, secondOffset, attributes);
  }
  // Names are kept in the order they were asked for and in the spelling received.
  std::vector<std::string> asked;
};

TEST(WidgetFactoryLayout, KitElementsNeverReachTheFactory) {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  // The harness is built from these options, so the replacement editor and the layout have to be
  // set before it is constructed.
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<NamingEd>(effect);
  };
  // Three of the five elements are kit buttons, one at the top level and two inside the page, with
  // their case varied. Only nPage and nKickButton2 should be passed to the factory.
  options.layout =
      "<ui><CKickButton2 tag=kGUIUndo x=0 y=0 width=20 height=20/>"
      "<nPage tag=kGUIBox1 pagenumber=0 x=0 y=0 width=100 height=25>"
      "<ckickbutton2 tag=kGUIRedo x=0 y=0 width=20 height=20/><CMOVIEBUTTON2 tag=kBypass x=20 y=0 width=20 "
      "height=20/><nKickButton2 tag=kGUIUndo x=40 y=0 width=20 height=20/></nPage></ui>";
  EditorHarness harness(options);
  harness.addEffect(2);
  ASSERT_TRUE(harness.open());
  auto* editor = dynamic_cast<NamingEd*>(harness.vgEditor());
  ASSERT_NE(editor, nullptr);
  // Comparing the whole vector checks the order and the absence of extra calls as well as the
  // names: the page is asked for first, then the one child the builder does not know.
  EXPECT_EQ(editor->asked, (std::vector<std::string>{"nPage", "nKickButton2"}));
  // Finding these two controls shows that the kit elements inside the page were really built, and
  // did not stay out of the list merely by being dropped.
  EXPECT_NE(harness.control(kBypass), nullptr);
  EXPECT_NE(harness.control(kGUIRedo), nullptr);
}

}  // namespace
