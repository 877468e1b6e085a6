#include "ui/editor/Presets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/DefaultBank.h"
#include "core/PlugBase.h"
#include "core/PlugBaseJSON.h"
#include "core/StateChunk.h"
#include "core/TagEnumeration.h"
#include "platform/gui/COptionMenu.h"
#include "platform/win/Files.h"
#include "ui/framework/Menus.h"

using namespace VSTGUI;

namespace {

// The kit's option menus of this framework tick their entries; the preset submenus rely on it.
static_assert(kFrameworkMenuStyle == 1024);

JSONValue* newListObject() {
  JSONValue* object = jsonNewObject();
  if (object != nullptr) object->type |= kPresetListFlag;
  return object;
}

// The node of a preset file that gave no tree: it holds nothing, and choosing it loads nothing.
JSONValue* newEmptyNode() { return jsonParse("null"); }

CJSONMenu* newSubmenu(CControlListener* listener, JSONValue* node) {
  return new CJSONMenu(CRect(0, 0, 0, 0), listener, kGUIPresetMenu, node, nullptr);
}

// The folder's entry names in byte order (a listing's own order is the file system's), or nothing.
std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A bank file as an object of its presets, and with `withMenu` a submenu of their names.
PresetScanEntry scanBank(const std::string& path, std::string name, bool withMenu, CControlListener* listener) {
  PresetScanEntry entry;
  entry.isFolder = true;
  entry.name = std::move(name);
  entry.node.reset(newListObject());
  if (!entry.node) return entry;
  if (withMenu) entry.submenu = newSubmenu(listener, entry.node.get());
  JSONTree root = readPresetFile(path);
  if (!root) return entry;
  for (PresetScanEntry& item : takeBankItems(root.get(), false)) {
    if (entry.submenu != nullptr) entry.submenu->addEntry(item.name.c_str());
    jsonAddMember(entry.node.get(), item.name.c_str(), item.node.release());
  }
  return entry;
}

}  // namespace

std::string presetFolderPath(const std::string& defaultBankPath) {
  std::string folder;
  if (!folderOfPath(defaultBankPath, folder)) return {};
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "Presets";
}

bool comparePresetEntries(const PresetScanEntry& a, const PresetScanEntry& b) {
  if (a.isFolder != b.isFolder) return !a.isFolder;
  const long na = std::strtol(a.name.c_str(), nullptr, 10);
  const long nb = std::strtol(b.name.c_str(), nullptr, 10);
  if (na != nb) return na < nb;
  return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

JSONTree parsePresetBytes(const std::vector<char>& bytes) {
  if (bytes.empty()) return nullptr;
  const char* text = bytes.data();
  std::vector<char> inflated;
  const std::int32_t length =
      PlugBaseJSON::inflateChunk(text, static_cast<std::int32_t>(bytes.size()), inflated);
  // A "ZIP " file that does not inflate is refused here; its bytes are no text.
  if (isCompressedChunk(bytes.data(), bytes.size()) && inflated.empty()) return nullptr;
  JSONTree tree(jsonParse(text, static_cast<std::size_t>(length)));
  if (jsonKind(tree.get()) != kJSONObject) return nullptr;
  return tree;
}

JSONTree readPresetFile(const std::string& path) {
  std::vector<char> bytes;
  if (!readWholeFile(path, kMaxBankFileSize, bytes)) return nullptr;
  return parsePresetBytes(bytes);
}

bool isLoadablePreset(const JSONValue* node) {
  return jsonKind(node) == kJSONObject && (node->type & kPresetListFlag) == 0;
}

std::vector<PresetScanEntry> takeBankItems(JSONValue* root, bool leaveOutDashes) {
  std::vector<PresetScanEntry> items;
  JSONValue* presets = jsonGetMember(root, "presets");
  if (jsonKind(presets) != kJSONArray) return items;
  int position = 0;
  while (JSONValue* taken = jsonDetachItem(presets, 0)) {
    JSONTree item(taken);
    ++position;
    if (jsonKind(item.get()) != kJSONObject) continue;
    const JSONValue* name = jsonGetMember(item.get(), "name");
    std::string key = jsonKind(name) == kJSONString && name->valueString != nullptr ? name->valueString
                                                                                    : std::to_string(position);
    if (leaveOutDashes && key == "-") continue;
    PresetScanEntry entry;
    entry.name = std::move(key);
    entry.node = std::move(item);
    items.push_back(std::move(entry));
  }
  std::stable_sort(items.begin(), items.end(), comparePresetEntries);
  return items;
}

void scanPresetDirectory(JSONValue* tree, COptionMenu* menu, CControlListener* listener,
                         const std::string& folder, int depth) {
  if (tree == nullptr || folder.empty()) return;
  std::vector<PresetScanEntry> entries;
  for (const std::string& fileName : listFolder(folder)) {
    if (fileName.empty() || fileName[0] == '.') continue;
    const std::string path = folder + "/" + fileName;
    const std::size_t dot = fileName.rfind('.');
    std::string name = fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);

    std::error_code error;
    const std::filesystem::file_status own = std::filesystem::symlink_status(path, error);
    if (error) continue;
    const bool isLink = std::filesystem::is_symlink(own);
    const std::filesystem::file_status target = isLink ? std::filesystem::status(path, error) : own;
    if (error) continue;

    if (std::filesystem::is_directory(target)) {
      // A link to a folder could lead back up the tree; a real folder this deep is no preset library.
      if (isLink || depth + 1 > kMaxPresetScanDepth) continue;
      PresetScanEntry entry;
      entry.isFolder = true;
      entry.name = std::move(name);
      entry.node.reset(newListObject());
      if (!entry.node) continue;
      if (menu != nullptr) entry.submenu = newSubmenu(listener, entry.node.get());
      scanPresetDirectory(entry.node.get(), entry.submenu, listener, path, depth + 1);
      entries.push_back(std::move(entry));
    } else if (std::filesystem::is_regular_file(target) && extension == "hvp") {
      PresetScanEntry entry;
      entry.name = std::move(name);
      entry.node = readPresetFile(path);
      if (!entry.node) entry.node.reset(newEmptyNode());
      if (entry.node) entries.push_back(std::move(entry));
    } else if (std::filesystem::is_regular_file(target) && extension == "hvk") {
      PresetScanEntry entry = scanBank(path, std::move(name), menu != nullptr, listener);
      if (entry.node) entries.push_back(std::move(entry));
    }
  }

  std::stable_sort(entries.begin(), entries.end(), comparePresetEntries);
  for (PresetScanEntry& entry : entries) {
    if (entry.submenu != nullptr) {
      menu->addEntry(entry.submenu, entry.name.c_str());
      entry.submenu->forget();
      entry.submenu = nullptr;
    } else if (menu != nullptr) {
      menu->addEntry(entry.name.c_str());
    }
    jsonAddMember(tree, entry.name.c_str(), entry.node.release());
  }
}

PresetMenuMap::Item PresetMenuMap::item(std::int32_t entry) const {
  if (entry < 0 || entry >= size()) return {};
  return items_[static_cast<std::size_t>(entry)];
}

std::int32_t PresetMenuMap::entryOfProgram(std::int32_t program) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].kind == kProgram && items_[i].number == program) return static_cast<std::int32_t>(i);
  return -1;
}

void refreshProgramNames(COptionMenu* menu, PlugBase& effect, const PresetMenuMap& map) {
  if (menu == nullptr) return;
  const std::int32_t count = std::min(menu->getNbEntries(), map.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const PresetMenuMap::Item item = map.item(i);
    if (item.kind != PresetMenuMap::kProgram) continue;
    char name[kProgramNameSize] = {};
    if (!effect.getProgramNameIndexed(0, item.number, name) || std::strcmp(name, "-") == 0) continue;
    const CMenuItem* entry = menu->getEntry(i);
    if (entry == nullptr || entry->getSubmenu() != nullptr || std::strcmp(entry->getTitle(), name) == 0)
      continue;
    // The kit has no renaming of an entry: it is put back in its place under the new text.
    const std::int32_t flags = entry->getFlags();
    const bool current = menu->getCurrentIndex() == i;
    menu->removeEntry(i);
    menu->addEntry(name, i, flags);
    if (current) menu->setCurrent(i);
  }
}
