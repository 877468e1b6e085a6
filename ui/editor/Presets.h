#pragma once
// The preset box's model: where the preset and bank files live, how a folder of them becomes the preset
// tree (and, when asked, the submenus of the preset menu), the order entries are listed in, and the map
// from the top-level entries of the preset menu to what each stands for; and what the setup wizard's
// answers make of the default preferences and parameters that the default bank is written with.
//
// The preset tree is an object whose members are the scanned entries in menu order, keyed by display
// name: a folder is an object of its own entries, a preset file its parsed tree, a bank an object of its
// presets keyed by name. Folder and bank objects carry kPresetListFlag in their type, so a browse that
// lands on one can tell it is no preset; a file that could not be read, inflated or parsed is a null node.
//
// Threads: no shared state. The scan and the pure functions run on the caller's thread (the editor's
// user-interface thread; the benchmark's); kit menus made by the scan belong to that thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "platform/gui/GuiTypes.h"

class CJSONMenu;
class PlugBase;
namespace VSTGUI {
class COptionMenu;
class CControlListener;
}  // namespace VSTGUI

// Marks a folder's or a bank's object in the preset tree (kept beside the kind byte, as kJSONIsReference).
inline constexpr std::int32_t kPresetListFlag = 0x1000;
// Folders below the preset folder are entered this many levels deep and no deeper.
inline constexpr int kMaxPresetScanDepth = 16;

// The preset folder of an instance: the folder of its default bank path plus "Presets"; empty when the
// default bank path has no folder.
std::string presetFolderPath(const std::string& defaultBankPath);

// One entry of a folder while it is scanned.
struct PresetScanEntry {
  bool isFolder = false;         // a folder or a bank: an entry with a submenu
  CJSONMenu* submenu = nullptr;  // one reference, handed to the parent menu (or dropped) when added
  std::string name;              // display name
  JSONTree node;                 // what the entry adds to the tree
};

// True when a sorts before b: plain entries before folders and banks, then the number the name starts
// with (strtol, base 10) ascending, then the names byte by byte.
bool comparePresetEntries(const PresetScanEntry& a, const PresetScanEntry& b);

// The bytes of a preset or bank file with a "ZIP " wrapper undone, parsed; null unless that gives an
// object. readPresetFile reads the file whole first (nothing over kMaxBankFileSize bytes).
JSONTree parsePresetBytes(const std::vector<char>& bytes);
JSONTree readPresetFile(const std::string& path);
// Whether a node of the tree is a preset that can be loaded (an object that lists no entries).
bool isLoadablePreset(const JSONValue* node);

// Takes the presets out of a parsed bank's "presets" array (the name matched without regard to case), in
// order, each keyed by its string "name" or else by its 1-based position in the array; items that are not
// objects are dropped, and so are items named exactly "-" when `leaveOutDashes`. Answers them sorted with
// comparePresetEntries; nothing when "presets" is not an array.
std::vector<PresetScanEntry> takeBankItems(JSONValue* root, bool leaveOutDashes);

// Fills `tree` (and `menu`, when given, with submenus that report to `listener` under kGUIPresetMenu)
// from the folder and the folders below it. Names beginning with '.' are skipped; "hvp" files are presets
// and "hvk" files banks (extensions compared with regard to case); links to folders are not followed.
// An unreadable folder lists nothing.
void scanPresetDirectory(JSONValue* tree, VSTGUI::COptionMenu* menu, VSTGUI::CControlListener* listener,
                         const std::string& folder, int depth = 0);

// What each entry of the preset menu's top level stands for: a program, the separator, or a member of the
// preset tree. Programs named "-" have no entry, so an entry index is never a program number itself.
class PresetMenuMap {
 public:
  enum Kind : std::int32_t { kNothing, kProgram, kSeparator, kMember };
  struct Item {
    Kind kind = kNothing;
    std::int32_t number = -1;  // the program, or the member's position in the tree
  };

  void clear() { items_.clear(); }
  void addProgram(std::int32_t program) { items_.push_back({kProgram, program}); }
  void addSeparator() { items_.push_back({kSeparator, -1}); }
  void addMember(std::int32_t member) { items_.push_back({kMember, member}); }
  bool empty() const { return items_.empty(); }
  std::int32_t size() const { return static_cast<std::int32_t>(items_.size()); }
  // kNothing for an index outside the map.
  Item item(std::int32_t entry) const;
  // The entry that shows the program; -1 when none does.
  std::int32_t entryOfProgram(std::int32_t program) const;

 private:
  std::vector<Item> items_;
};

// The texts of the menu's program entries become the programs' current names; a program named "-"
// leaves its entry's text alone, and so does every entry whose text already matches.
void refreshProgramNames(VSTGUI::COptionMenu* menu, PlugBase& effect, const PresetMenuMap& map);

// ---- The setup wizard's answers as settings --------------------------------------------------------

// The wizard's six answers: interface, usage, channel layout, UI size, vintage models, metering.
inline constexpr int kWizardAnswerCount = 6;
inline constexpr int kWizardUISizeAnswer = 3;
using WizardAnswers = std::array<std::int32_t, kWizardAnswerCount>;

// A UI preference the answers set (section, name, choice index).
struct WizardPreference {
  const char* section;
  const char* name;
  std::int32_t value;
  bool operator==(const WizardPreference& o) const;
};
// A parameter the answers set: its normalised value, or its value in units for the effect's own
// conversion when `inUnits`.
struct WizardParameter {
  std::int32_t index;
  float value;
  bool inUnits;
  bool operator==(const WizardParameter& o) const;
};
struct WizardSettings {
  std::vector<WizardPreference> preferences;
  std::vector<WizardParameter> parameters;
};

// Whether an answer is one of its page's choices (an unanswered page's −1 is not).
bool wizardAnswerValid(int page, std::int32_t answer);
// What the answers of the interface, usage, channel layout, vintage models and metering pages set, in the
// order they are applied; an answer outside its page's choices sets nothing. The UI size is fitted to the
// desktop separately (fittingUISize).
WizardSettings wizardSettings(const WizardAnswers& answers);

// The UI size from `requested` down, one step at a time, while the editor of that size (`editorSize`:
// width h, height v) is wider or taller than the desktop; never below 0.
std::int32_t fittingUISize(std::int32_t requested, std::int32_t desktopWidth, std::int32_t desktopHeight,
                           const std::function<VSTGUI::CPoint(std::int32_t)>& editorSize);
