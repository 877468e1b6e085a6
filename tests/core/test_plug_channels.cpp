// Channels, routing groups, mid/side pairs, pins and MIDI transposition of the equaliser effect.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_plug_support.h"

using plugtest::PlugTest;
using plugtest::ScopedSetting;

namespace {

// Turns a null name into printable text, because building a std::string from a null pointer is
// undefined and a failed comparison should still show what came back.
std::string nameOf(const char* name) { return name ? name : "(null)"; }

// One block's events, owned by the test.
class Events {
 public:
  // Stores one three-byte message, narrowing each value to a byte. Returning the object lets calls
  // chain into one block, in the order the plug will see them.
  Events& add(int status, int d1, int d2) {
    MidiEvent e;
    e.data[0] = static_cast<std::uint8_t>(status);
    e.data[1] = static_cast<std::uint8_t>(d1);
    e.data[2] = static_cast<std::uint8_t>(d2);
    midi_.push_back(e);
    return *this;
  }
  // Rebuilds the pointer array on each call, since a push_back in add() may move the stored
  // events. The returned list points into this object, so it holds only until the next add() and
  // while the object lives.
  EventList* list() {
    pointers_.clear();
    for (MidiEvent& e : midi_) pointers_.push_back(reinterpret_cast<Event*>(&e));
    list_.numEvents = static_cast<std::int32_t>(pointers_.size());
    list_.events = pointers_.data();
    return &list_;
  }

 private:
  std::vector<MidiEvent> midi_;
  std::vector<Event*> pointers_;
  EventList list_;
};

// An editor that answers only the bend range preference.
int bendChoice = 11;
// Stands in for the real editor so that tests can choose the bend range through bendChoice and
// count how often the first band's frequency is sent to the interface. The other hooks do nothing.
class BendEditor : public AEffEditor, public PlugEditorHooks {
 public:
  explicit BendEditor(Plug& plug) : AEffEditor(&plug) {}
  void setParameter(std::int32_t index, float) override {
    if (index == bandParam(0, kBandFrequency)) ++frequencyResends;
  }
  void globalPrefsChanged() override {}
  // The answer is a choice index, not a number of semitones: the cases below pair 1 with two
  // semitones, 11 with twelve and 12 with twenty-four. Every other preference reads as 0.
  int getUIPreference(const char* section, const char* name) override {
    return std::string(section) == "Misc" && std::string(name) == "MIDI Bend Range" ? bendChoice : 0;
  }
  void openWizardAtFirstOpening() override {}
  void programChanged(std::int32_t) override {}
  void writeState(JSONValue*, bool) override {}
  void readState(const JSONValue*, bool) override {}
  int frequencyResends = 0;
};

class MidiTest : public PlugTest {
 protected:
  // bendChoice is shared by the whole file and one test overwrites it, so it is reset for each
  // test. The factory is registered here so that it is in place before a test body calls make().
  void SetUp() override {
    PlugTest::SetUp();
    bendChoice = 11;
    registerPlugEditorFactory(
        [](Plug& plug) -> std::unique_ptr<AEffEditor> { return std::make_unique<BendEditor>(plug); });
  }
  // Removes the factory so that plugs made by later tests of other fixtures do not get a
  // BendEditor.
  void TearDown() override {
    registerPlugEditorFactory(nullptr);
    PlugTest::TearDown();
  }
  // The cast is unchecked, so it is valid only for a plug whose editor came from the factory
  // registered in SetUp.
  static BendEditor& editorOf(Plug& plug) { return *static_cast<BendEditor*>(plug.getEditor()); }
};

// Sets the mid/side pairs through kMsState, as a host or a loaded program would.
void setPairsValue(Plug& plug, int stored) {
  // The stored value has the pair bits in reverse order: 8 stands for the first pair and 4 for the
  // second. The qualified call selects PlugBase's conversion regardless of any override in Plug.
  plug.setParameter(kMsState, plug.PlugBase::valueToNormalised(kMsState, float(stored)));
}

}  // namespace

TEST_F(PlugTest, ChannelLayouts) {
  // Row count - 1 holds the names for that channel count, in the plug's own channel order, where
  // the centre comes after the left/right pairs.
  const std::vector<std::vector<const char*>> layouts = {
      {"Mono"},
      {"Left", "Right"},
      {"Left", "Right", "Center"},
      {"Left", "Right", "Center", "Surr"},
      {"Left", "Right", "Ls", "Rs", "Center"},
      {"Left", "Right", "Ls", "Rs", "Center", "LFE"},
      {"Left", "Right", "Ls", "Rs", "Lsr", "Rsr", "Center"},
      {"Left", "Right", "Ls", "Rs", "Lsr", "Rsr", "Center", "LFE"},
  };
  // Entry i is the host channel behind plug channel i. With five channels the plug's Center is
  // index 4 but the host's channel 1, which moves Right to 2, Ls to 3 and Rs to 4. Four channels
  // map straight through.
  const std::vector<std::vector<int>> hostMaps = {
      {0},
      {0, 1},
      {0, 2, 1},
      {0, 1, 2, 3},
      {0, 2, 3, 4, 1},
      {0, 2, 3, 4, 1, 5},
      {0, 2, 3, 4, 5, 6, 1},
      {0, 2, 3, 4, 5, 6, 1, 7},
  };
  for (int count = 1; count <= 8; ++count) {
    auto plug = make(count);
    ASSERT_EQ(plug->getNumChannels(), count);
    // A new stereo instance starts with its pair in mid/side and would answer Mid and Side, so the
    // pair is cleared before the names are compared with the row.
    if (count == 2) setPairsValue(*plug, 0);  // plain stereo
    const auto& names = layouts[static_cast<std::size_t>(count - 1)];
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(nameOf(plug->getChannelName(i)), names[static_cast<std::size_t>(i)]) << count << " " << i;
      EXPECT_EQ(plug->getHostChannel(i),
                hostMaps[static_cast<std::size_t>(count - 1)][static_cast<std::size_t>(i)])
          << count << " " << i;
    }
    // Past the layout: the index wraps at eight, and names the row does not have are null.
    EXPECT_EQ(nameOf(plug->getChannelName(8)), names[0]) << count;
    // With eight channels the index equals the wrap point and gives the first name again, so only
    // the shorter rows can show a null here.
    if (count < 8) {
      EXPECT_EQ(plug->getChannelName(count), nullptr) << count;
    }
    EXPECT_EQ(plug->getChannelName(-1), nullptr);
    // Group names for the count.
    if (count == 1) {
      EXPECT_EQ(plug->getGroupName(0), "Mono");
    }
    // The count test sits in the loop condition, so one and two channels skip the loop: their
    // groups carry words, not numbers.
    for (int g = 0; count >= 3 && g < count; ++g)
      EXPECT_EQ(plug->getGroupName(g), std::to_string(g + 1)) << count;
    EXPECT_EQ(plug->getGroupNameCount(), count);
  }
}

TEST_F(PlugTest, StereoMidSideNamesFollowThePairs) {
  auto plug = make();
  // The definitions' default pairs channels 1 and 2.
  EXPECT_EQ(plug->syncMidSidePairs(), 1);
  EXPECT_STREQ(plug->getChannelName(0), "Mid");
  EXPECT_STREQ(plug->getChannelName(1), "Side");
  // In mid/side the name follows odd and even even past the second channel, whereas the plain
  // stereo row gives null for index 2.
  EXPECT_STREQ(plug->getChannelName(5), "Side");
  setPairsValue(*plug, 0);
  EXPECT_STREQ(plug->getChannelName(0), "Left");
  EXPECT_STREQ(plug->getChannelName(1), "Right");
  EXPECT_EQ(plug->getGroupName(0), "Left");
  EXPECT_EQ(plug->getGroupName(1), "Right");
  // Pairs other than the first do not concern a stereo instance.
  setPairsValue(*plug, 4);
  // Stored 4 is binary 0100, which reverses over four bits to 0010, the second pair alone. The
  // first pair's bit is clear, so the names stay Left and Right.
  EXPECT_EQ(plug->syncMidSidePairs(), 2);
  EXPECT_STREQ(plug->getChannelName(0), "Left");
}

TEST_F(PlugTest, SetMidSidePairsWritesTheReversedValueAsAnEdit) {
  auto plug = make(8);
  // The stored value is the mask reversed over four bits: 3 is 0011 and becomes 1100, or 12, while
  // 6 reads the same both ways. Mask 16 lies outside the four bits and stores 0. The order
  // matters: each row must differ from the state before it, or no edit would be sent, so the list
  // does not start with the default mask 1.
  const struct {
    int mask, stored, pairs;
  } cases[] = {{8, 1, 8}, {1, 8, 1}, {16, 0, 0}, {6, 6, 6}, {3, 12, 3}};  // the default pairs 1 and 2
  for (const auto& c : cases) {
    host.calls.clear();
    plug->setMidSidePairs(c.mask);
    EXPECT_EQ(static_cast<int>(plug->getParameterValue(kMsState)), c.stored) << c.mask;
    EXPECT_EQ(plug->syncMidSidePairs(), c.pairs) << c.mask;
    EXPECT_EQ(plug->getDspSettings().pairMask, c.pairs) << c.mask;
    const std::vector<std::pair<std::int32_t, std::int32_t>> edit = {
        {kHostBeginEdit, kMsState}, {kHostAutomate, kMsState}, {kHostEndEdit, kMsState}};
    EXPECT_EQ(host.edits(), edit) << c.mask;
  }
  // The same pairs again are no edit.
  host.calls.clear();
  plug->setMidSidePairs(3);
  EXPECT_TRUE(host.edits().empty());
  // One undo step for each of the five cases; the repeated mask 3 added none.
  EXPECT_EQ(plug->getUndoStack().size(), 5u);
}

TEST_F(PlugTest, StereoPairSwitchRenamesTheGroups) {
  struct Recorder : AEffEditor {
    using AEffEditor::AEffEditor;
    void setParameter(std::int32_t index, float value) override {
      // The rename notice arrives through the ordinary parameter call, with a special index and
      // the value 1.
      if (index == kGUIGroupNamesChanged && value == 1.0f) ++changes;
    }
    int changes = 0;
  };
  auto plug = make();
  // Pairs are cleared before the recorder is attached, so it counts only the notices from the
  // switch to mid/side.
  plug->setMidSidePairs(0);
  auto* recorder = new Recorder(plug.get());
  plug->setEditor(recorder);
  EXPECT_EQ(plug->getGroupName(0), "Left");
  plug->setMidSidePairs(1);
  EXPECT_EQ(plug->getGroupName(0), "Mid");
  EXPECT_EQ(plug->getGroupName(1), "Side");
  EXPECT_GE(recorder->changes, 2);
  // A channel count change renames at the next resume.
  recorder->changes = 0;
  // Writing the counts into the effect record changes no names by itself; resume() picks up the
  // new count and sends one notice for each of the three groups.
  plug->getEffectRecord()->numOutputs = 3;
  plug->getEffectRecord()->numInputs = 3;
  plug->resume();
  EXPECT_EQ(plug->getGroupName(0), "1");
  EXPECT_EQ(plug->getGroupName(2), "3");
  EXPECT_EQ(plug->getGroupNameCount(), 3);
  EXPECT_EQ(recorder->changes, 3);
}

TEST_F(PlugTest, GroupMasksAndNames) {
  auto plug = make();
  // By default each group holds just the channel of the same index.
  for (int g = 0; g < 8; ++g) EXPECT_EQ(plug->getGroupMask(g), 1 << g);
  plug->setGroupMask(2, 0x30);
  EXPECT_EQ(plug->getGroupMask(2), 0x30);
  // Indices outside 0 to 7 are ignored on writing, and reading them gives an empty mask or name
  // instead of failing.
  plug->setGroupMask(8, 1);
  plug->setGroupMask(-1, 1);
  EXPECT_EQ(plug->getGroupMask(8), 0);
  plug->setGroupName(3, "Drums");
  EXPECT_EQ(plug->getGroupName(3), "Drums");
  plug->setGroupName(3, nullptr);
  EXPECT_EQ(plug->getGroupName(3), "");
  EXPECT_EQ(plug->getGroupName(9), "");
}

TEST_F(PlugTest, Pins) {
  auto plug = make();
  PinProperties pin;
  ASSERT_TRUE(plug->getInputProperties(1, &pin));
  EXPECT_STREQ(pin.label, "Input 2");
  EXPECT_EQ(pin.flags, kPinIsActive | kPinUseSpeaker | kPinIsStereo);
  ASSERT_TRUE(plug->getOutputProperties(0, &pin));
  EXPECT_STREQ(pin.label, "Output 1");
  EXPECT_EQ(pin.flags, kPinIsActive | kPinUseSpeaker | kPinIsStereo);
  EXPECT_FALSE(plug->getInputProperties(2, &pin));
  EXPECT_FALSE(plug->getOutputProperties(2, &pin));
  EXPECT_FALSE(plug->getOutputProperties(-1, &pin));
  EXPECT_FALSE(plug->getInputProperties(0, nullptr));

  // For this host the input pins lose the speaker flag while the output pins keep it, so both
  // directions are checked.
  host.product = "Ableton";
  ASSERT_TRUE(plug->getInputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kPinIsActive | kPinIsStereo);
  ASSERT_TRUE(plug->getOutputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kPinIsActive | kPinUseSpeaker | kPinIsStereo);
  // A host that does not answer is not taken for that host, whatever its buffer held.
  host.answerStrings = false;
  ASSERT_TRUE(plug->getInputProperties(0, &pin));
  EXPECT_EQ(pin.flags, kPinIsActive | kPinUseSpeaker | kPinIsStereo);

  auto surround = make(6);
  ASSERT_TRUE(surround->getInputProperties(5, &pin));
  EXPECT_STREQ(pin.label, "Input 6");
  // The stereo flag is absent with six channels.
  EXPECT_EQ(pin.flags, kPinIsActive | kPinUseSpeaker);
}

TEST_F(MidiTest, NotesAndBendSetTheFactor) {
  struct Case {
    const char* what;
    int bendChoice;
    std::vector<std::array<int, 3>> events;
    double factor;
    bool pending;
  };
  const double two = 2.0 / 12.0;  // octaves of a two-semitone range
  // A note gives 2^((note - 60) / 12), so 72 doubles, and 108 and 12, the ends of the accepted
  // range, give 16 and 1/16. A bend joins two seven-bit values, low part first: 0 and 96 make
  // 12288, which is (12288 - 8192) / 8192 = 0.5 of the range. Full up reaches only 8191/8192. The
  // channel in the status byte does not matter. Pending means an event was accepted, even if the
  // factor stays 1.
  const Case cases[] = {
      {"middle C is neutral", 1, {{0x90, 60, 100}}, 1.0, true},
      {"A above middle C", 1, {{0x90, 69, 100}}, 440.0 / 261.6255653, true},
      {"an octave up", 1, {{0x93, 72, 1}}, 2.0, true},
      {"an octave down", 1, {{0x90, 48, 1}}, 0.5, true},
      {"highest note", 1, {{0x9F, 108, 100}}, 16.0, true},
      {"lowest note", 1, {{0x90, 12, 100}}, 1.0 / 16.0, true},
      {"below the range", 1, {{0x90, 11, 100}}, 1.0, false},
      {"above the range", 1, {{0x90, 109, 100}}, 1.0, false},
      {"velocity 0", 1, {{0x90, 72, 0}}, 1.0, false},
      {"note off", 1, {{0x80, 72, 64}}, 1.0, false},
      {"controller", 1, {{0xB0, 1, 127}}, 1.0, false},
      {"the last event wins", 1, {{0x90, 72, 100}, {0x90, 48, 100}}, 0.5, true},
      {"bend centre", 1, {{0xE0, 0, 64}}, 1.0, true},
      {"full bend up", 1, {{0xE0, 127, 127}}, std::exp2(8191.0 / 8192.0 * two), true},
      {"full bend down", 1, {{0xE5, 0, 0}}, std::exp2(-two), true},
      {"half bend up", 1, {{0xE0, 0, 96}}, std::exp2(0.5 * two), true},
      {"full bend down, 24 semitones", 12, {{0xE0, 0, 0}}, 0.25, true},
      {"full bend up, 12 semitones", 11, {{0xE0, 127, 127}}, std::exp2(8191.0 / 8192.0), true},
      {"note and bend multiply", 1, {{0x90, 72, 100}, {0xE0, 0, 0}}, 2.0 * std::exp2(-two), true},
      {"an ignored event keeps the earlier one", 1, {{0x90, 72, 100}, {0x90, 50, 0}}, 2.0, true},
  };
  for (const Case& c : cases) {
    // A fresh instance per case: the note and bend factors carry over from block to block.
    bendChoice = c.bendChoice;
    auto plug = make();
    Events events;
    for (const auto& e : c.events) events.add(e[0], e[1], e[2]);
    EXPECT_EQ(plug->processEvents(events.list()), 1) << c.what;
    EXPECT_EQ(plug->isTranspositionPending(), c.pending) << c.what;
    // The factor travels in single precision.
    EXPECT_EQ(plug->getMidiFrequencyFactor(), double(float(c.factor))) << c.what;
  }
}

TEST_F(MidiTest, NotesAndBendCombineAcrossBlocks) {
  auto plug = make();
  Events note, bend;
  note.add(0x90, 72, 100);
  bend.add(0xE0, 0, 0);
  plug->processEvents(note.list());
  plug->processEvents(bend.list());
  // The default choice is a twelve-semitone range, so full bend down halves and the note doubles:
  // 2 * 0.5 = 1. A second block that forgot the note would give 0.5.
  EXPECT_EQ(plug->getMidiFrequencyFactor(), double(float(2.0 * std::exp2(-1.0))));
}

TEST_F(MidiTest, DisabledMidiAndOtherEventsChangeNothing) {
  auto plug = make();
  {
    // The setting lasts only for this scope. The plug is told to apply settings once inside it and
    // again after it ends, so the later checks run with MIDI enabled.
    ScopedSetting disabled("MIDI Disabled", 1);
    plug->applyGlobalSettings();
    Events events;
    events.add(0x90, 72, 100).add(0xE0, 0, 0);
    EXPECT_EQ(plug->processEvents(events.list()), 1);
    EXPECT_FALSE(plug->isTranspositionPending());
    EXPECT_EQ(plug->getMidiFrequencyFactor(), 1.0);
  }
  plug->applyGlobalSettings();
  // Events of other kinds pass untouched; empty and null lists are fine.
  Event other;
  other.type = 2;
  Event* list[1] = {&other};
  EventList events{1, list};
  EXPECT_EQ(plug->processEvents(&events), 1);
  EXPECT_EQ(plug->processEvents(nullptr), 1);
  EventList empty;
  EXPECT_EQ(plug->processEvents(&empty), 1);
  EXPECT_FALSE(plug->isTranspositionPending());
}

TEST_F(MidiTest, TheTimerTransposesAsAUserEditOfTheShift) {
  auto plug = make();
  setValue(*plug, bandParam(0, kBandFrequency), 1000);
  setValue(*plug, bandParam(0, kBandState), 2);
  plug->updateDsp(true);
  Events events;
  events.add(0x90, 72, 100);
  plug->processEvents(events.list());
  // Nothing happens on the audio thread but the factor.
  EXPECT_FLOAT_EQ(plug->getDspSettings().bands[0].frequency, 1000.0f);
  host.calls.clear();
  editorOf(*plug).frequencyResends = 0;
  // Advancing the interface loop runs the timer, which takes the pending factor and applies it to
  // the filters.
  UiLoop::get().advanceBy(10);
  EXPECT_FALSE(plug->isTranspositionPending());
  const std::vector<std::pair<std::int32_t, std::int32_t>> edit = {
      {kHostBeginEdit, kFShift}, {kHostAutomate, kFShift}, {kHostEndEdit, kFShift}};
  EXPECT_EQ(host.edits(), edit);
  EXPECT_FALSE(plug->canUndo());  // the shift did not change
  // 1000 Hz times the note factor 2; the shift itself stays at its default.
  EXPECT_FLOAT_EQ(plug->getDspSettings().bands[0].frequency, 2000.0f);
  EXPECT_EQ(editorOf(*plug).frequencyResends, 1);
  // Band frequencies read with the factor too.
  const float n = plug->getParameter(bandParam(0, kBandFrequency));
  EXPECT_NEAR(plug->normalisedToValue(bandParam(0, kBandFrequency), n), 2000.0f, 0.01f);
  // Nothing more pending: the next tick is quiet.
  host.calls.clear();
  UiLoop::get().advanceBy(10);
  EXPECT_TRUE(host.edits().empty());
}

TEST_F(MidiTest, TranspositionDuringAUserGestureOnTheShiftLeavesTheGestureOpen) {
  auto plug = make();
  setValue(*plug, bandParam(0, kBandFrequency), 1000);
  ASSERT_TRUE(plug->beginEdit(kFShift));
  // A shift of 150 is a factor of 1.5, so with the octave note the band ends at 1000 * 1.5 * 2 =
  // 3000 Hz.
  plug->setParameterAutomated(kFShift, plug->PlugBase::valueToNormalised(kFShift, 150));
  Events events;
  events.add(0x90, 72, 100);
  plug->processEvents(events.list());
  host.calls.clear();
  UiLoop::get().advanceBy(10);
  EXPECT_TRUE(host.edits().empty());  // no touch, write or release of the user's parameter
  EXPECT_FLOAT_EQ(plug->getDspSettings().bands[0].frequency, 3000.0f);  // but the filters follow at once
  // The user's gesture is still open and ends as one undo step.
  EXPECT_FALSE(plug->beginEdit(kFShift));
  // beginEdit() refuses because the gesture is still open, while endEdit() succeeds because the
  // timer did not close it. Undo then returns to 100, the value before the gesture.
  EXPECT_TRUE(plug->endEdit(kFShift));
  EXPECT_EQ(plug->getUndoStack().size(), 1u);
  plug->undo();
  EXPECT_FLOAT_EQ(plug->getParameterValue(kFShift), 100.0f);
}

TEST_F(PlugTest, RoutingTravelsWithTheStateAndDrivesTheBands) {
  auto source = make(3);
  source->setGroupMask(0, 6);  // group 1: right and centre
  source->setGroupName(0, "Wide");
  setValue(*source, bandParam(0, kBandState), 2);
  // The group bits count down from the top, so 128 selects the first group, whose mask 6 covers
  // channels 1 and 2.
  setValue(*source, bandParam(0, kBandGroups), 128);
  void* data = nullptr;
  const std::int32_t size = source->getChunk(&data, false);
  ASSERT_GT(size, 0);
  // The bytes are copied so that the target loads from the test's own memory, not from the buffer
  // the source handed out.
  const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

  auto target = make(3);
  ASSERT_EQ(target->setChunk(const_cast<char*>(chunk.data()), size, false), size);
  EXPECT_EQ(target->getGroupMask(0), 6);
  EXPECT_EQ(target->getGroupName(0), "Wide");
  EXPECT_EQ(target->getGroupName(1), "2");
  EXPECT_EQ(target->getDspSettings().bands[0].channelMask, 6);
  // Mask 6 has bit 0 clear, so the band is bypassed on the left channel and runs on the other two.
  EXPECT_EQ(target->getBandFilter(0, 0)->getBypass(), 1);
  EXPECT_EQ(target->getBandFilter(0, 1)->getBypass(), 0);
  EXPECT_EQ(target->getBandFilter(0, 2)->getBypass(), 0);
}
