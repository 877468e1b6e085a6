// The editor's control dispatch through the editor harness: linked band edits by kind, band selection and
// the views that show it, channel pair links, the alternate scale and shift drags, the menu parameters,
// the reset frequencies, and that every edit gesture the editor causes in the host is closed once, with
// one undo step per band moved. The host's balance check runs after every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "support/EditorHarness.h"
#include "ui/editor/LinkedGestures.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/Menus.h"
#include "ui/views/EQGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// A control a test sets to any tag and value, reporting to the editor as the kit's controls do.
class Probe : public CControl {
 public:
  Probe(const CRect& r, CControlListener* listener) : CControl(r, listener, 0) {}
  void draw(CDrawContext*) override {}
};

uint64_t bits(std::initializer_list<int32_t> bands) {
  uint64_t mask = 0;
  for (const int32_t b : bands) mask |= uint64_t{1} << b;
  return mask;
}

class LinkedEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(channels());
    ASSERT_TRUE(harness.open());
    harness.pump(100);
    probe = harness.addView(new Probe(CRect(740, 460, 750, 470), &ed()));
    // Every band on, Peak, and nothing selected: each case sets what it needs.
    for (int32_t b = 0; b < kMaxBands; ++b) setUnits(bandParam(b, kBandState), 2);
    harness.host().calls.clear();
  }
  void TearDown() override { EXPECT_TRUE(harness.gesturesBalanced()); }
  virtual int32_t channels() const { return 2; }

  PlugEd& ed() { return *harness.plugEd(); }
  Plug& fx() { return harness.effect(); }
  // The host's delivery of a value in the record's plain units.
  void setUnits(int32_t index, float units) {
    fx().setParameter(index, fx().PlugBase::valueToNormalised(index, units));
  }
  float units(int32_t index) { return fx().getParameterValue(index); }
  float plainNormal(int32_t index, float units) { return fx().PlugBase::valueToNormalised(index, units); }
  void select(std::initializer_list<int32_t> bands) {
    ed().selectionMask = ed().stickySelection = bits(bands);
  }
  // One edit inside its own gesture, as a kit control makes it.
  void edit(int32_t tag, float v) {
    probe->setTag(tag);
    probe->beginEdit();
    probe->setValue(v);
    ed().valueChanged(probe);
    probe->endEdit();
  }
  // An edit that comes without a gesture (a hover report, a graph's message).
  void report(int32_t tag, float v) {
    probe->setTag(tag);
    probe->setValue(v);
    ed().valueChanged(probe);
  }
  // The stand-in views that show the selection.
  void addSelectionViews() {
    eq = harness.addView(new EQGraph(CRect(0, 0, 200, 100), kGUIEQGraph, &ed(), &fx(), nullptr, nullptr));
    phase = harness.addView(
        new PhaseGraph(CRect(0, 100, 200, 200), kGUIPhaseGraph, &ed(), &fx(), nullptr, nullptr));
    keys = harness.addView(
        new nKeyboard(CRect(0, 200, 200, 230), &ed(), kGUIKeyboard, &fx(), kGUISelectedBand, 32, nullptr));
    ed().eqGraph = eq;
    ed().phaseGraph = phase;
    ed().keyboard = keys;
  }
  void expectViewsShow(uint64_t mask) {
    EXPECT_EQ(eq->getSelectionMask(), mask);
    EXPECT_EQ(phase->getSelectionMask(), mask);
    EXPECT_EQ(keys->getSelectionMask(), mask);
  }
  std::size_t automations() { return harness.host().count(kHostAutomate); }

  EditorHarness harness{EditorHarness::plugEditorOptions()};
  Probe* probe = nullptr;
  EQGraph* eq = nullptr;
  PhaseGraph* phase = nullptr;
  nKeyboard* keys = nullptr;
};

// ---- the gesture record ---------------------------------------------------------------------------

TEST(LinkedGestureRecord, RecordsEachLinkedParameterOnceAndClosesThemInIncreasingOrder) {
  LinkedGestures g;
  EXPECT_FALSE(g.note(96, 106)) << "nothing is noted without an open gesture";
  EXPECT_TRUE(g.open(96));
  EXPECT_FALSE(g.open(96)) << "a second begin records nothing new";
  for (const int32_t p : {136, 106, 136, 126}) EXPECT_TRUE(g.note(96, p));
  EXPECT_FALSE(g.note(96, 96)) << "the tag itself is closed by its own end";
  EXPECT_TRUE(g.holds(96));
  EXPECT_TRUE(g.holds(126));
  EXPECT_FALSE(g.holds(116));
  EXPECT_FALSE(g.hasSnapshot(96));
  g.markSnapshot(96);
  EXPECT_TRUE(g.hasSnapshot(96));
  EXPECT_EQ(g.close(96), (std::vector<int32_t>{106, 126, 136}));
  EXPECT_FALSE(g.holds(126));
  EXPECT_FALSE(g.hasSnapshot(96)) << "the next gesture takes its own snapshot";
  EXPECT_TRUE(g.close(96).empty());
}

// ---- linked band edits ----------------------------------------------------------------------------

// Band 3 edited with band 7 selected too; band 9 is never selected.
struct NumericCase {
  const char* what;
  int32_t kind;
  bool inUnits;  // values in the record's plain units, else normalised
  float from, to;
  float other, otherAfter;
};

TEST_F(LinkedEdits, GainPhaseQAndShiftMoveTheOtherSelectedBandsOnlyWhileTheEditedBandIsOn) {
  const NumericCase cases[] = {
      {"gain by ratio 1.5", kBandGain, true, 0.5f, 0.75f, -0.4f, -0.6f},
      {"gain from 0 by difference", kBandGain, true, 0.0f, 0.25f, -0.4f, -0.15f},
      {"gain clamped at the end of its range", kBandGain, true, 0.25f, 0.75f, 0.5f, 1.0f},
      {"phase by ratio 1.5", kBandPhase, true, 50.0f, 75.0f, -40.0f, -60.0f},
      {"phase from 0 by difference", kBandPhase, true, 0.0f, 25.0f, -40.0f, -15.0f},
      {"Q by difference", kBandQ, false, 0.4f, 0.5f, 0.3f, 0.4f},
      {"shift by difference, clamped", kBandShift, false, 0.5f, 0.6f, 0.95f, 1.0f},
  };
  struct Variant {
    const char* what;
    bool bandOn;
    bool otherSelected;
  };
  for (const NumericCase& c : cases) {
    for (const Variant& variant : {Variant{"selected, on", true, true}, Variant{"band 3 off", false, true},
                                   Variant{"band 7 not selected", true, false}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + variant.what);
      const int32_t tag = bandParam(3, c.kind), other = bandParam(7, c.kind), apart = bandParam(9, c.kind);
      auto set = [&](int32_t index, float value) {
        if (c.inUnits)
          setUnits(index, value);
        else
          fx().setParameter(index, value);
      };
      auto read = [&](int32_t index) { return c.inUnits ? units(index) : fx().getParameter(index); };
      set(tag, c.from);
      set(other, c.other);
      set(apart, c.other);
      setUnits(bandParam(3, kBandState), variant.bandOn ? 2 : 0);
      if (variant.otherSelected)
        select({3, 7});
      else
        select({3});
      edit(tag, c.inUnits ? plainNormal(tag, c.to) : c.to);
      const float tolerance = c.inUnits ? 2e-5f * (1.0f + std::fabs(c.to)) : 1e-6f;
      EXPECT_NEAR(read(tag), c.to, tolerance);
      const bool moves = variant.bandOn && variant.otherSelected;
      EXPECT_NEAR(read(other), moves ? c.otherAfter : c.other, tolerance);
      EXPECT_NEAR(read(apart), c.other, tolerance);
      EXPECT_TRUE(harness.gesturesBalanced());
    }
  }
}

TEST_F(LinkedEdits, FrequencyKeepsTheOffsetsFromTheDragsStartEvenAfterAClamp) {
  const int32_t tag = bandParam(1, kBandFrequency), other = bandParam(2, kBandFrequency);
  fx().setParameter(tag, 0.5f);
  fx().setParameter(other, 0.9f);
  fx().setParameter(bandParam(3, kBandFrequency), 0.2f);
  select({1, 2});
  probe->setTag(tag);
  probe->beginEdit();
  for (const float v : {0.7f, 0.45f}) {
    probe->setValue(v);
    ed().valueChanged(probe);
    if (v == 0.7f) {
      EXPECT_FLOAT_EQ(fx().getParameter(other), 1.0f) << "clamped at the top";
    }
  }
  EXPECT_NEAR(fx().getParameter(other), 0.85f, 1e-6) << "0.9 + (0.45 - 0.5), not 1.0 - 0.25";
  probe->endEdit();
  EXPECT_FLOAT_EQ(fx().getParameter(bandParam(3, kBandFrequency)), 0.2f);
}

TEST_F(LinkedEdits, AFrequencyBeginEditFillsTheSnapshotOfEveryBand) {
  for (int32_t b = 0; b < kMaxBands; ++b) fx().setParameter(bandParam(b, kBandFrequency), 0.01f * (b + 10));
  select({4, 5});
  ed().beginEdit(bandParam(4, kBandFrequency));
  for (int32_t b = 0; b < kMaxBands; ++b)
    EXPECT_FLOAT_EQ(ed().frequencySnapshot[static_cast<std::size_t>(b)], 0.01f * (b + 10)) << b;
  EXPECT_EQ(harness.host().openGestures(),
            (std::map<int32_t, int>{{bandParam(4, kBandFrequency), 1}, {bandParam(5, kBandFrequency), 1}}));
  ed().endEdit(bandParam(4, kBandFrequency));
}

TEST_F(LinkedEdits, SwitchingABandOffSwitchesTheOtherSelectedOffAndLeavesOnlyItSelected) {
  addSelectionViews();
  select({1, 2});
  edit(bandParam(1, kBandState), 0.0f);
  EXPECT_EQ(units(bandParam(1, kBandState)), 0.0f);
  EXPECT_EQ(units(bandParam(2, kBandState)), 0.0f);
  EXPECT_EQ(ed().selectionMask, bits({1}));
  expectViewsShow(bits({1}));

  // An off band edits nothing else.
  select({1, 2});
  setUnits(bandParam(2, kBandState), 1);
  edit(bandParam(1, kBandState), 1.0f);
  EXPECT_EQ(units(bandParam(1, kBandState)), 2.0f);
  EXPECT_EQ(units(bandParam(2, kBandState)), 1.0f);
}

TEST_F(LinkedEdits, StateGoesToTheOtherSelectedBandsAndAltSwapsBypassedAndOn) {
  struct Case {
    const char* what;
    CButtonState held;
    float expected[3];  // bands 2 (bypassed), 3 (on), 4 (off) afterwards, in units
  } cases[] = {
      {"plain", 0, {2, 2, 2}}, {"Alt", kAlt, {2, 1, 2}}, {"Alt with Shift", kAlt | kShift, {2, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUnits(bandParam(2, kBandState), 1);
    setUnits(bandParam(3, kBandState), 2);
    setUnits(bandParam(4, kBandState), 0);
    select({1, 2, 3, 4});
    harness.kit().move(745, 465, c.held);  // the frame reads the modifiers at that moment
    edit(bandParam(1, kBandState), 1.0f);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(units(bandParam(2 + i, kBandState)), c.expected[i]) << 2 + i;
    harness.kit().move(745, 465, 0);
  }
}

TEST_F(LinkedEdits, AnotherTypeResetsTheSubtypeAndTheSameTypeKeepsIt) {
  const int32_t type = bandParam(1, kBandType), subtype = bandParam(1, kBandSubtype);
  select({1, 2});
  setUnits(bandParam(2, kBandSubtype), 4);
  struct Step {
    float entry;
    float subtypeBefore, typeAfter, subtypeAfter;
  };
  setUnits(type, 1);  // Peak, stored as the definition's normalised 0
  for (const Step& s : {Step{0, 3, 1, 3}, Step{2, 3, 3, 1}, Step{2, 4, 3, 4}, Step{0, 4, 1, 1}}) {
    setUnits(subtype, s.subtypeBefore);
    edit(type, s.entry);
    EXPECT_EQ(units(type), s.typeAfter);
    EXPECT_EQ(units(subtype), s.subtypeAfter) << "entry " << s.entry;
  }
  EXPECT_EQ(units(bandParam(2, kBandType)), 1.0f) << "other bands keep their type";
  EXPECT_EQ(units(bandParam(2, kBandSubtype)), 4.0f);
}

TEST_F(LinkedEdits, SubtypeFollowsOnlyOnSelectedBandsOfTheSameType) {
  setUnits(bandParam(3, kBandType), 2);  // HPF among Peaks
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "band 1 on" : "band 1 off");
    for (int32_t b = 1; b <= 4; ++b) setUnits(bandParam(b, kBandSubtype), 1);
    setUnits(bandParam(1, kBandState), on ? 2 : 0);
    select({1, 2, 3});
    edit(bandParam(1, kBandSubtype), 2.0f);
    EXPECT_EQ(units(bandParam(1, kBandSubtype)), 3.0f);
    EXPECT_EQ(units(bandParam(2, kBandSubtype)), on ? 3.0f : 1.0f) << "same type, selected";
    EXPECT_EQ(units(bandParam(3, kBandSubtype)), 1.0f) << "another type";
    EXPECT_EQ(units(bandParam(4, kBandSubtype)), 1.0f) << "not selected";
  }
}

TEST_F(LinkedEdits, GroupsWithNothingCheckedTakeTheGraphsFirstShownGroup) {
  auto* menu = harness.addView(new nGroupMenu(CRect(600, 0, 660, 16), &ed(), bandParam(1, kBandGroups),
                                              nullptr, nullptr, kGUISelectedBand + 1));
  for (const char* entry : {"All", "-", "A", "B", "C"}) menu->addEntry(entry);
  eq = harness.addView(new EQGraph(CRect(0, 0, 200, 100), kGUIEQGraph, &ed(), &fx(), nullptr, nullptr));
  struct Case {
    const char* what;
    bool graph;
    int32_t groupA, groupB;
    float checked;  // the menu's ticks as a value
    float sent;
  } cases[] = {
      {"first shown group", true, 1, 2, 0.0f, 0.25f},
      {"no first group: the second", true, -1, 2, 0.0f, 0.125f},
      {"neither shown: every group", true, -1, -1, 0.0f, 1.0f},
      {"no graph", false, 1, 2, 0.0f, 0.0f},
      {"a checked group wins", true, 1, 2, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ed().eqGraph = c.graph ? eq : nullptr;
    eq->setGroupA(c.groupA);
    eq->setGroupB(c.groupB);
    menu->setCheckedFromValue(c.checked);
    select({1, 2});
    fx().setParameter(bandParam(2, kBandGroups), 0.75f);
    menu->beginEdit();
    ed().valueChanged(menu);
    menu->endEdit();
    EXPECT_FLOAT_EQ(fx().getParameter(bandParam(1, kBandGroups)), c.sent);
    EXPECT_FLOAT_EQ(fx().getParameter(bandParam(2, kBandGroups)), 0.75f) << "other bands are not touched";
  }
  edit(bandParam(1, kBandGroups), 0.0f);
  EXPECT_FLOAT_EQ(fx().getParameter(bandParam(1, kBandGroups)), 1.0f) << "any other control sends 1";
}

// ---- gestures ---------------------------------------------------------------------------------------

TEST_F(LinkedEdits, AGainDragEndsWithNoGestureOpenWhateverHappenedMidDragAndOneUndoStepPerBand) {
  fx().clearUndoHistory();
  const int32_t tag = bandParam(0, kBandGain);
  for (int32_t b = 0; b < 4; ++b) setUnits(bandParam(b, kBandGain), 0.2f);
  select({0, 1, 2});
  probe->setTag(tag);
  probe->beginEdit();
  auto drag = [&](float gain) {
    probe->setTag(tag);
    probe->setValue(plainNormal(tag, gain));
    ed().valueChanged(probe);
  };
  drag(0.3f);
  report(kGUISelectedBand + 3, 1.0f);  // a hover adds band 3
  drag(0.4f);
  EXPECT_NEAR(units(bandParam(3, kBandGain)), 0.2f * 4.0f / 3.0f, 1e-5);
  report(kGUISelectedBand + 3, 0.0f);     // and leaves again
  setUnits(bandParam(0, kBandState), 0);  // the host switches the dragged band off
  drag(0.5f);
  probe->setTag(tag);
  probe->endEdit();

  EXPECT_TRUE(harness.host().gesturesBalanced());
  std::vector<int32_t> steps;
  for (const UndoEntry& e : fx().getUndoStack()) steps.push_back(e.index);
  std::sort(steps.begin(), steps.end());
  EXPECT_EQ(steps, (std::vector<int32_t>{bandParam(0, kBandGain), bandParam(1, kBandGain),
                                         bandParam(2, kBandGain), bandParam(3, kBandGain)}));
}

TEST_F(LinkedEdits, TheEndClosesTheLinkedBandsInIncreasingOrderThenTheTag) {
  select({2, 5, 9});
  const int32_t tag = bandParam(5, kBandQ);
  edit(tag, 0.6f);
  std::vector<int32_t> ends;
  for (const auto& [opcode, index] : harness.host().edits())
    if (opcode == kHostEndEdit) ends.push_back(index);
  EXPECT_EQ(ends, (std::vector<int32_t>{bandParam(2, kBandQ), bandParam(9, kBandQ), tag}));
}

TEST_F(LinkedEdits, ASecondBeginOfAnOpenTagOpensNothingNew) {
  const int32_t tag = bandParam(0, kBandGain);
  select({0, 1});
  ed().beginEdit(tag);
  select({0, 1, 2});
  ed().beginEdit(tag);
  EXPECT_EQ(harness.host().openGestures(), (std::map<int32_t, int>{{tag, 1}, {bandParam(1, kBandGain), 1}}));
  ed().endEdit(tag);
  ed().endEdit(tag);
}

TEST_F(LinkedEdits, AnEditWithoutAGestureClosesWhatItsLinkedWritesOpenedAtOnce) {
  const int32_t tag = bandParam(0, kBandShift);
  select({0, 1, 2});
  report(tag, 0.7f);
  // The forwarded tag itself stays open until its next gesture, as the effect keeps automated writes.
  EXPECT_EQ(harness.host().openGestures(), (std::map<int32_t, int>{{tag, 1}}));
  EXPECT_NEAR(fx().getParameter(bandParam(2, kBandShift)), 0.7f, 1e-6);
  ed().beginEdit(tag);
  ed().endEdit(tag);
}

TEST_F(LinkedEdits, ValuesThatAreNotFiniteSendNothing) {
  addSelectionViews();
  select({0, 1});
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    for (const int32_t tag : {bandParam(0, kBandGain), bandParam(0, kBandState), int32_t{kChannel1Level},
                              int32_t{kGUISelectOnly}, int32_t{kGUISelectedBand + 4}, int32_t{kIRLength}}) {
      report(tag, bad);
    }
  }
  EXPECT_EQ(automations(), 0u);
  EXPECT_EQ(ed().selectionMask, bits({0, 1}));
  EXPECT_EQ(eq->getSelectionMask(), 0u);
}

// ---- selection ----------------------------------------------------------------------------------------

TEST_F(LinkedEdits, AHoverSelectsForItsDurationAndLeavesTheStickySelection) {
  addSelectionViews();
  select({2});
  report(kGUISelectedBand + 5, 1.0f);
  EXPECT_EQ(ed().selectionMask, bits({2, 5}));
  expectViewsShow(bits({2, 5}));
  EXPECT_EQ(ed().cachedValue(kGUISelectedBand + 5), 1.0f);
  report(kGUISelectedBand + 5, 0.0f);
  EXPECT_EQ(ed().selectionMask, bits({2}));
  expectViewsShow(bits({2}));
  EXPECT_EQ(ed().cachedValue(kGUISelectedBand + 5), 0.0f);
  // A hover leaving a sticky band keeps it.
  report(kGUISelectedBand + 2, 1.0f);
  report(kGUISelectedBand + 2, 0.0f);
  EXPECT_EQ(ed().selectionMask, bits({2}));
  EXPECT_EQ(ed().cachedValue(kGUISelectedBand + 2), 1.0f);
  EXPECT_EQ(automations(), 0u) << "selection is the editor's own";
}

TEST_F(LinkedEdits, SelectOnlyAndToggleReachTheViewsAndTheCache) {
  addSelectionViews();
  select({1, 4});
  report(kGUISelectOnly, 3.0f);
  EXPECT_EQ(ed().selectionMask, bits({3}));
  EXPECT_EQ(ed().stickySelection, bits({3}));
  expectViewsShow(bits({3}));
  for (int32_t b = 0; b < kMaxBands; ++b)
    EXPECT_EQ(ed().cachedValue(kGUISelectedBand + b), b == 3 ? 1.0f : 0.0f);

  report(kGUISelectToggle, 6.0f);
  EXPECT_EQ(ed().selectionMask, bits({3, 6}));
  EXPECT_EQ(ed().stickySelection, bits({3, 6}));
  expectViewsShow(bits({3, 6}));
  EXPECT_EQ(ed().cachedValue(kGUISelectedBand + 6), 1.0f);
  report(kGUISelectToggle, 3.0f);
  EXPECT_EQ(ed().selectionMask, bits({6}));
  EXPECT_EQ(ed().stickySelection, bits({6}));
  expectViewsShow(bits({6}));
  EXPECT_EQ(ed().cachedValue(kGUISelectedBand + 3), 0.0f);

  // A toggled band that a hover also holds goes with its sticky bit.
  report(kGUISelectedBand + 8, 1.0f);
  report(kGUISelectToggle, 8.0f);
  report(kGUISelectToggle, 8.0f);
  EXPECT_EQ(ed().selectionMask, bits({6}));
}

TEST_F(LinkedEdits, TheEmbeddedLayoutsGraphPhaseGraphAndKeyboardShowTheSelection) {
  ASSERT_NE(ed().eqGraph, nullptr);
  ASSERT_NE(ed().phaseGraph, nullptr);
  ASSERT_NE(ed().keyboard, nullptr);
  eq = ed().eqGraph;
  phase = ed().phaseGraph;
  keys = ed().keyboard;
  report(kGUISelectOnly, 5.0f);
  expectViewsShow(bits({5}));
  report(kGUISelectToggle, 30.0f);
  expectViewsShow(bits({5, 30}));
}

TEST_F(LinkedEdits, BandNumbersOutsideTheBandsChangeNothing) {
  addSelectionViews();
  select({1, 4});
  harness.pump(100);
  const auto reset = ed().resetFrequencies;
  for (const int32_t tag :
       {int32_t{kGUISelectOnly}, int32_t{kGUISelectToggle}, int32_t{kGUIReloadFreqDefault}}) {
    for (const float v : {-1.0f, 32.0f, 33.0f, 1000.0f, -0.5f}) {
      SCOPED_TRACE(std::to_string(tag) + " " + std::to_string(v));
      report(tag, v);
      EXPECT_EQ(ed().selectionMask, bits({1, 4}));
      EXPECT_EQ(ed().stickySelection, bits({1, 4}));
      EXPECT_EQ(eq->getSelectionMask(), 0u);
      EXPECT_EQ(ed().resetFrequencies, reset);
    }
  }
  for (int32_t b = 0; b < kMaxBands; ++b) EXPECT_FALSE(ed().isCacheDirty(kGUISelectedBand + b)) << b;
}

// ---- defaults and reset frequencies -----------------------------------------------------------------

TEST_F(LinkedEdits, BandFrequenciesResetToTheirCachedFrequencyOthersToTheirDefinition) {
  fx().setParameter(bandParam(3, kBandFrequency), 0.61f);
  fx().setParameter(bandParam(4, kBandFrequency), 0.42f);
  ed().cacheResetFrequencies();
  EXPECT_FLOAT_EQ(ed().getParameterDefault(bandParam(3, kBandFrequency)), 0.61f);
  EXPECT_FLOAT_EQ(ed().getParameterDefault(bandParam(4, kBandFrequency)), 0.42f);
  EXPECT_FLOAT_EQ(ed().getParameterDefault(kScale), fx().getParameterDefault(kScale));
  EXPECT_FLOAT_EQ(ed().getParameterDefault(bandParam(3, kBandGain)), 0.5f);

  fx().setParameter(bandParam(3, kBandFrequency), 0.3f);
  report(kGUIReloadFreqDefault, 3.0f);
  EXPECT_FLOAT_EQ(ed().getParameterDefault(bandParam(3, kBandFrequency)), 0.3f);
  fx().setParameter(bandParam(1, kBandFrequency), 0.9f);
  report(kGUIReloadFreqDefault, 33.0f);  // no band, though 33 & 31 is band 1
  EXPECT_FLOAT_EQ(ed().getParameterDefault(bandParam(1, kBandFrequency)), ed().resetFrequencies[1]);
  EXPECT_NE(ed().resetFrequencies[1], 0.9f);
  EXPECT_EQ(ed().controlModifierClicked(probe, kLButton | kAlt), 0);
}

// ---- channel links ------------------------------------------------------------------------------------

TEST_F(LinkedEdits, ALinkedPairFollowsAndAnUnlinkedPairStaysApart) {
  struct Case {
    const char* what;
    float link;  // the link button's value; -1: no button
    int32_t field;
    float from, partner, to, partnerAfter;
  } cases[] = {
      {"level by difference", 1, 0, 0.5f, 0.6f, 0.7f, 0.8f},
      {"level clamped", 1, 0, 0.5f, 0.9f, 0.7f, 1.0f},
      {"level clamped at 0", 1, 0, 0.5f, 0.1f, 0.2f, 0.0f},
      {"phase the same value", 1, 1, 0.0f, 0.0f, 1.0f, 1.0f},
      {"mute the same value", 1, 2, 0.0f, 0.0f, 1.0f, 1.0f},
      {"solo the same value", 1, 3, 1.0f, 1.0f, 0.0f, 0.0f},
      {"unlinked level", 0, 0, 0.5f, 0.6f, 0.7f, 0.6f},
      {"unlinked mute", 0, 2, 0.0f, 0.0f, 1.0f, 0.0f},
      {"no link button counts as linked", -1, 0, 0.5f, 0.6f, 0.7f, 0.8f},
  };
  Probe* link = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.link >= 0 && link == nullptr) {
      link = harness.addView(new Probe(CRect(720, 460, 730, 470), &ed()));
      link->setTag(kGUIChannel12Link);
      ed().afterBuild();
    }
    if (link != nullptr) link->setValue(c.link < 0 ? 1.0f : c.link);
    if (c.link < 0) {
      ASSERT_EQ(ed().getTagValue(kGUIChannel34Link), -1.0f);
    }
    // Channels 1 and 2 (or 3 and 4 for the pair without a button), the edit on the second of the pair.
    const int32_t pair = c.link < 0 ? 1 : 0;
    const int32_t tag = channelParam(2 * pair + 1, c.field), partner = channelParam(2 * pair, c.field);
    fx().setParameter(tag, c.from);
    fx().setParameter(partner, c.partner);
    edit(tag, c.to);
    EXPECT_FLOAT_EQ(fx().getParameter(tag), c.to);
    EXPECT_NEAR(fx().getParameter(partner), c.partnerAfter, 1e-6);
    EXPECT_TRUE(harness.gesturesBalanced());
  }
}

// ---- alternate scale and shift drags, menu parameters -------------------------------------------------

class AlternateDrags : public LinkedEdits {
 protected:
  void SetUp() override {
    LinkedEdits::SetUp();
    handle = new CBitmap(10, 20);
    // (300, 300)-(400, 320): the handle's left edge at 302 + 80 v.
    slider = harness.addView(new CEQHSlider(CRect(300, 300, 400, 320), &ed(), kScale, CPoint(2, 0), 80,
                                            handle, nullptr, nullptr, &ed()));
  }
  void TearDown() override {
    LinkedEdits::TearDown();
    handle->forget();
  }
  // A drag of the handle from value `from`: the press (with the buttons' modifiers), the slider at the
  // exact value `to` (pixels would round it), the release.
  void dragSlider(int32_t tag, float from, float to, CButtonState buttons) {
    slider->setTag(tag);
    ed().afterBuild();
    fx().setParameter(tag, from);
    slider->setValue(from);
    const CCoord x = 305 + 80 * from;
    harness.kit().down(x, 310, buttons);
    slider->setValue(to);
    ed().valueChanged(slider);
    harness.kit().up(x, 310, buttons);
  }
  float scaleNormal(float dB) { return (dB + 36.0f) / 72.0f; }
  CBitmap* handle = nullptr;
  CEQSlider* slider = nullptr;
};

TEST_F(AlternateDrags, AScaleDragKeepsEveryGainInDecibelsOrIsRefusedWhole) {
  struct Case {
    const char* what;
    CButtonState buttons;
    float toDB;
    float bandAfter;  // band 0's gain, unscaled
    float scaleAfter;
  } cases[] = {
      {"18 to 9 dB pushes 0.6 past 1: refused", kLButton | kAlt, 9, 0.6f, 18},
      {"18 to 24 dB", kLButton | kAlt, 24, 0.45f, 24},
      {"without the alternate drag", kLButton, 9, 0.6f, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUnits(bandParam(0, kBandGain), 0.6f);
    setUnits(bandParam(1, kBandGain), -0.2f);
    setUnits(bandParam(2, kBandGain), 0.0f);
    harness.host().calls.clear();
    dragSlider(kScale, scaleNormal(18), scaleNormal(c.toDB), c.buttons);
    EXPECT_NEAR(units(kScale), c.scaleAfter, 1e-3);
    EXPECT_NEAR(units(bandParam(0, kBandGain)), c.bandAfter, 1e-5);
    const float ratio = c.bandAfter / 0.6f;
    EXPECT_NEAR(units(bandParam(1, kBandGain)), -0.2f * ratio, 1e-5);
    EXPECT_EQ(units(bandParam(2, kBandGain)), 0.0f);
    EXPECT_TRUE(harness.gesturesBalanced());
    harness.pump(100);
    EXPECT_NEAR(slider->getValue(), fx().getParameter(kScale), 1e-6) << "the slider shows the scale in force";
  }
}

TEST_F(AlternateDrags, ARefusedScaleDragSendsNothingToTheHost) {
  setUnits(bandParam(0, kBandGain), 0.6f);
  fx().setParameter(kScale, scaleNormal(18));
  slider->setValue(scaleNormal(18));
  harness.host().calls.clear();
  const CCoord x = 305 + 80 * scaleNormal(18);
  harness.kit().drag(CPoint(x, 310), CPoint(x + 80 * (scaleNormal(9) - scaleNormal(18)), 310),
                     kLButton | kAlt, 1);
  EXPECT_EQ(automations(), 0u);
}

TEST_F(AlternateDrags, AShiftDragKeepsEveryBandsFrequencyInUse) {
  const float hz[] = {40.0f, 1000.0f, 9000.0f};
  for (const CButtonState buttons : {CButtonState{kLButton | kAlt}, CButtonState{kLButton}}) {
    SCOPED_TRACE(buttons);
    for (int32_t b = 0; b < 3; ++b) setUnits(bandParam(b, kBandFrequency), hz[b]);
    const float from = fx().PlugBase::valueToNormalised(kFShift, 100.0f);
    const float to = fx().PlugBase::valueToNormalised(kFShift, 150.0f);
    dragSlider(kFShift, from, to, buttons);
    const float shift = units(kFShift);
    EXPECT_NEAR(shift, 150.0f, 0.5f);
    for (int32_t b = 0; b < 3; ++b) {
      const float inUse = units(bandParam(b, kBandFrequency)) * shift * 0.01f;
      if (buttons & kAlt) {
        EXPECT_NEAR(inUse / hz[b], 1.0f, 1e-4) << b;
      } else {
        EXPECT_FLOAT_EQ(units(bandParam(b, kBandFrequency)), hz[b]) << "passed unchanged";
      }
    }
  }
}

TEST_F(LinkedEdits, MenuParametersSendTheirEntryIndexAsAValue) {
  const int32_t tags[] = {kParallel, kIRLength, kIRWindow, kIRPhase, kIRPad, kDPlusLen};
  for (const int32_t tag : tags) {
    SCOPED_TRACE(tag);
    edit(tag, 2.0f);
    EXPECT_EQ(units(tag), 2.0f);
    EXPECT_FLOAT_EQ(fx().getParameter(tag), fx().valueToNormalised(tag, 2.0f));
  }
}

}  // namespace
