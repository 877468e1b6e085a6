// The meter section in the whole editor: the registry after rebuilds, the meter mode after a rebuild, the
// controls reaching the effect, the meters following rendered audio, and the ballistics through the chain
// (effect at 48 kHz, editor idle on the harness's clock, the master readout and the two-bar meter) against
// IEC 60268-10's return times, with the integration figures on tone bursts printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "platform/gui/CButtons.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/Containers.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 48000.0f;
constexpr int kBlock = 480;  // 10 ms, one harness step

EditorHarness::Options meterEditorOptions() {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.layout = "<ui><COnOffButton tag=kGUIPresetBox x=0 y=-29 width=100 height=50/></ui>";
  return options;
}

// Renders `blocks` 10 ms blocks of a sine (the right channel at `right` times the left's amplitude), the
// host's clock stepping with them; `phase` counts the samples rendered.
void renderTone(EditorHarness& harness, Plug& effect, long& phase, int blocks, double hz, double amplitude,
                double right = 1.0) {
  std::vector<float> left(kBlock), rightIn(kBlock), outL(kBlock), outR(kBlock);
  float* in[] = {left.data(), rightIn.data()};
  float* out[] = {outL.data(), outR.data()};
  for (int b = 0; b < blocks; ++b) {
    for (int k = 0; k < kBlock; ++k) {
      const double v = amplitude * std::sin(2.0 * kPi * hz * double(phase++) / kRate);
      left[static_cast<std::size_t>(k)] = static_cast<float>(v);
      rightIn[static_cast<std::size_t>(k)] = static_cast<float>(v * right);
    }
    effect.processReplacing(in, out, kBlock);
    harness.pump(10);
  }
}

class MeterSectionEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.addEffect(2);
    effect().setSampleRate(kRate);
    effect().resume();
    ASSERT_TRUE(harness.open());
    harness.pump(100);
    section = harness.addView(
        new meterSection(CRect(100, 0, 760, 472), &harness.frame(), &effect(), &ed(), ed().layoutFlags));
    ed().meterSectionView = section;
    // Channel meters and the large master group, through the preferences (the layout places the section).
    showMeters(1, 2);
  }
  void showMeters(int32_t channelMeters, int32_t masterMeters) {
    ed().setUIPref("Layout", "Channel Meters", channelMeters);
    ed().setUIPref("Layout", "Master Meters", masterMeters);
    ed().setUIPref("Misc", "Refresh Rate", 3);  // 50 a second: a refresh every second step of the clock
    ed().applyUIPrefs();
    rebuild();
  }
  Plug& effect() { return harness.effect(); }
  PlugEd& ed() { return *harness.plugEd(); }
  void rebuild() {
    ed().metersDirty = true;
    harness.pump(40);
  }
  // Every registered control lies in the frame's tree (none is a released one).
  void expectRegistryInTheTree() {
    for (int32_t i = 0; i < ed().getControlCount(); ++i)
      if (CControl* c = ed().getControl(i); c != nullptr && dynamic_cast<iControlWrapper*>(c) == nullptr) {
        EXPECT_TRUE(harness.frame().isChild(c, true)) << "registered control " << i << " tag " << c->getTag();
      }
  }
  int32_t registered(int32_t tag) {
    int32_t n = 0;
    for (int32_t i = ed().findControl(tag, -1); i >= 0; i = ed().findControl(tag, i)) ++n;
    return n;
  }
  // A control of a group by tag and class, and where its centre lies in the frame.
  template <class T>
  T* find(int32_t groupTag, int32_t tag) {
    for (int32_t g = 0; g < section->getNbViews(); ++g) {
      auto* group = dynamic_cast<CViewContainer*>(section->getView(g));
      if (group == nullptr || dynamic_cast<nPage*>(group)->getTag() != groupTag) continue;
      for (int32_t i = 0; i < group->getNbViews(); ++i)
        if (auto* c = dynamic_cast<T*>(group->getView(i)); c != nullptr && c->getTag() == tag) return c;
    }
    return nullptr;
  }
  CPoint centreInFrame(CView* view) {
    CRect r = view->getViewSize();
    CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (CView* parent = view->getParentView(); parent != nullptr && parent != &harness.frame();
         parent = parent->getParentView())
      p.offset(parent->getViewSize().left, parent->getViewSize().top);
    return p;
  }
  void render(int blocks, double hz, double amplitude, double right = 1.0) {
    renderTone(harness, effect(), phase, blocks, hz, amplitude, right);
  }

  EditorHarness harness{meterEditorOptions()};
  meterSection* section = nullptr;
  long phase = 0;
};

TEST_F(MeterSectionEditorTest, TheRegistryHoldsTheNewControlsOnly) {
  auto* vu = find<nVU>(kMasterMetersTag, kGUIVU);
  ASSERT_NE(vu, nullptr);
  EXPECT_EQ(ed().vuMeter, vu);
  EXPECT_EQ(ed().getControl(ed().findControl(kGUIVU, -1)), vu);
  EXPECT_EQ(registered(kGUIChannel1Meter), 2);  // the thin meter and its readout
  EXPECT_EQ(registered(kGUIChannel12Link), 1);
  expectRegistryInTheTree();

  // The next rebuild (here to the small master group) leaves no released control registered.
  ed().layoutFlags =
      LayoutFlags::kChannelMeters | LayoutFlags::kMasterMeters | LayoutFlags::kSmallMasterMeters;
  section->setLayoutFlags(ed().layoutFlags);
  rebuild();
  EXPECT_EQ(registered(kGUIVU), 0);
  EXPECT_EQ(ed().vuMeter, nullptr);
  EXPECT_EQ(registered(kGUIMasterMeter1), 2);
  EXPECT_EQ(registered(kGUIChannel1Meter), 2);
  expectRegistryInTheTree();
  // Feeding the meters afterwards touches only live controls (ASan).
  render(5, 1000.0, 0.5);
}

TEST_F(MeterSectionEditorTest, AfterARebuildOnlyTheTwoBarMeterTakesTheMeterMode) {
  ed().setUIPref("Meters", "Scale", 3);  // "K-20"
  ed().applyUIPrefs();
  rebuild();
  ASSERT_NE(ed().vuMeter, nullptr);
  EXPECT_EQ(ed().vuMeter->getScaleOffset(), 20);
  for (int32_t c = 0; c < 2; ++c) {
    auto* thin = find<nMicroMeter>(kGroupMetersTag, kGUIChannel1Meter + c);
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->getScaleOffset(), 0) << "new thin meters stay at FS until the preferences apply again";
  }
  ed().applyUIPrefs();
  EXPECT_EQ(find<nMicroMeter>(kGroupMetersTag, kGUIChannel1Meter)->getScaleOffset(), 20);
}

TEST_F(MeterSectionEditorTest, TheControlsReachTheEffect) {
  auto& kit = harness.kit();
  // The first channel's fader: a drag up raises that channel's level.
  auto* fader = find<meterFader>(kGroupMetersTag, kChannel1Level);
  ASSERT_NE(fader, nullptr);
  const float before = effect().getParameter(kChannel1Level);
  EXPECT_EQ(fader->getValue(), before);
  CPoint handle = centreInFrame(fader);
  const CRect h = fader->handleRect();
  handle.v = handle.v - fader->getViewSize().top - fader->getViewSize().getHeight() / 2 + h.top + 5;
  kit.drag(handle, CPoint(handle.h, handle.v - 30));
  EXPECT_GT(effect().getParameter(kChannel1Level), before);

  for (int32_t tag : {kChannel2Mute, kChannel2Solo, kChannel2Phase}) {
    SCOPED_TRACE(tag);
    auto* button = find<CMovieButton3>(kGroupMetersTag, tag);
    ASSERT_NE(button, nullptr);
    const CPoint p = centreInFrame(button);
    kit.click(p.h, p.v);
    EXPECT_EQ(effect().getParameter(tag), 1.0f);
  }
  auto* link = find<CMovieButton3>(kGroupMetersTag, kGUIChannel12Link);
  ASSERT_NE(link, nullptr);
  const CPoint p = centreInFrame(link);
  kit.click(p.h, p.v);
  EXPECT_EQ(ed().getTagValue(kGUIChannel12Link), 1.0f);
  // The pre/post switch moves the effect's meters before the equaliser, and shows it after a rebuild.
  auto* prePost = find<CMovieButton3>(kMasterMetersTag, kGUIMeterPrePost);
  ASSERT_NE(prePost, nullptr);
  EXPECT_FALSE(effect().getMeterPrePost());
  const CPoint q = centreInFrame(prePost);
  kit.click(q.h, q.v);
  EXPECT_TRUE(effect().getMeterPrePost());
  EXPECT_TRUE(ed().prePost);
  rebuild();
  EXPECT_EQ(find<CMovieButton3>(kMasterMetersTag, kGUIMeterPrePost)->getValue(), 1.0f);
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(MeterSectionEditorTest, TheChannelMetersFollowTheEffectsFollowers) {
  render(30, 1000.0, 0.25, 0.5);
  harness.pump(40);  // a refresh with the followers standing still
  for (int32_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    auto* thin = find<nMicroMeter>(kGroupMetersTag, kGUIChannel1Meter + c);
    auto* readout = find<meterText>(kGroupMetersTag, kGUIChannel1Meter + c);
    ASSERT_NE(thin, nullptr);
    ASSERT_NE(readout, nullptr);
    EXPECT_GT(effect().getChannelMeter(c), 0.0f);
    EXPECT_EQ(thin->getLevelA(), effect().getChannelMeter(c));
    EXPECT_EQ(readout->getValue(), effect().getChannelMeter(c));
  }
  auto* master = find<meterText>(kMasterMetersTag, kGUIMasterMeter1);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->getValue(), effect().getMasterMeter(0));
  EXPECT_EQ(ed().vuMeter->getLevelA(), effect().getMasterMeter(0));
}

TEST(MeterSectionInTheEmbeddedLayout, ShowsTheLevelsOfRenderedAudio) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  Plug& effect = harness.addEffect(2);
  effect.setSampleRate(kRate);
  effect.resume();
  ASSERT_TRUE(harness.open());
  PlugEd& ed = *harness.plugEd();
  ASSERT_NE(ed.meterSectionView, nullptr);
  ed.setUIPref("Layout", "Channel Meters", 1);
  ed.applyUIPrefs();
  harness.pump(100);
  long phase = 0;
  renderTone(harness, effect, phase, 50, 1000.0, 0.5, 0.25);
  harness.pump(40);
  harness.kit().pump();
  harness.kit().writePng("meter-section-embedded.png");

  auto* master = dynamic_cast<meterText*>(harness.control(kGUIMasterMeter1));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->getValue(), effect.getMasterMeter(0));
  EXPECT_NEAR(std::atof(master->getText()), 20.0 * std::log10(effect.getMasterMeter(0)), 0.05);
  ASSERT_NE(ed.vuMeter, nullptr);
  EXPECT_GT(ed.vuMeter->getLevelA(), 0.0f);
  for (int32_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    auto* thin = dynamic_cast<nMicroMeter*>(harness.control(kGUIChannel1Meter + c));
    ASSERT_NE(thin, nullptr);
    EXPECT_GT(thin->getLevelA(), 0.0f);
    EXPECT_EQ(thin->getLevelA(), effect.getChannelMeter(c));
  }
}

// ----- ballistics through the chain -----

class MeterBallisticsTest : public MeterSectionEditorTest {
 protected:
  void choose(const char* type) {
    const int32_t index = std::string(type) == "PPM" ? 1 : std::string(type) == "BBC" ? 3 : 0;
    ed().setUIPref("Meters", "Ballistic Type", index);
    ed().applyUIPrefs();
    ASSERT_EQ(effect().getMeterBallisticType(), index);
  }
  meterText* readout() { return find<meterText>(kMasterMetersTag, kGUIMasterMeter1); }
  double dB(double level) { return 20.0 * std::log10(level); }
  // The time from the tone's end until the readout has fallen `fall` dB, read at each step of the clock.
  double returnTime(double fall) {
    render(200, 5000.0, 1.0);  // two seconds of tone: steady
    const double start = readout()->getValue();
    for (int step = 1; step <= 600; ++step) {
      render(1, 0.0, 0.0);
      if (dB(readout()->getValue()) <= dB(start) - fall) return step * 0.010;
    }
    return -1.0;
  }
  // The follower's peak after a burst of `ms` milliseconds at full scale, against the steady reading.
  double burstBelowSteady(int ms) {
    render(200, 5000.0, 1.0);
    const double steady = effect().getMasterMeter(0);
    render(500, 0.0, 0.0);  // back to rest
    std::vector<float> left(kBlock * 2), right(kBlock * 2), outL(kBlock * 2), outR(kBlock * 2);
    const int burst = ms * 48;
    for (int k = 0; k < burst; ++k)
      left[k] = right[k] = static_cast<float>(std::sin(2.0 * kPi * 5000.0 * k / kRate));
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    effect().processReplacing(in, out, burst);
    return dB(steady) - dB(effect().getMasterMeter(0));
  }
  // One refresh period of the idle (20 ms), with room for the rounding of the times.
  double refreshPeriod() { return 1.0 / ed().refreshRate + 1e-6; }
};

TEST_F(MeterBallisticsTest, BBCReturnsTwentyFourDecibelsInTwoPointEightSeconds) {
  choose("BBC");
  const double t = returnTime(24.0);
  std::printf("BBC: 24 dB return in %.3f s\n", t);
  EXPECT_NEAR(t, 2.8, refreshPeriod());
}

TEST_F(MeterBallisticsTest, PPMReturnsTwentyDecibelsInOnePointFiveSeconds) {
  choose("PPM");
  const double t = returnTime(20.0);
  std::printf("PPM: 20 dB return in %.3f s\n", t);
  EXPECT_NEAR(t, 1.5, refreshPeriod());
}

TEST_F(MeterBallisticsTest, ASteadyFullScaleSineReadsMinusPointTwo) {
  for (const char* type : {"PPM", "BBC"}) {
    SCOPED_TRACE(type);
    choose(type);
    render(300, 5000.0, 1.0);
    EXPECT_STREQ(readout()->getText(), "-0.2");
    std::printf("%s: steady reading %.3f dB, the two-bar meter's level %.3f dB\n", type,
                dB(readout()->getValue()), dB(ed().vuMeter->getLevelA()));
    EXPECT_EQ(ed().vuMeter->getLevelA(), readout()->getValue());
  }
}

TEST_F(MeterBallisticsTest, TheFollowerOnToneBurstsForTheRecord) {
  choose("PPM");
  const double ppm = burstBelowSteady(5);
  choose("BBC");
  const double bbc = burstBelowSteady(10);
  std::printf("bursts: PPM 5 ms peaks %.2f dB below steady, BBC 10 ms %.2f dB\n", ppm, bbc);
  EXPECT_NEAR(ppm, 4.9, 0.2);
  EXPECT_NEAR(bbc, 4.9, 0.2);
}

}  // namespace
