/*
 * Keeps the user's choices as a JSON tree, read from and written back to one value of the settings
 * key, beside a second tree with the definitions. The constructor loads the stored choices; init
 * then parses the definitions and builds the choices from them when none were usable. After that
 * get consults both trees, while set changes the choices and saves them at once. Methods that
 * touch a tree lock mutex_ once, and the Locked helpers rely on that lock, since a std::mutex must
 * not be locked twice by one thread.
 */
#include "core/GlobalSettings.h"

#include <vector>

#include "platform/win/SettingsStore.h"

void writeRegistryString(const char* keyPath, const char* valueName, const char* text) {
  SettingsKey key;
  SettingsResult opened = SettingsKey::open(keyPath, SettingsKey::Access::full, key);
  // Only a missing key is created; after any other failure nothing is written.
  if (opened == SettingsResult::notFound) opened = SettingsKey::create(keyPath, key);
  if (opened != SettingsResult::ok) return;
  key.setString(valueName, text);
  key.close();
}

bool readRegistryValue(const char* keyPath, const char* valueName, char* buffer, std::size_t size,
                       std::size_t* stored) {
  if (!buffer || size == 0) return false;
  SettingsKey key;
  if (SettingsKey::open(keyPath, SettingsKey::Access::query, key) != SettingsResult::ok) return false;
  // Goes in as the buffer's capacity and comes back as the bytes read. An empty string is a lone
  // NUL, 1 byte, and so answers false.
  std::size_t got = size;
  bool read = key.query(valueName, buffer, &got) == SettingsResult::ok;
  key.close();
  if (stored) *stored = read ? got : 0;
  return read && got > 1;
}

GlobalSettings::GlobalSettings() : keyText_(kGlobalSettingsKey) { load(); }

GlobalSettings::~GlobalSettings() {
  jsonFree(globals_);
  jsonFree(defaults_);
}

GlobalSettings& globalSettings() {
  static GlobalSettings settings;
  return settings;
}

void GlobalSettings::init(const char* definitions) {
  std::lock_guard lock(mutex_);
  if (!defaults_) defaults_ = jsonParse(definitions);
  // Loaded choices win as a whole: a setting they lack is not added here, and get answers its
  // default instead.
  if (globals_) return;
  globals_ = jsonNewObject();
  if (!globals_) return;
  for (const JSONValue* setting = defaults_ ? defaults_->child : nullptr; setting; setting = setting->next) {
    const JSONValue* value = jsonGetMember(setting, "value");
    // A definition whose value is 2 starts with choice 2, one without a value with 0.
    jsonAddMember(globals_, setting->name, jsonNewNumber(value ? value->valueInt : 0));
  }
  saveLocked();
}

void GlobalSettings::load() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

void GlobalSettings::loadLocked() {
  // Dropped before the read, so a failed read leaves no choices instead of the old ones.
  jsonFree(globals_);
  globals_ = nullptr;
  std::vector<char> buffer(kGlobalsValueSize);
  if (!readRegistryValue(keyText_.c_str(), "globals", buffer.data(), buffer.size())) return;
  globals_ = jsonParse(buffer.data(), buffer.size());
  // Only an object can hold the choices; anything else would silently swallow every later set.
  if (jsonKind(globals_) != kJSONObject) {
    jsonFree(globals_);
    globals_ = nullptr;
  }
}

void GlobalSettings::save() {
  std::lock_guard lock(mutex_);
  saveLocked();
}

void GlobalSettings::saveLocked() {
  if (!globals_) return;
  JSONText text(jsonPrintCompact(globals_));
  if (text) writeGlobals(text.get());
}

int GlobalSettings::get(const char* name) {
  std::lock_guard lock(mutex_);
  const JSONValue* definition = jsonGetMember(defaults_, name);
  const int choices = jsonArraySize(jsonGetMember(definition, "values"));
  // Callers index their tables with the answer, so it is always one of the setting's choices.
  auto choice = [choices](int index) {
    // With 3 choices, a stored 7 gives 2 and a stored -1 gives 0.
    if (choices > 0 && index >= choices) index = choices - 1;
    return index < 0 ? 0 : index;
  };
  const JSONValue* stored = jsonGetMember(globals_, name);
  if (jsonKind(stored) == kJSONNumber) return choice(stored->valueInt);
  const JSONValue* fallback = jsonGetMember(definition, "value");
  return choice(jsonKind(fallback) == kJSONNumber ? fallback->valueInt : 0);
}

void GlobalSettings::set(const char* name, int index) {
  std::lock_guard lock(mutex_);
  if (!globals_) return;
  JSONValue* member = jsonGetMember(globals_, name);
  if (member && jsonKind(member) != kJSONNumber) {
    // get passes over a member that is no number, so it is replaced by a new one.
    jsonFree(jsonDetachMember(globals_, name));
    member = nullptr;
  }
  if (member) {
    // Stored as given, since get does the clamping; get reads valueInt, so both number fields must
    // change together.
    member->valueInt = index;
    member->valueDouble = index;
  } else {
    jsonAddMember(globals_, name, jsonNewNumber(index));
  }
  saveLocked();
}

// Takes no lock itself: the callers hold mutex_.
JSONValue* GlobalSettings::definitionAt(int n) const { return jsonGetArrayItem(defaults_, n); }

int GlobalSettings::count() {
  std::lock_guard lock(mutex_);
  return jsonArraySize(defaults_);
}

const char* GlobalSettings::nameAt(int n) {
  std::lock_guard lock(mutex_);
  const JSONValue* definition = definitionAt(n);
  return definition ? definition->name : nullptr;
}

int GlobalSettings::pageAt(int n) {
  std::lock_guard lock(mutex_);
  const JSONValue* page = jsonGetMember(definitionAt(n), "page");
  return page ? page->valueInt : 0;
}

int GlobalSettings::choiceCount(int n) {
  std::lock_guard lock(mutex_);
  return jsonArraySize(jsonGetMember(definitionAt(n), "values"));
}

const char* GlobalSettings::choiceText(int n, int m) {
  std::lock_guard lock(mutex_);
  const JSONValue* choice = jsonGetArrayItem(jsonGetMember(definitionAt(n), "values"), m);
  return choice ? choice->valueString : nullptr;
}

// Needs no lock, as it touches neither tree and the key text is set only at construction.
bool GlobalSettings::readValue(const char* valueName, char* buffer, std::size_t size, std::size_t* stored) {
  return readRegistryValue(keyText_.c_str(), valueName, buffer, size, stored);
}

// Runs with mutex_ already held when saveLocked calls it, so it must not lock.
void GlobalSettings::writeGlobals(const char* text) {
  writeRegistryString(keyText_.c_str(), "globals", text);
}
