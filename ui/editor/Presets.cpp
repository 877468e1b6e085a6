#include "ui/editor/Presets.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/DefaultBank.h"
#include "core/PlugBase.h"
#include "core/StateChunk.h"
#include "core/TagEnumeration.h"
#include "platform/gui/COptionMenu.h"
#include "platform/win/Files.h"
#include "ui/editor/SetupWizard.h"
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

// The file and text buffers of one scan, reused from file to file: a scan reads hundreds of them.
struct ScanBuffers {
  std::vector<char> bytes;
  std::vector<char> text;
};

JSONTree parseBytes(const std::vector<char>& bytes, std::vector<char>& text) {
  if (bytes.empty()) return nullptr;
  const char* data = bytes.data();
  std::size_t length = bytes.size();
  if (isCompressedChunk(data, length)) {
    // A "ZIP " file that does not inflate is refused here; its bytes are no text.
    if (!inflateChunkData(data, length, text)) return nullptr;
    data = text.data();
    length = text.size();
  }
  JSONTree tree(jsonParse(data, length));
  if (jsonKind(tree.get()) != kJSONObject) return nullptr;
  return tree;
}

JSONTree readFile(const std::string& path, ScanBuffers& buffers) {
  if (!readWholeFile(path, kMaxBankFileSize, buffers.bytes)) return nullptr;
  return parseBytes(buffers.bytes, buffers.text);
}

enum class ListedKind { kFolder, kPreset, kBank };

// An entry of a folder as listed, before anything is read: the scan lists the whole folder tree first,
// reads its files (on several threads when there are many), and then builds the tree and the menus.
struct ListedEntry {
  ListedKind kind;
  std::string name;  // display name
  std::string path;
  std::vector<ListedEntry> children;  // a folder's entries
  JSONTree parsed;                    // a file's tree once read; null when it could not be
};

std::vector<ListedEntry> listEntries(const std::string& folder, int depth) {
  std::vector<ListedEntry> listed;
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
      listed.push_back({ListedKind::kFolder, std::move(name), path, listEntries(path, depth + 1), nullptr});
    } else if (std::filesystem::is_regular_file(target) && (extension == "hvp" || extension == "hvk")) {
      listed.push_back(
          {extension == "hvp" ? ListedKind::kPreset : ListedKind::kBank, std::move(name), path, {}, nullptr});
    }
  }
  return listed;
}

void collectFiles(std::vector<ListedEntry>& listed, std::vector<ListedEntry*>& files) {
  for (ListedEntry& entry : listed) {
    if (entry.kind == ListedKind::kFolder)
      collectFiles(entry.children, files);
    else
      files.push_back(&entry);
  }
}

// Files a reading thread is worth starting for; at most this many threads read.
constexpr std::size_t kFilesPerReader = 32;
constexpr unsigned kMaxReaders = 4;

void readFiles(const std::vector<ListedEntry*>& files) {
  std::atomic<std::size_t> next{0};
  auto read = [&files, &next] {
    ScanBuffers buffers;
    for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1))
      files[i]->parsed = readFile(files[i]->path, buffers);
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers =
      std::min<std::size_t>({cores, kMaxReaders, files.size() / kFilesPerReader + 1}) - 1;
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      readers.emplace_back(read);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one reads the rest
    }
  }
  read();
  for (std::thread& reader : readers) reader.join();
}

// The tree's part (and the menu's) of one listed folder: step 2 onwards of the scan.
void buildEntries(std::vector<ListedEntry>& listed, JSONValue* tree, COptionMenu* menu,
                  CControlListener* listener) {
  std::vector<PresetScanEntry> entries;
  for (ListedEntry& item : listed) {
    PresetScanEntry entry;
    entry.name = std::move(item.name);
    if (item.kind == ListedKind::kPreset) {
      entry.node = item.parsed ? std::move(item.parsed) : JSONTree(newEmptyNode());
    } else {
      entry.isFolder = true;
      entry.node.reset(newListObject());
      if (entry.node && menu != nullptr) entry.submenu = newSubmenu(listener, entry.node.get());
      if (item.kind == ListedKind::kFolder) {
        buildEntries(item.children, entry.node.get(), entry.submenu, listener);
      } else if (item.parsed && entry.node) {
        for (PresetScanEntry& preset : takeBankItems(item.parsed.get(), false)) {
          if (entry.submenu != nullptr) entry.submenu->addEntry(preset.name.c_str());
          jsonAddMember(entry.node.get(), preset.name.c_str(), preset.node.release());
        }
        item.parsed.reset();
      }
    }
    if (!entry.node) {
      if (entry.submenu != nullptr) entry.submenu->forget();
      continue;
    }
    entries.push_back(std::move(entry));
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
  std::vector<char> text;
  return parseBytes(bytes, text);
}

JSONTree readPresetFile(const std::string& path) {
  ScanBuffers buffers;
  return readFile(path, buffers);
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
    std::string key = jsonKind(name) == kJSONString && name->valueString != nullptr
                          ? name->valueString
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
  std::vector<ListedEntry> listed = listEntries(folder, depth);
  std::vector<ListedEntry*> files;
  collectFiles(listed, files);
  readFiles(files);
  buildEntries(listed, tree, menu, listener);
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

// ---- The setup wizard's answers ------------------------------------------------------------------------

bool WizardPreference::operator==(const WizardPreference& o) const {
  return std::strcmp(section, o.section) == 0 && std::strcmp(name, o.name) == 0 && value == o.value;
}

bool WizardParameter::operator==(const WizardParameter& o) const {
  return index == o.index && value == o.value && inUnits == o.inUnits;
}

bool wizardAnswerValid(int page, std::int32_t answer) {
  const SetupWizard::Page* text = SetupWizard::pageText(page);
  return text != nullptr && answer >= 0 && answer < text->answerCount;
}

WizardSettings wizardSettings(const WizardAnswers& answers) {
  WizardSettings out;
  auto pref = [&out](const char* section, const char* name, std::int32_t value) {
    out.preferences.push_back({section, name, value});
  };
  auto param = [&out](std::int32_t index, float value, bool inUnits = false) {
    out.parameters.push_back({index, value, inUnits});
  };
  // Interface: 0 Graph, 1 Textboxes, 2 Graph and Textboxes, 3 Textboxes and Knobs, 4 all three.
  if (const std::int32_t a = answers[0]; wizardAnswerValid(0, a)) {
    pref("Layout", "Graph", a == 0 || a == 2 || a == 4 ? 1 : 0);
    pref("Layout", "BandStrips", a >= 3 ? 2 : a >= 1 ? 1 : 0);
  }
  // Usage: the two mixing choices run recursive filters, the two mastering ones impulse responses.
  if (const std::int32_t a = answers[1]; wizardAnswerValid(1, a)) {
    param(kMode, a >= 2 ? 1.0f : 0.0f);
    if (a == 1) param(kDPlusLen, 0.5f);
    if (a == 2) param(kIRLength, 3.0f, true);
    if (a == 3) param(kIRLength, 6.0f, true);
  }
  // Channel layout: 0 Stereo, 1 with Mid/Side, 2 with independent Left/Right, 3 surround with groups.
  if (const std::int32_t a = answers[2]; wizardAnswerValid(2, a)) {
    pref("BandStrips", "Groups", a != 0 ? 1 : 0);
    param(kMsState, a <= 1 ? 1.0f : 0.0f);
  }
  // Vintage models: 0 none, 1 pick models, 2 extensive control.
  if (const std::int32_t a = answers[4]; wizardAnswerValid(4, a)) {
    pref("BandStrips", "Subtype", a != 0 ? 1 : 0);
    pref("Graph", "Tooltip for Subtype", a != 0 ? 1 : 0);
    pref("BandStrips", "Subtype menu", a == 2 ? 1 : 0);
    pref("Graph", "Tooltip type menu", a == 2 ? 1 : 0);
  }
  // Metering: 0 none, 1 some, 2 extensive.
  if (const std::int32_t a = answers[5]; wizardAnswerValid(5, a)) {
    pref("Layout", "Master Meters", a != 0 ? 2 : 0);
    pref("Layout", "Channel Meters", a == 2 ? 1 : 0);
  }
  return out;
}

std::int32_t fittingUISize(std::int32_t requested, std::int32_t desktopWidth, std::int32_t desktopHeight,
                           const std::function<VSTGUI::CPoint(std::int32_t)>& editorSize) {
  std::int32_t size = requested;
  while (size > 0) {
    const VSTGUI::CPoint editor = editorSize(size);
    if (editor.h <= desktopWidth && editor.v <= desktopHeight) break;
    --size;
  }
  return size < 0 ? 0 : size;
}
