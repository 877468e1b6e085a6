// The preset box: folder scan, preset menu, browsing, preset and bank files; and the default bank the
// setup wizard's answers make.
#include <cstring>
#include <string>
#include <vector>

#include "core/DefaultBank.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFileSelector.h"
#include "platform/gui/CTextEdit.h"
#include "platform/win/Files.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Presets.h"
#include "ui/editor/SetupWizard.h"
#include "ui/framework/Menus.h"

using namespace VSTGUI;

namespace {

constexpr const char* kPresetExtension = "hvp";
constexpr const char* kBankExtension = "hvk";

// The platform's file dialog over the editor's frame, offering one kind of file; false when cancelled.
bool chooseFile(CFrame* frame, bool load, const char* title, const char* initialPath, const char* extension,
                std::string& path) {
  CFileSelect request;
  request.command = load ? kFileLoad : kFileSave;
  request.title = title;
  request.fileTypes.push_back(CFileType{"", extension, extension, extension, extension, ""});
  request.initialPath = initialPath;
  if (CFileSelector(frame).run(&request) != 1 || request.returnPath.empty()) return false;
  path = request.returnPath;
  return true;
}

// Writes the effect's bank or preset chunk to the chosen file, replacing it whole or not at all.
void saveChunk(PlugEd& editor, bool isPreset, const char* initialPath, const char* extension) {
  std::string path;
  if (!chooseFile(editor.getFrame(), false, "Choose destination filename", initialPath, extension, path))
    return;
  // A chunk of the caller's own: the effect's getChunk buffer is the host's too.
  std::vector<char> chunk;
  if (!editor.plug().buildChunk(isPreset, chunk) || chunk.empty()) return;
  writeFileAtomically(path, chunk.data(), chunk.size());
}

// Loads one preset tree into the current program the way a chosen entry does: its parameters (as the
// load mask selects), then the program goes live under `name`, then the editor's part with the UI bit.
void loadIntoCurrentProgram(PlugEd& editor, const JSONValue* preset, const char* name) {
  Plug& effect = editor.plug();
  const std::int32_t program = effect.getProgram();
  effect.readPresetJSON(preset, program);
  effect.setProgram(program);
  if (name != nullptr) effect.setProgramNameIndexed(name, program);
  if (effect.getPresetLoadMask() & kPresetLoadUI) editor.readState(preset, true);
}

}  // namespace

void PlugEd::buildPresetMenu(CPresetMenu* menu) {
  if (menu == nullptr) return;
  menu->removeAllEntry();
  presetTree.reset(jsonNewObject());
  menu->setNode(presetTree.get());
  presetListNode = presetTree.get();
  // Nothing points into a loaded bank's list any more.
  bankList.reset();
  presetMenuMap.clear();
  for (int32_t p = 0; p < kNumPrograms; ++p) {
    char name[kProgramNameSize] = {};
    plug_.getProgramNameIndexed(0, p, name);
    if (std::strcmp(name, "-") == 0) continue;
    menu->addEntry(name);
    presetMenuMap.addProgram(p);
  }
  menu->addSeparator();
  presetMenuMap.addSeparator();
  scanPresetDirectory(presetTree.get(), menu, this, presetFolderPath(plug_.getDefaultBankPath()));
  for (int32_t m = 0, members = jsonArraySize(presetTree.get()); m < members; ++m) presetMenuMap.addMember(m);
  menu->setValue(-1.0f);
  presetListIndex = 0;
  presetListDirty = true;
}

JSONTree PlugEd::scanPresetFolder(const std::string& folder) {
  JSONTree tree(jsonNewObject());
  scanPresetDirectory(tree.get(), nullptr, this, folder);
  return tree;
}

void PlugEd::refreshProgramNames(CPresetMenu* menu) { ::refreshProgramNames(menu, plug_, presetMenuMap); }

void PlugEd::selectPreset(JSONValue* node, int32_t index) {
  if (node == nullptr || index < 0) return;
  JSONValue* tree = presetTree.get();
  if (node == tree && index < kNumPrograms) {
    plug_.setProgram(index);
    return;
  }
  // In the tree, the indices from kNumPrograms on are its members (the programs come first).
  const int32_t position = node == tree ? index - kNumPrograms : index;
  const JSONValue* element = jsonGetArrayItem(node, position);
  // A file that gave no preset, or a folder or bank met while browsing, loads nothing.
  if (isLoadablePreset(element)) loadIntoCurrentProgram(*this, element, element->name);
  refreshProgramNames(presetMenu);
  presetListNode = node;
  // Previous and next on the tree step through the programs, from the one the preset went into.
  presetListIndex = node == tree ? plug_.getProgram() : index;
  updatePresetButtons();
}

void PlugEd::updatePresetButtons() {
  bool previous = false;
  bool next = false;
  if (presetListNode == presetTree.get()) {
    previous = presetListIndex > 0;
    next = presetListIndex < kNumPrograms - 1;
  } else if (presetListNode != nullptr) {
    const int32_t n = jsonArraySize(presetListNode);
    previous = presetListIndex >= 1 && n >= 2;
    next = presetListIndex < n - 1 && n > 1;
  }
  setKickButtonsEnabled(kGUIPresetPrev, previous);
  setKickButtonsEnabled(kGUIPresetNext, next);
}

void PlugEd::programChanged(int32_t program) {
  // The effect may load a program on a host thread; what follows belongs to the user-interface thread.
  if (!onUiThread()) {
    postToUiThread([this, program] { programChanged(program); });
    return;
  }
  const auto order = plug_.getBandOrder(plug_.getProgram());
  bandOrderCount = kMaxBands;
  for (int32_t i = 0; i < kMaxBands; ++i) {
    bandOrder[static_cast<std::size_t>(i)] = order[static_cast<std::size_t>(i)];
    if (order[static_cast<std::size_t>(i)] == -1 && bandOrderCount == kMaxBands) bandOrderCount = i;
  }
  selectionMask = 0;
  stickySelection = 0;
  if (presetListNode == presetTree.get()) presetListIndex = program;
  cacheResetFrequencies();
  updatePresetButtons();
  stripsDirty = true;
  presetListDirty = true;
}

void PlugEd::loadBankFile(const std::string& path) {
  JSONTree root = readPresetFile(path);
  if (!root) return;
  JSONTree list(jsonNewObject());
  if (!list) return;
  for (PresetScanEntry& item : takeBankItems(root.get(), true))
    jsonAddMember(list.get(), item.name.c_str(), item.node.release());
  root.reset();
  if (const JSONValue* first = jsonGetArrayItem(list.get(), 0))
    loadIntoCurrentProgram(*this, first, first->name);
  refreshProgramNames(presetMenu);
  presetListIndex = 0;
  presetListNode = list.get();
  bankList = std::move(list);
  updatePresetButtons();
}

void PlugEd::loadPresetFile(const std::string& path) {
  std::vector<char> bytes;
  // A file that is no preset leaves the program and its name as they were.
  if (!readWholeFile(path, kMaxBankFileSize, bytes) || !parsePresetBytes(bytes)) return;
  char previousName[kProgramNameSize] = {};
  plug_.getProgramName(previousName);
  plug_.setProgramName("Imported");
  if (plug_.setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true) == 0)
    plug_.setProgramName(previousName);
  refreshProgramNames(presetMenu);
}

bool PlugEd::presetAction(CControl* control, int32_t tag, float value) {
  switch (tag) {
    case kGUIPresetMenu:
      if (auto* menu = dynamic_cast<CJSONMenu*>(control)) {
        const int32_t index = menu->getCurrentIndex();
        if (presetTree == nullptr || menu->getNode() != presetTree.get()) {
          selectPreset(menu->getNode(), index);
        } else {
          // The top level's entries are what the map says they are; the separator loads nothing.
          const PresetMenuMap::Item item = presetMenuMap.item(index);
          if (item.kind == PresetMenuMap::kProgram) selectPreset(presetTree.get(), item.number);
          if (item.kind == PresetMenuMap::kMember) selectPreset(presetTree.get(), kNumPrograms + item.number);
        }
      }
      return true;
    case kGUIPresetPrev:
    case kGUIPresetNext: {
      if (value == 0.0f) return true;
      const int32_t step = tag == kGUIPresetNext ? 1 : -1;
      if (presetListNode == presetTree.get()) {
        const int32_t program = plug_.getProgram() + step;
        if (program >= 0 && program < kNumPrograms) plug_.setProgram(program);
      } else if (presetListNode != nullptr) {
        const int32_t count = jsonArraySize(presetListNode);
        if (step < 0 && presetListIndex > 0) --presetListIndex;
        if (step > 0 && presetListIndex < count - 1) ++presetListIndex;
        selectPreset(presetListNode, presetListIndex);
      }
      return true;
    }
    case kGUIPresetName:
      if (auto* field = dynamic_cast<CTextEdit*>(control)) {
        plug_.setProgramName(field->getText());
        refreshProgramNames(presetMenu);
      }
      return true;
    case kGUISave:
      if (value == 1.0f) saveChunk(*this, false, "~/Desktop/Halvorstine bank.hvk", kBankExtension);
      return true;
    case kGUISavePreset:
      if (value == 1.0f) saveChunk(*this, true, "~/Desktop/Halvorstine Preset.hvp", kPresetExtension);
      return true;
    case kGUILoad:
    case kGUILoadPreset: {
      const bool bank = tag == kGUILoad;
      std::string path;
      if (value == 1.0f && chooseFile(getFrame(), true, bank ? "Select preset bank" : "Select preset file",
                                      "~/Desktop", bank ? kBankExtension : kPresetExtension, path)) {
        if (bank)
          loadBankFile(path);
        else
          loadPresetFile(path);
      }
      return true;
    }
    default:
      return false;
  }
}

void PlugEd::applyWizardAnswers(const SetupWizard& wizard) {
  WizardAnswers answers{};
  for (int page = 0; page < kWizardAnswerCount; ++page)
    answers[static_cast<std::size_t>(page)] = wizard.answer(page);

  // 1-6: preferences (only where the tree has them), parameters each as its own closed gesture.
  const WizardSettings settings = wizardSettings(answers);
  for (const WizardPreference& p : settings.preferences) setUIPref(p.section, p.name, p.value);
  for (const WizardParameter& p : settings.parameters)
    automateOnce(plug_, p.index, p.inUnits ? plug_.valueToNormalised(p.index, p.value) : p.value);
  applyUIPrefs();

  // 7: the editor the wizard hid measured at each size, from the answer down until it fits the desktop.
  const std::int32_t requested = answers[kWizardUISizeAnswer];
  if (wizardAnswerValid(kWizardUISizeAnswer, requested)) {
    std::int32_t desktopWidth = 0, desktopHeight = 0;
    getDesktopSize(desktopWidth, desktopHeight);
    requestedUISize = fittingUISize(requested, desktopWidth, desktopHeight, [this](std::int32_t size) {
      requestedUISize = size;
      computeEditorSize();
      return CPoint(rect.right, rect.bottom);
    });
    computeEditorSize();
    setUIPref("Layout", "UI Size", requestedUISize);
    applyUIPrefs();
  }

  // 8: the new default bank replaces the old one whole, or the old one stays.
  const std::string path = plug_.getDefaultBankPath();
  std::vector<char> chunk;
  if (!path.empty() && plug_.buildChunk(false, chunk) && !chunk.empty())
    writeFileAtomically(path, chunk.data(), chunk.size());
}
