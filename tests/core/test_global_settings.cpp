/*
 * Runs the global choices through their life on disk: init takes the definitions from the JSON
 * resource named defaults, get and set work on the stored value "globals", and the tests read that
 * value's file directly to see what was really written. A temporary home is opened before each
 * GlobalSettings is made, so that no stored choice reaches the next test. Order matters
 * throughout: text stored before init stands for an earlier run, and a second object stands for a
 * later one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/JSONValue.h"
#include "platform/win/Resources.h"
#include "platform/win/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The length comes from the resource entry and not from a closing NUL, so a comparison with this
// text covers every byte of it. A missing resource gives an empty string, which callers can assert
// on.
std::string definitionsText() {
  const ResourceEntry* resource = findResource("defaults", "json");
  if (!resource) return {};
  return std::string(static_cast<const char*>(loadResource(resource)), sizeofResource(resource));
}

// Each value is a file of its own name in the key's folder, which lets a test check for existence
// as well as content.
fs::path valueFile(const char* valueName) { return SettingsKey::folderOf(kGlobalSettingsKey) / valueName; }

// Reads the file anew at each call, in binary so that no byte is translated. A file that is not
// there gives an empty string.
std::string storedGlobals() {
  std::ifstream in(valueFile("globals"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts a value in place without going through GlobalSettings, as if an earlier run had left it. A
// failed ASSERT here returns from this helper only; the calling test still goes on.
void store(const char* valueName, const std::string& text) {
  SettingsKey key;
  ASSERT_EQ(SettingsKey::create(kGlobalSettingsKey, key), SettingsResult::ok);
  ASSERT_EQ(key.setString(valueName, text.c_str()), SettingsResult::ok);
}

// Compared byte for byte, so the order of the names, the compact layout and the default numbers
// all count.
const char* const kFirstRunGlobals =
    "{\"FFT Update throttle\":1,\"AutoListen Gain\":0,\"AutoListen Q\":0,\"AutoListen Ignores Q\":0,"
    "\"AutoListen Disabled\":0,\"MIDI Disabled\":0,\"Solo Mode\":0,\"A/B Automation\":1,\"A/B Toggle\":1,"
    "\"Clip threshold\":0,\"ProTools Opt/Shift\":0}";

}  // namespace

TEST(GlobalSettingsDefinitions, TheEmbeddedDefaultsHoldEverySetting) {
  const std::string text = definitionsText();
  ASSERT_FALSE(text.empty()) << "no json resource named defaults";
  EXPECT_NE(findResource("DEFAULTS", "JSON"), nullptr);
  // The resource is laid out exactly as the formatted printer writes the tree.
  JSONTree tree(jsonParse(text.c_str(), text.size()));
  ASSERT_NE(tree, nullptr);
  JSONText printed(jsonPrintFormatted(tree.get()));
  EXPECT_EQ(std::string(printed.get()), text);

  // What one definition must hold. The value is an index into the choices: 1 for "A/B Toggle"
  // means "Visited".
  struct Setting {
    const char* name;
    std::vector<std::string> choices;
    int value;
    int page;
  };
  const Setting settings[] = {
      {"FFT Update throttle", {"Mild", "Med", "Intensive"}, 1, 1},
      {"AutoListen Gain", {"Correct", "+12dB", "0dB"}, 0, 1},
      {"AutoListen Q", {"Actual Q", "12"}, 0, 1},
      {"AutoListen Ignores Q", {"No", "Yes"}, 0, 1},
      {"AutoListen Disabled", {"No", "Yes"}, 0, 1},
      {"MIDI Disabled", {"No", "Yes"}, 0, 1},
      {"Solo Mode", {"Select", "Mute"}, 0, 1},
      {"A/B Automation", {"Just AB", "All"}, 1, 1},
      {"A/B Toggle", {"Last 2", "Visited", "Nonempty"}, 1, 1},
      {"Clip threshold", {"0dB", "-0.1dB"}, 0, 0},
      {"ProTools Opt/Shift", {"Off", "On"}, 0, 0},
  };
  // Needed before init, which writes the defaults to the store when it finds none.
  testsupport::ScopedTempHome home;
  GlobalSettings globals;
  globals.init(text.c_str());
  ASSERT_EQ(globals.count(), 11);
  for (int n = 0; n < 11; ++n) {
    const Setting& s = settings[n];
    SCOPED_TRACE(s.name);
    EXPECT_STREQ(globals.nameAt(n), s.name);
    EXPECT_EQ(globals.pageAt(n), s.page);
    ASSERT_EQ(globals.choiceCount(n), static_cast<int>(s.choices.size()));
    for (int m = 0; m < globals.choiceCount(n); ++m) EXPECT_EQ(globals.choiceText(n, m), s.choices[m]);
    EXPECT_EQ(globals.get(s.name), s.value);
  }
  EXPECT_STREQ(globals.choiceText(0, 2), "Intensive");
  // An index past the choices gives null here and is not clamped, unlike the answer of get.
  EXPECT_EQ(globals.choiceText(0, 3), nullptr);
  EXPECT_EQ(globals.choiceCount(9), 2);
  EXPECT_EQ(globals.pageAt(10), 0);
  EXPECT_STREQ(globals.nameAt(-4), "FFT Update throttle");  // 0 or less gives the first
  // One past the last setting. The null name is what tells the end: page 0 is also the page of
  // real settings, such as number 10 above.
  EXPECT_EQ(globals.nameAt(11), nullptr);
  EXPECT_EQ(globals.choiceCount(11), 0);
  EXPECT_EQ(globals.pageAt(11), 0);
}

TEST(GlobalSettings, FirstRunStoresTheDefaults) {
  testsupport::ScopedTempHome home;
  GlobalSettings globals;
  EXPECT_FALSE(fs::exists(valueFile("globals")));
  EXPECT_EQ(globals.count(), 0);
  globals.set("Solo Mode", 1);  // nothing to set before init
  EXPECT_FALSE(fs::exists(valueFile("globals")));
  globals.init(definitionsText().c_str());
  EXPECT_EQ(storedGlobals(), kFirstRunGlobals);
  // A second init does nothing.
  globals.set("Solo Mode", 1);
  // Taken after a change, so that an init which stored the defaults again would show up as a
  // difference.
  const std::string afterSet = storedGlobals();
  globals.init("{}");
  EXPECT_EQ(storedGlobals(), afterSet);
  EXPECT_EQ(globals.count(), 11);
}

TEST(GlobalSettings, AChoiceSavedByOneIsReadByAFreshOne) {
  testsupport::ScopedTempHome home;
  const std::string definitions = definitionsText();
  {
    // This object is gone before the next one is made, so the fresh one can learn the choices only
    // from the store.
    GlobalSettings first;
    first.init(definitions.c_str());
    first.set("Solo Mode", 1);
    first.set("a/b toggle", 2);  // names match without regard to case
  }
  GlobalSettings fresh;
  EXPECT_EQ(fresh.get("solo mode"), 1);  // read from the store before init
  fresh.init(definitions.c_str());
  EXPECT_EQ(fresh.get("Solo Mode"), 1);
  EXPECT_EQ(fresh.get("SOLO MODE"), 1);
  EXPECT_EQ(fresh.get("A/B Toggle"), 2);
  EXPECT_EQ(fresh.get("FFT Update throttle"), 1);
  // The name keeps the spelling of its definition although the choice was set in lower case.
  EXPECT_NE(storedGlobals().find("\"A/B Toggle\":2"), std::string::npos);
  JSONTree stored(jsonParse(storedGlobals().c_str()));
  EXPECT_EQ(jsonArraySize(stored.get()), 11);  // updated in place, not appended
}

TEST(GlobalSettings, PartialStoredChoicesUseTheDefaultsAndKeepUnknownNames) {
  testsupport::ScopedTempHome home;
  store("globals", "{\"FFT Update throttle\":2,\"Future Setting\":5}");
  GlobalSettings globals;
  globals.init(definitionsText().c_str());
  EXPECT_EQ(storedGlobals(),
            "{\"FFT Update throttle\":2,\"Future Setting\":5}");  // init keeps what is stored
  EXPECT_EQ(globals.get("FFT Update throttle"), 2);
  EXPECT_EQ(globals.get("Solo Mode"), 0);
  // This default is 1, which tells a real default apart from a plain zero for a missing name.
  EXPECT_EQ(globals.get("A/B Automation"), 1);
  EXPECT_EQ(globals.get("Future Setting"), 5);
  globals.set("Solo Mode", 1);
  // Setting one choice appends that choice alone; the other defaults stay out of the store, and
  // the unknown name keeps its place.
  EXPECT_EQ(storedGlobals(), "{\"FFT Update throttle\":2,\"Future Setting\":5,\"Solo Mode\":1}");
}

// Callers index tables with the answer: it is never an error code and never outside the choices.
TEST(GlobalSettings, GetAlwaysAnswersAChoiceOfTheSetting) {
  testsupport::ScopedTempHome home;
  const std::string definitions = definitionsText();
  {
    GlobalSettings before;
    EXPECT_EQ(before.get("Solo Mode"), 0);  // nothing loaded, no definitions
    before.init(definitions.c_str());
  }
  // Replaces the defaults that the init above stored, so the next object starts from these values.
  store("globals",
        "{\"A/B Toggle\":7,\"Solo Mode\":-4,\"Clip threshold\":\"1\",\"AutoListen Gain\":1e12,"
        "\"MIDI Disabled\":true,\"Odd\":-3}");
  GlobalSettings globals;
  globals.init(definitions.c_str());
  struct Case {
    const char* name;
    int answer;
  };
  // A name without a definition has no last choice to be held to: "Future Setting" gives its
  // stored 5 in the test above, while "Odd" at -3 is still raised to 0.
  const Case cases[] = {
      {"A/B Toggle", 2},           // past the last choice: the last
      {"Solo Mode", 0},            // negative: the first
      {"Clip threshold", 0},       // not a number: the default
      {"AutoListen Gain", 0},      // too large for an int
      {"MIDI Disabled", 0},        // not a number: the default
      {"Not A Setting", 0},        // neither stored nor defined
      {"Odd", 0},                  // stored, undefined, negative
      {"FFT Update throttle", 1},  // not stored: the default
  };
  for (const Case& c : cases) EXPECT_EQ(globals.get(c.name), c.answer) << c.name;
  // A choice stored under a non-number becomes a number again.
  globals.set("Clip threshold", 1);
  EXPECT_EQ(globals.get("Clip threshold"), 1);
  JSONTree stored(jsonParse(storedGlobals().c_str()));
  EXPECT_EQ(jsonKind(jsonGetMember(stored.get(), "Clip threshold")), kJSONNumber);
}

TEST(GlobalSettings, UnusableStoredChoicesFallBackToDefaultsAndKeepOtherValues) {
  const std::string definitions = definitionsText();
  // The last text is valid JSON with "Solo Mode" at 1, so the 0 expected below shows that it was
  // refused for its length alone.
  const std::string cases[] = {
      "not json {", "",
      "[1,2,3]",  // JSON, but not the object the choices live in
      "42",         "{\"Solo Mode\":1" + std::string(9000, ' ') + "}",  // longer than a stored value may be
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    testsupport::ScopedTempHome home;
    store("globals", text);
    // A neighbour under the same key, there to show that falling back rewrites "globals" and
    // nothing else.
    store("Path", "/srv/presets/");
    GlobalSettings globals;
    globals.init(definitions.c_str());
    EXPECT_EQ(storedGlobals(), kFirstRunGlobals);
    EXPECT_EQ(globals.get("Solo Mode"), 0);
    char path[64];
    ASSERT_TRUE(globals.readValue("Path", path, sizeof path));
    EXPECT_STREQ(path, "/srv/presets/");
  }
}

TEST(GlobalSettings, RegistryHelpers) {
  testsupport::ScopedTempHome home;
  char buffer[32];
  EXPECT_FALSE(readRegistryValue(kGlobalSettingsKey, "Path", buffer, sizeof buffer));  // no key
  writeRegistryString(kGlobalSettingsKey, "Path", "/a/b/");                            // creates the key
  ASSERT_TRUE(readRegistryValue(kGlobalSettingsKey, "Path", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "/a/b/");
  // The text has five characters and needs a sixth byte for its NUL, so a size of 5 is one too
  // small.
  EXPECT_FALSE(readRegistryValue(kGlobalSettingsKey, "Path", buffer, 5));  // longer than the buffer
  EXPECT_FALSE(readRegistryValue(kGlobalSettingsKey, "Missing", buffer, sizeof buffer));
  writeRegistryString(kGlobalSettingsKey, "Empty", "");
  EXPECT_FALSE(readRegistryValue(kGlobalSettingsKey, "Empty", buffer, sizeof buffer));  // only the NUL
  GlobalSettings globals;
  globals.writeGlobals("{\"x\":1}");
  EXPECT_EQ(storedGlobals(), "{\"x\":1}");
  // Loading alone is enough for get to find a stored number; no definitions have been given to
  // this object.
  globals.load();
  EXPECT_EQ(globals.get("x"), 1);
  EXPECT_EQ(globals.keyText(), "SOFTWARE\\Quorvane\\Halvorstine");
}

// The shared object keeps its definitions after this test's home is gone, and init works once, so
// the other tests use objects of their own.
TEST(GlobalSettings, TheProcessHasOneObject) {
  testsupport::ScopedTempHome home;
  GlobalSettings& settings = globalSettings();
  EXPECT_EQ(&settings, &globalSettings());
  settings.init(definitionsText().c_str());
  EXPECT_EQ(settings.count(), 11);
}

// The preferences page writes while instances read; the choices must stay whole and every write must land.
TEST(GlobalSettings, ThreadsReadAndWriteTogether) {
  testsupport::ScopedTempHome home;
  GlobalSettings globals;
  globals.init(definitionsText().c_str());
  // Holds the threads back until all four exist, so that their work overlaps.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes it; the rest is captured by
    // reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        // Starts each thread at another setting and walks through all eleven: thread 1 begins at
        // 7, thread 3 at 21 % 11 = 10.
        int n = (t * 7 + i) % 11;
        const char* name = globals.nameAt(n);
        int choices = globals.choiceCount(n);
        // Threads 0 and 2 write, threads 1 and 3 read.
        if (t % 2 == 0) {
          globals.set(name, i % choices);
          // Five names for each writer, added while the other threads work. A write based on an
          // outdated copy of the stored text could lose one of them.
          globals.set(("Extra " + std::to_string(t) + "-" + std::to_string(i % 5)).c_str(), i);
        } else {
          int value = globals.get(name);
          EXPECT_GE(value, 0);
          EXPECT_LT(value, choices);
          EXPECT_NE(globals.choiceText(n, value), nullptr);
        }
      }
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  JSONTree stored(jsonParse(storedGlobals().c_str()));
  ASSERT_NE(stored, nullptr);
  // The eleven defined settings and five extra names from each of the two writers make 21;
  // repeated writes must not add a name twice.
  EXPECT_EQ(jsonArraySize(stored.get()), 11 + 2 * 5);
  GlobalSettings fresh;
  // Which writer came last is not fixed, so the test compares stored with remembered choices
  // instead of expecting set numbers.
  for (int n = 0; n < 11; ++n) EXPECT_EQ(fresh.get(globals.nameAt(n)), globals.get(globals.nameAt(n)));
}
