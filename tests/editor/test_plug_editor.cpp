// The equaliser's editor through the editor harness: its value cache, the refresh throttle, the slides,
// updateControls's side effects by parameter kind, the rebuilds and pop-ups, hover routing, close and
// reopen, destruction while open, the wizard on a first run, work posted from other threads, and that
// setParameter allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "core/Parameters.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/COptionMenu.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/TypeButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"
#include "ui/views/PhaseGraph.h"

// ---- counting operator new, armed only on the thread that asks ------------------------------------------
namespace {
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
  if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too, so what the image cache makes with it is freed by the delete below.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size != 0 ? size : 1);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

// A kit control that counts the values it is given.
class CountingControl : public CControl {
 public:
  CountingControl(const CRect& r, int32_t tag) : CControl(r, nullptr, tag) {}
  void setValue(float v) override {
    values.push_back(v);
    CControl::setValue(v);
  }
  void draw(CDrawContext*) override {}
  std::vector<float> values;
};

// PlugEd noting its layout passes.
class ProbeEd : public PlugEd {
 public:
  using PlugEd::PlugEd;
  void layoutEditor() override { ++layouts; }
  int32_t bandColour(int32_t band) override { return 0x00FF8040 + band; }
  int layouts = 0;
};

constexpr const char* kLayout =
    "<ui><COnOffButton tag=kGUIPresetBox x=0 y=-29 width=100 height=50/>"
    "<COnOffButton tag=kGUIScaleTray x=-116 y=40 width=116 height=60/>"
    "<COptionMenu tag=kGUIPresetMenu x=300 y=300 width=80 height=16/></ui>";

EditorHarness::Options probeOptions(bool firstRun = false) {
  EditorHarness::Options options = EditorHarness::plugEditorOptions(firstRun);
  options.layout = kLayout;
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<ProbeEd>(effect);
  };
  return options;
}

class PlugEdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    ed().refreshRate = 50;  // one tick per 20 ms
    harness.pump(100);      // the first rebuilds and flags settle
  }
  ProbeEd& ed() { return *static_cast<ProbeEd*>(harness.plugEd()); }
  template <class View>
  View* add(View* v) {
    return harness.addView(v);
  }
  CountingControl* counter(int32_t tag) { return add(new CountingControl(CRect(600, 400, 610, 410), tag)); }
  // Runs idle until one refresh tick has passed.
  void tick() { harness.pump(20); }

  EditorHarness harness{probeOptions()};
};

TEST(PlugEdArithmetic, SlidesStepTowardsTheirTargetAndStopThere) {
  struct Case {
    int32_t from, to, step;
    std::vector<int32_t> path;
  };
  const Case cases[] = {
      {-29, 25, 10, {-19, -9, 1, 11, 21, 25}},
      {-116, 0, 20, {-96, -76, -56, -36, -16, 0}},
      {25, -29, 10, {15, 5, -5, -15, -25, -29}},
      {7, 7, 10, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> path;
    for (int32_t at = c.from; at != c.to;) path.push_back(at = slideStep(at, c.to, c.step));
    EXPECT_EQ(path, c.path) << c.from << " -> " << c.to;
  }
}

TEST(PlugEdArithmetic, MeterFadeRectFollowsTheLayoutFlags) {
  const CRect section(500, 240, 560, 472);
  struct Case {
    uint32_t flags;
    int32_t width;
    CRect expected;
  };
  const Case cases[] = {
      {0x6DEB, 60, CRect(480, 240, 524, 240 + 197)},
      // knob strips, nothing extra: 41 + 3 x 63 + 8 + 2 = 240
      {0x0003, 60, CRect(480, 240, 524, 240 + 240 - 13)},
      {0x6DE9, 60, CRect(0, 0, 0, 0)},                // strips hidden
      {0x6DEB, 0, CRect(0, 0, 0, 0)},                 // no section width
      {0x7DEB, 60, CRect(0, 0, 0, 0)},                // By Graph with the graph
      {0x7DEA, 60, CRect(480, 240, 524, 240 + 197)},  // By Graph without the graph
  };
  for (const Case& c : cases)
    EXPECT_EQ(meterFadeRect(c.flags, c.width, section), c.expected) << std::hex << c.flags;
}

TEST(PlugEdArithmetic, SmallMasterMetersShowTheLargerMagnitudeFirst) {
  struct Case {
    float m0, m1;
    uint32_t flags;
    float shown;
  };
  const Case cases[] = {{0.2f, -0.5f, 0x10, -0.5f},
                        {0.2f, -0.5f, 0x0, 0.2f},
                        {-0.7f, 0.5f, 0x10, -0.7f},
                        {0.5f, 0.5f, 0x1F, 0.5f}};
  for (const Case& c : cases)
    EXPECT_EQ(firstMasterMeterLevel(c.m0, c.m1, c.flags), c.shown) << c.m0 << "," << c.m1;
}

TEST(PlugEdArithmetic, RefreshTicksCountRateTimesSeconds) {
  EXPECT_EQ(refreshTick(30, 0), 0);
  EXPECT_EQ(refreshTick(30, 33), 0);
  EXPECT_EQ(refreshTick(30, 34), 1);
  EXPECT_EQ(refreshTick(50, 1000), 50);
  EXPECT_EQ(refreshTick(10, 0xFFFFFFFFu), 42949672);
}

TEST_F(PlugEdTest, TwoValuesBetweenIdlesApplyOnlyTheSecondOnce) {
  CountingControl* gain = counter(kGain);
  ed().setParameter(kGain, 0.25f);
  ed().setParameter(kGain, 0.75f);
  EXPECT_TRUE(ed().isCacheDirty(kGain));
  tick();
  EXPECT_EQ(gain->values, std::vector<float>{0.75f});
  EXPECT_FALSE(ed().isCacheDirty(kGain));
  tick();
  EXPECT_EQ(gain->values.size(), 1u);
}

TEST_F(PlugEdTest, IndicesOutsideTheCacheAreIgnored) {
  for (int32_t index : {-1, PlugEd::kCacheSize, 100000}) {
    ed().setParameter(index, 1.0f);
    EXPECT_FALSE(ed().isCacheDirty(index));
    EXPECT_EQ(ed().cachedValue(index), 0.0f);
  }
  ed().setParameter(PlugEd::kCacheSize - 1, 0.5f);
  EXPECT_TRUE(ed().isCacheDirty(PlugEd::kCacheSize - 1));
}

TEST_F(PlugEdTest, AboutThirtyUpdatesPerSecondAtRefreshRateThirty) {
  ed().refreshRate = 30;
  CountingControl* gain = counter(kGain);
  for (int step = 0; step < 100; ++step) {
    ed().setParameter(kGain, static_cast<float>(step) / 100.0f);
    harness.pump(10);
  }
  EXPECT_GE(gain->values.size(), 29u);
  EXPECT_LE(gain->values.size(), 31u);
}

TEST_F(PlugEdTest, AUiSizeChangeRelayoutsBetweenTicks) {
  const int before = ed().layouts;
  ed().requestedUISize = 3;
  ed().idle();  // no clock movement: no tick
  EXPECT_EQ(ed().uiSize, 3);
  EXPECT_EQ(ed().layouts, before + 1);
  ed().idle();
  EXPECT_EQ(ed().layouts, before + 1);
}

TEST_F(PlugEdTest, PresetBoxAndScaleTraySlideOneStepPerTick) {
  ed().editorWidth = 760;
  ed().scaleTrayTop = 40;
  ed().presetBoxTargetY = 25;
  ed().scaleTrayTargetX = 0;
  std::vector<int32_t> box, tray;
  for (int t = 0; t < 7; ++t) {
    tick();
    box.push_back(static_cast<int32_t>(harness.control(kGUIPresetBox)->getViewSize().top));
    tray.push_back(static_cast<int32_t>(harness.control(kGUIScaleTray)->getViewSize().left));
  }
  EXPECT_EQ(box, (std::vector<int32_t>{-19, -9, 1, 11, 21, 25, 25}));
  EXPECT_EQ(tray, (std::vector<int32_t>{-96, -76, -56, -36, -16, 0, 0}));
  EXPECT_EQ(harness.control(kGUIPresetBox)->getViewSize(), CRect(330, 25, 430, 75));
  EXPECT_EQ(harness.control(kGUIScaleTray)->getViewSize(), CRect(0, 40, 116, 100));
}

TEST_F(PlugEdTest, BandStateRebuildsTheStripsOnlyWhenItSwitchesOnOrOff) {
  add(new CountingControl(CRect(600, 420, 610, 430), bandParam(0, kBandState)));
  struct Case {
    float from, to;
    bool rebuild;
  };
  const Case cases[] = {{0.0f, 0.5f, true}, {0.5f, 1.0f, false}, {1.0f, 0.0f, true}, {0.0f, 0.0f, false}};
  for (const Case& c : cases) {
    ed().updateControls(bandParam(0, kBandState), c.from);
    ed().stripsDirty = false;
    ed().updateControls(bandParam(0, kBandState), c.to);
    EXPECT_EQ(ed().stripsDirty, c.rebuild) << c.from << " -> " << c.to;
  }
}

TEST_F(PlugEdTest, UpdateControlsAppliesEachKindAsItsControlsExpect) {
  Plug& plug = harness.effect();
  CountingControl* subtype = counter(bandParam(2, kBandSubtype));
  CountingControl* groups = counter(bandParam(2, kBandGroups));
  CountingControl* irLength = counter(kIRLength);
  CountingControl* type = counter(bandParam(2, kBandType));

  const float subtypeValue = 0.5f;
  ed().stripsDirty = false;
  ed().updateControls(bandParam(2, kBandSubtype), subtypeValue);
  EXPECT_EQ(subtype->values.back(), plug.normalisedToValue(bandParam(2, kBandSubtype), subtypeValue) - 1.0f);
  EXPECT_TRUE(ed().stripsDirty);

  ed().updateControls(bandParam(2, kBandGroups), 0.3f);
  EXPECT_TRUE(groups->values.empty());

  ed().redrawViews = false;
  ed().updateControls(kIRLength, 0.6f);
  EXPECT_EQ(irLength->values.back(), plug.normalisedToValue(kIRLength, 0.6f));
  EXPECT_TRUE(ed().redrawViews);

  ed().stripsDirty = false;
  ed().updateControls(bandParam(2, kBandType), 0.2f);
  EXPECT_EQ(type->values.back(), 0.2f);
  EXPECT_TRUE(ed().stripsDirty);

  ed().updateControls(kMode, 0.4f);
  EXPECT_TRUE(ed().isCacheDirty(kGUIProcessMode));
  EXPECT_EQ(ed().cachedValue(kGUIProcessMode), plug.normalisedToValue(kMode, 0.4f));

  ed().updateControls(kMsState, 0.0f);
  EXPECT_TRUE(ed().isCacheDirty(kGUIUseMS1));
  EXPECT_EQ(ed().cachedValue(kGUIUseMS1), static_cast<float>(1 - (plug.syncMidSidePairs() & 1)));
}

TEST_F(PlugEdTest, GroupsReachOnlyTheGroupMenusAndFrequencyTintsTheTypeButtonsOnce) {
  auto makeGroups = [&] {
    auto* m = new nGroupMenu(CRect(0, 0, 60, 16), &ed(), bandParam(3, kBandGroups), nullptr, nullptr, -1);
    for (const char* entry : {"Stereo", "-", "A", "B", "C"}) m->addEntry(entry);
    return m;
  };
  nGroupMenu* groups = add(makeGroups());
  std::unique_ptr<nGroupMenu> reference(makeGroups());
  const float before = groups->getValue();
  ed().updateControls(bandParam(3, kBandGroups), 5.0f / 7.0f);
  reference->setCheckedFromValue(5.0f / 7.0f);
  EXPECT_EQ(groups->getValueFromChecked(), reference->getValueFromChecked());
  EXPECT_NE(groups->getValueFromChecked(), std::unique_ptr<nGroupMenu>(makeGroups())->getValueFromChecked());
  EXPECT_EQ(groups->getValue(), before);

  auto* type =
      add(new CTypeButton(CRect(0, 20, 40, 40), &ed(), bandParam(3, kBandType), bandParam(3, kBandSubtype),
                          bandParam(3, kBandState), nullptr, nullptr, &harness.effect(), false, -1));
  ed().updateControls(bandParam(3, kBandFrequency), 0.5f);
  EXPECT_EQ(type->getColour(), mutedColour(0x00FF8040 + 3));
  type->setDirty(false);
  ed().updateControls(bandParam(3, kBandFrequency), 0.6f);
  EXPECT_FALSE(type->isDirty());
}

TEST_F(PlugEdTest, PhaseGraphIsEditableOnlyInMode1WithIRPhase4) {
  Plug& plug = harness.effect();
  auto* phase = add(new PhaseGraph(CRect(0, 100, 200, 200), kGUIPhaseGraph, &ed(), &plug, nullptr, nullptr));
  ed().phaseGraph = phase;
  auto normalised = [&](int32_t index, float units) {
    // Search the taper for the normalised value that gives these units.
    for (int i = 0; i <= 1000; ++i)
      if (plug.normalisedToValue(index, i / 1000.0f) == units) return i / 1000.0f;
    return -1.0f;
  };
  struct Case {
    float mode, irPhase;
    bool editable;
  };
  for (const Case& c : {Case{1, 4, true}, Case{0, 4, false}, Case{1, 3, false}}) {
    const float m = normalised(kMode, c.mode), p = normalised(kIRPhase, c.irPhase);
    ASSERT_GE(m, 0.0f);
    ASSERT_GE(p, 0.0f);
    plug.setParameter(kMode, m);
    plug.setParameter(kIRPhase, p);
    tick();
    EXPECT_EQ(phase->isPhaseEditable(), c.editable) << c.mode << "/" << c.irPhase;
  }
}

TEST_F(PlugEdTest, UndoAndRedoButtonsFollowTheHistory) {
  Plug& plug = harness.effect();
  auto* undo = add(new nKickButton(CRect(0, 0, 10, 10), &ed(), kGUIUndo, 10, nullptr));
  auto* redo = add(new nKickButton(CRect(10, 0, 20, 10), &ed(), kGUIRedo, 10, nullptr));
  ed().updateControls(kGain, plug.getParameter(kGain));
  EXPECT_EQ(undo->isEnabled(), plug.canUndo());
  EXPECT_EQ(redo->isEnabled(), plug.canRedo());
  plug.beginEdit(kGain);
  plug.setParameterAutomated(kGain, 0.9f);
  plug.endEdit(kGain);
  ASSERT_TRUE(plug.canUndo());
  tick();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(redo->isEnabled(), plug.canRedo());
}

TEST_F(PlugEdTest, RebuildsWaitWhileAPopupIsOpen) {
  auto* strips = add(new bandStrips(CRect(0, 300, 200, 400), &harness.frame(), &harness.effect(), &ed()));
  ed().bandStripsView = strips;
  auto* menu = dynamic_cast<COptionMenu*>(harness.control(kGUIPresetMenu));
  ASSERT_NE(menu, nullptr);
  menu->addEntry("One");
  menu->addEntry("Two");
  harness.kit().click(310, 305);
  ASSERT_NE(harness.kit().popup(), nullptr);
  ed().stripsDirty = true;
  harness.pump(100);
  EXPECT_EQ(strips->rebuildCalls(), 0);
  EXPECT_TRUE(ed().stripsDirty);
  ASSERT_TRUE(harness.kit().cancelMenu());
  tick();
  EXPECT_EQ(strips->rebuildCalls(), 1);
  EXPECT_FALSE(ed().stripsDirty);
}

TEST_F(PlugEdTest, StripRebuildKeepsTheOrderAndStoresItInTheProgram) {
  auto* strips = add(new bandStrips(CRect(0, 300, 200, 400), &harness.frame(), &harness.effect(), &ed()));
  ed().bandStripsView = strips;
  // Only bands in use have strips; the order keeps them as given.
  for (int32_t b = 0; b < kMaxBands; ++b)
    harness.effect().setParameter(bandParam(b, kBandState), b == 4 || b == 2 ? 1.0f : 0.0f);
  ed().bandOrder.fill(-1);
  ed().bandOrder[0] = 4;
  ed().bandOrder[1] = 2;
  ed().bandOrderCount = 2;
  ed().stripsDirty = true;
  tick();
  EXPECT_EQ(ed().bandOrderCount, 2);
  const auto stored = harness.effect().getBandOrder(harness.effect().getProgram());
  EXPECT_EQ(stored[0], 4);
  EXPECT_EQ(stored[1], 2);
  EXPECT_EQ(stored[2], -1);
  EXPECT_EQ(stored[31], -1);
}

TEST_F(PlugEdTest, MetersFollowTheRenderedSignalWithPeakHoldAndClipLight) {
  auto* section =
      add(new meterSection(CRect(500, 240, 560, 472), &harness.frame(), &harness.effect(), &ed(), 15));
  CountingControl* clip = counter(kGUIClip);
  ed().meterSectionView = section;
  ed().metersDirty = true;
  tick();
  // The rebuild made the master and the channel group; the editor found the master's two-bar meter.
  EXPECT_EQ(section->getNbViews(), 2);
  nVU* vu = ed().vuMeter;
  ASSERT_NE(vu, nullptr);
  EXPECT_TRUE(section->isChild(vu, true));

  // A block far over full scale: the meters rise and the clip flag is raised.
  std::vector<float> left(512, 1.5f), right(512, -1.5f), outL(512), outR(512);
  float* in[] = {left.data(), right.data()};
  float* out[] = {outL.data(), outR.data()};
  harness.effect().processReplacing(in, out, 512);
  const int64_t wall = harness.services().wallClockSeconds;
  tick();
  EXPECT_GT(vu->getPeakA(), 0.0f);
  EXPECT_EQ(vu->getHoldUntil(), wall + kMeterHoldSeconds);
  EXPECT_EQ(vu->getChannelCount(), 2);
  EXPECT_EQ(clip->values, std::vector<float>{1.0f});
  tick();
  EXPECT_EQ(clip->values.size(), 1u);  // turned on once; it stays on until the user clears it
}

TEST_F(PlugEdTest, HoverGoesToThePhaseGraphOnlyWhileSetupIsOpen) {
  auto* eq = add(new EQGraph(CRect(0, 0, 200, 100), kGUIEQGraph, &ed(), &harness.effect(), nullptr, nullptr));
  auto* phase = add(
      new PhaseGraph(CRect(0, 100, 200, 200), kGUIPhaseGraph, &ed(), &harness.effect(), nullptr, nullptr));
  ed().eqGraph = eq;
  ed().phaseGraph = phase;
  tick();
  EXPECT_GT(eq->trackHoverCalls(), 0);
  EXPECT_EQ(phase->trackHoverCalls(), 0);
  const int eqCalls = eq->trackHoverCalls();
  ed().setupOpen = true;
  tick();
  EXPECT_EQ(eq->trackHoverCalls(), eqCalls);
  EXPECT_GT(phase->trackHoverCalls(), 0);
}

TEST_F(PlugEdTest, CloseAndReopenClearSelectionAndCacheButKeepSlidesAndOrder) {
  ed().selectionMask = 0x5;
  ed().stickySelection = 0x4;
  ed().presetBoxY = 11;
  ed().presetBoxTargetY = 11;
  ed().bandOrder[0] = 7;
  ed().bandOrderCount = 1;
  ed().setParameter(kGain, 0.5f);
  harness.close();
  EXPECT_EQ(ed().selectionMask, 0u);
  EXPECT_EQ(ed().stickySelection, 0u);
  EXPECT_FALSE(ed().isCacheDirty(kGain));
  EXPECT_EQ(ed().eqGraph, nullptr);
  ASSERT_TRUE(harness.open());
  EXPECT_EQ(ed().presetBoxY, 11);
  EXPECT_EQ(ed().bandOrder[0], 7);
  EXPECT_EQ(ed().bandOrderCount, 1);
  EXPECT_EQ(ed().visitedABMask, 1 << harness.effect().getCurrentABSlot());
}

TEST_F(PlugEdTest, WorkPostedFromAnotherThreadRunsAtTheNextIdleInOrder) {
  std::vector<int> ran;
  ed().postToUiThread([&] { ran.push_back(0); });
  EXPECT_EQ(ran, std::vector<int>{0});  // on the UI thread at once
  std::thread other([&] {
    for (int i = 1; i <= 3; ++i) ed().postToUiThread([&ran, i] { ran.push_back(i); });
  });
  other.join();
  EXPECT_EQ(ran.size(), 1u);
  ed().idle();  // even between ticks
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(PlugEdTest, SetParameterAllocatesNothing) {
  allocations = 0;
  std::thread other([&] {
    countAllocations = true;
    for (int i = 0; i < 2000; ++i) ed().setParameter(i % 800 - 20, 0.5f);
    countAllocations = false;
  });
  other.join();
  EXPECT_EQ(allocations.load(), 0);
}

TEST(PlugEdLifecycle, AnEffectBuiltWithoutDefaultBankOpensOnTheWizard) {
  EditorHarness harness{EditorHarness::plugEditorOptions(true)};
  harness.addEffect();
  ASSERT_NE(harness.plugEd(), nullptr);
  EXPECT_TRUE(harness.plugEd()->wizardOpen);
}

TEST(PlugEdLifecycle, WithADefaultBankTheWizardStaysShut) {
  EditorHarness harness{EditorHarness::plugEditorOptions(false)};
  harness.addEffect();
  ASSERT_NE(harness.plugEd(), nullptr);
  EXPECT_FALSE(harness.plugEd()->wizardOpen);
}

TEST(PlugEdLifecycle, DestroyingAnOpenEditorIsClean) {
  EditorHarness harness{probeOptions()};
  registerPlugEditorFactory(&makePlugEditor);
  {
    auto plug = std::make_unique<Plug>(plugtest::Host::callback());
    auto* ed = dynamic_cast<PlugEd*>(plug->getEditor());
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->open(nullptr));
    auto* eq = new EQGraph(CRect(0, 0, 200, 100), kGUIEQGraph, ed, plug.get(), nullptr, nullptr);
    ed->getFrame()->addView(eq);
    ed->afterBuild();
    ed->eqGraph = eq;
    ed->setParameter(kGain, 0.3f);
    plug.reset();
  }
  registerPlugEditorFactory(nullptr);
}

}  // namespace
