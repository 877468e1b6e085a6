// The bank and preset JSON: lossless round trips of everything the state holds, the preset load mask,
// the lenient parameter reader, and what a load refuses, clamps or leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StateTestDoubles.h"
#include "core/AudioProcessed.h"
#include "core/TagRegistry.h"

namespace {

// States are saved as chunks or written by hand as JSON, loaded through setChunk, and compared
// through snapshots and getters. A load answers the byte count when the state is taken and 0 when
// it is refused, which is why most tests assert that answer before they look at values. Snapshots
// serve for whole-state comparisons, single getters where a load is meant to change just a part.
// The audio flag is shared by the whole process, so tests that depend on the instance name being
// loaded hold a NoAudioYet while they run.
constexpr int kChannels = 6;

std::vector<char> chunkOf(StatePlug& plug, bool isPreset) {
  void* data = nullptr;
  const std::int32_t size = plug.getChunk(&data, isPreset);
  const char* bytes = static_cast<const char*>(data);
  return std::vector<char>(bytes, bytes + size);
}

// Gives the readable form of the state, without the compression of a chunk. The returned string is
// a copy made before the tree and the printed text go out of scope.
std::string textOf(StatePlug& plug, bool isPreset) {
  JSONTree tree = plug.buildJSON(isPreset);
  JSONText text(jsonPrintFormatted(tree.get()));
  return text.get();
}

// Loads a text as a chunk (plain form, without its NUL unless the text has one).
std::int32_t load(StatePlug& plug, const std::string& text, bool isPreset) {
  std::vector<char> bytes(text.begin(), text.end());
  return plug.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), isPreset);
}

// Clears the process-wide flag for the scope of a test and restores it.
struct NoAudioYet {
  // The old value is read in the initialiser list, before the body clears the flag; reading it
  // afterwards would lose what the destructor has to restore.
  NoAudioYet() : saved(hasAudioBeenProcessed()) { clearAudioProcessed(); }
  ~NoAudioYet() { audioProcessedFlag().store(saved); }
  bool saved;
};

// Writes one member, such as "kGain": 0.750000. std::to_string keeps six decimals, enough for the
// hundredths used in these tests. The index must have a name, since a std::string cannot be built
// from the null that tagName answers otherwise.
std::string parameterMember(int index, double value) {
  return "\"" + std::string(tagName(index)) + "\": " + std::to_string(value);
}

}  // namespace

TEST(StateJSON, BankRoundTripIsLossless) {
  NoAudioYet noAudio;
  std::mt19937 random(21);
  StatePlug source(nullptr, kChannels);
  randomiseState(source, random);
  source.setProgram(7);
  source.loadABSlot(3);
  // The escapes are the three UTF-8 bytes of a single dash, so the round trip covers text outside
  // ASCII as well. The space behind them also ends the last escape.
  source.setInstanceName("Kick bus \xE2\x80\x94 left");
  const StateSnapshot expected = StateSnapshot::of(source);
  const std::vector<char> chunk = chunkOf(source, false);
  const std::string text = textOf(source, false);

  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form == 0 ? "compressed" : form == 1 ? "plain with NUL" : "plain without NUL");
    StatePlug plug(nullptr, kChannels);
    // Program and slot are set to those of the source before the load, so that the two snapshots
    // are comparable.
    plug.setCurrentProgramIndex(7);
    plug.loadABSlot(3);
    plug.setGroupNameCount(kChannels);
    // A finished edit before the load gives the canUndo check below something to detect.
    plug.beginEdit(kGain);
    plug.setParameter(kGain, 0.1f);
    plug.endEdit(kGain);
    std::vector<char> bytes = form == 0 ? chunk : std::vector<char>(text.begin(), text.end());
    if (form == 1) bytes.push_back('\0');
    // Reset after the preparation, so that the counts below belong to the load alone.
    plug.updates = plug.updatesOutsideLoads = 0;
    ASSERT_EQ(plug.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), false),
              static_cast<std::int32_t>(bytes.size()));
    // Every parameter write of the load waited for its end; only the closing updates redesign.
    EXPECT_GT(plug.updates, kNumParams);
    EXPECT_LE(plug.updatesOutsideLoads, 2);
    EXPECT_GE(plug.updatesOutsideLoads, 1);
    EXPECT_EQ(StateSnapshot::of(plug).differenceFrom(expected), "");
    EXPECT_FALSE(plug.canUndo());
    EXPECT_EQ(plug.changedPrograms, std::vector<int>{7});
    // What came back writes the same bytes again.
    EXPECT_EQ(chunkOf(plug, false), chunk);
  }
}

TEST(StateJSON, PresetRoundTripCarriesTheCurrentProgram) {
  NoAudioYet noAudio;
  std::mt19937 random(22);
  StatePlug source(nullptr, kChannels);
  randomiseState(source, random);
  source.setProgram(5);
  source.setInstanceName("Vox");
  const ProgramRecord program = source.getProgramRecord(5);
  const std::vector<char> chunk = chunkOf(source, true);

  StatePlug plug(nullptr, kChannels);
  // The preset was saved from program 5 and is loaded while program 2 is current: it must land in
  // 2, whatever index it came from, and leave 5 as it was.
  plug.setProgram(2);
  const ProgramRecord untouched = plug.getProgramRecord(5);
  std::vector<char> bytes = chunk;
  ASSERT_GT(plug.setChunk(bytes.data(), static_cast<std::int32_t>(bytes.size()), true), 0);
  const ProgramRecord loaded = plug.getProgramRecord(2);
  EXPECT_STREQ(loaded.name, program.name);
  for (int i = 0; i < kNumParams; ++i) {
    if (i == kABBank) continue;  // the live A/B value always names the current slot
    EXPECT_EQ(loaded.values[i], program.values[i]) << i;
    EXPECT_EQ(plug.getParameter(i), program.values[i]) << i;
  }
  EXPECT_EQ(plug.getBandOrder(2), source.getBandOrder(5));
  for (int g = 0; g < kNumGroups; ++g) EXPECT_EQ(plug.getGroupMask(g), source.getGroupMask(g));
  // Compared up to the channel count, because a load takes no more group names than there are
  // channels.
  for (int g = 0; g < kChannels; ++g) EXPECT_EQ(plug.getGroupName(g), source.getGroupName(g));
  EXPECT_EQ(plug.getInstanceName(), "Vox");
  // Other programs are not part of a preset.
  EXPECT_EQ(
      std::memcmp(plug.getProgramRecord(5).values.data(), untouched.values.data(), sizeof untouched.values),
      0);
}

TEST(StateJSON, PresetMaskSelectsWhatAPresetCarries) {
  std::mt19937 random(23);
  StatePlug source;
  randomiseState(source, random);
  struct Case {
    std::int32_t mask;
    int parameters;
    bool bandOrder;
    bool editor;
  };
  // Bit 1 selects the equaliser parameters, bit 2 the seven processing ones, bit 4 the editor's
  // part; -1 has all bits set. With 366 parameters, mask 1 writes 366 - 7 = 359 of them and mask 4
  // writes an empty parameter object. The band order goes with bit 1.
  for (Case c : {Case{-1, kNumParams, true, true}, Case{1, kNumParams - 7, true, false},
                 Case{2, 7, false, false}, Case{4, 0, false, true}, Case{3, kNumParams, true, false}}) {
    SCOPED_TRACE(c.mask);
    source.setPresetLoadMask(c.mask);
    // The source is reused for all five masks, so the counter starts again for each.
    source.editorWrites = 0;
    JSONTree tree = source.buildJSON(true);
    const JSONValue* parameters = jsonGetMember(tree.get(), "parameters");
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(jsonArraySize(parameters), c.parameters);
    for (const JSONValue* m = parameters->child; m; m = m->next) {
      const bool processing = PlugBaseJSON::isProcessingParameter(tagNumberOf(m->name));
      EXPECT_TRUE(c.mask & (processing ? kPresetLoadProcessing : kPresetLoadEQ)) << m->name;
    }
    EXPECT_EQ(jsonGetMember(tree.get(), "bandOrder") != nullptr, c.bandOrder);
    EXPECT_EQ(source.editorWrites, c.editor ? 1 : 0);
    // Name and routing belong to no bit and are written under each of the masks.
    EXPECT_NE(jsonGetMember(tree.get(), "name"), nullptr);
    EXPECT_NE(jsonGetMember(tree.get(), "routing"), nullptr);
  }
  // A processing-only preset loaded with the equaliser mask changes no parameter.
  source.setPresetLoadMask(2);
  std::vector<char> chunk = chunkOf(source, true);
  StatePlug plug;
  // Here the mask of the receiving plug does the filtering. The chunk holds the seven processing
  // parameters, which mask 1 does not admit, yet the load still counts as successful.
  plug.setPresetLoadMask(1);
  const StateSnapshot before = StateSnapshot::of(plug);
  ASSERT_GT(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), true), 0);
  const StateSnapshot after = StateSnapshot::of(plug);
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(after.programs[0].values, before.programs[0].values);
  // ... while the processing mask takes exactly the seven.
  plug.setPresetLoadMask(2);
  // The same bytes again, with only the receiver's mask changed. The other parameters must still
  // have their values from the snapshot taken before the first load.
  ASSERT_GT(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), true), 0);
  for (int i = 0; i < kNumParams; ++i) {
    const float expected =
        PlugBaseJSON::isProcessingParameter(i) ? source.getProgramRecord(0).values[i] : before.live[i];
    EXPECT_EQ(plug.getParameter(i), expected) << i;
  }
  // Only the UI bit lets the editor read its part.
  EXPECT_EQ(plug.editorReads, 0);
  // The chunk was saved with mask 2 and so without anything from the editor, but the editor is
  // still asked to read: the call depends on the receiver's mask alone.
  plug.setPresetLoadMask(4);
  ASSERT_GT(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), true), 0);
  EXPECT_EQ(plug.editorReads, 1);
  EXPECT_TRUE(plug.editorReadWasPreset);
}

TEST(StateJSON, ParametersLoadInAnyOrderWithStrangersAmongThem) {
  // Reverse order, a name the registry does not know, GUI tags (one right after the last parameter, where
  // reading by position would run past the parameters), and the registry's own end marker.
  std::string members;
  std::vector<float> expected(kNumParams);
  for (int i = kNumParams - 1; i >= 0; --i) {
    // Hundredths that repeat after 100 parameters: index 199 gets 0.99, index 200 gets 0. A value
    // loaded into the neighbouring index would not match.
    expected[i] = float(i % 100) / 100.0f;
    members += parameterMember(i, expected[i]) + ", ";
    if (i == 200) members += "\"kNoSuchThing\": 0.5, \"kGUIInstanceName\": 0.5, ";
  }
  // kBand32Phase and kBypass were already written by the loop with 0.65 and 0, so these are second
  // members of the same name, and the later one must win.
  members += "\"kBand32Phase\": 0.25, \"kGUISelectOnly\": 1, \"kNumParams\": 0.5, \"kBypass\": 0.75";
  expected[kBand32Phase] = 0.25f;
  expected[kBypass] = 0.75f;
  StatePlug plug;
  ASSERT_GT(load(plug, "{\"presets\": [{\"parameters\": {" + members + "}}]}", false), 0);
  const ProgramRecord program = plug.getProgramRecord(0);
  for (int i = 0; i < kNumParams; ++i) EXPECT_FLOAT_EQ(program.values[i], expected[i]) << tagName(i);

  // Missing members keep their values; names are matched exactly.
  StatePlug other;
  other.setProgram(1);
  // These values are exact in binary, which allows the plain equality checks below. The lower-case
  // "kgain" matches no parameter, so kGain must stay at 0.125.
  other.setParameter(kGain, 0.125f);
  other.setParameter(kScale, 0.625f);
  ASSERT_GT(load(other, "{\"parameters\": {\"kgain\": 0.9, \"kScale\": 0.375}}", true), 0);
  EXPECT_EQ(other.getParameter(kGain), 0.125f);
  EXPECT_EQ(other.getParameter(kScale), 0.375f);
}

TEST(StateJSON, ValuesAreClampedAndBadOnesSkipped) {
  struct Case {
    const char* value;
    float expected;  // the previous value 0.5 when the member is skipped
  };
  // Numbers outside 0 to 1 end at the nearer limit, even 1e300, which is beyond the range of a
  // float. Members that are not numbers, a quoted number included, are passed over without
  // refusing the state.
  for (Case c : {Case{"-0.5", 0.0f}, Case{"1.5", 1.0f}, Case{"1e300", 1.0f}, Case{"-1e300", 0.0f},
                 Case{"\"0.3\"", 0.5f}, Case{"null", 0.5f}, Case{"true", 0.5f}, Case{"[0.3]", 0.5f},
                 Case{"0.3", 0.3f}}) {
    SCOPED_TRACE(c.value);
    StatePlug plug;
    // Set beforehand to tell the outcomes apart: a skipped member leaves 0.5, a clamped one gives
    // 0 or 1.
    plug.setParameter(kGain, 0.5f);
    ASSERT_GT(load(plug, std::string("{\"parameters\": {\"kGain\": ") + c.value + "}}", true), 0);
    EXPECT_EQ(plug.getParameter(kGain), c.expected);
    EXPECT_EQ(plug.getProgramRecord(0).values[kGain], c.expected);
  }
}

TEST(StateJSON, StoredValuesPassTheConversionHookBeforeTheClamp) {
  // A later version reading an older state maps its values; what comes out is still clamped.
  class Doubling : public StatePlug {
   public:
    float convertStoredValue(std::int32_t index, float value) override {
      return index == kGain || index == kScale ? value * 2.0f : value;
    }
  } plug;
  // kGain becomes 0.25 * 2 = 0.5. kScale becomes 0.75 * 2 = 1.5 and is clamped to 1; with the
  // clamp placed before the hook, 1.5 would reach the table. kFShift is not doubled and shows that
  // the hook decides by index.
  ASSERT_GT(load(plug, "{\"parameters\": {\"kGain\": 0.25, \"kScale\": 0.75, \"kFShift\": 0.375}}", true), 0);
  EXPECT_EQ(plug.getParameter(kGain), 0.5f);
  EXPECT_EQ(plug.getParameter(kScale), 1.0f);
  EXPECT_EQ(plug.getParameter(kFShift), 0.375f);
}

TEST(StateJSON, BankEntriesBeyondTheProgramsAndMissingParts) {
  // Builds a bank whose entry j is named "Pj" and has gain 0.01 * (j + 1). The outer object is
  // left open, so that a caller can add further members before closing it.
  auto presets = [](int count) {
    std::string s = "{\"presets\": [";
    for (int j = 0; j < count; ++j)
      s += std::string(j ? ", " : "") + "{\"name\": \"P" + std::to_string(j) + "\", \"parameters\": {" +
           parameterMember(kGain, 0.01 * (j + 1)) + "}}";
    return s + "]";
  };
  {
    StatePlug plug;
    // 25 entries for 20 programs: P20 to P24 are dropped, and the bank is accepted all the same.
    ASSERT_GT(load(plug, presets(25) + "}", false), 0);
    for (int p = 0; p < kNumPrograms; ++p) {
      EXPECT_EQ(plug.getProgramRecord(p).name, "P" + std::to_string(p));
      EXPECT_FLOAT_EQ(plug.getProgramRecord(p).values[kGain], 0.01f * (p + 1));
    }
    // No "ab": every slot is a copy of the live values.
    for (int s = 0; s < kNumABSlots; ++s)
      for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(plug.getABSlotRecord(s).values[i], plug.getParameter(i));
  }
  {
    StatePlug plug;
    plug.setProgramNameIndexed("Kept", 3);
    const ProgramRecord kept = plug.getProgramRecord(3);
    // One "ab" entry fills slot 0. The presence of the list also stops the copying of the live
    // values seen above, so the unlisted slots keep their own.
    ASSERT_GT(load(plug, presets(3) + ", \"ab\": [{\"parameters\": {" + parameterMember(kGain, 0.75) + "}}]}",
                   false),
              0);
    EXPECT_STREQ(plug.getProgramRecord(2).name, "P2");
    EXPECT_STREQ(plug.getProgramRecord(3).name, "Kept");
    EXPECT_EQ(plug.getProgramRecord(3).values, kept.values);
    EXPECT_EQ(plug.getABSlotRecord(0).values[kGain], 0.75f);
    // Slots the bank does not list keep theirs.
    EXPECT_FLOAT_EQ(plug.getABSlotRecord(1).values[kGain], ParameterDefinitions[kGain].normalised);
  }
  {
    StatePlug plug;
    // A name that is too long is shortened to 23 characters; the load is not refused for it.
    const std::string longName(40, 'x');
    ASSERT_GT(load(plug, "{\"presets\": [{\"name\": \"" + longName + "\"}]}", false), 0);
    EXPECT_EQ(std::string(plug.getProgramRecord(0).name), std::string(23, 'x'));
  }
}

TEST(StateJSON, LiveTableHoldsTheLoadedCurrentProgramWhateverTheMask) {
  std::mt19937 random(24);
  StatePlug source;
  randomiseState(source, random);
  std::vector<char> chunk = chunkOf(source, false);
  const ProgramRecord program = source.getProgramRecord(4);
  // The mask governs presets, so a bank restores its parameters even with mask 0. What it still
  // decides here is whether the editor reads its part, which happens for -1 and 4.
  for (std::int32_t mask : {-1, 0, 1, 2, 4}) {
    SCOPED_TRACE(mask);
    StatePlug plug;
    plug.setPresetLoadMask(mask);
    plug.setProgram(4);
    ASSERT_GT(plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false), 0);
    for (int i = 0; i < kNumParams; ++i) {
      // Skipped because this value follows the slot the plug itself is on, which need not be the
      // one stored in the program.
      if (i == kABBank) continue;
      EXPECT_EQ(plug.getParameter(i), program.values[i]) << i;
    }
    EXPECT_EQ(plug.editorReads, (mask & kPresetLoadUI) ? 1 : 0);
  }
}

TEST(StateJSON, BandOrderAndRoutingOutOfRangeAreNotTaken) {
  std::string rows = "\"presets\": [";
  // One row for each of the programs 0 to 5. 32 and -2 lie just outside the accepted -1 to 31. A
  // single bad entry discards its whole row, even when the entries before it are good.
  const char* const orders[] = {"[5, 2, -1]", "[5, 32, -1]", "[5, -2]", "[5, \"x\"]", "[5, 2.5, 31]", "7"};
  for (int j = 0; j < 6; ++j) rows += std::string(j ? ", " : "") + "{\"bandOrder\": " + orders[j] + "}";
  rows += "]";
  for (int channels : {2, 6}) {
    SCOPED_TRACE(channels);
    StatePlug plug(nullptr, channels);
    auto* editor = new RecordingEditor(&plug);
    plug.setEditor(editor);
    std::array<std::int32_t, kBandOrderSize> previous;
    previous.fill(-1);
    // The 9 appears in none of the loaded rows, so finding it afterwards proves that a program
    // kept its old order.
    previous[0] = 9;
    for (int p = 0; p < kNumPrograms; ++p) plug.setBandOrder(p, previous);
    for (int g = 0; g < kNumGroups; ++g) plug.setGroupName(g, "old");
    // Discards the calls recorded during the preparation, so that the count of renames further
    // down covers the load alone.
    editor->take();
    ASSERT_GT(load(plug,
                   "{" + rows +
                       ", \"routing\": {\"groups\": [3, 256, -1, 255, 1.5, \"x\"], "
                       "\"groupnames\": [\"A\", 5, \"C\", \"D\", \"E\", \"F\", \"G\", \"H\", \"I\"]}}",
                   false),
              0);
    auto row = [&](int p) {
      auto o = plug.getBandOrder(p);
      return std::vector<int>(o.begin(), o.begin() + 4);
    };
    // A row shorter than the table is filled up with -1.
    EXPECT_EQ(row(0), (std::vector<int>{5, 2, -1, -1}));
    for (int p : {1, 2, 3, 5}) EXPECT_EQ(row(p), (std::vector<int>{9, -1, -1, -1})) << p;
    EXPECT_EQ(row(4), (std::vector<int>{5, 2, 31, -1}));  // integers as the reader truncates them
    EXPECT_EQ(row(6), (std::vector<int>{9, -1, -1, -1}));
    const std::vector<int> masks = {plug.getGroupMask(0), plug.getGroupMask(1), plug.getGroupMask(2),
                                    plug.getGroupMask(3), plug.getGroupMask(4), plug.getGroupMask(5),
                                    plug.getGroupMask(6)};
    // Unlike a band order, masks are judged one at a time: 256, -1 and "x" are skipped and groups
    // 1, 2 and 5 keep 2, 4 and 32, while 3 and 255 are taken and 1.5 is cut to 1. Group 6 is not
    // listed and keeps 64.
    EXPECT_EQ(masks, (std::vector<int>{3, 2, 4, 255, 1, 32, 64}));
    // Names only with three or more channels, and only as many as there are channels.
    int renames = 0;
    for (const UndoEntry& call : editor->take()) renames += call.index == kGUIGroupNamesChanged;
    if (channels == 2) {
      EXPECT_EQ(plug.getGroupName(0), "old");
      EXPECT_EQ(renames, 0);
    } else {
      const std::vector<std::string> names = {plug.getGroupName(0), plug.getGroupName(1),
                                              plug.getGroupName(2), plug.getGroupName(5),
                                              plug.getGroupName(6)};
      EXPECT_EQ(names, (std::vector<std::string>{"A", "old", "C", "F", "old"}));
      // Six names are within the channel count, but the second is a number and is skipped, which
      // leaves A, C, D, E and F.
      EXPECT_EQ(renames, 5);
    }
  }
}

TEST(StateJSON, WrongContainersRefuseTheWholeState) {
  // Each text is valid JSON with a wrong type in one place. Some have a good part beside the bad
  // one, such as the entry named "ok", so a loader that applied members while still checking them
  // would be caught by the snapshot.
  const char* const texts[] = {
      "{\"presets\": 5}",
      "{\"presets\": [{\"name\": \"ok\"}, 1]}",
      "{\"presets\": [{\"parameters\": [0.5]}]}",
      "{\"ab\": {}}",
      "{\"ab\": [\"x\"]}",
      "{\"parameters\": 0.5, \"name\": \"x\"}",
      "{\"routing\": [3, 2]}",
      "{\"routing\": {\"groups\": {\"a\": 1}}}",
      "{\"routing\": {\"groupnames\": \"A\"}}",
      "\"just a string\"",
  };
  // The same texts are refused in both forms, so a bad "presets" spoils a preset too, and bad
  // "parameters" a bank.
  for (bool isPreset : {false, true}) {
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      std::mt19937 random(25);
      StatePlug plug(nullptr, kChannels);
      randomiseState(plug, random);
      // The snapshot includes the undo steps, so this edit lets the comparison notice a refused
      // load that cleared the history.
      plug.beginEdit(kGain);
      plug.setParameter(kGain, 0.2f);
      plug.endEdit(kGain);
      const StateSnapshot before = StateSnapshot::of(plug);
      EXPECT_EQ(load(plug, text, isPreset), 0);
      EXPECT_EQ(StateSnapshot::of(plug).differenceFrom(before), "");
    }
  }
}

TEST(StateJSON, InstanceNameOnlyBeforeAnyAudio) {
  NoAudioYet noAudio;
  // 40 characters, of which 31 are kept.
  const std::string text = "{\"instanceName\": \"" + std::string(40, 'n') + "\"}";
  StatePlug plug;
  ASSERT_GT(load(plug, text, true), 0);
  EXPECT_EQ(plug.getInstanceName(), std::string(31, 'n'));
  EXPECT_TRUE(plug.isUserNamed());
  // The flag is process-wide, so it also holds for the plug created next, which has processed
  // nothing itself. The load then still succeeds and leaves out just the name.
  markAudioProcessed();
  StatePlug running;
  ASSERT_GT(load(running, text, false), 0);
  EXPECT_FALSE(running.isUserNamed());
  EXPECT_EQ(running.getInstanceName(), "");
  // A state of an instance nobody named carries no name.
  StatePlug unnamed;
  JSONTree tree = unnamed.buildJSON(false);
  EXPECT_EQ(jsonGetMember(tree.get(), "instanceName"), nullptr);
}
