// The equaliser effect as hosts and the editor see it: construction and destruction, host queries,
// conversions and display texts, gestures, AutoListen and the global and UI settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/DefaultBank.h"
#include "core/IdleTimer.h"
#include "core/InstanceRegistry.h"
#include "core/WheelHook.h"
#include "dsp/EQ.h"
#include "test_plug_support.h"

using plugtest::Host;
using plugtest::PlugTest;
using plugtest::ScopedSetting;

namespace {

// An editor with the effect's hooks: it records what it is told, answers UI preferences from a table,
// and on deletion notes what it could still see of its effect.
struct EditorLog {
  // Hook calls are kept as plain text in arrival order, so a test can count one kind of call or
  // compare the argument that follows its name.
  std::vector<std::string> events;
  // Each notification is appended with its index and value, and repeats are kept, so a test can
  // tell a value sent once from one sent twice.
  std::vector<std::pair<std::int32_t, float>> parameters;
  // Keys have the form "section/name", such as "Misc/Number format". A key that is not in the
  // table answers 0.
  std::map<std::string, int> preferences;
  bool wheelHandled = true;
  // Seen from the editor's destructor.
  bool deleted = false;
  // Like the other observed fields, this starts at the opposite of what the tests expect. If the
  // destructor or the factory never ran, the check would fail instead of passing on an untouched
  // default.
  bool effectStillListed = true;
  bool effectStillTicked = true;
  std::string groupNameSeen;
  std::int32_t channelsSeen = -1;
  bool filterSeen = false;
  // Seen when the factory is called.
  bool listedAtCreation = false;
  bool tickedAtCreation = true;
  // Starts at 1 because the expected count is 0; a factory that was never called is then noticed.
  std::size_t settingsAppliedAtCreation = 1;
};
// The factory is a plain function that receives nothing but the effect, so the log has to be
// reached through a global. It is null outside a PlugWithEditor test, and whatever reads it checks
// for null first.
EditorLog* editorLog = nullptr;

class HookedEditor : public AEffEditor, public PlugEditorHooks {
 public:
  explicit HookedEditor(Plug& plug) : AEffEditor(&plug), plug_(plug) {}
  // The destructor queries the effect while that effect is itself being torn down. This works only
  // if the effect deletes its editor before the members behind these calls: group names, channel
  // count and filter bank. The results go to the log because the editor is gone by the time the
  // test can look.
  ~HookedEditor() override {
    if (!editorLog) return;
    editorLog->deleted = true;
    editorLog->effectStillListed = instanceRegistry().indexOfInstance(&plug_) >= 0;
    const auto ticked = IdleTimer::instances();
    editorLog->effectStillTicked = std::find(ticked.begin(), ticked.end(), &plug_) != ticked.end();
    editorLog->groupNameSeen = plug_.getGroupName(0);
    editorLog->channelsSeen = plug_.getNumChannels();
    editorLog->filterSeen = plug_.getBandFilter(31, 1) != nullptr;
  }
  void setParameter(std::int32_t index, float value) override {
    if (editorLog) editorLog->parameters.emplace_back(index, value);
  }
  bool onWheel(float distance) override {
    // The distance is cut to a whole number, so a turn of 2.0 is logged as "wheel 2".
    if (editorLog) editorLog->events.push_back("wheel " + std::to_string(int(distance)));
    // The answer returned here is what the effect passes on to the host as handled or not handled.
    return editorLog && editorLog->wheelHandled;
  }
  void globalPrefsChanged() override {
    if (editorLog) editorLog->events.push_back("globalPrefsChanged");
  }
  int getUIPreference(const char* section, const char* name) override {
    if (!editorLog) return 0;
    // Uses find rather than operator[], so asking for a missing preference does not add it to the
    // table the test set up.
    const auto found = editorLog->preferences.find(std::string(section) + "/" + name);
    return found == editorLog->preferences.end() ? 0 : found->second;
  }
  void openWizardAtFirstOpening() override {
    if (editorLog) editorLog->events.push_back("wizard");
  }
  void programChanged(std::int32_t program) override {
    if (editorLog) editorLog->events.push_back("programChanged " + std::to_string(program));
  }
  void writeState(JSONValue*, bool) override {}
  void readState(const JSONValue*, bool) override {}

 private:
  Plug& plug_;
};

// Takes its snapshot before the editor exists, which fixes the point in the effect's construction
// at which the factory is called: what is already registered and what is still to come.
std::unique_ptr<AEffEditor> makeHookedEditor(Plug& plug) {
  if (editorLog) {
    editorLog->listedAtCreation = instanceRegistry().indexOfInstance(&plug) >= 0;
    const auto ticked = IdleTimer::instances();
    editorLog->tickedAtCreation = std::find(ticked.begin(), ticked.end(), &plug) != ticked.end();
    // Counts over the whole log, so the number describes this construction only if no earlier
    // effect has logged to the same EditorLog, or if the events were cleared in between.
    editorLog->settingsAppliedAtCreation =
        std::count(editorLog->events.begin(), editorLog->events.end(), "globalPrefsChanged");
  }
  return std::make_unique<HookedEditor>(plug);
}

class PlugWithEditor : public PlugTest {
 protected:
  // The log pointer is set before the factory is registered, so the first editor made already has
  // somewhere to write.
  void SetUp() override {
    PlugTest::SetUp();
    editorLog = &log;
    registerPlugEditorFactory(&makeHookedEditor);
  }
  // Undoes SetUp in reverse. Effects held by a test body are destroyed before this runs, so their
  // editors' destructors still find the log.
  void TearDown() override {
    registerPlugEditorFactory(nullptr);
    editorLog = nullptr;
    PlugTest::TearDown();
  }
  // Counts notifications for one index whatever their value.
  std::size_t countParameter(std::int32_t index) const {
    return std::count_if(log.parameters.begin(), log.parameters.end(),
                         [index](const auto& p) { return p.first == index; });
  }
  EditorLog log;
};

}  // namespace

TEST_F(PlugTest, ConstructionJoinsEverythingAndDestructionLeavesIt) {
  auto plug = make();
  // The host is asked for its name first, then twice for MIDI by resume.
  std::vector<std::int32_t> order;
  // Other host calls are ignored, so the comparison does not depend on them. kHostIOChanged is let
  // through although it is not expected: if construction sent it, the order below would no longer
  // match.
  for (const plugtest::Call& c : host.calls)
    if (c.opcode == kHostGetVendorString || c.opcode == kHostWantMidi || c.opcode == kHostIOChanged)
      order.push_back(c.opcode);
  EXPECT_EQ(order, (std::vector<std::int32_t>{kHostGetVendorString, kHostWantMidi, kHostWantMidi}));
  EXPECT_EQ(plug->getEffectRecord()->uniqueID, fourCharCode("Hlvs"));
  EXPECT_EQ(plug->getNumChannels(), 2);
  EXPECT_EQ(plug->getInstanceName(), "EQ: 1");
  // Index 0 means this is the first listed instance, so the check relies on no other effect being
  // alive.
  EXPECT_EQ(instanceRegistry().indexOfInstance(plug.get()), 0);
  const auto ticked = IdleTimer::instances();
  EXPECT_NE(std::find(ticked.begin(), ticked.end(), plug.get()), ticked.end());
  // The timer id is tied to having instances: non-zero while this one is ticked, and 0 again once
  // the last has left, as checked at the end.
  EXPECT_NE(IdleTimer::timerId(), 0u);
  EXPECT_EQ(plug->getEditor(), nullptr);  // no editor library in this program
  EXPECT_FALSE(plug->isUpdateDeferred());
  EXPECT_EQ(plug->getRedesignCount(), 1u);  // resume's forced update
  EXPECT_EQ(plug->getInitialDelay(), 0);
  // The definitions' default pairs channels 1 and 2 as mid and side.
  EXPECT_EQ(plug->getGroupName(0), "Mid");
  EXPECT_EQ(plug->getGroupName(1), "Side");
  EXPECT_EQ(plug->getGroupNameCount(), 2);
  // The A/B parameter is in place: a value that names slot 3 loads it.
  plug->storeABSlot(3);
  plug->setParameter(kABBank, 3.0f / 8.0f);
  EXPECT_EQ(plug->getCurrentABSlot(), 3);

  // The address is kept only as a key to look up after the effect is destroyed; nothing here reads
  // through it.
  Plug* raw = plug.get();
  plug.reset();
  EXPECT_EQ(instanceRegistry().indexOfInstance(raw), -1);
  EXPECT_TRUE(IdleTimer::instances().empty());
  EXPECT_EQ(IdleTimer::timerId(), 0u);
}

TEST_F(PlugTest, HostVendorIsComparedOnlyWhenTheHostAnswered) {
  // The flag is global and outlives the effects, so it is set to a known value first. A host that
  // gives no answer must leave it alone, while the vendor name "Steinberg" turns it off.
  useWheelHook.store(true);
  host.answerStrings = false;
  { auto plug = make(); }
  EXPECT_TRUE(useWheelHook.load());
  host.answerStrings = true;
  host.vendor = "Steinberg";
  { auto plug = make(); }
  EXPECT_FALSE(useWheelHook.load());
  // Put back to true so that tests running later do not inherit the value left by the second
  // effect.
  useWheelHook.store(true);
}

TEST_F(PlugWithEditor, TheEditorIsMadeByTheFactoryAndDeletedBeforeTheEffectsMembers) {
  // The table has to be filled before make(), because the effect reads its preferences during
  // construction.
  log.preferences = {{"Misc/Number format", 1},
                     {"Misc/Show True Q", 1},
                     {"Misc/MIDI Bend Range", 12},
                     {"Meters/Ballistic Type", 2}};
  auto plug = make();
  ASSERT_NE(plug->getEditor(), nullptr);
  EXPECT_EQ(plug->getEditor()->getEffect(), plug.get());
  // Made once the instance is listed, before the settings are applied and before the timer ticks it.
  EXPECT_TRUE(log.listedAtCreation);
  EXPECT_FALSE(log.tickedAtCreation);
  EXPECT_EQ(log.settingsAppliedAtCreation, 0u);
  // Construction applied the settings and told the editor, then read its preferences.
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "globalPrefsChanged"),
            2);  // construction, resume
  EXPECT_TRUE(plug->isSimpleNumberFormat());
  EXPECT_TRUE(plug->isShowTrueQ());
  EXPECT_DOUBLE_EQ(plug->getBendRange(), 2.0);
  EXPECT_EQ(plug->getMeterBallisticType(), 2);
  // The editor hears the group names being made.
  EXPECT_GE(countParameter(kGUIGroupNamesChanged), 2u);

  // Deleting the effect runs the editor's destructor, which fills in the fields checked below.
  plug.reset();
  EXPECT_TRUE(log.deleted);
  EXPECT_FALSE(log.effectStillListed);
  EXPECT_FALSE(log.effectStillTicked);
  EXPECT_EQ(log.groupNameSeen, "Mid");
  EXPECT_EQ(log.channelsSeen, 2);
  EXPECT_TRUE(log.filterSeen);  // the bank is still there
}

TEST_F(PlugWithEditor, BendRangeFollowsTheUIPreference) {
  // Choices 0 to 11 stand for one to twelve semitones, so choice 1 gives 2/12 of an octave and
  // choice 11 a full one. Choice 12 leaves that pattern: it gives two octaves, not 13/12.
  const struct {
    int choice;
    double octaves;
  } cases[] = {{0, 1.0 / 12}, {1, 2.0 / 12}, {11, 1.0}, {12, 2.0}};
  auto plug = make();
  for (const auto& c : cases) {
    log.preferences["Misc/MIDI Bend Range"] = c.choice;
    // A change in the table has no effect on the bend range until the effect is told to read its
    // preferences again.
    plug->readUISettings();
    EXPECT_DOUBLE_EQ(plug->getBendRange(), c.octaves) << c.choice;
  }
}

TEST_F(PlugTest, WithoutAnEditorUISettingsKeepTheirDefaults) {
  auto plug = make();
  plug->readUISettings();
  EXPECT_FALSE(plug->isSimpleNumberFormat());
  EXPECT_FALSE(plug->isShowTrueQ());
  // An octave here shows that the default was kept. Had the missing editor been treated as
  // answering 0, the range would be 1/12, as for choice 0 in the test above.
  EXPECT_DOUBLE_EQ(plug->getBendRange(), 1.0);
  EXPECT_EQ(plug->vendorSpecific(fourCharCode("stCA"), fourCharCode("Whee"), nullptr, 1.0f), 0);
}

TEST_F(PlugTest, HostQueries) {
  auto plug = make();
  // The text must match exactly: another capital or a trailing blank is enough for a 0, and so are
  // an empty string and null.
  const struct {
    const char* text;
    int answer;
  } cases[] = {{"bypass", 1},       {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},
               {"Bypass", 0},       {"bypass ", 0},          {"", 0},
               {"sendVstEvents", 0}};
  for (const auto& c : cases) EXPECT_EQ(plug->canDo(c.text), c.answer) << c.text;
  EXPECT_EQ(plug->canDo(nullptr), 0);

  char text[kHostStringSize] = {};
  ASSERT_TRUE(plug->getVendorString(text));
  EXPECT_STREQ(text, "Quorvane");
  ASSERT_TRUE(plug->getProductString(text));
  EXPECT_STREQ(text, "Halvorstine");
  EXPECT_EQ(plug->getVendorVersion(), 1);
  EXPECT_EQ(plug->getPlugCategory(), kPlugCategoryEffect);
  EXPECT_TRUE(plug->canChangeChannelCount());

  // Bypass set by the host ends up in the ordinary kBypass parameter, as 1 or 0, so it can be read
  // back like any other value.
  EXPECT_TRUE(plug->setBypass(true));
  EXPECT_EQ(plug->getParameterValue(kBypass), 1.0f);
  EXPECT_TRUE(plug->setBypass(false));
  EXPECT_EQ(plug->getParameterValue(kBypass), 0.0f);
}

TEST_F(PlugWithEditor, WheelTurnsFromTheHostReachTheEditor) {
  auto plug = make();
  // The first code is accepted in two spellings, "stCA" and "stCa", while the second must be
  // "Whee" exactly. Two of the four rows therefore reach the editor, which is why two "wheel 2"
  // events are expected.
  const struct {
    std::int32_t a, b;
    std::intptr_t answer;
  } cases[] = {{fourCharCode("stCA"), fourCharCode("Whee"), 1},
               {fourCharCode("stCa"), fourCharCode("Whee"), 1},
               {fourCharCode("stCA"), fourCharCode("whee"), 0},
               {fourCharCode("xxxx"), fourCharCode("Whee"), 0}};
  for (const auto& c : cases) EXPECT_EQ(plug->vendorSpecific(c.a, c.b, nullptr, 2.0f), c.answer) << c.a;
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "wheel 2"), 2);
  // Even a well-formed wheel message is answered with 0 when the editor declines it.
  log.wheelHandled = false;
  EXPECT_EQ(plug->vendorSpecific(fourCharCode("stCA"), fourCharCode("Whee"), nullptr, 2.0f), 0);
}

TEST_F(PlugTest, BandGainsAndFrequenciesFollowScaleShiftAndMidi) {
  auto plug = make();
  const std::int32_t gain = bandParam(0, kBandGain);
  const std::int32_t freq = bandParam(0, kBandFrequency);
  struct Case {
    float scale, shift;
    std::int32_t index;
    float plain;   // the value the plain taper gives
    float scaled;  // what the effect shows and uses
  };
  // A gain is the plain value times the scale: 0.5 at scale 18 gives 9, and at -36 gives -18, so a
  // negative scale turns boosts into cuts. A frequency is multiplied by the shift in percent: 1000
  // at 200 gives 2000, and at 50 gives 500.
  const Case cases[] = {
      {18, 100, gain, 0.5f, 9.0f},   {18, 100, gain, -1.0f, -18.0f},    {-36, 100, gain, 0.5f, -18.0f},
      {0, 100, gain, 0.75f, 0.0f},   {18, 200, freq, 1000.0f, 2000.0f}, {18, 50, freq, 1000.0f, 500.0f},
      {18, 100, freq, 80.0f, 80.0f},
  };
  for (const Case& c : cases) {
    setValue(*plug, kScale, c.scale);
    setValue(*plug, kFShift, c.shift);
    // The qualified call skips the effect's own conversion and finds the position on the plain
    // taper. The effect's override, given that same position, must then yield the scaled value.
    const float n = plug->PlugBase::valueToNormalised(c.index, c.plain);
    EXPECT_NEAR(plug->normalisedToValue(c.index, n), c.scaled, std::fabs(c.scaled) * 1e-5f + 1e-5f)
        << c.scale << " " << c.shift << " " << c.plain;
    // With scale 0 every position reads 0, so there is no single position to convert back to; that
    // case is checked after the loop.
    if (c.scale != 0.0f) {
      EXPECT_NEAR(plug->valueToNormalised(c.index, c.scaled), n, 1e-5f);
    }
  }
  // With no scale every band gain reads 0 and converts back to the middle.
  setValue(*plug, kScale, 0);
  EXPECT_FLOAT_EQ(plug->valueToNormalised(gain, 7.0f), 0.5f);
  // Parameters that are not band gains or frequencies are not touched.
  EXPECT_FLOAT_EQ(plug->normalisedToValue(kGain, 1.0f), 36.0f);
  EXPECT_EQ(plug->normalisedToValue(-1, 0.5f), 0.0f);
  EXPECT_EQ(plug->valueToNormalised(366, 0.5f), 0.0f);
}

TEST_F(PlugTest, DisplayTexts) {
  auto plug = make();
  struct Case {
    std::int32_t index;
    float value;  // in units of the plain taper
    // Asks for a frequency as the nearest semitone plus an offset in cents. 447 Hz lies 27.3 cents
    // above A4 and shows as "A4+27"; 453 Hz lies 50.4 above, past the halfway point, so it becomes
    // "A#4-50". The octave number changes at C, not at A: B4 is followed by C5.
    bool asNote;
    const char* text;
  };
  // Stepped values show as powers of two: kIRLength as 1024 shifted left by the value (3 gives
  // 8192), kIRPad as 1 shifted (3 gives 8), and kDPlusLen as 8 shifted (6 gives 512), except that
  // 0 reads "Off". Channel levels are linear factors shown in decibels: 0.5 gives -6.0, 8 gives
  // 18.1, and 0, which has no logarithm, shows "-".
  const Case cases[] = {
      {kIRLength, 3, false, "8192"},
      {kIRLength, 0, false, "1024"},
      {kIRLength, 8, false, "262144"},
      {kDPlusLen, 0, false, "Off"},
      {kDPlusLen, 1, false, "16"},
      {kDPlusLen, 6, false, "512"},
      {kIRPad, 0, false, "1"},
      {kIRPad, 3, false, "8"},
      {channelParam(0, kChannelLevel), 0, false, "-"},
      {channelParam(0, kChannelLevel), 1, false, "0.0"},
      {channelParam(7, kChannelLevel), 8, false, "18.1"},
      {channelParam(2, kChannelLevel), 0.5f, false, "-6.0"},
      {kGain, 3, false, "3.00 dB"},
      {kFShift, 150, false, "150 %"},
      {kIRWindowParam, 0.5f, false, "0.50 "},
      {bandParam(0, kBandQ), 0.707f, false, "0.71 Q"},
      {bandParam(0, kBandShift), -20, false, "-20 %"},
      {bandParam(0, kBandGain), 0.5f, false, "9.00 dB"},  // scaled by the default 18 dB
      {bandParam(0, kBandGain), -1.0f, false, "-18.00 dB"},
      {bandParam(0, kBandFrequency), 80, false, "80 Hz"},
      {bandParam(0, kBandFrequency), 12500, false, "12500 Hz"},
      {bandParam(0, kBandFrequency), 440, true, "A4+0"},
      {bandParam(0, kBandFrequency), 261.63f, true, "C4+0"},
      {bandParam(0, kBandFrequency), 447, true, "A4+27"},
      {bandParam(0, kBandFrequency), 435, true, "A4-20"},
      {bandParam(0, kBandFrequency), 453, true, "A#4-50"},
      {bandParam(0, kBandFrequency), 493.88f, true, "B4+0"},
      {bandParam(0, kBandFrequency), 523.25f, true, "C5+0"},
      {bandParam(0, kBandFrequency), 880, true, "A5+0"},
      {bandParam(0, kBandFrequency), 27.5f, true, "A0+0"},
      {bandParam(0, kBandType), 1, false, "1 Peak/HPF/LSh/HSh/LPF/Notch"},
      {bandParam(0, kBandSlope), 18, false, "18 dB"},
      {kBypass, 1, false, "On"},
      {kMsState, 8, false, "8 "},
  };
  char text[kParameterTextSize];
  for (const Case& c : cases) {
    // The table's values are on the plain taper, so the position is found with the base
    // conversion. The display then applies scale and shift itself, which is how a plain gain of
    // 0.5 comes out as "9.00 dB".
    plug->getParameterDisplayForValue(c.index, plug->PlugBase::valueToNormalised(c.index, c.value), text,
                                      c.asNote);
    EXPECT_STREQ(text, c.text) << c.index << " " << c.value;
  }
  // A frequency shows as a note only when asked, and only frequencies do.
  plug->getParameterDisplayForValue(kGain, 0.5f, text, true);
  EXPECT_STREQ(text, "0.00 dB");
  // The live display goes through the same rules.
  plug->getParameterDisplay(kIRLength, text);
  EXPECT_STREQ(text, "8192");
  // The marker text shows that nothing is written for index 366, so a caller who needs a defined
  // text there must fill the buffer beforehand.
  std::strcpy(text, "untouched");
  plug->getParameterDisplayForValue(366, 0.5f, text, false);
  EXPECT_STREQ(text, "untouched");
}

TEST_F(PlugWithEditor, SimpleNumberFormat) {
  log.preferences["Misc/Number format"] = 1;
  auto plug = make();
  struct Case {
    std::int32_t index;
    float value;
    const char* text;
  };
  // Compared with the normal format, decibels lose a decimal, 80 Hz gains one, and 12500 Hz moves
  // to kilohertz with two. Percentages, Q values and channel levels read the same in both.
  const Case cases[] = {
      {bandParam(0, kBandGain), 0.5f, "9.0 dB"},
      {bandParam(0, kBandFrequency), 80, "80.0 Hz"},
      {bandParam(0, kBandFrequency), 12500, "12.50 kHz"},
      {kGain, 3, "3.0 dB"},
      {kFShift, 150, "150 %"},
      {bandParam(0, kBandQ), 0.707f, "0.71 Q"},
      {channelParam(0, kChannelLevel), 1, "0.0"},
  };
  char text[kParameterTextSize];
  for (const Case& c : cases) {
    plug->getParameterDisplayForValue(c.index, plug->PlugBase::valueToNormalised(c.index, c.value), text,
                                      false);
    EXPECT_STREQ(text, c.text) << c.index << " " << c.value;
  }
}

TEST_F(PlugTest, SwitchesAreTheSwitchTaper) {
  auto plug = make();
  EXPECT_TRUE(plug->isParameterSwitch(kBypass));
  EXPECT_TRUE(plug->isParameterSwitch(channelParam(3, kChannelMute)));
  // Having a few fixed choices does not make a parameter a switch: the mode and the band state are
  // both refused.
  EXPECT_FALSE(plug->isParameterSwitch(kMode));
  EXPECT_FALSE(plug->isParameterSwitch(bandParam(0, kBandState)));
  EXPECT_FALSE(plug->isParameterSwitch(-1));
  EXPECT_FALSE(plug->isParameterSwitch(366));
}

TEST_F(PlugTest, OneGesturePerParameter) {
  auto plug = make();
  const std::int32_t gain = bandParam(2, kBandGain);
  EXPECT_TRUE(plug->beginEdit(gain));
  EXPECT_FALSE(plug->beginEdit(gain));  // a second begin of an open gesture
  plug->setParameter(gain, 0.8f);
  // The undo entry is already there while the gesture is open; ending the gesture must not add a
  // second one.
  EXPECT_EQ(plug->getUndoStack().size(), 1u);
  EXPECT_TRUE(plug->endEdit(gain));
  EXPECT_FALSE(plug->endEdit(gain));  // nothing open any more
  EXPECT_EQ(plug->getUndoStack().size(), 1u);
  EXPECT_FALSE(plug->beginEdit(366));
  EXPECT_FALSE(plug->beginEdit(-1));
  EXPECT_FALSE(plug->endEdit(500));

  // An automated write opens a gesture that stays open until the next end.
  host.calls.clear();
  // Two writes share a single begin: the first opens the gesture and the second finds it open. The
  // host therefore sees begin, automate, automate, end.
  plug->setParameterAutomated(kGain, 0.6f);
  plug->setParameterAutomated(kGain, 0.7f);
  EXPECT_FALSE(plug->beginEdit(kGain));
  EXPECT_TRUE(plug->endEdit(kGain));
  EXPECT_EQ(plug->getUndoStack().size(), 2u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {kHostBeginEdit, kGain}, {kHostAutomate, kGain}, {kHostAutomate, kGain}, {kHostEndEdit, kGain}};
  EXPECT_EQ(host.edits(), expected);
  plug->undo();
  // Undo returns to 0.5, the value before the gesture, not to the intermediate 0.6: both writes
  // form one step.
  EXPECT_FLOAT_EQ(plug->getParameter(kGain), 0.5f);
}

TEST_F(PlugWithEditor, GuiTagsReachOnlyTheEditor) {
  auto plug = make();
  // Construction already produced host calls and editor notifications, so both records are emptied
  // to leave only what the tag causes.
  host.calls.clear();
  log.parameters.clear();
  plug->setParameterAutomated(kGUIFlat, 1.0f);
  EXPECT_TRUE(host.edits().empty());
  EXPECT_EQ(countParameter(kGUIFlat), 1u);
  EXPECT_FALSE(plug->canUndo());
}

TEST_F(PlugWithEditor, ScaleAndShiftResendTheBandValues) {
  auto plug = make();
  log.parameters.clear();
  plug->setParameter(kScale, 0.9f);
  // Every band's displayed gain depends on the scale, so the editor must be told about each one,
  // exactly once. Frequencies do not depend on it and stay quiet; the shift below behaves the
  // other way round.
  for (int b = 0; b < kMaxBands; ++b) EXPECT_EQ(countParameter(bandParam(b, kBandGain)), 1u) << b;
  EXPECT_EQ(countParameter(bandParam(0, kBandFrequency)), 0u);
  log.parameters.clear();
  plug->setParameter(kFShift, 0.7f);
  for (int b = 0; b < kMaxBands; ++b) EXPECT_EQ(countParameter(bandParam(b, kBandFrequency)), 1u) << b;
  EXPECT_EQ(countParameter(bandParam(0, kBandGain)), 0u);
  log.parameters.clear();
  plug->setParameter(kGain, 0.7f);
  // A parameter that no other value is derived from notifies the editor of itself and nothing
  // else.
  EXPECT_EQ(log.parameters.size(), 1u);
}

TEST_F(PlugWithEditor, ProgramChangesTellTheEditor) {
  auto plug = make();
  plug->setProgram(4);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "programChanged 4"), 1);
  // A program number that is not accepted leaves the current program in place.
  plug->setProgram(20);
  EXPECT_EQ(plug->getProgram(), 4);
}

TEST_F(PlugWithEditor, AutoListenFollowsBandGestures) {
  auto plug = make();
  const std::int32_t freq = bandParam(5, kBandFrequency);
  const std::int32_t q = bandParam(5, kBandQ);
  // Both bands are switched on first. Band 1 in particular must be active, or finding it bypassed
  // during listening would prove nothing.
  setValue(*plug, bandParam(5, kBandState), 2);
  setValue(*plug, bandParam(1, kBandState), 2);

  // Unarmed, a gesture listens to nothing.
  plug->beginEdit(freq);
  EXPECT_FALSE(plug->isAutoListenActive());
  plug->endEdit(freq);

  plug->setAutoListenArmed(true);
  plug->beginEdit(bandParam(5, kBandGain));  // gains do not listen
  EXPECT_FALSE(plug->isAutoListenActive());
  plug->endEdit(bandParam(5, kBandGain));
  plug->beginEdit(q);
  EXPECT_EQ(plug->getListenBand(), 5);
  // This is a copy taken while listening, so it has to be fetched again after the gesture ends to
  // see the bands restored.
  DspSettings dsp = plug->getDspSettings();
  EXPECT_FALSE(dsp.bands[5].bypass);
  EXPECT_EQ(dsp.bands[5].type, kBandBandPass);  // a peak is heard as a band-pass
  EXPECT_TRUE(dsp.bands[1].bypass);
  EXPECT_EQ(dsp.bands[1].type, kBandFlat);
  EXPECT_EQ(dsp.listenMask, 3);
  // Another band's gesture does not take over.
  plug->beginEdit(bandParam(1, kBandFrequency));
  EXPECT_EQ(plug->getListenBand(), 5);
  // Only the end of the gesture that started the listening may stop it, so ending band 1's gesture
  // leaves band 5 as the listened band.
  plug->endEdit(bandParam(1, kBandFrequency));
  EXPECT_EQ(plug->getListenBand(), 5);
  log.parameters.clear();
  plug->endEdit(q);
  EXPECT_FALSE(plug->isAutoListenActive());
  EXPECT_EQ(countParameter(q), 1u);  // the editor shows the band's own value again
  dsp = plug->getDspSettings();
  EXPECT_EQ(dsp.bands[5].type, kBandPeak);
  EXPECT_FALSE(dsp.bands[1].bypass);

  {
    // With Q ignored, its gesture no longer listens but a frequency gesture still does, which
    // shows that the arming itself survived the change of settings.
    ScopedSetting ignoreQ("AutoListen Ignores Q", 1);
    plug->applyGlobalSettings();
    plug->beginEdit(q);
    EXPECT_FALSE(plug->isAutoListenActive());
    plug->endEdit(q);
    plug->beginEdit(freq);
    EXPECT_TRUE(plug->isAutoListenActive());
    plug->endEdit(freq);
    EXPECT_FALSE(plug->isAutoListenActive());
  }
  {
    ScopedSetting disabled("AutoListen Disabled", 1);
    plug->applyGlobalSettings();
    // Arming again after the setting is applied shows that the setting wins over a fresh request
    // and does not merely clear an earlier one.
    plug->setAutoListenArmed(true);
    plug->beginEdit(freq);
    EXPECT_FALSE(plug->isAutoListenActive());
    plug->endEdit(freq);
  }
}

TEST_F(PlugTest, GlobalSettingsAreApplied) {
  auto plug = make();
  EXPECT_EQ(plug->getUpdateRate(), 20);  // "Med" by default
  EXPECT_DOUBLE_EQ(plug->getClipThreshold(), 1.0);
  EXPECT_FALSE(plug->isMuteMode());
  EXPECT_FALSE(plug->isMidiDisabled());
  {
    // The throttle choices seen here double the rate at each step: 0 gives 10, the default gives
    // 20 and 2 gives 40.
    ScopedSetting throttle("FFT Update throttle", 2);
    ScopedSetting clip("Clip threshold", 1);
    ScopedSetting solo("Solo Mode", 1);
    ScopedSetting midi("MIDI Disabled", 1);
    plug->applyGlobalSettings();
    EXPECT_EQ(plug->getUpdateRate(), 40);
    EXPECT_DOUBLE_EQ(plug->getClipThreshold(), 0.988553);
    EXPECT_TRUE(plug->isMuteMode());
    EXPECT_TRUE(plug->isMidiDisabled());
  }
  {
    ScopedSetting throttle("FFT Update throttle", 0);
    ScopedSetting automation("A/B Automation", 0);
    plug->applyGlobalSettings();
    EXPECT_EQ(plug->getUpdateRate(), 10);
    // Loading a slot no longer reports to the host.
    plug->storeABSlot(2);
    // Cleared after the slot is stored, so the empty list of edits speaks for the loading alone.
    host.calls.clear();
    plug->loadABSlot(2);
    EXPECT_TRUE(host.edits().empty());
  }
}

TEST_F(PlugWithEditor, TrueQIsTheBandFiltersOwn) {
  log.preferences["Misc/Show True Q"] = 1;
  auto plug = make();
  const std::int32_t q = bandParam(0, kBandQ);
  // The position of a nominal Q of 2 on the plain taper. It is used for every check below, so any
  // difference in the result comes from the band's state and not from the input.
  const float n = plug->PlugBase::valueToNormalised(q, 2.0f);
  // Every channel of the band bypassed: the nominal Q.
  EXPECT_NEAR(plug->normalisedToValue(q, n), 2.0f, 1e-4f);
  setValue(*plug, bandParam(0, kBandState), 2);
  setValue(*plug, bandParam(0, kBandGain), 0.5f);
  plug->setParameter(q, n);
  // The filter has to be redesigned with the new settings before its true Q is read; the displayed
  // value must then equal it.
  plug->updateDsp(true);
  const float trueQ = plug->getBandFilter(0, 0)->getTrueQ();
  EXPECT_FLOAT_EQ(plug->normalisedToValue(q, n), trueQ);
  // Not converted back: the stored value stays the nominal one.
  EXPECT_NEAR(plug->valueToNormalised(q, 2.0f), n, 1e-6f);
}

TEST_F(PlugWithEditor, WithoutADefaultBankTheWizardOpensFirst) {
  auto first = make();
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "wizard"), 1);
  const std::string path = first->getDefaultBankPath();
  ASSERT_FALSE(path.empty());
  std::string folder;
  // The effect creates the folder even though no bank has been written yet, so the file made next
  // has a place to go.
  ASSERT_TRUE(folderOfPath(path, folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));  // made for the bank to come
  ASSERT_TRUE(first->ensureDefaultBankFile());
  // The first effect's wizard event is dropped, so the count below belongs to the second effect,
  // which finds the bank file in place.
  log.events.clear();
  { auto second = make(); }
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "wizard"), 0);
  // The bank is a real file that outlasts both effects, so the test removes it itself.
  std::filesystem::remove(path);
}
