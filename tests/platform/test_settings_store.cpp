#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kKey = "SOFTWARE\\Quorvane\\Halvorstine";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int entriesIn(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(SettingsStore, KeysLiveUnderTheConfigFolder) {
  testsupport::ScopedTempHome home;
  EXPECT_EQ(SettingsKey::root(), home.configHome());
  EXPECT_EQ(SettingsKey::folderOf(kKey), home.configHome() / "Quorvane" / "Halvorstine");
  EXPECT_EQ(SettingsKey::folderOf("software\\Other"), home.configHome() / "Other");
  // A relative XDG_CONFIG_HOME is ignored in favour of the home folder's .config.
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  EXPECT_EQ(SettingsKey::root(), home.path() / ".config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsKey::folderOf(kKey), home.path() / ".config" / "Quorvane" / "Halvorstine");
}

TEST(SettingsStore, PathsAndNamesThatWouldLeaveTheStoreAreRefused) {
  testsupport::ScopedTempHome home;
  for (const char* path : {"", "SOFTWARE", "SOFTWARE\\..\\x", "SOFTWARE\\a/b", "SOFTWARE\\\\x",
                           "SOFTWARE\\x\\", "SOFTWARE\\.x", "..\\x"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(SettingsKey::folderOf(path).empty());
    SettingsKey key;
    EXPECT_EQ(SettingsKey::create(path, key), SettingsResult::failed);
    EXPECT_FALSE(key.isOpen());
  }
  EXPECT_TRUE(SettingsKey::folderOf(nullptr).empty());
  SettingsKey key;
  ASSERT_EQ(SettingsKey::create(kKey, key), SettingsResult::ok);
  char buffer[16];
  for (const char* name : {"", ".", "..", "a/b", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(key.setString(name, "x"), SettingsResult::failed);
    std::size_t size = sizeof buffer;
    EXPECT_EQ(key.query(name, buffer, &size), SettingsResult::failed);
  }
  EXPECT_EQ(entriesIn(SettingsKey::folderOf(kKey)), 0);
}

TEST(SettingsStore, OpenQueryCreateSetClose) {
  testsupport::ScopedTempHome home;
  SettingsKey key;
  EXPECT_EQ(SettingsKey::open(kKey, SettingsKey::Access::query, key), SettingsResult::notFound);
  EXPECT_FALSE(key.isOpen());
  ASSERT_EQ(SettingsKey::create(kKey, key), SettingsResult::ok);
  EXPECT_TRUE(fs::is_directory(home.configHome() / "Quorvane" / "Halvorstine"));

  char buffer[64];
  std::size_t size = sizeof buffer;
  EXPECT_EQ(key.query("globals", buffer, &size),
            SettingsResult::notFound);  // a missing value is a failed read
  ASSERT_EQ(key.setString("globals", "{\"a\":1}"), SettingsResult::ok);
  ASSERT_EQ(key.setString("Path", "/music/presets/"), SettingsResult::ok);
  key.close();
  EXPECT_FALSE(key.isOpen());
  EXPECT_EQ(key.query("globals", buffer, &size), SettingsResult::failed);

  // Each value is one file holding its text.
  const fs::path folder = SettingsKey::folderOf(kKey);
  EXPECT_EQ(fileText(folder / "globals"), "{\"a\":1}");
  EXPECT_EQ(fileText(folder / "Path"), "/music/presets/");

  ASSERT_EQ(SettingsKey::open(kKey, SettingsKey::Access::query, key), SettingsResult::ok);
  size = sizeof buffer;
  ASSERT_EQ(key.query("globals", buffer, &size), SettingsResult::ok);
  EXPECT_EQ(size, 8u);  // the text and its NUL, as a string value is handed out
  EXPECT_STREQ(buffer, "{\"a\":1}");
  // Sizes: asked for, and too small a buffer.
  size = 0;
  EXPECT_EQ(key.query("Path", nullptr, &size), SettingsResult::ok);
  EXPECT_EQ(size, 16u);
  size = 15;
  EXPECT_EQ(key.query("Path", buffer, &size), SettingsResult::moreData);
  EXPECT_EQ(size, 16u);
  // A key opened for querying takes no writes.
  EXPECT_EQ(key.setString("globals", "{}"), SettingsResult::failed);
  EXPECT_EQ(fileText(folder / "globals"), "{\"a\":1}");
}

TEST(SettingsStore, WritesReplaceWholeValuesAndLeaveNoTemporaryFiles) {
  testsupport::ScopedTempHome home;
  SettingsKey key;
  ASSERT_EQ(SettingsKey::create(kKey, key), SettingsResult::ok);
  const fs::path folder = SettingsKey::folderOf(kKey);
  ASSERT_EQ(key.setString("Path", "keep me"), SettingsResult::ok);
  ASSERT_EQ(key.setString("globals", std::string(5000, 'x').c_str()), SettingsResult::ok);
  ASSERT_EQ(key.setString("globals", "short"), SettingsResult::ok);
  EXPECT_EQ(fileText(folder / "globals"), "short");
  EXPECT_EQ(fileText(folder / "Path"), "keep me");
  EXPECT_EQ(entriesIn(folder), 2);

  // A write that cannot land (here a folder is in the way) fails cleanly and leaves nothing behind.
  fs::create_directories(folder / "blocked" / "inside");
  EXPECT_EQ(key.setString("blocked", "text"), SettingsResult::failed);
  EXPECT_EQ(entriesIn(folder), 3);
  char buffer[16];
  std::size_t size = sizeof buffer;
  EXPECT_EQ(key.query("blocked", buffer, &size), SettingsResult::failed);
}

TEST(SettingsStore, SetRecreatesAKeyRemovedMeanwhile) {
  testsupport::ScopedTempHome home;
  SettingsKey key;
  ASSERT_EQ(SettingsKey::create(kKey, key), SettingsResult::ok);
  fs::remove_all(home.configHome() / "Quorvane");
  EXPECT_EQ(key.setString("globals", "{}"), SettingsResult::ok);
  EXPECT_EQ(fileText(SettingsKey::folderOf(kKey) / "globals"), "{}");
}
