// The product folder and the default bank: where they are, which file a new instance starts from, and
// how the folder and the file come to exist (written whole or not at all).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StateTestDoubles.h"
#include "core/DefaultBank.h"
#include "core/GlobalSettings.h"
#include "platform/win/Files.h"
#include "platform/win/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

void storePath(const std::string& path) {
  SettingsKey key;
  ASSERT_EQ(SettingsKey::create(kGlobalSettingsKey, key), SettingsResult::ok);
  ASSERT_EQ(key.setString("Path", path.c_str()), SettingsResult::ok);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A bank chunk whose program 0 is named as given.
std::string bankNamed(const char* name, bool compressed = true) {
  StatePlug plug;
  plug.setProgramNameIndexed(name, 0);
  std::vector<char> chunk;
  EXPECT_TRUE(plug.buildChunk(false, chunk));
  if (compressed) return std::string(chunk.begin(), chunk.end());
  JSONTree tree = plug.buildJSON(false);
  JSONText text(jsonPrintFormatted(tree.get()));
  return text.get();  // the formatted text alone, without a NUL
}

// A new instance as the effect's construction makes one: the default bank loaded, the wizard decided.
struct NewInstance {
  NewInstance() {
    plug.loadDefaultBank();
    wizardPending = !plug.defaultBankExists();
    folderMissing = plug.ensureDefaultBankFolder();
  }
  StatePlug plug;
  bool wizardPending = false;
  bool folderMissing = false;
  std::string program0() { return plug.getProgramRecord(0).name; }
};

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(DefaultBank, WhichFileANewInstanceStartsFrom) {
  struct Case {
    const char* name;
    bool defaultFile;
    bool factoryFile;
    const char* program0;
    bool wizard;
  };
  for (Case c :
       {Case{"neither", false, false, "-", true}, Case{"factory only", false, true, "Factory", true},
        Case{"both", true, true, "Default", false}, Case{"default only", true, false, "Default", false}}) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedTempHome home;
    const fs::path folder = home.dataHome() / "Quorvane" / "Halvorstine";
    if (c.defaultFile) writeFile(folder / "Default Bank.hvp", bankNamed("Default"));
    if (c.factoryFile) writeFile(folder / "Factory Bank.hvp", bankNamed("Factory"));
    NewInstance instance;
    EXPECT_EQ(instance.plug.getDefaultBankPath(), (folder / "Default Bank.hvp").string());
    EXPECT_EQ(instance.program0(), c.program0);
    EXPECT_EQ(instance.wizardPending, c.wizard);
    // The folder exists afterwards in every case.
    EXPECT_FALSE(instance.folderMissing);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::exists(folder / "Default Bank.hvp"), c.defaultFile);
  }
}

TEST(DefaultBank, PathSettingNamesTheFolder) {
  testsupport::ScopedTempHome home;
  const fs::path elsewhere = home.path() / "My Presets";
  writeFile(elsewhere / "Default Bank.hvp", bankNamed("Elsewhere"));
  // As it stands, a trailing separator included.
  storePath(elsewhere.string() + "/");
  {
    NewInstance instance;
    EXPECT_EQ(instance.plug.getDefaultBankPath(), elsewhere.string() + "//Default Bank.hvp");
    EXPECT_EQ(instance.program0(), "Elsewhere");
    EXPECT_FALSE(instance.wizardPending);
  }
  // A value too short to name a folder falls back to the default one.
  storePath("");
  NewInstance instance;
  EXPECT_EQ(instance.plug.getDefaultBankPath(),
            (home.dataHome() / "Quorvane" / "Halvorstine" / "Default Bank.hvp").string());
  // And without XDG_DATA_HOME, the default under the home folder.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(defaultProductFolder("Quorvane", "Halvorstine"),
            (home.path() / ".local/share/Quorvane/Halvorstine").string());
}

// "Path" names the folder only when it is an absolute path of at most 2047 characters; anything else
// counts as unset and the default folder is used, so a host's working directory never gets a folder.
TEST(DefaultBank, OnlyAnAbsolutePathSettingNamesTheFolder) {
  testsupport::ScopedTempHome home;
  const fs::path workingFolder = home.path() / "host working folder";
  fs::create_directories(workingFolder);
  const fs::path previous = fs::current_path();
  fs::current_path(workingFolder);

  const std::string absolute = (home.path() / "mine").string();
  std::string longest = (home.path() / "long").string() + "/";
  while (longest.size() < 2047) longest += longest.size() % 100 == 99 ? '/' : 'l';
  struct Case {
    const char* what;
    std::string stored;
    bool used;
  };
  const std::vector<Case> cases = {
      {"absolute", absolute, true},
      {"the longest there is room for", longest, true},
      {"one character too long", longest + "l", false},
      {"relative", "presets/mine", false},
      {"dot", ".", false},
      {"home shorthand", "~/presets", false},
      {"blank", " ", false},
      {"empty", "", false},
      {"NUL inside", absolute + std::string(1, '\0') + "tail", false},
      {"NUL first", std::string(1, '\0') + absolute, false},
  };
  const std::string fallback = (home.dataHome() / "Quorvane" / "Halvorstine" / "Default Bank.hvp").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written as the file it is stored in, so any bytes at all can be tried.
    const fs::path stored = home.configHome() / "Quorvane" / "Halvorstine" / "Path";
    fs::create_directories(stored.parent_path());
    std::ofstream(stored, std::ios::binary | std::ios::trunc) << c.stored;
    NewInstance instance;
    EXPECT_EQ(instance.plug.getDefaultBankPath(), c.used ? c.stored + "/Default Bank.hvp" : fallback);
    EXPECT_TRUE(fs::is_empty(workingFolder));
  }
  fs::current_path(previous);
  std::vector<std::string> top = filesIn(home.path());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"config", "data", "host working folder", "long", "mine"}));
}

TEST(DefaultBank, FileFormsAndFilesThatAreNoBank) {
  struct Case {
    const char* name;
    std::string defaultBytes;
    const char* program0;
  };
  const std::vector<Case> cases = {
      {"plain text without NUL", bankNamed("Plain", false), "Plain"},
      {"plain text with NUL", bankNamed("Plain0", false) + std::string(1, '\0'), "Plain0"},
      // A file that is no state keeps the built state; the factory bank is not tried in its place.
      {"garbage", "ZIP \x01\x02\x03 not a stream", "-"},
      {"empty", "", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedTempHome home;
    const fs::path folder = home.dataHome() / "Quorvane" / "Halvorstine";
    writeFile(folder / "Default Bank.hvp", c.defaultBytes);
    writeFile(folder / "Factory Bank.hvp", bankNamed("Factory"));
    NewInstance instance;
    EXPECT_EQ(instance.program0(), c.program0);
  }
}

TEST(DefaultBank, EnsureDefaultBankFileWritesOnlyWhenMissing) {
  testsupport::ScopedTempHome home;
  const fs::path folder = home.dataHome() / "Quorvane" / "Halvorstine";
  {
    NewInstance instance;
    fs::remove_all(folder);
    instance.plug.setProgramNameIndexed("Mine", 0);
    EXPECT_TRUE(instance.plug.ensureDefaultBankFile());
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"Default Bank.hvp"});
    // The file is the instance's bank, and a new instance starts from it.
    NewInstance next;
    EXPECT_EQ(next.program0(), "Mine");
    EXPECT_FALSE(next.wizardPending);
  }
  // An existing file is left exactly as it is, whatever it holds.
  writeFile(folder / "Default Bank.hvp", "user's own bytes");
  NewInstance instance;
  EXPECT_TRUE(instance.plug.ensureDefaultBankFile());
  EXPECT_EQ(readFile(folder / "Default Bank.hvp"), "user's own bytes");
}

TEST(DefaultBank, AFolderThatCannotBeMadeWritesNothing) {
  testsupport::ScopedTempHome home;
  // "Path" below a regular file: no folder can be made there.
  writeFile(home.path() / "blocker", "x");
  storePath((home.path() / "blocker" / "bank").string());
  NewInstance instance;
  EXPECT_TRUE(instance.folderMissing);
  EXPECT_TRUE(instance.wizardPending);
  EXPECT_FALSE(instance.plug.ensureDefaultBankFile());
  EXPECT_EQ(readFile(home.path() / "blocker"), "x");
}

TEST(DefaultBank, FilesAreWrittenWholeOrNotAtAll) {
  testsupport::TempDir dir;
  const fs::path target = dir.path() / "bank.hvp";
  const std::string first(100000, 'a');
  ASSERT_TRUE(writeFileAtomically(target.string(), first.data(), first.size()));
  EXPECT_EQ(readFile(target), first);
  ASSERT_TRUE(writeFileAtomically(target.string(), "new", 3));
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"bank.hvp"});

  // Failures are reported and leave neither a part of a file nor a temporary one.
  fs::create_directory(dir.path() / "a folder");
  EXPECT_FALSE(writeFileAtomically((dir.path() / "a folder").string(), "x", 1));
  EXPECT_FALSE(writeFileAtomically((dir.path() / "missing" / "bank.hvp").string(), "x", 1));
  EXPECT_FALSE(writeFileAtomically("", "x", 1));
  std::vector<std::string> names = filesIn(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a folder", "bank.hvp"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "a folder"));
  EXPECT_EQ(readFile(target), "new");
}

TEST(DefaultBank, OversizedFilesAreNotRead) {
  testsupport::TempDir dir;
  const fs::path big = dir.path() / "big.hvp";
  { std::ofstream(big, std::ios::binary) << "{}"; }
  fs::resize_file(big, kMaxBankFileSize + 1);  // sparse: costs no disk
  std::vector<char> bytes;
  EXPECT_FALSE(readWholeFile(big.string(), kMaxBankFileSize, bytes));
  EXPECT_TRUE(bytes.empty());
  fs::resize_file(big, 2);
  EXPECT_TRUE(readWholeFile(big.string(), kMaxBankFileSize, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{}");
  EXPECT_FALSE(readWholeFile(dir.path().string(), kMaxBankFileSize, bytes));  // a folder
}
