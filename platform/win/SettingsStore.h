#pragma once
// The per-user settings store, in place of the current user's registry hive.
//
// A key path such as "SOFTWARE\Quorvane\Halvorstine" is a folder under $XDG_CONFIG_HOME (by default
// ~/.config; the leading "SOFTWARE" is the store itself and names no folder), here
// $XDG_CONFIG_HOME/Quorvane/Halvorstine/. Each string value of the key is one file in that folder, named as
// the value and holding its text, so that one can be read or edited by hand and a write of one value never
// touches another. Writes are atomic: a temporary file in the same folder is renamed over the value.
// The root is looked up at every open, so tests point the store at a folder of their own through the
// environment.
#include <cstddef>
#include <filesystem>

enum class SettingsResult {
  ok,
  notFound,  // no such key or value
  moreData,  // the buffer is too small; the size needed is reported
  failed,    // refused path or name, wrong access, or an I/O error
};

class SettingsKey {
 public:
  enum class Access { query, full };

  SettingsKey() = default;

  // Opens an existing key; notFound when there is none.
  static SettingsResult open(const char* keyPath, Access access, SettingsKey& key);
  // Opens a key with full access, creating it (and the keys above it) when it does not exist.
  static SettingsResult create(const char* keyPath, SettingsKey& key);

  // Reads a string value as the registry hands it out: the text followed by one NUL. `size` gives the
  // buffer's size and receives the bytes stored (or needed, with moreData). A null buffer asks for the size.
  SettingsResult query(const char* valueName, void* buffer, std::size_t* size) const;
  // Stores a string value; the key must be open with full access.
  SettingsResult setString(const char* valueName, const char* text) const;

  void close();
  bool isOpen() const { return open_; }

  // The folder of the store's root; empty when neither XDG_CONFIG_HOME nor a home folder is known.
  static std::filesystem::path root();
  // The folder of a key path; empty when the path is refused (empty parts, "." or "..", '/').
  static std::filesystem::path folderOf(const char* keyPath);

 private:
  std::filesystem::path folder_;
  Access access_ = Access::query;
  bool open_ = false;
};
