/*
 * Checks the preference tree held in the "uisettings" JSON resource and the code that reads, sets,
 * merges and packs it. The resource is compared against a hand-written table of sections, names,
 * choices and defaults. Trees parsed from it, or from short literals, are then read by section and
 * name through a lookup callback, which is how the packing functions get their choices. The
 * packing tests compare the resulting words first at the defaults, then one preference at a time,
 * then for whole rows of a generated table. Tests that change a tree parse their own copy, so they
 * do not depend on the order they run in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "core/PlugDsp.h"
#include "core/UIPrefsTree.h"
#include "platform/win/Resources.h"

namespace {

// Copies the resource into a string by its reported size, so the data needs no terminating zero. A
// missing resource gives an empty string, which the layout test uses to tell "not found" from
// "does not parse".
std::string resourceText() {
  const ResourceEntry* resource = findResource("uisettings", "json");
  if (!resource) return {};
  return std::string(static_cast<const char*>(loadResource(resource)), sizeofResource(resource));
}

// Parses a new tree on each call, so a test may change its copy freely. The result can be null,
// and callers assert on that before using it.
JSONTree defaultTree() {
  const std::string text = resourceText();
  return JSONTree(jsonParse(text.c_str(), text.size()));
}

// Adapts a tree to the callback the packers take. The lambda holds the bare pointer without owning
// it, so the tree must outlive the lookup. Values are read at call time, not captured. A null tree
// is allowed and reads as 0 for the names the packers ask for.
UIPrefLookup lookupOf(const JSONValue* tree) {
  return [tree](const char* section, const char* name) { return uiPrefValue(tree, section, name); };
}

struct Preference {
  const char* section;
  const char* name;
  std::vector<std::string> choices;
  // Index into choices, not a number with a meaning of its own: "UI Size" 2 is "Med", and "MIDI
  // Bend Range" 2 is "3".
  int value;
};

// The expected contents of the resource, built once on first use. Row order matters as well as
// content, because the order test compares it with the order of the tree's nodes. Adding, moving
// or renaming a preference in the resource needs the same edit here.
const std::vector<Preference>& preferenceTable() {
  static const std::vector<Preference> table = {
      {"Layout", "UI Size", {"Tiny", "Small", "Med", "Large", "Huge"}, 2},
      {"Layout", "Graph", {"Hide", "Show"}, 1},
      {"Layout", "BandStrips", {"Hide", "Text", "Knobs"}, 1},
      {"Layout", "Channel Meters", {"Hide", "Show"}, 0},
      {"Layout", "Master Meters", {"Hide", "Small", "Large"}, 2},
      {"Layout", "Meter Position", {"By Knobs", "By Graph"}, 0},
      {"Layout", "Keyboard", {"Hide", "Show"}, 1},
      {"Layout", "Scale Tray", {"Hide", "Show"}, 1},
      {"Graph", "Handles", {"Hide", "Show", "Larger"}, 1},
      {"Graph", "Scrollbar", {"Off", "On"}, 1},
      {"Graph", "Filled Bands", {"Filled", "Outline"}, 0},
      {"Graph", "Band Opacity", {"25%", "37%", "50%", "75%"}, 0},
      {"Graph", "Display", {"All", "Total", "Bands", "Off"}, 0},
      {"Graph", "Readout", {"Off", "Analyser", "Graph", "Both"}, 0},
      {"Graph", "Background", {"Off", "Dim", "Med", "Bright"}, 2},
      {"Graph", "BG Fade", {"0%", "10%", "20%", "30%"}, 2},
      {"Graph", "Tooltips", {"None", "Type1", "Type2"}, 2},
      {"Graph", "Tooltip for Subtype", {"Off", "On"}, 0},
      {"Graph", "Tooltip type menu", {"Flat", "Subtypes"}, 1},
      {"Graph", "Crosshairs", {"Off", "On"}, 0},
      {"Graph", "Filter Drags", {"Slope", "Q"}, 0},
      {"Graph", "Band Numbers", {"Hide", "Show"}, 0},
      {"Graph", "Frequency Labels", {"2,4,6,8", "1,2,5"}, 0},
      {"Graph", "Band Colours", {"By Freq", "By Number"}, 0},
      {"Graph", "Mousewheel Zoom", {"Active", "Disabled"}, 0},
      {"Graph", "New Band Q Follows Zoom", {"Off", "On"}, 1},
      {"Graph", "Right-Click", {"Disabled", "Invert", "Bypass"}, 0},
      {"Graph", "Sticky Selection", {"Off", "On"}, 0},
      {"Graph", "MouseWheel Ctrl", {"Freq", "Gain"}, 1},
      {"Graph", "Range", {"3", "6", "12", "18", "24", "36"}, 3},
      {"BandStrips", "Subtype", {"Hide", "Show"}, 1},
      {"BandStrips", "Groups", {"Hide", "Show"}, 1},
      {"BandStrips", "Extra", {"Hide", "Show"}, 1},
      {"BandStrips", "Number", {"Hide", "Show"}, 0},
      {"BandStrips", "Labels", {"Hide", "Show"}, 1},
      {"BandStrips", "Subtype menu", {"Off", "On"}, 1},
      {"Meters", "Ballistic Type", {"Digital", "PPM", "VU", "BBC"}, 0},
      {"Meters", "Meter Peak/Hold", {"5Sec", "Clicked", "Off"}, 0},
      {"Meters", "Scale", {"FS", "K-12", "K-14", "K-20"}, 0},
      {"Analyser", "Hides EQ", {"No", "Yes"}, 0},
      {"Analyser", "Decay", {"Instant", "Fast", "Med", "Slow"}, 2},
      {"Analyser", "Opacity", {"100%", "75%", "50%", "25%"}, 1},
      {"Analyser", "Saturation", {"100%", "66%", "33%", "0%"}, 1},
      {"Analyser", "Range", {"96dB", "80dB", "64dB", "48dB"}, 0},
      {"Analyser", "Top", {"0dB", "-12dB", "-24dB", "-36dB"}, 0},
      {"Analyser", "Tilt", {"0dB", "3dB", "4.5dB", "6dB"}, 0},
      {"Analyser", "Smoothing", {"None", "Mild", "Med", "Heavy"}, 0},
      {"Analyser", "Colour", {"White/Blue", "White/Red"}, 0},
      {"Analyser", "Display", {"Filled", "Outlined", "Both"}, 2},
      {"Analyser", "Curves", {"Both", "Summed"}, 0},
      {"Misc", "MouseWheel Sensitivity", {"Broad", "Med", "Fine"}, 0},
      {"Misc", "Hide Mouse", {"Off", "On"}, 0},
      {"Misc", "Inverted Q", {"Off", "On"}, 0},
      {"Misc", "Show True Q", {"No", "Yes"}, 0},
      {"Misc", "Slider Labels", {"Off", "Hover", "On"}, 1},
      {"Misc", "Swap Alt/Right", {"Off", "On"}, 0},
      {"Misc", "New Band Types", {"Peaks", "By Freq", "By Gain", "Both"}, 0},
      {"Misc", "Number format", {"Precise", "Simple"}, 0},
      {"Misc", "Refresh Rate", {"10Hz", "20Hz", "30Hz", "50Hz"}, 2},
      {"Misc", "MIDI Bend Range", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "24"}, 2},
  };
  return table;
}

}  // namespace

TEST(UIPrefsResource, IsLaidOutAsTheFormattedPrinterWritesIt) {
  const std::string text = resourceText();
  ASSERT_FALSE(text.empty()) << "no json resource named uisettings";
  // Both the name and the type must be found without regard to case; the other lookups use lower
  // case.
  EXPECT_NE(findResource("UISETTINGS", "JSON"), nullptr);
  JSONTree tree(jsonParse(text.c_str(), text.size()));
  ASSERT_NE(tree, nullptr);
  // Parsing and printing again must reproduce the resource byte for byte, so an edit that changes
  // only indentation, line ends or number spelling fails here even though the JSON still means the
  // same.
  JSONText printed(jsonPrintFormatted(tree.get()));
  EXPECT_EQ(std::string(printed.get()), text);
}

TEST(UIPrefsResource, HoldsEveryPreferenceInOrderWithItsChoicesAndDefault) {
  JSONTree tree = defaultTree();
  ASSERT_NE(tree, nullptr);
  const std::vector<std::string> sections = {"Layout", "Graph", "BandStrips", "Meters", "Analyser", "Misc"};
  std::vector<std::string> sectionOrder;
  std::vector<std::string> preferenceOrder;
  // Walks the sibling lists directly instead of looking names up, since lookup by name would show
  // neither the order nor an extra preference missing from the table.
  for (const JSONValue* s = tree->child; s; s = s->next) {
    sectionOrder.push_back(s->name);
    for (const JSONValue* p = s->child; p; p = p->next)
      preferenceOrder.push_back(std::string(s->name) + "/" + p->name);
  }
  EXPECT_EQ(sectionOrder, sections);
  std::vector<std::string> expectedOrder;
  for (const Preference& p : preferenceTable())
    expectedOrder.push_back(std::string(p.section) + "/" + p.name);
  EXPECT_EQ(preferenceOrder, expectedOrder);

  for (const Preference& p : preferenceTable()) {
    SCOPED_TRACE(std::string(p.section) + "/" + p.name);
    EXPECT_EQ(uiPrefValue(tree.get(), p.section, p.name), p.value);
    const JSONValue* values =
        jsonGetMember(jsonGetMember(jsonGetMember(tree.get(), p.section), p.name), "values");
    // Fatal on purpose: the loop below dereferences each array item, so a list that is too short
    // has to stop the test first.
    ASSERT_EQ(jsonArraySize(values), static_cast<int>(p.choices.size()));
    for (size_t i = 0; i < p.choices.size(); ++i)
      EXPECT_STREQ(jsonGetArrayItem(values, static_cast<int>(i))->valueString, p.choices[i].c_str());
  }
}

TEST(UIPrefsPacking, TheDefaultTreeGivesTheDefaultWords) {
  JSONTree tree = defaultTree();
  ASSERT_NE(tree, nullptr);
  // Sum of the non-zero defaults: Graph 0x1, BandStrips "Text" 0x22, Master Meters "Large" 0x8,
  // Subtype 0x40, Groups 0x80, Extra 0x100, Labels 0x400, Keyboard 0x800, Scale Tray 0x2000 and
  // Subtype menu 0x4000 give 0x6DEB. A changed default in the resource changes these words too.
  EXPECT_EQ(packLayoutFlags(lookupOf(tree.get())), 0x6DEBu);
  // Opacity 1 << 7, Background 2 << 18, Scrollbar 1 << 20, Tooltips 2 << 21 and the analyser's
  // Display 2 << 25 add up to 0x4580080. "Handles" at its default of Show adds nothing.
  EXPECT_EQ(packGraphDisplayFlags(lookupOf(tree.get())), 0x4580080u);
  // Follows Zoom 1 << 6, MouseWheel Ctrl 1 << 10, Tooltip type menu 1 << 13, Saturation 1 << 15
  // and BG Fade 2 << 19 add up to 0x10A440.
  EXPECT_EQ(packGraphEditFlags(lookupOf(tree.get())), 0x10A440u);
  EXPECT_EQ(packMeterMode(lookupOf(tree.get())), 0);
  // Without a tree every preference reads 0.
  EXPECT_EQ(packLayoutFlags(lookupOf(nullptr)), 0u);
  EXPECT_EQ(packGraphDisplayFlags(lookupOf(nullptr)), 1u << 4);  // "Handles" 0 is Hide
  EXPECT_EQ(packGraphEditFlags(lookupOf(nullptr)), 0u);
}

// "Handles" is the one preference tested here that spreads over two words: Hide sets bit 4 of the
// display word, Larger sets bit 11 of the edit word, and Show sets neither. That is why it has its
// own test and no row in the per-preference table.
TEST(UIPrefsPacking, HandlesAndMeterMode) {
  JSONTree tree = defaultTree();
  ASSERT_NE(tree, nullptr);
  // Baselines taken while "Handles" is at Show, so both of its bits are clear in them.
  const uint32_t display = packGraphDisplayFlags(lookupOf(tree.get()));
  const uint32_t edit = packGraphEditFlags(lookupOf(tree.get()));
  setUIPrefValue(tree.get(), "Graph", "Handles", 2);
  EXPECT_EQ(packGraphDisplayFlags(lookupOf(tree.get())), display);
  EXPECT_EQ(packGraphEditFlags(lookupOf(tree.get())), edit | 1u << 11);
  setUIPrefValue(tree.get(), "Graph", "Handles", 0);
  EXPECT_EQ(packGraphDisplayFlags(lookupOf(tree.get())), display | 1u << 4);
  // Going from Larger to Hide must also clear bit 11 again, so the edit word returns to its
  // baseline.
  EXPECT_EQ(packGraphEditFlags(lookupOf(tree.get())), edit);

  setUIPrefValue(tree.get(), "Meters", "Scale", 2);
  setUIPrefValue(tree.get(), "Meters", "Meter Peak/Hold", 1);
  // Scale sits in bits 0 and 1 and Peak/Hold starts at bit 2: 2 | 1 << 2 = 6.
  EXPECT_EQ(packMeterMode(lookupOf(tree.get())), 6);
}

// Every preference that feeds a packed word, set to each of its choices from an all-zero start: exactly
// its own bits move, to the value the bit tables give.
TEST(UIPrefsPacking, EachPreferenceMovesOnlyItsOwnBits) {
  enum Word { kLayout, kDisplay, kEdit, kMeter };
  struct Case {
    const char* section;
    const char* name;
    Word word;
    // Spelled out in full because some choices are not a plain shifted index: "BandStrips" gives
    // 0x22 for Text but 0x2 for Knobs, and "Master Meters" 0x18 for Small but 0x8 for Large.
    std::vector<uint32_t> bitsPerChoice;  // the word's bits for choices 0, 1, ... over an all-zero rest
  };
  // For preferences whose index is stored as it stands: field(7, 4) gives 0, 0x80, 0x100, 0x180.
  // The count is the number of choices, not of bits, so field(25, 3) takes two bits and leaves
  // their value 3 unused.
  auto field = [](int shift, int count) {
    std::vector<uint32_t> v;
    for (int i = 0; i < count; ++i) v.push_back(static_cast<uint32_t>(i) << shift);
    return v;
  };
  const std::vector<Case> cases = {
      {"Layout", "Graph", kLayout, {0, 0x1}},
      {"Layout", "BandStrips", kLayout, {0, 0x22, 0x2}},
      {"Layout", "Channel Meters", kLayout, {0, 0x4}},
      {"Layout", "Master Meters", kLayout, {0, 0x18, 0x8}},
      {"Layout", "Meter Position", kLayout, {0, 0x1000}},
      {"Layout", "Keyboard", kLayout, {0, 0x800}},
      {"Layout", "Scale Tray", kLayout, {0, 0x2000}},
      {"BandStrips", "Subtype", kLayout, {0, 0x40}},
      {"BandStrips", "Groups", kLayout, {0, 0x80}},
      {"BandStrips", "Extra", kLayout, {0, 0x100}},
      {"BandStrips", "Number", kLayout, {0, 0x200}},
      {"BandStrips", "Labels", kLayout, {0, 0x400}},
      {"BandStrips", "Subtype menu", kLayout, {0, 0x4000}},
      {"Analyser", "Hides EQ", kDisplay, field(0, 2)},
      {"Graph", "Display", kDisplay, field(1, 4)},
      {"Graph", "Filled Bands", kDisplay, field(3, 2)},
      {"Graph", "Readout", kDisplay, field(5, 4)},
      {"Analyser", "Opacity", kDisplay, field(7, 4)},
      {"Analyser", "Range", kDisplay, field(9, 4)},
      {"Graph", "Frequency Labels", kDisplay, field(11, 2)},
      {"Misc", "Inverted Q", kDisplay, field(12, 2)},
      {"Analyser", "Tilt", kDisplay, field(13, 4)},
      {"Analyser", "Smoothing", kDisplay, field(15, 4)},
      {"Analyser", "Colour", kDisplay, field(17, 2)},
      {"Graph", "Background", kDisplay, field(18, 4)},
      {"Graph", "Scrollbar", kDisplay, field(20, 2)},
      {"Graph", "Tooltips", kDisplay, field(21, 3)},
      {"Graph", "Crosshairs", kDisplay, field(23, 2)},
      {"Misc", "Swap Alt/Right", kDisplay, field(24, 2)},
      {"Analyser", "Display", kDisplay, field(25, 3)},
      {"Graph", "Filter Drags", kDisplay, field(27, 2)},
      {"Analyser", "Top", kDisplay, field(28, 4)},
      {"Graph", "Band Numbers", kDisplay, field(30, 2)},
      {"Misc", "New Band Types", kEdit, field(0, 4)},
      {"Analyser", "Curves", kEdit, field(2, 2)},
      {"Graph", "Band Colours", kEdit, field(4, 2)},
      {"Graph", "Mousewheel Zoom", kEdit, field(5, 2)},
      {"Graph", "New Band Q Follows Zoom", kEdit, field(6, 2)},
      {"Graph", "Right-Click", kEdit, field(7, 3)},
      {"Graph", "Sticky Selection", kEdit, field(9, 2)},
      {"Graph", "MouseWheel Ctrl", kEdit, field(10, 2)},
      {"Graph", "Tooltip type menu", kEdit, field(13, 2)},
      {"Graph", "Tooltip for Subtype", kEdit, field(14, 2)},
      {"Analyser", "Saturation", kEdit, field(15, 4)},
      {"Graph", "Band Opacity", kEdit, field(17, 4)},
      {"Graph", "BG Fade", kEdit, field(19, 4)},
      {"Meters", "Scale", kMeter, field(0, 4)},
      {"Meters", "Meter Peak/Hold", kMeter, field(2, 3)},
  };
  for (const Case& c : cases) {
    for (size_t choice = 0; choice < c.bitsPerChoice.size(); ++choice) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.name + " = " + std::to_string(choice));
      // "Handles" is held at Show so that its Hide bit stays out of the display word.
      const UIPrefLookup pref = [&](const char* s, const char* n) -> int32_t {
        if (std::string(s) == c.section && std::string(n) == c.name) return static_cast<int32_t>(choice);
        if (std::string(s) == "Graph" && std::string(n) == "Handles") return 1;
        return 0;
      };
      const uint32_t expected = c.bitsPerChoice[choice];
      // All four words are checked for each choice, so a preference that leaks into a word other
      // than its own is caught as well as a wrong shift.
      EXPECT_EQ(packLayoutFlags(pref), c.word == kLayout ? expected : 0u);
      EXPECT_EQ(packGraphDisplayFlags(pref), c.word == kDisplay ? expected : 0u);
      EXPECT_EQ(packGraphEditFlags(pref), c.word == kEdit ? expected : 0u);
      // Cast because the meter word is signed while the expected bits are not.
      EXPECT_EQ(static_cast<uint32_t>(packMeterMode(pref)), c.word == kMeter ? expected : 0u);
    }
  }
}

// Reading matches names without regard to case and cuts a fraction, so 3.9 reads as 3. Strings,
// numbers outside the 32-bit range, a missing "value" and a path that does not run through objects
// read as 0. Reading does not check the index against the choices: the second case returns 3 with
// a single choice listed.
TEST(UIPrefsTree, ReadingRefusesWhatIsNotAFiniteIntegerAndSettingNeedsThePath) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {R"({"S":{"P":{"value":3,"values":["a","b","c","d"]}}})", 3},
      {R"({"s":{"p":{"value":3.9,"values":["a"]}}})", 3},
      {R"({"S":{"P":{"value":"3","values":["a"]}}})", 0},
      {R"({"S":{"P":{"value":1e300,"values":["a"]}}})", 0},
      {R"({"S":{"P":{"value":-1e10,"values":["a"]}}})", 0},
      {R"({"S":{"P":{"values":["a"]}}})", 0},
      {R"({"S":{"P":7}})", 0},
      {R"({"S":[{"P":{"value":1}}]})", 0},
      {R"({"T":{"P":{"value":1}}})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JSONTree tree(jsonParse(c.text));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(uiPrefValue(tree.get(), "S", "P"), c.expected);
  }
  EXPECT_EQ(uiPrefValue(nullptr, "S", "P"), 0);

  JSONTree tree(jsonParse(R"({"S":{"P":{"value":0,"values":["a","b"]},"Q":{"values":[]}}})"));
  setUIPrefValue(tree.get(), "s", "p", 1);
  EXPECT_EQ(uiPrefValue(tree.get(), "S", "P"), 1);
  // A number node holds a double beside its integer, and setting has to update that as well.
  EXPECT_EQ(jsonGetMember(jsonGetMember(jsonGetMember(tree.get(), "S"), "P"), "value")->valueDouble, 1.0);
  setUIPrefValue(tree.get(), "S", "Q", 1);  // no "value": nothing is added
  EXPECT_EQ(jsonGetMember(jsonGetMember(jsonGetMember(tree.get(), "S"), "Q"), "value"), nullptr);
  // An absent section and a null tree must simply be tolerated; there is nothing to compare
  // afterwards.
  setUIPrefValue(tree.get(), "X", "P", 1);
  setUIPrefValue(nullptr, "S", "P", 1);
}

// A stored value is taken only if it indexes the live preference's choices. "UI Size" has five, so
// 4 and 0 are accepted while -1, 5 and 7 leave the live 2 in place. Values that are not numbers,
// 1e400 (beyond the range of a double) and nodes of the wrong kind leave it alone too.
TEST(UIPrefsTree, MergeTakesOnlyValidStoredChoicesAndNeverOpen) {
  struct Case {
    const char* source;
    int32_t size;   // Layout "UI Size" after the merge (live 2)
    int32_t graph;  // Graph "Range" after the merge (live 3)
    int32_t layoutOpen;
  };
  const Case cases[] = {
      {R"({"layout":{"ui size":{"value":4},"open":0}})", 4, 3, 1},
      {R"({"Layout":{"UI Size":{"value":-1}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":{"value":7}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":{"value":5}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":{"value":"big"}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":{"value":1e400}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":{}}})", 2, 3, 1},
      {R"({"Layout":{"UI Size":3}})", 2, 3, 1},
      {R"({"Layout":[1,2]})", 2, 3, 1},
      {R"({"Graph":{"Range":{"value":5}},"Layout":{"UI Size":{"value":0}}})", 0, 5, 1},
      {R"([1])", 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A new tree for each case, so a value merged by one cannot hide a failure in the next.
    JSONTree live = defaultTree();
    ASSERT_NE(live, nullptr);
    // The default tree has only preferences under "Layout", so "open" is added here. The first
    // case stores 0 for it, and the live 1 must survive.
    jsonAddMember(jsonGetMember(live.get(), "Layout"), "open", jsonNewNumber(1));
    JSONTree source(jsonParse(c.source));
    mergeUIPrefsSections(source.get(), live.get());
    EXPECT_EQ(uiPrefValue(live.get(), "Layout", "UI Size"), c.size);
    EXPECT_EQ(uiPrefValue(live.get(), "Graph", "Range"), c.graph);
    EXPECT_EQ(jsonGetMember(jsonGetMember(live.get(), "Layout"), "open")->valueInt, c.layoutOpen);
    // A preference the source lacks keeps its value.
    EXPECT_EQ(uiPrefValue(live.get(), "Layout", "Master Meters"), 2);
  }
}

// The order of the live sections matters: "A" is matched first, and the source section after that
// match is then tried for "B" before the search starts from the front. In the first source that
// follower is "B" itself, giving 2. In the second, "c" stands in between, so the front search
// finds "b" and gives 1.
TEST(UIPrefsTree, AnExactNameFollowingThePreviousMatchWinsOverAnEarlierCaseMatch) {
  // Two source sections match "B" without regard to case; the one right after the match of "A" is exact.
  JSONTree source(jsonParse(R"({"b":{"P":{"value":1}},"A":{"P":{"value":1}},"B":{"P":{"value":2}}})"));
  // Three choices make both 1 and 2 valid, and both differ from the starting 0, so the result
  // shows which source section was used.
  JSONTree live(jsonParse(
      R"({"A":{"P":{"value":0,"values":["x","y","z"]}},"B":{"P":{"value":0,"values":["x","y","z"]}}})"));
  mergeUIPrefsSections(source.get(), live.get());
  EXPECT_EQ(uiPrefValue(live.get(), "A", "P"), 1);
  EXPECT_EQ(uiPrefValue(live.get(), "B", "P"), 2);
  // Without the exact follower, the first case-insensitive match is taken.
  JSONTree other(jsonParse(R"({"b":{"P":{"value":1}},"A":{"P":{"value":1}},"c":{},"B":{"P":{"value":2}}})"));
  JSONTree live2(jsonParse(
      R"({"A":{"P":{"value":0,"values":["x","y","z"]}},"B":{"P":{"value":0,"values":["x","y","z"]}}})"));
  mergeUIPrefsSections(other.get(), live2.get());
  EXPECT_EQ(uiPrefValue(live2.get(), "B", "P"), 1);
}

namespace {
#include "ui_prefs_words_table.inc"
}  // namespace

// An independent transcription of the bit tables (ui_prefs_words_table.py) over 200 random choice sets.
TEST(UIPrefsPacking, MatchesTheIndependentTranscription) {
  // Column i of a row's choices belongs to name i of kWordPrefs, so the two must stay in the same
  // order.
  constexpr size_t kPrefs = sizeof(kWordPrefs) / sizeof(kWordPrefs[0]);
  for (size_t row = 0; row < sizeof(kWordRows) / sizeof(kWordRows[0]); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // Names the table does not list read as 0. Only the row is captured; kPrefs is a compile-time
    // constant and needs no capture.
    const UIPrefLookup pref = [row](const char* s, const char* n) -> int32_t {
      for (size_t i = 0; i < kPrefs; ++i)
        if (std::string(kWordPrefs[i][0]) == s && std::string(kWordPrefs[i][1]) == n)
          return kWordRows[row].choices[i];
      return 0;
    };
    // With many preferences non-zero at once, these rows can show fields that overlap or disturb
    // one another, which the test that moves one preference at a time cannot.
    EXPECT_EQ(packLayoutFlags(pref), kWordRows[row].layout);
    EXPECT_EQ(packGraphDisplayFlags(pref), kWordRows[row].display);
    EXPECT_EQ(packGraphEditFlags(pref), kWordRows[row].edit);
    EXPECT_EQ(packMeterMode(pref), kWordRows[row].meter);
  }
}
