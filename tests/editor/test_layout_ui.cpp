// The embedded layout "ui": libexpat reads it as well-formed, and a walk of its elements finds every tag
// registered, every element known to the builder or the factory, every image an embedded PNG, and the
// structure the layout engine relies on. Opened in the editor, its root page is the first registered
// control, every view the layout engine looks up is there, and every menu bound to a parameter lists the
// effect's display texts of its steps.
#include <expat.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagRegistry.h"
#include "platform/gui/COptionMenu.h"
#include "platform/win/Resources.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/Containers.h"
#include "ui/framework/KitElements.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ResourceCache.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;  // names lower-cased, as the builder compares them
  std::vector<Element> children;
  std::string path;

  const std::string* attribute(const std::string& key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
  }
  int number(const std::string& key) const {
    const std::string* v = attribute(key);
    return v != nullptr ? std::atoi(v->c_str()) : 0;
  }
};

// libexpat's reading of a text: the root element and everything below it.
struct ExpatTree {
  explicit ExpatTree(const std::string& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ExpatTree::start, &ExpatTree::end);
    ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    if (!ok)
      error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
  }
  static void start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* tree = static_cast<ExpatTree*>(self);
    Element* e = tree->open.empty() ? &tree->root : &tree->open.back()->children.emplace_back();
    e->name = name;
    e->path = (tree->open.empty() ? "" : tree->open.back()->path + "/") + name;
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      std::string key = attributes[i];
      for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
      e->attributes[key] = attributes[i + 1];
    }
    if (const std::string* tag = e->attribute("tag")) e->path += "[" + *tag + "]";
    tree->open.push_back(e);
  }
  static void end(void* self, const XML_Char*) { static_cast<ExpatTree*>(self)->open.pop_back(); }

  Element root;
  bool ok = false;
  std::string error;
  std::vector<Element*> open;
};

std::string embeddedLayout() {
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
  if (!loadResource("ui", "xml", bytes, length)) return {};
  return std::string(bytes.get(), length);
}

bool isFactoryName(const std::string& name) {
  for (const char* known : viewFactoryNames())
    if (strcasecmp(known, name.c_str()) == 0) return true;
  return false;
}

template <class Visit>
void walk(const Element& e, Visit visit) {
  for (const Element& child : e.children) {
    visit(child);
    walk(child, visit);
  }
}

TEST(LayoutUi, IsWellFormedAndNamesOnlyWhatExists) {
  const std::string text = embeddedLayout();
  ASSERT_FALSE(text.empty()) << "the layout \"ui\" is embedded";
  ExpatTree tree(text);
  ASSERT_TRUE(tree.ok) << tree.error;
  EXPECT_EQ(tree.root.name, "ui");

  const std::set<std::string> imageAttributes = {"background", "handle", "font", "font2", "highlight"};
  const std::set<std::string> unused = {"kGUIFlat", "kGUIConsole", "kGUIPageChange", "kGUIBox4",
                                        "kGUIPresetBank"};
  std::set<std::string> kitNamesUsed;
  std::set<int> images;
  int elements = 0;
  walk(tree.root, [&](const Element& e) {
    SCOPED_TRACE(e.path);
    ++elements;
    if (findKitElement(e.name.c_str()) != nullptr)
      kitNamesUsed.insert(e.name);
    else
      EXPECT_TRUE(isFactoryName(e.name)) << "neither the builder nor the factory knows " << e.name;
    for (const char* key : {"tag", "alttag"})
      if (const std::string* tag = e.attribute(key)) {
        EXPECT_GE(tagNumberOf(tag->c_str()), 0) << *tag << " is not a registered tag";
        EXPECT_EQ(unused.count(*tag), 0u) << *tag << " has no action, so no element";
      }
    for (const auto& [key, value] : e.attributes) {
      if (imageAttributes.count(key) == 0) continue;
      const int number = std::atoi(value.c_str());
      EXPECT_NE(findResource(number, "PNG"), nullptr) << key << "=" << value << " is no embedded PNG";
      const CDIB* image = getBitmap(number);
      EXPECT_TRUE(image != nullptr && image->getWidth() > 0) << value << " decodes";
      images.insert(number);
    }
  });
  EXPECT_GT(elements, 80);
  EXPECT_EQ(kitNamesUsed, (std::set<std::string>{"CKickButton2", "CMovieButton2"}));
  EXPECT_EQ(images.count(308), 0u) << "the FLAT key has no action";
}

TEST(LayoutUi, RootPagesAndSections) {
  ExpatTree tree(embeddedLayout());
  ASSERT_TRUE(tree.ok) << tree.error;
  ASSERT_EQ(tree.root.children.size(), 2u);
  const Element& editor = tree.root.children[0];
  const Element& wizard = tree.root.children[1];
  for (const Element* page : {&editor, &wizard}) {
    EXPECT_EQ(page->name, "nPage");
    ASSERT_NE(page->attribute("tag"), nullptr);
    EXPECT_EQ(*page->attribute("tag"), "kGUIWizardOpen");
    EXPECT_EQ(page->number("x"), 0);
    EXPECT_EQ(page->number("y"), 0);
  }
  EXPECT_EQ(editor.number("pagenumber"), 0);
  EXPECT_EQ(editor.number("width"), 760);
  EXPECT_EQ(editor.number("height"), 472);
  EXPECT_EQ(wizard.number("pagenumber"), 1);
  EXPECT_EQ(wizard.number("width"), 632);
  EXPECT_EQ(wizard.number("height"), 428);
  ASSERT_EQ(wizard.children.size(), 1u);
  EXPECT_EQ(wizard.children[0].name, "SetupWizard");

  // Where the sections start: the default editor's geometry.
  std::map<std::string, const Element*> byTag;
  walk(editor, [&](const Element& e) {
    if (const std::string* tag = e.attribute("tag"))
      if (!byTag.count(*tag)) byTag[*tag] = &e;
  });
  struct Place {
    const char* tag;
    int x, y, width, height;
  };
  const Place places[] = {
      {"kGUIEQGraph", 0, 25, 750, 396}, {"kGUIKeyboard", 0, 421, 750, 40},
      {"kGUIBox3", 0, 0, 750, 25},      {"kGUIBox1", 0, 0, 190, 25},
      {"kGUIBox2", 190, 0, 560, 25},    {"kGUIPresetBox", 129, -29, 492, 29},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.tag);
    ASSERT_TRUE(byTag.count(p.tag));
    const Element& e = *byTag[p.tag];
    EXPECT_EQ(e.number("x"), p.x);
    EXPECT_EQ(e.number("y"), p.y);
    EXPECT_EQ(e.number("width"), p.width);
    EXPECT_EQ(e.number("height"), p.height);
  }
  // The scale tray hides all but its opener: its sliders sit in its first 116 px, the opener past them.
  const Element& tray = *byTag["kGUIScaleTray"];
  EXPECT_EQ(tray.number("x"), -116);
  for (const Element& c : tray.children) {
    SCOPED_TRACE(c.path);
    if (c.name == "CEQVSlider") {
      EXPECT_LE(c.number("x") + c.number("width"), 116);
    }
    if (c.name == "SpecialArrows") {
      EXPECT_GE(c.number("x"), 116);
    }
  }
  // The stereo menu is the 35 px of the right group that a mono instance closes up: its last box starts
  // right after it and ends at the group's right edge.
  const Element& box2 = *byTag["kGUIBox2"];
  const Element* stereo = nullptr;
  const Element* box5 = nullptr;
  for (const Element& c : box2.children) {
    if (c.attribute("tag") && *c.attribute("tag") == "kGUIStereoMode") stereo = &c;
    if (c.attribute("tag") && *c.attribute("tag") == "kGUIBox5") box5 = &c;
  }
  ASSERT_NE(stereo, nullptr);
  ASSERT_NE(box5, nullptr);
  EXPECT_EQ(stereo->number("width"), 35);
  EXPECT_EQ(box5->number("x"), stereo->number("x") + 35);
  EXPECT_EQ(box5->number("x") + box5->number("width"), box2.number("width"));
  EXPECT_EQ(box2.number("x"), byTag["kGUIBox1"]->number("width"));

  // The setup panel: from the top bar down to the least height the setup window needs (428); the page
  // list and the five pages are 82 px shorter than that, which the layout engine keeps as it grows.
  int setupPages = 0;
  walk(editor, [&](const Element& c) {
    if (c.name != "nDraggablePage") return;
    EXPECT_EQ(c.number("y"), 25);
    EXPECT_EQ(c.number("height"), 428 - 25);
    EXPECT_EQ(c.number("pagenumber"), 1);
    for (const Element& row : c.children)
      if (row.attribute("tag") && *row.attribute("tag") == "kGUISetupPage") {
        EXPECT_EQ(row.number("height"), 428 - 82) << row.path;
        ++setupPages;
      }
  });
  EXPECT_EQ(setupPages, 6) << "the page list and five pages";
}

// The embedded layout in the editor of a stereo effect.
class LayoutInEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    harness.pump(100);
  }
  EditorHarness harness{EditorHarness::plugEditorOptions()};
};

TEST_F(LayoutInEditor, TheRootPageIsTheFirstRegisteredControl) {
  auto* wrapper = dynamic_cast<iControlWrapper*>(harness.getControl(0));
  ASSERT_NE(wrapper, nullptr);
  auto* root = dynamic_cast<nPage*>(wrapper->getWrapped());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->iControl::getTag(), kGUIWizardOpen);
  EXPECT_EQ(root->getPageNumber(), 0);
  EXPECT_FALSE(root->isHidden());
}

TEST_F(LayoutInEditor, EveryViewTheLayoutEngineLooksUpIsThere) {
  // The meter section's master group brings the two-bar meter (kGUIVU) with it; the layout has none.
  const int32_t tags[] = {
      kGUIBox1,          kGUIBox2,      kGUIBox3,         kGUIBox5,         kGUIEQGraph,
      kGUIKeyboard,      kGUIPresetBox, kGUIScaleTray,    kGUIMeterSection, kGUIStripsChanged,
      kGUISetup,         kGUISetupPage, kGUIChannelCount, kGUIPhaseGraph,   kGUIIRGraph,
      kGUIInstanceName,  kGUIAnalyser,  kGUIMeterReadout, kGUIPresetMenu,   kGUIPresetEQ,
      kGUIPresetDSP,     kGUIPresetUI,  kGUIStereoMode,   kGUIMeterFade,    kGUIWizardOpen,
      kGUIUndo,          kGUIRedo,      kGUIABMenu,       kGUICopyTo,       kGUIPresetPage,
      kGUIOpenScaleTray, kGUIClip,      kBypass,          kScale,           kFShift,
      kGUIProcessMode,   kGUISurround,  kGUIUseMS1,       kGUIPresetPrev,   kGUIPresetNext,
      kGUILoad,          kGUISave,      kGUILoadPreset,   kGUISavePreset};
  for (int32_t tag : tags) EXPECT_GE(harness.findControl(tag), 0) << tagName(tag);
  PlugEd* editor = harness.plugEd();
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(editor->bandStripsView, nullptr);
  EXPECT_NE(editor->meterSectionView, nullptr);
  harness.kit().writePng("layout/default-editor.png");
}

TEST_F(LayoutInEditor, TheSlidingSectionsAndTheSetupPagesShowTheirControls) {
  PlugEd* editor = harness.plugEd();
  ASSERT_NE(editor, nullptr);
  // The preset box and the scale tray slide out; the setup panel opens on each of its pages.
  editor->presetBoxTargetY = 25;
  editor->scaleTrayTargetX = 0;
  harness.pump(1000);
  CControl* presets = harness.control(kGUIPresetMenu);
  ASSERT_NE(presets, nullptr);
  CPoint where(presets->getViewSize().left, presets->getViewSize().top);
  presets->localToFrame(where);
  EXPECT_EQ(where.v, 25 + 5) << "the preset box lies below the top bar";
  harness.kit().writePng("layout/open-preset-box-and-tray.png");
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    editor->setParameter(kGUISetup, 1);
    editor->setParameter(kGUISetupPage, float(page));
    harness.pump(100);
    int shown = 0;
    for (int32_t i = harness.findControl(kGUISetupPage); i >= 0; i = harness.findControl(kGUISetupPage, i))
      if (auto* wrapper = dynamic_cast<iControlWrapper*>(harness.getControl(i)))
        if (auto* p = dynamic_cast<nPage*>(wrapper->getWrapped()); p && !p->isHidden()) {
          EXPECT_EQ(p->getPageNumber(), page);
          ++shown;
        }
    EXPECT_EQ(shown, 1);
    harness.kit().writePng("layout/setup-page-" + std::to_string(page) + ".png");
  }
}

TEST_F(LayoutInEditor, ParameterControlsEditInBalancedGestures) {
  // The bypass switch of the top bar, then a drag on the scale in the opened tray.
  harness.host().calls.clear();
  harness.kit().click(610, 12);
  harness.pump(100);
  EXPECT_EQ(harness.effect().getParameter(kBypass), 1.0f);
  const auto edits = harness.host().edits();
  ASSERT_FALSE(edits.empty());
  EXPECT_EQ(edits.front(), std::make_pair(int32_t(kHostBeginEdit), int32_t(kBypass)));
  EXPECT_EQ(edits.back(), std::make_pair(int32_t(kHostEndEdit), int32_t(kBypass)));

  // The slider shows the effect's value first (as the layout engine's fill of the cache does), which
  // also puts its label beside the handle.
  const float scale = harness.effect().getParameter(kScale);
  harness.plugEd()->setParameter(kScale, scale);
  harness.plugEd()->scaleTrayTargetX = 0;
  harness.pump(500);
  CControl* slider = harness.control(kScale);
  ASSERT_NE(slider, nullptr);
  // The handle (14 px high) travels 174 px down the slider from its top, the maximum at the top.
  const CCoord handleTop = slider->getViewSize().top + CCoord(174 * (1 - scale));
  CPoint handle(slider->getViewSize().left + 25, handleTop + 7);
  slider->localToFrame(handle);
  harness.kit().drag(handle, CPoint(handle.h, handle.v - 60));
  harness.pump(100);
  EXPECT_GT(harness.effect().getParameter(kScale), scale) << "dragged up";
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(LayoutInEditor, MenusOfParametersListTheDisplayTextsOfTheirSteps) {
  Plug& effect = harness.effect();
  std::set<int32_t> seen;
  for (int32_t i = 0; i < harness.plugEd()->getControlCount(); ++i) {
    auto* menu = dynamic_cast<COptionMenu*>(harness.getControl(i));
    if (menu == nullptr) continue;
    const int32_t tag = menu->getTag();
    if (tag >= kNumParams && tag != kGUIProcessMode) continue;
    const int32_t parameter = tag == kGUIProcessMode ? kMode : tag;
    SCOPED_TRACE(tagName(tag));
    seen.insert(tag);
    const int32_t steps = effect.getParameterNumSteps(parameter);
    ASSERT_EQ(menu->getNbEntries(), steps);
    for (int32_t v = 0; v < steps; ++v) {
      char text[64] = {};
      effect.getParameterDisplayForValue(parameter, effect.valueToNormalised(parameter, float(v)), text,
                                         false);
      EXPECT_STREQ(menu->getEntry(v)->getTitle(), text) << "entry " << v;
    }
  }
  EXPECT_EQ(seen, (std::set<int32_t>{kGUIProcessMode, kParallel, kDPlusLen, kIRLength, kIRWindow, kIRPhase,
                                     kIRPad}));
}

}  // namespace
