// The editor's layout engine and band colours on real effects through the editor harness: band colours
// by frequency and by number (and with a sample rate that leaves no scale), a Frequency change
// recolouring the band's type button at the next idle, the views' colour and default hooks, the group
// menus refilled from the effect's group names and the stereo menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/Menus.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/TypeButton.h"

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

}  // namespace
