#pragma once
// The preferences shared by every instance of the equaliser in every host: redesign pacing, clip threshold,
// AutoListen, MIDI, solo and A/B behaviour, modifier keys. Their names, choices, defaults and pages come from
// the embedded "defaults" definitions; the user's choices are one compact JSON object stored as the value
// "globals" of the settings key, name → choice index.
//
// One object per process (globalSettings()), read by the threads that construct and resume instances and
// read and written by the user-interface thread; a mutex keeps the trees whole. Never used on the audio
// thread.
#include <cstddef>
#include <mutex>
#include <string>

#include "core/JSONValue.h"

class AudioEffectX;

// The settings key under the current user; the preset folder ("Path") is looked up there too.
inline constexpr const char* kGlobalSettingsKey = "SOFTWARE\\Quorvane\\Halvorstine";
// Values longer than this are not read as stored choices.
inline constexpr std::size_t kGlobalsValueSize = 8192;

class GlobalSettings {
 public:
  // Copies the key text and loads what is stored.
  GlobalSettings();
  ~GlobalSettings();
  GlobalSettings(const GlobalSettings&) = delete;
  GlobalSettings& operator=(const GlobalSettings&) = delete;

  // Reads the definitions once; when nothing usable was stored, builds the choices from the defaults and
  // saves them. Later calls do nothing.
  void init(const char* definitions);
  // Replaces the choices by those stored (none when nothing usable is stored).
  void load();
  // Writes the choices, printed compactly, as "globals"; nothing when there are none.
  void save();

  // The choice index of a setting, always one its definition offers: a stored choice (clamped to the
  // setting's choices), else the setting's default, else 0.
  int get(const char* name);
  // Stores a choice and saves; nothing before init has built the choices.
  void set(const char* name, int index);

  // The definitions, in their order; n and m count from 0, and 0 or less gives the first entry.
  int count();
  const char* nameAt(int n);
  int pageAt(int n);
  int choiceCount(int n);
  const char* choiceText(int n, int m);

  // A value of the settings key; true when read and longer than its NUL. `stored`, when given, receives
  // the bytes read, the NUL that ends them included (a value may hold NULs of its own before it).
  bool readValue(const char* valueName, char* buffer, std::size_t size, std::size_t* stored = nullptr);
  void writeGlobals(const char* text);

  const std::string& keyText() const { return keyText_; }

  // Finds the product folder ("Path", else the per-user default), sets `path` to the default bank file in
  // it and loads that file, or else the factory bank file there, into the effect as a bank. Neither file
  // readable, or one that is no state: the effect keeps the state it was built with.
  void loadDefaultBank(AudioEffectX& effect, const char* defaultBankName, const char* factoryBankName,
                       std::string& path);

 private:
  void loadLocked();
  void saveLocked();
  JSONValue* definitionAt(int n) const;

  std::mutex mutex_;
  std::string keyText_;
  JSONValue* globals_ = nullptr;
  // Parsed once and kept to the end, so the texts nameAt and choiceText hand out stay valid.
  JSONValue* defaults_ = nullptr;
};

// The process's one GlobalSettings, created (and loaded) on first use and destroyed at exit.
GlobalSettings& globalSettings();

// Writes `text` as a string value under the key below the current user, creating the key when missing.
// A failed write is ignored: the caller keeps its values in memory.
void writeRegistryString(const char* keyPath, const char* valueName, const char* text);
// Reads a value under the key into the buffer (NUL-terminated); true when the read succeeds and gives more
// than 1 byte. A missing key or value, or one longer than the buffer, is a failed read. `stored`, when
// given, receives the bytes read, the terminating NUL included.
bool readRegistryValue(const char* keyPath, const char* valueName, char* buffer, std::size_t size,
                       std::size_t* stored = nullptr);
