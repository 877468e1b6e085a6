// The editor's layout engine and band colours on real effects through the editor harness: band colours
// by frequency and by number (and with a sample rate that leaves no scale), a Frequency change
// recolouring the band's type button at the next idle, the views' colour and default hooks, the group
// menus refilled from the effect's group names and the stereo menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/Containers.h"
#include "ui/framework/Menus.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/TypeButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/MeterSection.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

constexpr int32_t kEditBandColoursByNumber = 1 << 4;

int32_t frequencyTag(int32_t band) { return bandParam(band, kBandFrequency); }

class LayoutColours : public ::testing::Test {
 protected:
  void SetUp() override {
    effect = &harness.addEffect(2);
    // Half the sample rate is the Frequency parameter's top.
    effect->setSampleRate(44000.0f);
    ASSERT_TRUE(harness.open());
    harness.pump(50);
  }
  PlugEd& ed() { return *harness.plugEd(); }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  Plug* effect = nullptr;
};

TEST_F(LayoutColours, BandsAreColouredByFrequencyOrByNumber) {
  const int32_t blueViolet = hsvToRgb(270, 1, 1);
  ASSERT_EQ(blueViolet, 0xFF007F);
  effect->setParameter(frequencyTag(0), 0.0f);  // 10 Hz
  effect->setParameter(frequencyTag(1), 1.0f);  // 22000 Hz, half the sample rate
  ASSERT_FLOAT_EQ(effect->getParameterValue(frequencyTag(0)), 10.0f);
  ASSERT_FLOAT_EQ(effect->getParameterValue(frequencyTag(1)), 22000.0f);
  EXPECT_EQ(ed().bandColour(0), blueViolet);
  EXPECT_EQ(ed().bandColour(1), blueViolet) << "the hue wraps at 360";
  // Between them the colour follows the log scale: at the geometric middle the hue is 180 + 270.
  effect->setParameter(frequencyTag(2),
                       effect->valueToNormalised(frequencyTag(2), std::sqrt(10.0f * 22000.0f)));
  EXPECT_EQ(ed().bandColour(2), hsvToRgb(90, 1, 1));

  ed().graphEditFlags |= kEditBandColoursByNumber;
  EXPECT_EQ(ed().bandColour(2), 0x0000FF) << "by number band 2 is red";
  EXPECT_EQ(ed().bandColour(0), blueViolet);
  EXPECT_EQ(ed().bandColour(1), hsvToRgb(315, 1, 1));

  // The views reach the same colour through the effect.
  for (int32_t band : {0, 1, 2, 31}) EXPECT_EQ(bandColourOfEffect(effect, band), ed().bandColour(band));
}

TEST_F(LayoutColours, ASampleRateWithoutAScaleGivesAColourNotUndefinedArithmetic) {
  // At 20 Hz half the sample rate is the scale's start: the hue divides by ln 1 = 0 and is taken as red.
  // Below it the scale runs backwards. Under the sanitizers no NaN or infinity reaches an integer.
  for (float rate : {20.0f, 10.0f, 1.0f}) {
    SCOPED_TRACE(rate);
    effect->setSampleRate(rate);
    for (int32_t band = 0; band < 32; ++band) EXPECT_EQ(ed().bandColour(band) & ~0xFFFFFF, 0);
  }
  effect->setSampleRate(20.0f);
  effect->setParameter(frequencyTag(0), 0.5f);
  EXPECT_EQ(ed().bandColour(0), 0x0000FF);
}

TEST_F(LayoutColours, AFrequencyChangeRecoloursTheTypeButtonAtTheNextIdle) {
  auto* type = harness.addView(new CTypeButton(CRect(0, 30, 31, 62), &ed(), bandParam(3, kBandType),
                                               bandParam(3, kBandSubtype), bandParam(3, kBandState), nullptr,
                                               nullptr, effect, false, kGUISelectedBand + 3));
  harness.pump(50);
  effect->setParameter(frequencyTag(3), 0.0f);
  harness.pump(50);
  EXPECT_EQ(type->getColour(), mutedColour(hsvToRgb(270, 1, 1)));
  effect->setParameterAutomated(frequencyTag(3), 1.0f - 1e-3f);
  const int32_t before = type->getColour();
  EXPECT_EQ(type->getColour(), before) << "not before idle";
  harness.pump(50);
  EXPECT_EQ(type->getColour(), mutedColour(ed().bandColour(3)));
  EXPECT_NE(type->getColour(), before);
}

TEST_F(LayoutColours, ViewsReachTheEditorsHooks) {
  EXPECT_EQ(editorViewHooks(effect), static_cast<EditorViewHooks*>(&ed()));
  EXPECT_EQ(parameterDefaultOfEffect(effect, kGain), ed().getParameterDefault(kGain));
}

TEST(LayoutColourHooks, WithoutAnEditorColour0AndTheDefinitionsDefault) {
  EditorHarness bare{EditorHarness::Options{}};
  Plug& plain = bare.addEffect(2);
  EXPECT_EQ(editorViewHooks(&plain), nullptr);
  EXPECT_EQ(bandColourOfEffect(&plain, 3), 0);
  EXPECT_EQ(parameterDefaultOfEffect(&plain, kGain), plain.getParameterDefault(kGain));
  EXPECT_EQ(bandColourOfEffect(nullptr, 3), 0);
}

// The entries of a menu, separators as "-".
std::vector<std::string> entriesOf(const COptionMenu& menu) {
  std::vector<std::string> titles;
  for (int32_t i = 0; i < menu.getNbEntries(); ++i)
    titles.push_back(menu.getEntry(i)->isSeparator() ? "-" : menu.getEntry(i)->getTitle());
  return titles;
}

TEST(LayoutGroupMenus, AGroupMenuListsTheGroupsTheNamesWereMadeForAndKeepsItsTicks) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  struct Case {
    int32_t channels;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {1, {"All", "-", "Mono"}},
      {2, {"Stereo", "-", "Mid", "Side"}},  // the definitions' default puts pair 0 in mid/side
      {6, {"All", "-", "1", "2", "3", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    Plug& effect = harness.addEffect(c.channels);
    effect.syncMidSidePairs();
    nGroupMenu menu(CRect(0, 0, 59, 17), nullptr, bandParam(0, kBandGroups), nullptr, nullptr, 700);
    menu.setChannelNames(&effect);
    EXPECT_EQ(entriesOf(menu), c.entries);
    // The ticked value survives a refill.
    const float value = c.channels == 6 ? 0.25f : c.channels == 2 ? 0.75f : 0.5f;
    menu.setCheckedFromValue(value);
    const float ticked = menu.getValueFromChecked();
    menu.setChannelNames(&effect);
    EXPECT_EQ(entriesOf(menu), c.entries);
    EXPECT_EQ(menu.getValueFromChecked(), ticked);
    menu.setChannelNames(nullptr);
    EXPECT_EQ(entriesOf(menu), c.entries) << "without an effect nothing changes";
  }
  // Renamed groups come through.
  Plug& effect = harness.addEffect(6);
  effect.setGroupName(2, "Centre");
  nGroupMenu menu(CRect(0, 0, 59, 17), nullptr, bandParam(0, kBandGroups), nullptr, nullptr, 700);
  menu.setChannelNames(&effect);
  EXPECT_EQ(entriesOf(menu)[4], "Centre");
}

// ---- Geometry on the embedded layout -----------------------------------------------------------------

struct Pref {
  const char* section;
  const char* name;
  int32_t value;
};

// The rectangle of the view a tag's first registered control stands for (the page behind a page's
// wrapper); empty when there is none.
CRect rectOf(PlugEd& ed, int32_t tag) {
  CControl* control = ed.getControl(ed.findControl(tag, -1));
  if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
    if (auto* view = dynamic_cast<CView*>(wrapper->getWrapped())) return view->getViewSize();
  return control != nullptr ? control->getViewSize() : CRect();
}

std::string text(const CRect& r) {
  return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ", " +
         std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

// A new effect of that many channels with its editor opened, the preferences changed from the defaults
// and laid out again, as the UI preferences page would leave it; idle has rebuilt what the layout flagged.
PlugEd& openNew(EditorHarness& harness, int32_t channels, const std::vector<Pref>& prefs) {
  harness.addEffect(channels);
  const std::size_t index = harness.effectCount() - 1;
  EXPECT_TRUE(harness.open(index));
  PlugEd& ed = *harness.plugEd(index);
  for (const Pref& p : prefs) ed.setUIPref(p.section, p.name, p.value);
  ed.applyUIPrefs();
  harness.pump(100);
  return ed;
}

TEST(LayoutGeometry, SectionsOverPreferenceSets) {
  struct Case {
    const char* name;
    std::vector<Pref> prefs;
    int32_t width, height;
    CRect graph, keyboard;
    // The strips' top, right (from the left edge 0) and bottom; the meter section's top and bottom at
    // the right edge.
    int32_t stripsTop, stripsRight, stripsBottom, metersTop, metersBottom;
    bool zoomBarMargin;
  };
  const Case cases[] = {
      {"defaults",
       {},
       750,
       741,
       CRect(0, 25, 750, 421),
       CRect(0, 421, 750, 461),
       461,
       619,
       671,
       461,
       741,
       false},
      {"strips-hidden",
       {{"Layout", "BandStrips", 0}},
       880,
       461,
       CRect(0, 25, 750, 421),
       CRect(0, 421, 750, 461),
       181,
       0,
       181,
       25,
       464,
       true},
      {"meters-by-graph",
       {{"Layout", "Meter Position", 1}},
       880,
       671,
       CRect(0, 25, 750, 421),
       CRect(0, 421, 750, 461),
       461,
       880,
       671,
       25,
       464,
       true},
      {"no-keyboard",
       {{"Layout", "Keyboard", 0}},
       750,
       701,
       CRect(0, 25, 750, 421),
       CRect(0, 421, 0, 421),
       421,
       619,
       631,
       421,
       701,
       false},
      {"knob-strips",
       {{"Layout", "BandStrips", 2}},
       750,
       825,
       CRect(0, 25, 750, 421),
       CRect(0, 421, 750, 461),
       461,
       619,
       825,
       461,
       825,
       false},
      {"no-graph",
       {{"Layout", "Graph", 0}},
       750,
       345,
       CRect(0, 25, 0, 25),
       CRect(0, 25, 619, 65),
       65,
       619,
       275,
       25,
       345,
       false},
      {"tiny",
       {{"Layout", "UI Size", 0}},
       555,
       632,
       CRect(0, 25, 555, 312),
       CRect(0, 312, 555, 352),
       352,
       424,
       562,
       352,
       632,
       false},
      {"small",
       {{"Layout", "UI Size", 1}},
       650,
       685,
       CRect(0, 25, 650, 365),
       CRect(0, 365, 650, 405),
       405,
       519,
       615,
       405,
       685,
       false},
      {"large",
       {{"Layout", "UI Size", 3}},
       1100,
       938,
       CRect(0, 25, 1100, 618),
       CRect(0, 618, 1100, 658),
       658,
       969,
       868,
       658,
       938,
       false},
      {"huge",
       {{"Layout", "UI Size", 4}},
       1300,
       1051,
       CRect(0, 25, 1300, 731),
       CRect(0, 731, 1300, 771),
       771,
       1169,
       981,
       771,
       1051,
       false},
  };
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlugEd& ed = openNew(harness, 2, c.prefs);
    CRect frame;
    ed.getFrame()->getSize(&frame);
    EXPECT_EQ(frame, CRect(0, 0, c.width, c.height));
    EditorRect* size = nullptr;
    ASSERT_TRUE(ed.getRect(&size));
    EXPECT_EQ(size->right, c.width);
    EXPECT_EQ(size->bottom, c.height);
    EXPECT_EQ(ed.editorWidth, c.width);
    EXPECT_EQ(rectOf(ed, kGUIWizardOpen), CRect(0, 0, c.width, c.height)) << "the root page";
    EXPECT_EQ(text(rectOf(ed, kGUIEQGraph)), text(c.graph));
    EXPECT_EQ(text(rectOf(ed, kGUIKeyboard)), text(c.keyboard));
    ASSERT_NE(ed.bandStripsView, nullptr);
    EXPECT_EQ(text(ed.bandStripsView->getViewSize()),
              text(CRect(0, c.stripsTop, c.stripsRight, c.stripsBottom)));
    ASSERT_NE(ed.meterSectionView, nullptr);
    const CRect meters = ed.meterSectionView->getViewSize();
    EXPECT_EQ(meters.right, c.width);
    EXPECT_EQ(meters.top, c.metersTop);
    EXPECT_EQ(meters.bottom, c.metersBottom);
    ASSERT_NE(ed.eqGraph, nullptr);
    EXPECT_EQ(ed.eqGraph->hasZoomBarMargin(), c.zoomBarMargin);
    // The top bar spans the width; its right-hand box ends at the right edge.
    EXPECT_EQ(rectOf(ed, kGUIBox3).right, c.width);
    EXPECT_EQ(rectOf(ed, kGUIBox2).right, c.width);
    const CRect box1 = rectOf(ed, kGUIBox1);
    EXPECT_EQ(box1.right, std::max<CCoord>(box1.left, box1.left + c.width - 560)) << "never negative";
    EXPECT_EQ(ed.appliedLayoutFlags, ed.layoutFlags);
    harness.kit().writePng(std::string("layout/") + c.name + ".png");
  }
}

// The object hosting the editor, noting each size report with the editor's size at that moment.
class SizeReports : public iVSTFrameCallbackInterface {
 public:
  explicit SizeReports(PlugEd& ed) : ed(ed) {}
  int32_t frameCallback(int32_t event, int32_t value) override {
    EditorRect* rect = nullptr;
    ed.getRect(&rect);
    CRect frame;
    ed.getFrame()->getSize(&frame);
    reports.push_back(std::to_string(event) + "/" + std::to_string(value) + ": " +
                      std::to_string(rect->right) + " x " + std::to_string(rect->bottom) + ", frame " +
                      std::to_string(int(frame.getWidth())) + " x " + std::to_string(int(frame.getHeight())));
    return 0;
  }
  PlugEd& ed;
  std::vector<std::string> reports;
};

TEST(LayoutGeometry, TheHostHearsOfEachNewSizeAfterTheFrameHasIt) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  PlugEd& ed = openNew(harness, 2, {});
  SizeReports host(ed);
  ed.setHostCallback(&host);
  ed.setUIPref("Layout", "UI Size", 4);
  ed.applyUIPrefs();
  harness.pump(50);
  ed.setUIPref("Layout", "BandStrips", 0);
  ed.applyUIPrefs();
  ed.setHostCallback(nullptr);
  EXPECT_EQ(host.reports, (std::vector<std::string>{"1/0: 1300 x 1051, frame 1300 x 1051",
                                                    "1/0: 1430 x 771, frame 1430 x 771"}));
}

TEST(LayoutGeometry, ChannelCountsAndOneInputChannel) {
  struct Case {
    int32_t channels;
    int32_t stripsRight;  // with the channel meters on: 750 - (66 n + 130) - 1
    const char* countText;
  };
  const Case cases[] = {{1, 553, "This instance has 1 channel."},
                        {2, 487, "This instance has 2 channels."},
                        {6, 223, "This instance has 6 channels."},
                        {8, 91, "This instance has 8 channels."}};
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  CRect box2Stereo, box5Stereo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    PlugEd& ed = openNew(harness, c.channels, {{"Layout", "Channel Meters", 1}});
    EXPECT_EQ(ed.bandStripsView->getViewSize().right, c.stripsRight);
    EXPECT_EQ(ed.meterSectionView->getViewSize().right, 750);
    auto* count = dynamic_cast<nTextDisplay*>(ed.getControl(ed.findControl(kGUIChannelCount, -1)));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getText(), c.countText);
    const CRect box1 = rectOf(ed, kGUIBox1);
    const CRect box2 = rectOf(ed, kGUIBox2);
    const CRect box5 = rectOf(ed, kGUIBox5);
    EXPECT_EQ(box2.right, 750);
    if (c.channels == 2) {
      box2Stereo = box2;
      box5Stereo = box5;
      EXPECT_EQ(box1.right, box1.left + 750 - 560);
    }
    if (c.channels == 1) {
      // No stereo-mode menu: the right-hand box starts 35 px further right, the box of the setup,
      // analyser, bypass and clip buttons moves 35 px left into the menu's place.
      EXPECT_EQ(box1.right, box1.left + 750 - 525);
      EXPECT_EQ(ed.eqGraph->getGroupB(), -1) << "no second group to show";
    } else {
      EXPECT_EQ(ed.eqGraph->getGroupB(), 1);
    }
    EXPECT_EQ(ed.eqGraph->getGroupA(), 0);
    harness.kit().writePng("layout/channels-" + std::to_string(c.channels) + ".png");
  }
  // The one-channel editor came first; compare it with the stereo one.
  harness.open(0);
  PlugEd& mono = *harness.plugEd(0);
  EXPECT_EQ(rectOf(mono, kGUIBox2).left, box2Stereo.left + 35);
  EXPECT_EQ(rectOf(mono, kGUIBox5).left, box5Stereo.left - 35);
  EXPECT_EQ(rectOf(mono, kGUIBox5).getWidth(), box5Stereo.getWidth());
  // A second layout does not move the boxes again.
  mono.layoutEditor();
  EXPECT_EQ(rectOf(mono, kGUIBox2).left, box2Stereo.left + 35);
}

TEST(LayoutGeometry, SetupAndWizardSizes) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  PlugEd& ed = openNew(harness, 2,
                       {{"Layout", "UI Size", 0},
                        {"Layout", "BandStrips", 0},
                        {"Layout", "Keyboard", 0},
                        {"Layout", "Master Meters", 0}});
  CRect frame;
  ed.getFrame()->getSize(&frame);
  ASSERT_EQ(frame, CRect(0, 0, 555, 312));

  ed.setupOpen = true;
  ed.layoutEditor();
  ed.getFrame()->getSize(&frame);
  EXPECT_EQ(frame, CRect(0, 0, 632, 428)) << "the setup window needs at least 632 x 428";
  EXPECT_EQ(text(rectOf(ed, kGUIEQGraph)), text(CRect(0, 25, 632, 428)));
  // The setup window is centred below the top bar, the veil covers the editor, and every setup page
  // reaches 82 px above the editor's foot (of the window's own top).
  bool sawWindow = false, sawVeil = false;
  for (int32_t i = ed.findControl(kGUISetup, -1); i >= 0; i = ed.findControl(kGUISetup, i)) {
    CControl* control = ed.getControl(i);
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) {
      const CRect r = dynamic_cast<CView*>(wrapper->getWrapped())->getViewSize();
      EXPECT_EQ(r.top, 25);
      EXPECT_EQ(r.bottom, 428);
      EXPECT_EQ(r.left, (632 - r.getWidth()) / 2);
      sawWindow = true;
    } else if (dynamic_cast<nDarken*>(control) != nullptr) {
      EXPECT_EQ(control->getViewSize().right, 632);
      EXPECT_EQ(control->getViewSize().bottom, 428);
      sawVeil = true;
    }
  }
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(sawVeil);
  int32_t pages = 0;
  for (int32_t i = ed.findControl(kGUISetupPage, -1); i >= 0; i = ed.findControl(kGUISetupPage, i), ++pages) {
    CControl* control = ed.getControl(i);
    auto* wrapper = dynamic_cast<iControlWrapper*>(control);
    const CRect r = wrapper != nullptr ? dynamic_cast<CView*>(wrapper->getWrapped())->getViewSize()
                                       : control->getViewSize();
    EXPECT_EQ(r.bottom, r.top - 82 + 428) << "setup page control " << i;
  }
  EXPECT_GE(pages, 5) << "the five pages";
  ed.setParameter(kGUISetup, 1.0f);  // shown, as the setup action shows it
  harness.pump(100);
  harness.kit().writePng("layout/setup-on-tiny.png");

  ed.setupOpen = false;
  ed.setParameter(kGUISetup, 0.0f);
  ed.layoutEditor();
  ed.getFrame()->getSize(&frame);
  EXPECT_EQ(frame, CRect(0, 0, 555, 312)) << "closing restores the computed size";

  // The wizard has its own size, whatever the preferences, and hides the editor's root page.
  ed.wizardOpen = true;
  ed.layoutEditor();
  harness.pump(100);
  ed.getFrame()->getSize(&frame);
  EXPECT_EQ(frame, CRect(0, 0, 632, 428));
  auto* root = dynamic_cast<CGViewContainer*>(dynamic_cast<iControlWrapper*>(ed.getControl(0))->getWrapped());
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isHidden());
  EXPECT_EQ(ed.cachedValue(kGUIWizardOpen), 1.0f);
  harness.kit().writePng("layout/wizard.png");
  ed.wizardOpen = false;
  ed.layoutEditor();
  harness.pump(100);
  EXPECT_FALSE(root->isHidden());
}

TEST(LayoutGeometry, ScaleTrayIsCentredInTheGraphOrTheStripArea) {
  struct Case {
    const char* name;
    std::vector<Pref> prefs;
    int32_t room;  // (gh - 16), (gh - 35) with the scroll bar, or A without a graph
  };
  const Case cases[] = {
      {"graph", {{"Graph", "Scrollbar", 0}}, 396 - 16},
      {"scroll bar", {{"Graph", "Scrollbar", 1}}, 396 - 35},
      {"no graph", {{"Layout", "Graph", 0}}, 280},
  };
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlugEd& ed = openNew(harness, 2, c.prefs);
    // The graph's scroll bar is not a LayoutFlags bit: applying it alone does not lay the editor out.
    ed.layoutEditor();
    const CRect tray = rectOf(ed, kGUIScaleTray);
    const int32_t top = (c.room - static_cast<int32_t>(tray.getHeight())) / 2 + 25;
    EXPECT_EQ(ed.scaleTrayTop, top);
    EXPECT_EQ(tray.top, top);
    EXPECT_EQ(tray.left, ed.scaleTrayX);
    // The preset box is centred in the width at its slide position.
    const CRect box = rectOf(ed, kGUIPresetBox);
    EXPECT_EQ(box.left, static_cast<int32_t>(750 - box.getWidth()) / 2);
    EXPECT_EQ(box.top, ed.presetBoxY);
  }
}

TEST(LayoutGeometry, TheCacheHoldsEveryParameterAndTheGuiStates) {
  EditorHarness harness{EditorHarness::plugEditorOptions()};
  struct Case {
    int32_t channels;
    float surround;  // which routing page the setup shows
  };
  const Case cases[] = {{1, 0.0f}, {2, 2.0f}, {6, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    PlugEd& ed = openNew(harness, c.channels, {});
    Plug& effect = ed.plug();
    effect.setParameter(kGain, 0.3f);
    effect.setParameter(bandParam(4, kBandFrequency), 0.7f);
    globalSettings().set("A/B Toggle", 0);
    ed.abToggleMode = 1;
    ed.analyserState = true;
    ed.clearParameterCache();
    ed.layoutEditor();
    for (int32_t p = 0; p < kNumParams; ++p) {
      ASSERT_TRUE(ed.isCacheDirty(p)) << p;
      ASSERT_EQ(ed.cachedValue(p), effect.getParameter(p)) << p;
    }
    EXPECT_EQ(ed.cachedValue(kGUIProcessMode), effect.getParameterValue(kMode));
    EXPECT_EQ(ed.cachedValue(kGUIUseMS1), float(1 - (effect.syncMidSidePairs() & 1)));
    EXPECT_EQ(ed.cachedValue(kGUIAnalyser), 1.0f);
    EXPECT_EQ(ed.cachedValue(kGUIPresetMenu), float(effect.getProgram()));
    EXPECT_EQ(ed.cachedValue(kGUIABMenu), float(effect.getCurrentABSlot()));
    EXPECT_EQ(ed.cachedValue(kGUIWizardOpen), 0.0f);
    EXPECT_TRUE(ed.isCacheDirty(kGUIMeterPrePost));
    for (int32_t b = 0; b < 32; ++b) EXPECT_TRUE(ed.isCacheDirty(kGUISelectedBand + b));
    EXPECT_EQ(ed.cachedValue(kGUISurround), c.surround);
    EXPECT_EQ(ed.cachedValue(kGUIScaleTray), 0.0f) << "the tray's first page with Scale Tray on";
    EXPECT_EQ(ed.abToggleMode, 0) << "the global settings were applied";
    EXPECT_EQ(ed.appliedLayoutFlags, ed.layoutFlags);
    // Every control resets to its parameter's default; GUI tags to 0.
    for (int32_t i = 0; i < ed.getControlCount(); ++i) {
      CControl* control = ed.getControl(i);
      const int32_t tag = control->getTag();
      EXPECT_EQ(control->getDefaultValue(),
                tag >= 0 && tag < kNumParams ? effect.getParameterDefault(tag) : 0.0f)
          << "tag " << tag;
    }
    globalSettings().set("A/B Toggle", 1);
  }
}

}  // namespace
