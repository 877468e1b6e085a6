/*
 * Checks the registry, which reads names and numbers from the text of the tag list, against
 * sources that do not pass through its parser. kCompiled expands the same list into the compiler's
 * enumeration values, and expectedParameterNames spells out the parameter names by rule. The tests
 * on the real list use the one shared registry, while the parsing test builds small registries
 * from short texts of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TagRegistry.h"

namespace {

struct Entry {
  const char* name;
  int number;
};

// #name gives the spelling and the bare name its enumeration value. The number argument is left
// unused, so that the value compared is the compiler's and not a second copy of the text.
#define PAIR_FIRST(name, number) {#name, name},
#define PAIR_NEXT(name) {#name, name},
#define PAIR_NUMBERED(name, number) {#name, name},
// What the compiler made of the list: every name with its C++ enumeration value.
const Entry kCompiled[] = {HALVORSTINE_TAGS(PAIR_FIRST, PAIR_NEXT, PAIR_NUMBERED)};

// The parameter names written out independently of the list, in index order.
std::vector<std::string> expectedParameterNames() {
  // 14 names here, 8 * 4 for the channels and 32 * 10 for the bands make 366. kChannel2Mute is
  // thus 14 + 4 + 2 = 20, and kBand32Phase 46 + 310 + 9 = 365.
  std::vector<std::string> names = {"kBypass",   "kGain",   "kScale",    "kFShift",   "kMode",
                                    "kParallel", "kABBank", "kIRLength", "kIRWindow", "kIRWindowParam",
                                    "kIRPhase",  "kIRPad",  "kDPlusLen", "kMsState"};
  for (int c = 1; c <= 8; ++c)
    for (const char* f : {"Level", "Phase", "Mute", "Solo"})
      names.push_back("kChannel" + std::to_string(c) + f);
  for (int b = 1; b <= 32; ++b)
    for (const char* f :
         {"State", "Groups", "Type", "Subtype", "Gain", "Frequency", "Q", "Shift", "Slope", "Phase"})
      names.push_back("kBand" + std::to_string(b) + f);
  return names;
}

}  // namespace

TEST(TagRegistry, TextAndEnumerationAgreeForEveryEntry) {
  const TagRegistry& registry = tagRegistry();
  // Must hold before the loop, which indexes kCompiled up to kTagEntryCount.
  ASSERT_EQ(sizeof kCompiled / sizeof kCompiled[0], static_cast<size_t>(kTagEntryCount));
  ASSERT_EQ(registry.size(), kTagEntryCount);
  for (int p = 0; p < kTagEntryCount; ++p) {
    EXPECT_STREQ(registry.nameAt(p), kCompiled[p].name) << p;
    EXPECT_EQ(registry.numberAt(p), kCompiled[p].number) << kCompiled[p].name;
    // indexOf answers the tag's number, not its position in the list. nameOf is left out here
    // because numbers may repeat.
    EXPECT_EQ(registry.indexOf(kCompiled[p].name), kCompiled[p].number) << kCompiled[p].name;
  }
  // The text is the first thing a reader of saved states sees of the list.
  EXPECT_EQ(std::string(kTagEnumerationText).rfind("kBypass=0, kGain, kScale", 0), 0u);
}

TEST(TagRegistry, ParametersComeFirstInIndexOrder) {
  const std::vector<std::string> names = expectedParameterNames();
  ASSERT_EQ(names.size(), 366u);
  for (int i = 0; i < 366; ++i) {
    EXPECT_EQ(tagNameAt(i), names[i]) << i;
    EXPECT_EQ(tagNumberAt(i), i);
    // Stops the test on a null, which must not be compared with a std::string.
    ASSERT_NE(tagName(i), nullptr);
    EXPECT_EQ(tagName(i), names[i]) << "nameOf must answer the parameter, not a later duplicate";
    EXPECT_EQ(tagNumberOf(names[i].c_str()), i);
  }
}

TEST(TagRegistry, LookupsOfTheListedEdges) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"kBypass", 0},
      {"kNumParams", 366},
      {"kGUIEQGraph", 500},
      {"kGUIMeterReadout", 524},
      {"kGUIBox1", 526},
      {"kGUIChannel8Meter", 576},
      {"kGUISelectedBand", 700},
      {"kNumPrograms", 20},
      {"kGUIPresetMenu", 501},
      {"kGUIInstancesChanged", 547},
      {"kGUIInstanceName", 548},
      {"kGUIChannel12Link", 565},
      {"kBand32Phase", 365},
      {"kChannel8Solo", 45},
      // Not listed, other letter case, past the last band, empty: not found.
      {"kbypass", -1},
      {"KBYPASS", -1},
      {"kBand33State", -1},
      {"", -1},
      {"kGUIRoutingMatrix", -1},
      {"kBypass ", -1},
      {" kBypass", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(tagNumberOf(c.name), c.number) << '"' << c.name << '"';
  EXPECT_EQ(tagNumberOf(nullptr), -1);

  // 20 is both a channel parameter and kNumPrograms: the parameter, listed first, wins.
  EXPECT_STREQ(tagName(20), "kChannel2Mute");
  EXPECT_STREQ(tagName(19), "kChannel2Phase");
  EXPECT_STREQ(tagName(365), "kBand32Phase");
  EXPECT_STREQ(tagName(366), "kNumParams");
  EXPECT_STREQ(tagName(700), "kGUISelectedBand");
  // Unlisted numbers give null: 525, for example, lies between the listed 524 and 526.
  EXPECT_EQ(tagName(600), nullptr);
  EXPECT_EQ(tagName(525), nullptr);
  EXPECT_EQ(tagName(-1), nullptr);
}

TEST(TagRegistry, FilledOnceForTheProcess) {
  const TagRegistry* first = &tagRegistry();
  EXPECT_EQ(first, &tagRegistry());
  // The 366 parameters and 79 further tags.
  EXPECT_EQ(tagRegistry().size(), 445);
}

TEST(TagRegistry, ParsesTheEnumerationRules) {
  const std::string longName(300, 'x');
  // An entry without a number is one more than the entry before it, even after a step back: b=5
  // makes c 6, d=2 makes e 3. White space around names and numbers is ignored, and of "f g" only
  // the f counts.
  const std::string text = "a, b=5,c ,\t\n d=  2, e\r\n,f g=9," + longName + ", h";
  const TagRegistry registry(text.c_str());
  const struct {
    const char* name;
    int number;
  } expected[] = {{"a", 0}, {"b", 5}, {"c", 6}, {"d", 2}, {"e", 3}, {"f", 9}};
  ASSERT_EQ(registry.size(), 8);
  for (int p = 0; p < 6; ++p) {
    EXPECT_STREQ(registry.nameAt(p), expected[p].name);
    EXPECT_EQ(registry.numberAt(p), expected[p].number);
  }
  // An entry is cut at 255 characters.
  EXPECT_EQ(std::string(registry.nameAt(6)), std::string(255, 'x'));
  // The cut entry is number 10 and its surplus characters form no entry of their own, so h is 11.
  EXPECT_EQ(registry.numberAt(7), 11);
  // Numbers repeat: the first entry wins.
  const TagRegistry repeated("p, q, r=1, s");
  EXPECT_STREQ(repeated.nameOf(1), "q");
  EXPECT_EQ(repeated.indexOf("r"), 1);
  EXPECT_STREQ(repeated.nameOf(2), "s");

  // A null text gives an empty registry, whose lookups answer null or -1, even for position 0.
  const TagRegistry empty(nullptr);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.nameOf(0), nullptr);
  EXPECT_EQ(empty.indexOf("a"), -1);
  EXPECT_EQ(empty.nameAt(0), nullptr);
  EXPECT_EQ(empty.numberAt(0), -1);
}
