// The editor's preferences through the editor harness: the words applyUIPrefs packs from the tree, the
// tables it reads, the modifier keys from the global settings, and the editor's part of the saved state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/JSONValue.h"
#include "core/Parameters.h"
#include "platform/gui/CSlider.h"
#include "platform/win/Resources.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/views/Meters.h"

using testsupport::EditorHarness;

namespace {

class PlainControl : public VSTGUI::CControl {
 public:
  explicit PlainControl(int32_t tag) : CControl(VSTGUI::CRect(0, 0, 5, 5), nullptr, tag) {}
  void draw(VSTGUI::CDrawContext*) override {}
};

class MouseControl : public PlainControl, public nControlMouse {
 public:
  using PlainControl::PlainControl;
  bool hides() const { return hideMouse; }
};

const JSONValue* member(const JSONValue* node, const char* name) { return jsonGetMember(node, name); }

}  // namespace

TEST(EditorUIPrefs, TheDefaultTreeAppliesTheDefaultWordsAndTables) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  ed->applyUIPrefs();
  EXPECT_EQ(ed->layoutFlags, 0x6DEBu);
  EXPECT_EQ(ed->graphDisplayFlags, 0x4580080u);
  EXPECT_EQ(ed->graphEditFlags, 0x10A440u);
  EXPECT_EQ(ed->meterMode, 0);
  EXPECT_EQ(ed->refreshRate, 30);
  EXPECT_DOUBLE_EQ(ed->analyserDecay, 0.99);
  EXPECT_EQ(ed->graphRange, 3);
  EXPECT_EQ(ed->requestedUISize, 2);

  struct Case {
    const char* section;
    const char* name;
    int32_t choice;
    double decay;
    int32_t refresh;
  };
  const Case cases[] = {
      {"Analyser", "Decay", 0, 0.0, 30},     {"Analyser", "Decay", 1, 0.9, 30},
      {"Analyser", "Decay", 3, 0.999, 30},   {"Analyser", "Decay", 9, 0.999, 30},
      {"Analyser", "Decay", -4, 0.0, 30},    {"Misc", "Refresh Rate", 0, 0.99, 10},
      {"Misc", "Refresh Rate", 1, 0.99, 20}, {"Misc", "Refresh Rate", 3, 0.99, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.choice));
    ed->setUIPref("Analyser", "Decay", 2);
    ed->setUIPref("Misc", "Refresh Rate", 2);
    ed->setUIPref(c.section, c.name, c.choice);
    ed->applyUIPrefs();
    EXPECT_DOUBLE_EQ(ed->analyserDecay, c.decay);
    EXPECT_EQ(ed->refreshRate, c.refresh);
  }
  ed->setUIPref("Meters", "Scale", 2);
  ed->setUIPref("Meters", "Meter Peak/Hold", 1);
  ed->applyUIPrefs();
  EXPECT_EQ(ed->meterMode, 6);
  EXPECT_EQ(ed->getUIPreference("meters", "scale"), 2);
  EXPECT_EQ(ed->getUIPreference("Meters", "Nothing"), 0);
}

TEST(EditorUIPrefs, WithoutTheResourceEveryPreferenceIsZeroAndNoUIPrefsAreSaved) {
  ScopedResourceOverride hidden("uisettings", "json", kHiddenResource);
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->uiPrefs, nullptr);
  EXPECT_EQ(ed->layoutFlags, 15u);
  ed->applyUIPrefs();
  EXPECT_EQ(ed->layoutFlags, 0u);
  EXPECT_EQ(ed->getUIPreference("Layout", "UI Size"), 0);
  JSONTree root(jsonNewObject());
  ed->writeState(root.get(), false);
  EXPECT_NE(member(root.get(), "settings"), nullptr);
  EXPECT_EQ(member(root.get(), "uiprefs"), nullptr);
}

TEST(EditorUIPrefs, TheProToolsSettingSwapsTheModifierKeys) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  GlobalSettings& settings = globalSettings();
  const int before = settings.get("ProTools Opt/Shift");
  settings.set("ProTools Opt/Shift", 1);
  ed->globalPrefsChanged();
  EXPECT_EQ(ModifierMasks::fine(), VSTGUI::kControl);
  EXPECT_EQ(ModifierMasks::alternate(), VSTGUI::kShift);
  EXPECT_EQ(ModifierMasks::reset(), VSTGUI::kAlt);
  settings.set("ProTools Opt/Shift", 0);
  ed->globalPrefsChanged();
  EXPECT_EQ(ModifierMasks::fine(), 0x10);
  EXPECT_EQ(ModifierMasks::alternate(), 0x40);
  EXPECT_EQ(ModifierMasks::reset(), 0x20);
  EXPECT_EQ(ed->abToggleMode, settings.get("A/B Toggle"));
  settings.set("ProTools Opt/Shift", before);
  ed->globalPrefsChanged();
}

TEST(EditorUIPrefs, TheSavedSettingsHoldTheirMembersInOrderAndADeepCopyOfTheTree) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  ed->analyserSourceChn1 = -1;
  ed->analyserSourceChn2 = 0x201;
  ed->lastAB = 5;
  JSONTree bank(jsonNewObject());
  ed->writeState(bank.get(), false);
  const JSONValue* settings = member(bank.get(), "settings");
  ASSERT_NE(settings, nullptr);
  std::string names;
  for (const JSONValue* m = settings->child; m; m = m->next) names += std::string(m->name) + ",";
  EXPECT_EQ(names,
            "currentAB,lastAB,currentPreset,analyserState,prePost,analyserType,analyserSourceChn1,"
            "analyserSourceChn2,analyserSourceInst1,analyserSourceInst2,");
  EXPECT_EQ(member(settings, "analyserSourceChn1")->valueInt, 255);
  EXPECT_EQ(member(settings, "analyserSourceChn2")->valueInt, 1);
  EXPECT_EQ(member(settings, "lastAB")->valueInt, 5);
  EXPECT_EQ(jsonKind(member(settings, "prePost")), kJSONFalse);
  EXPECT_EQ(bank->child->next, member(bank.get(), "uiprefs"));

  JSONTree preset(jsonNewObject());
  ed->writeState(preset.get(), true);
  const JSONValue* presetSettings = member(preset.get(), "settings");
  EXPECT_EQ(member(presetSettings, "currentAB"), nullptr);
  EXPECT_EQ(member(presetSettings, "lastAB"), nullptr);
  EXPECT_EQ(member(presetSettings, "currentPreset"), nullptr);
  ASSERT_NE(member(preset.get(), "uiprefs"), nullptr);

  // A later edit of the live tree leaves the saved copy as it was.
  ed->setUIPref("Layout", "UI Size", 4);
  const JSONValue* saved = member(member(member(preset.get(), "uiprefs"), "Layout"), "UI Size");
  EXPECT_EQ(member(saved, "value")->valueInt, 2);
}

TEST(EditorUIPrefs, ReadingTakesOnlyValidStoredValues) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  JSONTree state(
      jsonParse(R"({"settings":{"lastAB":9,"analyserState":0,"prePost":false,"analyserType":6},)"
                R"("uiprefs":{"Layout":{"UI Size":{"value":-1},"Graph":{"value":0}},"Misc":"bad"}})"));
  ASSERT_NE(state, nullptr);
  ed->lastAB = 1;
  ed->analyserType = 2;
  ed->analyserState = false;
  ed->prePost = true;
  ed->readState(state.get(), false);
  EXPECT_EQ(ed->lastAB, 1);
  EXPECT_EQ(ed->analyserType, 2);
  EXPECT_TRUE(ed->analyserState);  // true unless literally false
  EXPECT_FALSE(ed->prePost);
  EXPECT_EQ(ed->getUIPref("Layout", "UI Size"), 2);
  EXPECT_EQ(ed->getUIPref("Layout", "Graph"), 0);
  EXPECT_EQ(ed->layoutFlags & 0x1u, 0u);  // applied

  // A preset form takes no slot, program or last slot.
  JSONTree preset(jsonParse(R"({"settings":{"lastAB":4,"analyserType":3}})"));
  ed->readState(preset.get(), true);
  EXPECT_EQ(ed->lastAB, 1);
  EXPECT_EQ(ed->analyserType, 3);
  ed->readState(nullptr, false);
}

TEST(EditorUIPrefs, AnalyserSourcesRestoreByTheOtherInstancesNames) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  harness.addEffect().setInstanceName("Kick");
  harness.addEffect().setInstanceName("Snare");
  harness.addEffect().setInstanceName("Snare");
  PlugEd* ed = harness.plugEd(0);
  ASSERT_NE(ed, nullptr);
  ed->analyserSourceChn1 = 7;
  ed->analyserSourceChn2 = 8;
  JSONTree state(jsonParse(R"({"settings":{"analyserSourceChn1":1,"analyserSourceInst1":"Kick",)"
                           R"("analyserSourceChn2":3,"analyserSourceInst2":"Snare"}})"));
  ed->readState(state.get(), true);
  EXPECT_EQ(ed->analyserSourceChn1, 1 | 1 << 8);
  EXPECT_EQ(ed->analyserSourceInst1, "Kick");
  EXPECT_EQ(ed->analyserSourceChn2, 3 | 3 << 8);  // the later of the two equal names
  // The own instance (empty name) and a gone instance are not restored.
  JSONTree own(
      jsonParse(R"({"settings":{"analyserSourceChn1":2,"analyserSourceInst1":"","analyserSourceChn2":2,)"
                R"("analyserSourceInst2":"Gone"}})"));
  ed->readState(own.get(), true);
  EXPECT_EQ(ed->analyserSourceChn1, 1 | 1 << 8);
  EXPECT_EQ(ed->analyserSourceChn2, 3 | 3 << 8);
}

TEST(EditorUIPrefs, MousePrefsSetTheWheelStepAndCursorHidingOfEveryControl) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  auto* plain = harness.addView(new PlainControl(kGain));
  auto* mouse = harness.addView(new MouseControl(kGain));
  auto* slider = harness.addView(
      new VSTGUI::CSlider(VSTGUI::CRect(0, 0, 20, 5), nullptr, kGain, 0, 10, nullptr, nullptr));
  auto* meter = harness.addView(new nVU(VSTGUI::CRect(0, 0, 10, 40), nullptr, kGUIVU, nullptr));
  struct Case {
    int32_t sensitivity;
    int32_t hide;
    float step;
  };
  const Case cases[] = {{0, 1, 4.0f}, {1, 0, 1.0f}, {2, 1, 0.1f}, {7, 0, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    ed->setUIPref("Misc", "MouseWheel Sensitivity", c.sensitivity);
    ed->setUIPref("Misc", "Hide Mouse", c.hide);
    ed->applyMousePrefs();
    EXPECT_FLOAT_EQ(plain->getWheelInc(), c.step);
    EXPECT_FLOAT_EQ(mouse->getWheelInc(), c.step);
    EXPECT_FLOAT_EQ(slider->getWheelInc(), c.step * 0.01f);
    EXPECT_EQ(mouse->hides(), c.hide != 0);
  }
  // The meter mode reaches every registered meter.
  ed->setUIPref("Meters", "Scale", 2);
  ed->setUIPref("Meters", "Meter Peak/Hold", 1);
  ed->applyUIPrefs();
  EXPECT_EQ(meter->getMeterMode(), 6);
  EXPECT_EQ(meter->getScaleOffset(), 14);
}

TEST(EditorUIPrefs, WithoutATreeTheWheelStepIsBroad) {
  ScopedResourceOverride hidden("uisettings", "json", kHiddenResource);
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  auto* plain = harness.addView(new PlainControl(kGain));
  ed->applyMousePrefs();
  EXPECT_FLOAT_EQ(plain->getWheelInc(), 4.0f);
}

TEST(EditorUIPrefs, ABankReloadsOnItsProgramAndSlotWithItsPreferences) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  testsupport::HarnessEffect& effect = harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  effect.setProgram(13);
  effect.loadABSlot(3);
  ed->setUIPref("Layout", "UI Size", 4);
  void* data = nullptr;
  const int32_t size = effect.getChunk(&data, false);
  ASSERT_GT(size, 0);
  const std::vector<char> bank(static_cast<char*>(data), static_cast<char*>(data) + size);

  effect.setProgram(2);
  effect.loadABSlot(0);
  ed->setUIPref("Layout", "UI Size", 1);
  ASSERT_GT(effect.setChunk(const_cast<char*>(bank.data()), size, false), 0);
  harness.pump(40);
  EXPECT_EQ(effect.getProgram(), 13);
  EXPECT_EQ(effect.getCurrentABSlot(), 3);
  EXPECT_EQ(ed->getUIPref("Layout", "UI Size"), 4);
  EXPECT_EQ(ed->requestedUISize, 4);
}

TEST(EditorUIPrefs, TheEffectReadsItsPreferencesLastAndBandValuesAreCachedAgain) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  testsupport::HarnessEffect& effect = harness.addEffect();
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  for (int32_t type : {2, 3, 0}) {
    ed->setUIPref("Meters", "Ballistic Type", type);
    ed->applyUIPrefs();
    EXPECT_EQ(effect.getMeterBallisticType(), type);
  }
  ed->setUIPref("Misc", "MIDI Bend Range", 12);
  ed->applyUIPrefs();
  EXPECT_DOUBLE_EQ(effect.getBendRange(), 2.0);
  const int32_t frequency = kFirstBandParam + kParamsPerBand * 5 + kBandFrequency;
  ed->clearParameterCache();
  ed->applyUIPrefs();
  EXPECT_TRUE(ed->isCacheDirty(frequency));
  EXPECT_EQ(ed->cachedValue(frequency), effect.getParameter(frequency));
}

TEST(EditorUIPrefs, EverySliderTakesTheSliderLabelsMode) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  auto* slider = harness.addView(new CEQSlider(VSTGUI::CRect(0, 0, 40, 8), nullptr, kGain,
                                               VSTGUI::CPoint(0, 0), 30, nullptr, nullptr, nullptr, ed));
  for (int32_t mode : {0, 2, 1}) {
    ed->setUIPref("Misc", "Slider Labels", mode);
    ed->applyUIPrefs();
    EXPECT_EQ(slider->getLabelMode(), mode);
  }
}
