// The editor's GUI tag actions through the editor harness: every row of the tag table with its visible
// result (editor fields, cache entries, the effect, the views' stand-ins), the press rule of momentary
// buttons, missing views, the A/B toggle in its three modes, the analyser sources' instance names, the
// host's click query, and the analyser button showing the analyser's state whoever switches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/Parameters.h"
#include "platform/gui/CButtons.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/EQGraph.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// PlugEd noting the layout passes and preference applications the rows ask for.
class ProbeEd : public PlugEd {
 public:
  using PlugEd::PlugEd;
  void layoutEditor() override { ++layouts; }
  void applyUIPrefs() override {
    ++uiPrefsApplied;
    PlugEd::applyUIPrefs();
  }
  void afterBuild() override {
    ++rebuilds;
    PlugEd::afterBuild();
  }
  void setParameter(int32_t index, float value) override {
    if (index == kGUIInstancesChanged) ++instanceNotices;
    PlugEd::setParameter(index, value);
  }
  int layouts = 0;
  int uiPrefsApplied = 0;
  int rebuilds = 0;
  int instanceNotices = 0;
};

// A graph whose panel names band 3's Gain in its left half.
class PanelGraph : public EQGraph {
 public:
  using EQGraph::EQGraph;
  int32_t getPanelParameterAt(int32_t x, int32_t) override {
    return x < getViewSize().left + getViewSize().getWidth() / 2 ? bandParam(2, kBandGain) : -1;
  }
};

// A phase graph hovering over band 4.
class HoverPhaseGraph : public PhaseGraph {
 public:
  using PhaseGraph::PhaseGraph;
  int32_t getHoveredParameter() override { return bandParam(3, kBandPhase); }
};

constexpr const char* kLayout =
    "<ui><COnOffButton tag=kGUISetup x=0 y=0 width=10 height=10/>"
    "<COnOffButton tag=kGain x=20 y=0 width=10 height=10/></ui>";

EditorHarness::Options probeOptions() {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.layout = kLayout;
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<ProbeEd>(effect);
  };
  return options;
}

// One effect with its open editor; controls made in code send the tags.
class GuiTags : public ::testing::Test {
 public:
  void SetUp() override { start(2); }
  void start(int32_t channels) {
    harness.reset();
    harness = std::make_unique<EditorHarness>(probeOptions());
    harness->addEffect(channels);
    ASSERT_TRUE(harness->open());
    harness->host().calls.clear();
  }
  ProbeEd& ed() { return *static_cast<ProbeEd*>(harness->plugEd()); }
  Plug& plug() { return harness->effect(); }

  // The control's edit as the control reports it: a momentary button or an ordinary one.
  void send(int32_t tag, float value, bool momentary = false) {
    CControl* control =
        momentary ? static_cast<CControl*>(new CKickButton(CRect(0, 0, 10, 10), &ed(), tag, nullptr))
                  : static_cast<CControl*>(new COnOffButton(CRect(0, 0, 10, 10), &ed(), tag));
    control->setValue(value);
    ed().valueChanged(control);
    control->forget();
  }
  EQGraph* addGraph() {
    auto* graph = harness->addView(
        new EQGraph(CRect(100, 100, 300, 200), kGUIEQGraph, &ed(), &plug(), nullptr, nullptr));
    ed().eqGraph = graph;
    return graph;
  }
  PhaseGraph* addPhaseGraph() {
    auto* graph = harness->addView(
        new PhaseGraph(CRect(100, 220, 300, 300), kGUIPhaseGraph, &ed(), &plug(), nullptr, nullptr));
    ed().phaseGraph = graph;
    return graph;
  }

  std::unique_ptr<EditorHarness> harness;
};

struct Row {
  const char* what;
  int32_t tag;
  float value;
  bool momentary;
  std::function<void(GuiTags&)> before;
  std::function<void(GuiTags&)> check;
};

class GuiTagTable : public GuiTags {};

TEST_F(GuiTagTable, EveryRowHasItsVisibleResult) {
  const std::vector<Row> rows = {
      {"process mode to the impulse-response processing", kGUIProcessMode, 1.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.plug().getParameterValue(kMode), 1.0f); }},
      {"analyser on", kGUIAnalyser, 1.0f, false, [](GuiTags& t) { t.addGraph()->setDirty(false); },
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().analyserState);
         EXPECT_TRUE(t.ed().eqGraph->isAnalyserOn());
         EXPECT_TRUE(t.ed().eqGraph->isDirty());
       }},
      {"analyser without a graph: nothing switches, and the tag's controls show it off", kGUIAnalyser, 1.0f,
       false, [](GuiTags& t) { t.ed().clearParameterCache(); },
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().analyserState);
         EXPECT_TRUE(t.ed().isCacheDirty(kGUIAnalyser));
         EXPECT_EQ(t.ed().cachedValue(kGUIAnalyser), 0.0f);
       }},
      {"setup opens from a press", kGUISetup, 1.0f, true, nullptr,
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().setupOpen);
         EXPECT_EQ(t.ed().layouts, 1);
         EXPECT_EQ(t.harness->control(kGUISetup)->getValue(), 1.0f);
       }},
      {"setup toggles from any other control's value", kGUISetup, 0.0f, false,
       [](GuiTags& t) { t.ed().setupOpen = true; },
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().setupOpen);
         EXPECT_EQ(t.ed().layouts, 1);
         EXPECT_EQ(t.harness->control(kGUISetup)->getValue(), 0.0f);
       }},
      {"setup ignores a release", kGUISetup, 0.0f, true, nullptr,
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().setupOpen);
         EXPECT_EQ(t.ed().layouts, 0);
         EXPECT_FALSE(t.ed().isCacheDirty(kGUISetup));
       }},
      {"preset box opens", kGUIPresetPage, 1.0f, true, nullptr,
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().presetBoxOpen);
         EXPECT_EQ(t.ed().presetBoxTargetY, 25);
         EXPECT_EQ(t.ed().cachedValue(kGUIPresetPage), 1.0f);
       }},
      {"preset box closes", kGUIPresetPage, 1.0f, true, [](GuiTags& t) { t.ed().presetBoxOpen = true; },
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().presetBoxOpen);
         EXPECT_EQ(t.ed().presetBoxTargetY, -29);
         EXPECT_EQ(t.ed().cachedValue(kGUIPresetPage), 0.0f);
         EXPECT_TRUE(t.ed().isCacheDirty(kGUIPresetPage));
       }},
      {"preset box ignores a release", kGUIPresetPage, 0.0f, true, nullptr,
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().presetBoxOpen);
         EXPECT_EQ(t.ed().presetBoxTargetY, -29);
       }},
      {"scale tray opens", kGUIOpenScaleTray, 1.0f, true, nullptr,
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().scaleTrayOpen);
         EXPECT_EQ(t.ed().scaleTrayTargetX, 0);
         EXPECT_EQ(t.ed().cachedValue(kGUIOpenScaleTray), 1.0f);
       }},
      {"scale tray closes from an ordinary control", kGUIOpenScaleTray, 0.0f, false,
       [](GuiTags& t) { t.ed().scaleTrayOpen = true; },
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().scaleTrayOpen);
         EXPECT_EQ(t.ed().scaleTrayTargetX, -116);
       }},
      {"scale tray ignores a release", kGUIOpenScaleTray, 0.0f, true, nullptr,
       [](GuiTags& t) { EXPECT_FALSE(t.ed().scaleTrayOpen); }},
      {"undo, and the redo button follows", kGUIUndo, 1.0f, false,
       [](GuiTags& t) {
         t.harness->addView(new nKickButton(CRect(40, 0, 50, 10), &t.ed(), kGUIRedo, 10, nullptr));
         static_cast<nKickButton*>(t.harness->control(kGUIRedo))->setEnabled(false);
         t.plug().beginEdit(kGain);
         t.plug().setParameterAutomated(kGain, 0.75f);
         t.plug().endEdit(kGain);
       },
       [](GuiTags& t) {
         EXPECT_FLOAT_EQ(t.plug().getParameter(kGain), 0.5f);
         EXPECT_TRUE(t.plug().canRedo());
         EXPECT_TRUE(static_cast<nKickButton*>(t.harness->control(kGUIRedo))->isEnabled());
       }},
      {"undo's release changes nothing", kGUIUndo, 0.0f, false,
       [](GuiTags& t) {
         t.plug().beginEdit(kGain);
         t.plug().setParameterAutomated(kGain, 0.75f);
         t.plug().endEdit(kGain);
       },
       [](GuiTags& t) { EXPECT_FLOAT_EQ(t.plug().getParameter(kGain), 0.75f); }},
      {"redo", kGUIRedo, 1.0f, false,
       [](GuiTags& t) {
         t.plug().beginEdit(kGain);
         t.plug().setParameterAutomated(kGain, 0.75f);
         t.plug().endEdit(kGain);
         t.plug().undo();
       },
       [](GuiTags& t) {
         EXPECT_FLOAT_EQ(t.plug().getParameter(kGain), 0.75f);
         EXPECT_FALSE(t.plug().canRedo());
       }},
      {"A/B slot chosen", kGUIABMenu, 3.0f, false, [](GuiTags& t) { t.ed().visitedABMask = 1; },
       [](GuiTags& t) {
         EXPECT_EQ(t.plug().getCurrentABSlot(), 3);
         EXPECT_EQ(t.ed().visitedABMask, 0b1001);
         EXPECT_EQ(t.ed().lastAB, 0);
       }},
      {"A/B entry past the slots", kGUIABMenu, 8.0f, false, [](GuiTags& t) { t.ed().visitedABMask = 1; },
       [](GuiTags& t) {
         EXPECT_EQ(t.plug().getCurrentABSlot(), 0);
         EXPECT_EQ(t.ed().visitedABMask, 1);
         EXPECT_EQ(t.ed().lastAB, 1);
       }},
      {"A/B entry not a number", kGUIABMenu, std::numeric_limits<float>::quiet_NaN(), false, nullptr,
       [](GuiTags& t) {
         EXPECT_EQ(t.plug().getCurrentABSlot(), 0);
         EXPECT_EQ(t.ed().lastAB, 1);
       }},
      {"copy to slot 5", kGUICopyTo, 5.0f, false, [](GuiTags& t) { t.plug().setParameter(kGain, 0.625f); },
       [](GuiTags& t) {
         EXPECT_EQ(t.plug().getABSlotRecord(5).values[kGain], 0.625f);
         EXPECT_EQ(t.plug().getCurrentABSlot(), 0);
       }},
      {"meters before the equaliser", kGUIMeterPrePost, 1.0f, false, nullptr,
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().prePost);
         EXPECT_EQ(t.ed().cachedValue(kGUIMeterPrePost), 1.0f);
         EXPECT_TRUE(t.plug().getMeterPrePost());
       }},
      {"global settings applied again", kGUIPrefsChange, 1.0f, false,
       [](GuiTags&) { globalSettings().set("A/B Toggle", 2); },
       [](GuiTags& t) { EXPECT_EQ(t.ed().abToggleMode, 2); }},
      {"clip light reset", kGUIClip, 1.0f, false, [](GuiTags& t) { t.plug().setClipFlag(true); },
       [](GuiTags& t) {
         EXPECT_FALSE(t.plug().getClipFlag());
         EXPECT_EQ(t.ed().cachedValue(kGUIClip), 0.0f);
         EXPECT_TRUE(t.ed().isCacheDirty(kGUIClip));
       }},
      {"setup page", kGUISetupPage, 2.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.ed().cachedValue(kGUISetupPage), 2.0f); }},
      {"strips recreated", kGUIStripsChanged, 1.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.ed().rebuilds, 1); }},
      {"meters recreated", kGUIMeterSection, 1.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.ed().rebuilds, 1); }},
      {"UI preferences applied", kGUIUIPrefsChange, 1.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.ed().uiPrefsApplied, 1); }},
      {"mid/side on the first pair", kGUIUseMS1, 0.0f, false, nullptr,
       [](GuiTags& t) { EXPECT_EQ(t.plug().syncMidSidePairs() & 1, 1); }},
      {"left/right on the first pair", kGUIUseMS1, 1.0f, false,
       [](GuiTags& t) { t.plug().setMidSidePairs(1); },
       [](GuiTags& t) { EXPECT_EQ(t.plug().syncMidSidePairs() & 1, 0); }},
      {"second graph group", kGUIStereoMode2, 4.0f, false, [](GuiTags& t) { t.addGraph(); },
       [](GuiTags& t) { EXPECT_EQ(t.ed().eqGraph->getGroupB(), 2); }},
      {"second graph group none", kGUIStereoMode2, 1.0f, false,
       [](GuiTags& t) { t.addGraph()->setGroupB(3); },
       [](GuiTags& t) { EXPECT_EQ(t.ed().eqGraph->getGroupB(), -1); }},
      {"instances changed", kGUIInstancesChanged, 1.0f, false, [](GuiTags& t) { t.addGraph(); },
       [](GuiTags& t) { EXPECT_EQ(t.ed().eqGraph->dropVanishedSourcesCalls(), 1); }},
      {"preset mask: equaliser part cleared", kGUIPresetEQ, 0.0f, false,
       [](GuiTags& t) { t.plug().setPresetLoadMask(7); },
       [](GuiTags& t) { EXPECT_EQ(t.plug().getPresetLoadMask(), 6); }},
      {"preset mask: processing part set", kGUIPresetDSP, 1.0f, false,
       [](GuiTags& t) { t.plug().setPresetLoadMask(0); },
       [](GuiTags& t) { EXPECT_EQ(t.plug().getPresetLoadMask(), 2); }},
      {"preset mask: UI part set", kGUIPresetUI, 1.0f, false,
       [](GuiTags& t) { t.plug().setPresetLoadMask(1); },
       [](GuiTags& t) { EXPECT_EQ(t.plug().getPresetLoadMask(), 5); }},
      {"strips to rebuild", kGUIPleaseRebuildStrips, 1.0f, false,
       [](GuiTags& t) { t.ed().stripsDirty = false; }, [](GuiTags& t) { EXPECT_TRUE(t.ed().stripsDirty); }},
      {"wizard opens", kGUIWizardOpen, 1.0f, false, nullptr,
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().wizardOpen);
         EXPECT_EQ(t.ed().layouts, 1);
       }},
      {"wizard already open", kGUIWizardOpen, 1.0f, false, [](GuiTags& t) { t.ed().wizardOpen = true; },
       [](GuiTags& t) {
         EXPECT_TRUE(t.ed().wizardOpen);
         EXPECT_EQ(t.ed().layouts, 0);
       }},
      {"wizard closes", kGUIWizardOpen, 0.0f, false, [](GuiTags& t) { t.ed().wizardOpen = true; },
       [](GuiTags& t) {
         EXPECT_FALSE(t.ed().wizardOpen);
         EXPECT_EQ(t.ed().layouts, 1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start(2);
    if (row.before) row.before(*this);
    ed().layouts = 0;
    ed().rebuilds = 0;
    ed().uiPrefsApplied = 0;
    send(row.tag, row.value, row.momentary);
    row.check(*this);
    EXPECT_TRUE(harness->gesturesBalanced());
  }
}

TEST_F(GuiTagTable, StereoModeEntriesShowTheGraphsGroups) {
  struct Case {
    int32_t channels;
    float entry;
    int32_t groupA, groupB, phaseGroup;  // -9: left as it was
  };
  const std::vector<Case> cases = {
      {2, 0.0f, 0, 1, 0},    {2, 2.0f, 0, -1, 0},   {2, 3.0f, -1, 1, 1},
      {2, 1.0f, -9, -9, -9}, {2, 4.0f, -9, -9, -9}, {6, 4.0f, 2, -9, 2},
      {6, 1.0f, -1, -9, -1}, {6, 2.0f, 0, -9, 0},   {6, std::numeric_limits<float>::infinity(), -9, -9, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, entry " << c.entry);
    start(c.channels);
    EQGraph* graph = addGraph();
    PhaseGraph* phase = addPhaseGraph();
    graph->setGroupA(7);
    graph->setGroupB(7);
    phase->setGroup(7);
    send(kGUIStereoMode, c.entry);
    EXPECT_EQ(graph->getGroupA(), c.groupA == -9 ? 7 : c.groupA);
    EXPECT_EQ(graph->getGroupB(), c.groupB == -9 ? 7 : c.groupB);
    EXPECT_EQ(phase->getGroup(), c.phaseGroup == -9 ? 7 : c.phaseGroup);
  }
}

TEST_F(GuiTagTable, RowsThatNeedAViewSkipItWhenMissing) {
  for (const int32_t tag :
       {kGUIStereoMode, kGUIAnalyser, kGUIStereoMode2, kGUIInstancesChanged, kGUIAnalyserUpdated}) {
    SCOPED_TRACE(tag);
    send(tag, 0.0f);
    send(tag, 3.0f);
  }
  EXPECT_FALSE(ed().analyserState);
  // The phase graph alone still follows the stereo mode.
  PhaseGraph* phase = addPhaseGraph();
  send(kGUIStereoMode, 3.0f);
  EXPECT_EQ(phase->getGroup(), 1);
  EXPECT_TRUE(harness->gesturesBalanced());
}

TEST_F(GuiTagTable, EditsOfParametersFromGuiTagsCloseTheirHostGesture) {
  // The control's own gesture is on its GUI tag, so nothing else would end the parameter's.
  ed().abToggleMode = 0;
  const std::size_t steps = plug().getUndoStack().size();
  send(kGUIProcessMode, 1.0f);
  send(kGUIABMenu, 2.0f);
  send(kGUIABMenuAlt, 1.0f);
  EXPECT_TRUE(harness->host().gesturesBalanced());
  // Each made one undo step of its own.
  const std::vector<UndoEntry> stack = plug().getUndoStack();
  ASSERT_EQ(stack.size(), steps + 3);
  EXPECT_EQ(stack[steps].index, kMode);
  EXPECT_EQ(stack[steps + 1].index, kABBank);
  EXPECT_EQ(stack[steps + 2].index, kABBank);
  EXPECT_EQ(plug().getCurrentABSlot(), 0);
}

// ---- A/B toggle ----------------------------------------------------------------------------------------

class ABToggle : public GuiTags {
 protected:
  void toggle() { send(kGUIABMenuAlt, 1.0f); }
  void choose(int32_t slot) { send(kGUIABMenu, static_cast<float>(slot)); }
  // Slots with a band on; every other slot holds only bands that are off. Slot 0 stays current.
  void fillSlots(std::vector<int32_t> withBands) {
    for (int32_t slot = kNumABSlots - 1; slot >= 0; --slot) {
      plug().loadABSlot(slot);
      const bool on = std::find(withBands.begin(), withBands.end(), slot) != withBands.end();
      for (int32_t b = 0; b < kMaxBands; ++b)
        plug().setParameter(bandParam(b, kBandState), on && b == slot ? 1.0f : 0.0f);
    }
    harness->host().calls.clear();
  }
  // Loads that reached the host: each reports every parameter, band 1's Gain among them.
  std::size_t hostLoads() const {
    std::size_t n = 0;
    for (const auto& [opcode, index] : harness->host().edits())
      n += opcode == kHostAutomate && index == bandParam(0, kBandGain);
    return n;
  }
};

TEST_F(ABToggle, Last2AlternatesTwoSlots) {
  ed().abToggleMode = 0;
  choose(2);
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    toggle();
    seen.push_back(plug().getCurrentABSlot());
    EXPECT_EQ(ed().cachedValue(kGUIABMenu), static_cast<float>(seen.back()));
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 0, 2}));
  EXPECT_TRUE(harness->gesturesBalanced());
}

TEST_F(ABToggle, VisitedCyclesTheVisitedSlotsUpwards) {
  ed().abToggleMode = 1;
  // Never visited anything else: stays.
  toggle();
  EXPECT_EQ(plug().getCurrentABSlot(), 0);
  choose(5);
  choose(3);
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    toggle();
    seen.push_back(plug().getCurrentABSlot());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{5, 0, 3, 5}));
  EXPECT_EQ(ed().visitedABMask, 0b101001);
}

TEST_F(ABToggle, NonemptySkipsEmptySlotsAndLoadsTheTargetAlone) {
  ed().abToggleMode = 2;
  plug().setABNotify(true);
  fillSlots({0, 4, 6});
  toggle();
  EXPECT_EQ(plug().getCurrentABSlot(), 4);
  EXPECT_EQ(hostLoads(), 1u) << "the skipped slots 1 to 3 must not be loaded";
  EXPECT_NE(plug().getParameterValue(bandParam(4, kBandState)), 0.0f);
  harness->host().calls.clear();
  toggle();
  EXPECT_EQ(plug().getCurrentABSlot(), 6);
  EXPECT_EQ(hostLoads(), 1u);
  harness->host().calls.clear();
  toggle();  // 7 is empty; round to 0
  EXPECT_EQ(plug().getCurrentABSlot(), 0);
  EXPECT_EQ(hostLoads(), 1u);
  EXPECT_EQ(ed().lastAB, 6);
  EXPECT_TRUE(harness->gesturesBalanced());
}

TEST_F(ABToggle, NonemptyStaysAndLoadsNothingWhenEveryOtherSlotIsEmpty) {
  ed().abToggleMode = 2;
  plug().setABNotify(true);
  fillSlots({0});
  toggle();
  EXPECT_EQ(plug().getCurrentABSlot(), 0);
  EXPECT_EQ(hostLoads(), 0u);
  EXPECT_EQ(ed().cachedValue(kGUIABMenu), 0.0f);
  EXPECT_TRUE(harness->gesturesBalanced());
}

// ---- analyser sources -----------------------------------------------------------------------------------

TEST_F(GuiTags, AnalyserSourcesStoreTheirInstancesNames) {
  harness->addEffect();
  harness->addEffect();
  harness->effect(2).setInstanceName("Drums");
  harness->effect(1).setInstanceName("Bass");
  EQGraph* graph = addGraph();
  graph->setPrimarySource((2 << 8) | 1);  // the second other instance's channel 2
  graph->setSecondarySource(1);           // this instance
  graph->setAnalyserType(3);
  ed().analyserSourceInst2 = "stale";
  send(kGUIAnalyserUpdated, 1.0f);
  EXPECT_EQ(ed().analyserSourceChn1, (2 << 8) | 1);
  EXPECT_EQ(ed().analyserSourceChn2, 1);
  EXPECT_EQ(ed().analyserType, 3);
  EXPECT_EQ(ed().analyserSourceInst1, "Drums");
  EXPECT_EQ(ed().analyserSourceInst2, "");

  // A vanished instance and no source at all keep the stored names.
  graph->setPrimarySource(5 << 8);
  graph->setSecondarySource(-1);
  ed().analyserSourceInst2 = "Bass";
  send(kGUIAnalyserUpdated, 1.0f);
  EXPECT_EQ(ed().analyserSourceChn1, 5 << 8);
  EXPECT_EQ(ed().analyserSourceChn2, -1);
  EXPECT_EQ(ed().analyserSourceInst1, "Drums");
  EXPECT_EQ(ed().analyserSourceInst2, "Bass");
}

TEST_F(GuiTags, EditorSettingsChangesAdvanceTheStateVersion) {
  // The host may be handed bytes made at an unchanged version.
  addGraph();
  for (const int32_t tag : {kGUIAnalyser, kGUIMeterPrePost, kGUIAnalyserUpdated, kGUIABMenuAlt}) {
    SCOPED_TRACE(tag);
    const uint64_t before = plug().getStateVersion();
    send(tag, 1.0f);
    EXPECT_GT(plug().getStateVersion(), before);
  }
}

// ---- the host's click query -----------------------------------------------------------------------------

TEST_F(GuiTags, TagAtNamesTheControlOrTheGraphsBandParameter) {
  harness->addView(new PanelGraph(CRect(100, 100, 300, 200), kGUIEQGraph, &ed(), &plug(), nullptr, nullptr));
  ed().eqGraph = dynamic_cast<EQGraph*>(harness->control(kGUIEQGraph));
  harness->addView(
      new HoverPhaseGraph(CRect(100, 220, 300, 300), kGUIPhaseGraph, &ed(), &plug(), nullptr, nullptr));
  ed().phaseGraph = dynamic_cast<PhaseGraph*>(harness->control(kGUIPhaseGraph));
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t tag;
  };
  const std::vector<Case> cases = {
      {"an ordinary control", 25, 5, kGain},
      {"a band handle", 150, 150, bandParam(2, kBandGain)},
      {"the graph away from a band", 250, 150, -1},
      {"the phase graph's band", 200, 250, bandParam(3, kBandPhase)},
      {"no control", 60, 60, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t tag = -7;
    ed().getTagAt(c.x, c.y, tag);
    EXPECT_EQ(tag, c.tag);
  }
  // Without the graphs' pointers their own tags are told.
  ed().eqGraph = nullptr;
  ed().phaseGraph = nullptr;
  int32_t tag = -1;
  ed().getTagAt(150, 150, tag);
  EXPECT_EQ(tag, kGUIEQGraph);
}

// ---- the analyser button ---------------------------------------------------------------------------------

// The real editor and layout, noting every report that reaches the editor by tag.
class ReportingEd : public PlugEd {
 public:
  using PlugEd::PlugEd;
  void valueChanged(CControl* control) override {
    if (control != nullptr) ++reports[control->getTag()];
    PlugEd::valueChanged(control);
  }
  std::map<int32_t, int> reports;
};

// Whether the button shows the analyser's state: its value, the graph, and its face, which is the skin's
// image of that state wherever the skin is opaque (the two images are 19 rows apart, off above on).
::testing::AssertionResult showsAnalyser(EditorHarness& harness, bool on) {
  PlugEd& ed = *harness.plugEd();
  auto* button = dynamic_cast<nAnalyserButton*>(harness.control(kGUIAnalyser));
  if (button == nullptr || ed.eqGraph == nullptr)
    return ::testing::AssertionFailure() << "no button or graph";
  if (ed.eqGraph->isAnalyserOn() != on) return ::testing::AssertionFailure() << "the graph disagrees";
  if (button->getValue() != (on ? 1.0f : 0.0f))
    return ::testing::AssertionFailure() << "the button's value is " << button->getValue();
  CDIB* skin = getBitmap(800);
  if (skin == nullptr || skin->getWidth() != 76 || skin->getHeight() != 38)
    return ::testing::AssertionFailure() << "skin 800 is not two 76 x 19 images";
  const std::vector<uint32_t> face = harness.kit().pixels(button->getFrameRect());
  if (face.size() != 76u * 19u) return ::testing::AssertionFailure() << "the button lies outside the frame";
  int compared = 0;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 76; ++x) {
      const uint8_t* p = skin->getBits() + (y + (on ? 19 : 0)) * skin->getStride() + 4 * x;
      if (p[3] != 255) continue;
      const uint32_t expected = testsupport::opaque(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
      if (face[std::size_t(y * 76 + x)] != expected)
        return ::testing::AssertionFailure()
               << "the face differs from the " << (on ? "on" : "off") << " image at " << x << ", " << y;
      ++compared;
    }
  if (compared < 76 * 19 / 2) return ::testing::AssertionFailure() << "too few opaque pixels: " << compared;
  return ::testing::AssertionSuccess();
}

TEST(AnalyserButton, ShowsTheAnalyserWhoeverSwitchesItAndReportsNothingItself) {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<ReportingEd>(effect);
  };
  EditorHarness harness(options);
  testsupport::HarnessEffect& effect = harness.addEffect(2);
  auto& ed = *static_cast<ReportingEd*>(harness.plugEd());
  // Two states as a project stores them, the analyser on and off.
  auto stateWith = [&](bool on) {
    ed.analyserState = on;
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, false);
    EXPECT_GT(size, 0);
    return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
  };
  std::vector<char> stateOn = stateWith(true);
  std::vector<char> stateOff = stateWith(false);
  auto load = [&](std::vector<char>& state) {
    ASSERT_GT(effect.setChunk(state.data(), int32_t(state.size()), false), 0);
    harness.pump(100);
  };
  // What the host sends under the button's tag: a control of that tag reporting its value.
  int sent = 0;
  auto hostSends = [&](float value) {
    auto* control = new CControl(CRect(0, 0, 1, 1), &ed, kGUIAnalyser);
    control->setValue(value);
    ed.valueChanged(control);
    control->forget();
    ++sent;
    harness.pump(100);
  };
  auto clickButton = [&] {
    const CRect r = harness.control(kGUIAnalyser)->getFrameRect();
    harness.kit().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ++sent;
    harness.pump(100);
  };

  load(stateOn);
  ASSERT_TRUE(harness.open());
  harness.pump(100);
  EXPECT_TRUE(showsAnalyser(harness, true)) << "opened with the stored state on";
  hostSends(0.0f);
  EXPECT_TRUE(showsAnalyser(harness, false)) << "the host switched it off";
  hostSends(1.0f);
  EXPECT_TRUE(showsAnalyser(harness, true)) << "the host switched it on";
  load(stateOff);
  EXPECT_TRUE(showsAnalyser(harness, false)) << "a state with it off loaded";
  load(stateOn);
  EXPECT_TRUE(showsAnalyser(harness, true)) << "a state with it on loaded";
  ed.setUIPref("Layout", "Channel Meters", 1);
  ed.applyUIPrefs();
  harness.pump(100);
  EXPECT_TRUE(showsAnalyser(harness, true)) << "a preference laid the editor out again";
  clickButton();
  EXPECT_TRUE(showsAnalyser(harness, false)) << "its own click switched it off";
  clickButton();
  EXPECT_TRUE(showsAnalyser(harness, true)) << "its own click switched it on";
  harness.close();
  ASSERT_TRUE(harness.open());
  harness.pump(100);
  EXPECT_TRUE(showsAnalyser(harness, true)) << "opened again with it on";
  hostSends(0.0f);
  EXPECT_TRUE(showsAnalyser(harness, false)) << "the host switched it off after a reopen";

  // Only the reports made above reached the editor: showing the state reports nothing.
  EXPECT_EQ(ed.reports[kGUIAnalyser], sent);
  EXPECT_EQ(ed.reports[kGUIAnalyserUpdated], 0);
  EXPECT_TRUE(harness.gesturesBalanced());
}

}  // namespace
