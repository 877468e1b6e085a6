// The preset box: the sort order, the folder rule, the scan of a fixture folder into the preset tree and
// its menus (order, extensions, hidden names, banks, corrupt and oversized files, links and depth), the
// entry map behind the top level, browsing with previous and next, the four file dialogs, preset and
// bank files saved and loaded between instances, and the files left for the external zlib/json check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/DefaultBank.h"
#include "core/PlugBaseJSON.h"
#include "core/StateChunk.h"
#include "core/TagEnumeration.h"
#include "core/TagRegistry.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/FileChooser.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Presets.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The chunk form of a text: "ZIP " and the zlib stream of the text with its NUL.
std::string zipped(const std::string& text) {
  std::vector<char> chunk;
  EXPECT_TRUE(compressChunk(text.c_str(), text.size() + 1, chunk));
  return std::string(chunk.begin(), chunk.end());
}

// A preset object setting the output gain, with a "name" unless null.
std::string presetJson(const char* name, float gain) {
  std::string text =
      "{\"parameters\": {\"" + std::string(tagName(kGain)) + "\": " + std::to_string(gain) + "}";
  if (name != nullptr) text += ", \"name\": \"" + std::string(name) + "\"";
  return text + "}";
}

std::string bankJson(const std::vector<std::string>& items) {
  std::string text = "{\"presets\": [";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]}";
}

std::vector<std::string> memberNames(const JSONValue* node) {
  std::vector<std::string> names;
  for (const JSONValue* m = node != nullptr ? node->child : nullptr; m != nullptr; m = m->next)
    names.emplace_back(m->name != nullptr ? m->name : "?");
  return names;
}

// The menu's entries as their titles, "---" for a separator.
std::vector<std::string> titles(const COptionMenu* menu) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < menu->getNbEntries(); ++i)
    out.emplace_back(menu->getEntry(i)->isSeparator() ? "---" : menu->getEntry(i)->getTitle());
  return out;
}

const JSONValue* member(const JSONValue* node, const char* name) {
  for (const JSONValue* m = node != nullptr ? node->child : nullptr; m != nullptr; m = m->next)
    if (m->name != nullptr && std::string(m->name) == name) return m;
  return nullptr;
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- pure functions ---------------------------------------------------------------------------------------

TEST(PresetOrder, PlainEntriesFirstThenTheLeadingNumberThenTheBytes) {
  struct Case {
    const char* a;
    bool aFolder;
    const char* b;
    bool bFolder;
    bool before;
  };
  const Case cases[] = {
      {"Zed", false, "Alpha", true, true},       // a plain entry before any folder or bank
      {"Alpha", true, "Zed", false, false},      //
      {"2 Bass", false, "10 Air", false, true},  // numbers, not bytes
      {"Alpha", false, "2 Bass", false, true},   // no number reads as 0
      {"-3 Low", false, "Alpha", false, true},   // strtol takes the sign
      {"Bass", false, "alpha", false, true},     // upper case before lower case
      {"007", false, "7", false, true},          // same number: bytes
      {"Same", false, "Same", false, false},     // strict
      {"99999999999999999999 Big", false, "1 Small", false, false},
  };
  for (const Case& c : cases) {
    PresetScanEntry a;
    a.name = c.a;
    a.isFolder = c.aFolder;
    PresetScanEntry b;
    b.name = c.b;
    b.isFolder = c.bFolder;
    EXPECT_EQ(comparePresetEntries(a, b), c.before) << c.a << " vs " << c.b;
  }
}

TEST(PresetFolder, IsTheDefaultBanksFolderWithPresets) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/Quorvane/Halvorstine/Default Bank.hvp", "/data/Quorvane/Halvorstine/Presets"},
      {"/long/Path//Default Bank.hvp", "/long/Path/Presets"},  // a "Path" given with its '/'
      {"/Default Bank.hvp", "/Presets"},
      {"Default Bank.hvp", ""},
      {"", ""},
  };
  for (const auto& [bank, folder] : cases) EXPECT_EQ(presetFolderPath(bank), folder) << bank;
}

TEST(PresetMenuMapping, EntriesMapToProgramsSeparatorAndMembers) {
  PresetMenuMap map;
  map.addProgram(0);
  map.addProgram(2);
  map.addSeparator();
  map.addMember(0);
  EXPECT_EQ(map.entryOfProgram(2), 1);
  EXPECT_EQ(map.entryOfProgram(1), -1);
  EXPECT_EQ(map.item(2).kind, PresetMenuMap::kSeparator);
  EXPECT_EQ(map.item(3).kind, PresetMenuMap::kMember);
  EXPECT_EQ(map.item(-1).kind, PresetMenuMap::kNothing);
  EXPECT_EQ(map.item(4).kind, PresetMenuMap::kNothing);
}

// ---- the scan ---------------------------------------------------------------------------------------------

class PresetScan : public ::testing::Test {
 protected:
  // Scans the folder into a new tree and a menu of its own.
  void scan(const fs::path& folder) {
    tree.reset(jsonNewObject());
    menu = new CJSONMenu(CRect(0, 0, 0, 0), &listener, kGUIPresetMenu, tree.get(), nullptr);
    scanPresetDirectory(tree.get(), menu, &listener, folder.string());
  }
  void TearDown() override {
    if (menu != nullptr) menu->forget();
  }
  testsupport::TempDir dir;
  testsupport::RecordingListener listener;
  JSONTree tree;
  CJSONMenu* menu = nullptr;
};

TEST_F(PresetScan, ListsPresetsByNumberAndNameThenFolders) {
  for (const char* file : {"10 Air.hvp", "2 Bass.hvp", "Alpha.hvp", "Drums/Kick.hvp", "Mix.HVP", "Bank.HVK",
                           ".hidden.hvp", ".hidden/Inside.hvp", "notes.txt", "NoDot"})
    put(dir.path() / file, presetJson(nullptr, 0.5f));
  scan(dir.path());
  EXPECT_EQ(memberNames(tree.get()), (Strings{"Alpha", "2 Bass", "10 Air", "Drums"}));
  EXPECT_EQ(titles(menu), (Strings{"Alpha", "2 Bass", "10 Air", "Drums"}));
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(menu->getSubMenu(i), nullptr);
  auto* drums = dynamic_cast<CJSONMenu*>(menu->getSubMenu(3));
  ASSERT_NE(drums, nullptr);
  EXPECT_EQ(drums->getNode(), member(tree.get(), "Drums"));
  EXPECT_EQ(drums->getTag(), kGUIPresetMenu);
  EXPECT_EQ(drums->getStyle(), 1024);
  EXPECT_EQ(titles(drums), (Strings{"Kick"}));
  EXPECT_TRUE(isLoadablePreset(member(tree.get(), "Alpha")));
  EXPECT_FALSE(isLoadablePreset(member(tree.get(), "Drums")));
}

TEST_F(PresetScan, BanksListTheirItemsSortedDashesIncludedAndUnnamedByPosition) {
  const std::string items = bankJson({"{\"name\": \"B\"}", "{\"name\": \"-\"}", "{\"name\": \"10 X\"}",
                                      "{\"name\": \"2 Y\"}", "5", "{\"noname\": 1}"});
  put(dir.path() / "Zipped.hvk", zipped(items));
  put(dir.path() / "Plain.hvk", items);
  put(dir.path() / "NoArray.hvk", "{\"presets\": {\"name\": \"x\"}}");
  put(dir.path() / "Upper.hvk", "{\"PRESETS\": [{\"name\": \"Only\"}]}");
  scan(dir.path());
  EXPECT_EQ(memberNames(tree.get()), (Strings{"NoArray", "Plain", "Upper", "Zipped"}));
  const Strings sorted = {"-", "B", "2 Y", "6", "10 X"};
  for (const char* bank : {"Plain", "Zipped"}) {
    SCOPED_TRACE(bank);
    EXPECT_EQ(memberNames(member(tree.get(), bank)), sorted);
    const int32_t at = menu->getIndex(bank);
    ASSERT_GE(at, 0);
    EXPECT_EQ(titles(menu->getSubMenu(at)), (Strings{"---", "B", "2 Y", "6", "10 X"}));
  }
  EXPECT_EQ(memberNames(member(tree.get(), "NoArray")), Strings{});
  EXPECT_EQ(memberNames(member(tree.get(), "Upper")), Strings{"Only"});
}

TEST_F(PresetScan, UnreadableFilesGiveEntriesThatHoldNothing) {
  put(dir.path() / "Broken.hvp", "{\"parameters\": ");
  put(dir.path() / "BadZip.hvp", "ZIP \x01\x02\x03 not a stream");
  put(dir.path() / "Number.hvp", "42");
  put(dir.path() / "Empty.hvp", "");
  put(dir.path() / "BrokenBank.hvk", "ZIP nothing");
  // Over the cap: read as a file that cannot be read (sparse, so it costs no disk).
  put(dir.path() / "Huge.hvp", "{");
  fs::resize_file(dir.path() / "Huge.hvp", kMaxBankFileSize + 1);
  scan(dir.path());
  EXPECT_EQ(memberNames(tree.get()), (Strings{"BadZip", "Broken", "Empty", "Huge", "Number", "BrokenBank"}));
  for (const JSONValue* m = tree->child; m != nullptr; m = m->next) {
    EXPECT_FALSE(isLoadablePreset(m)) << m->name;
    EXPECT_EQ(m->child, nullptr) << m->name;
  }
}

TEST_F(PresetScan, LinksToFoldersAreNotFollowedAndDepthStopsAtSixteen) {
  put(dir.path() / "Loop/Inner.hvp", presetJson(nullptr, 0.1f));
  fs::create_directory_symlink("..", dir.path() / "Loop/Back");
  fs::create_directory_symlink(dir.path() / "Loop", dir.path() / "Again");
  put(dir.path() / "Target/Real.hvp", presetJson(nullptr, 0.1f));
  fs::create_symlink(dir.path() / "Target/Real.hvp", dir.path() / "Linked.hvp");
  fs::path deep = dir.path() / "Deep";
  for (int i = 0; i < 20; ++i) deep /= "d";
  put(deep / "Bottom.hvp", presetJson(nullptr, 0.1f));
  scan(dir.path());
  EXPECT_EQ(memberNames(tree.get()), (Strings{"Linked", "Deep", "Loop", "Target"}));
  EXPECT_EQ(memberNames(member(tree.get(), "Loop")), Strings{"Inner"});
  int levels = 0;
  for (const JSONValue* node = member(tree.get(), "Deep"); node != nullptr; node = member(node, "d"))
    ++levels;
  EXPECT_EQ(levels, kMaxPresetScanDepth);
}

TEST_F(PresetScan, AMissingFolderListsNothing) {
  scan(dir.path() / "absent");
  EXPECT_EQ(tree->child, nullptr);
  EXPECT_EQ(menu->getNbEntries(), 0);
}

// ---- the editor's preset box -----------------------------------------------------------------------------

namespace {

constexpr const char* kEmptyLayout = "<ui></ui>";

EditorHarness::Options presetOptions() {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.layout = kEmptyLayout;
  return options;
}

}  // namespace

class PresetBox : public ::testing::Test {
 protected:
  fs::path presetFolder() const { return harness.defaultBankPath().parent_path() / "Presets"; }

  // A new effect with its editor open, a preset menu and the browse buttons built in code, and the menu
  // built from the preset folder as the layout engine's opening does.
  void openBox(std::size_t index = 0) {
    if (index >= harness.effectCount()) harness.addEffect(2);
    ASSERT_TRUE(harness.open(index));
    PlugEd* ed = harness.plugEd(index);
    menu = harness.addView(
        new CPresetMenu(CRect(300, 10, 420, 26), ed, kGUIPresetMenu, nullptr, nullptr, nullptr), index);
    previous = harness.addView(new nKickButton(CRect(0, 0, 10, 10), ed, kGUIPresetPrev, 10, nullptr), index);
    next = harness.addView(new nKickButton(CRect(20, 0, 30, 10), ed, kGUIPresetNext, 10, nullptr), index);
    ed->presetMenu = menu;
    ed->buildPresetMenu(menu);
    harness.pump(50);
  }
  PlugEd& ed(std::size_t index = 0) { return *harness.plugEd(index); }
  Plug& effect(std::size_t index = 0) { return harness.effect(index); }
  void nameAll(const std::vector<const char*>& names) {
    for (int32_t p = 0; p < kNumPrograms; ++p)
      effect().setProgramNameIndexed(p < static_cast<int32_t>(names.size()) ? names[p] : "-", p);
  }
  void choose(const std::vector<int32_t>& path) {
    harness.kit().click(310, 15);
    ASSERT_NE(harness.kit().popup(), nullptr);
    ASSERT_TRUE(harness.kit().choose(path));
    harness.pump(50);
  }
  void press(int32_t tag) {
    harness.kit().click(tag == kGUIPresetPrev ? 5 : 25, 5);
    harness.pump(50);
  }
  std::string programName() {
    char name[kProgramNameSize] = {};
    effect().getProgramName(name);
    return name;
  }
  float gain(std::size_t index = 0) { return effect(index).getParameter(kGain); }

  EditorHarness harness{presetOptions()};
  CPresetMenu* menu = nullptr;
  nKickButton* previous = nullptr;
  nKickButton* next = nullptr;
};

TEST_F(PresetBox, WithoutAFolderTheMenuHoldsTheShownProgramsAndASeparator) {
  harness.addEffect(2);
  nameAll({"Init", "-", "Warm"});
  openBox();
  EXPECT_EQ(titles(menu), (Strings{"Init", "Warm", "---"}));
  EXPECT_EQ(menu->getNode(), ed().presetTree.get());
  EXPECT_EQ(ed().presetTree->child, nullptr);
  EXPECT_EQ(ed().presetListNode, ed().presetTree.get());
}

TEST_F(PresetBox, EveryTopLevelEntryLoadsWhatItShowsAndTheCurrentProgramIsTicked) {
  put(presetFolder() / "Solo.hvp", presetJson(nullptr, 0.25f));
  put(presetFolder() / "Drums/Kick.hvp", presetJson("Kick file", 0.75f));
  harness.addEffect(2);
  nameAll({"Init", "-", "Warm", "-", "Bright"});
  effect().setProgram(4);
  openBox();
  ASSERT_EQ(titles(menu), (Strings{"Init", "Warm", "Bright", "---", "Solo", "Drums"}));
  // Idle shows the current program's entry, not the entry numbered like the program.
  EXPECT_EQ(menu->getCurrentIndex(), 2);
  EXPECT_TRUE(menu->isCheckEntry(2));

  const std::pair<int32_t, int32_t> programs[] = {{0, 0}, {1, 2}, {2, 4}};
  for (const auto& [entry, program] : programs) {
    SCOPED_TRACE(entry);
    choose({entry});
    EXPECT_EQ(effect().getProgram(), program);
    EXPECT_EQ(menu->getCurrentIndex(), entry);
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) EXPECT_EQ(menu->isCheckEntry(i), i == entry) << i;
  }

  // A preset file at the top level goes into the current program under its file's name.
  choose({4});
  EXPECT_EQ(effect().getProgram(), 4);
  EXPECT_FLOAT_EQ(gain(), 0.25f);
  EXPECT_EQ(programName(), "Solo");
  EXPECT_EQ(ed().presetListNode, ed().presetTree.get());
  EXPECT_EQ(ed().presetListIndex, 4);
  EXPECT_EQ(titles(menu)[2], "Solo");

  // An entry of a folder's submenu: its position in the folder.
  choose({5, 0});
  EXPECT_FLOAT_EQ(gain(), 0.75f);
  EXPECT_EQ(programName(), "Kick");
  EXPECT_EQ(ed().presetListNode, member(ed().presetTree.get(), "Drums"));
  EXPECT_EQ(ed().presetListIndex, 0);
}

TEST_F(PresetBox, ACorruptEntryAMinusOneAndTheSeparatorChangeNothing) {
  put(presetFolder() / "Broken.hvp", "{\"parameters\": {");
  harness.addEffect(2);
  nameAll({"Init", "Warm"});
  effect().setProgram(1);
  openBox();
  ASSERT_EQ(titles(menu), (Strings{"Init", "Warm", "---", "Broken"}));
  const std::uint64_t version = effect().getStateVersion();
  const float before = gain();
  choose({3});
  EXPECT_EQ(effect().getStateVersion(), version);
  EXPECT_EQ(programName(), "Warm");
  EXPECT_EQ(gain(), before);

  // A menu with no current entry, the separator, and a browse position before the start.
  for (int32_t entry : {-1, 2}) {
    menu->setValue(static_cast<float>(entry));
    menu->setCurrent(entry);
    ed().valueChanged(menu);
  }
  ed().selectPreset(ed().presetTree.get(), -1);
  EXPECT_EQ(effect().getProgram(), 1);
  EXPECT_EQ(effect().getStateVersion(), version);
}

TEST_F(PresetBox, ProgramNamesFollowRenamesThroughTheMap) {
  harness.addEffect(2);
  nameAll({"Init", "-", "Warm"});
  effect().setProgram(2);
  openBox();
  effect().setProgramNameIndexed("Bright", 2);
  effect().setProgramNameIndexed("-", 0);
  effect().setProgramNameIndexed("Late", 1);  // hidden when the menu was built: still no entry
  ed().refreshProgramNames(menu);
  EXPECT_EQ(titles(menu), (Strings{"Init", "Bright", "---"}));
  EXPECT_EQ(menu->getCurrentIndex(), 1);

  // The preset name field renames the current program.
  harness.kit().down(350, 18, kRButton);
  ASSERT_EQ(harness.frame().getFocusView(), menu->getNameField());
  harness.kit().typeThenReturn("Shiny");
  harness.pump(50);
  // The edit starts from the name shown, "Warm".
  EXPECT_EQ(programName(), "WarmShiny");
  EXPECT_STREQ(menu->getNameField()->getText(), "WarmShiny");
  EXPECT_EQ(titles(menu), (Strings{"Init", "WarmShiny", "---"}));
}

TEST_F(PresetBox, BrowsingProgramsStopsAtTheEndsAndTheButtonsSaySo) {
  harness.addEffect(2);
  openBox();
  struct Step {
    int32_t from;
    int32_t tag;
    int32_t to;
    bool previousOn, nextOn;
  };
  const Step steps[] = {
      {19, kGUIPresetNext, 19, true, false}, {18, kGUIPresetNext, 19, true, false},
      {0, kGUIPresetPrev, 0, false, true},   {1, kGUIPresetPrev, 0, false, true},
      {5, kGUIPresetNext, 6, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.from);
    effect().setProgram(s.from);
    press(s.tag);
    EXPECT_EQ(effect().getProgram(), s.to);
    EXPECT_EQ(previous->isEnabled(), s.previousOn);
    EXPECT_EQ(next->isEnabled(), s.nextOn);
  }
}

TEST_F(PresetBox, ABankItemMakesPreviousAndNextStepThroughThatBank) {
  put(presetFolder() / "Kit.hvk",
      zipped(bankJson({presetJson("C", 0.3f), presetJson("A", 0.1f), presetJson("B", 0.2f)})));
  harness.addEffect(2);
  nameAll({"Init"});
  openBox();
  ASSERT_EQ(titles(menu), (Strings{"Init", "---", "Kit"}));
  choose({2, 2});
  EXPECT_EQ(programName(), "C");
  EXPECT_FLOAT_EQ(gain(), 0.3f);
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_FALSE(next->isEnabled());

  // Next on the last item loads it again.
  effect().setParameter(kGain, 0.9f);
  press(kGUIPresetNext);
  EXPECT_FLOAT_EQ(gain(), 0.3f);
  EXPECT_EQ(ed().presetListIndex, 2);

  const std::pair<const char*, float> back[] = {{"B", 0.2f}, {"A", 0.1f}, {"A", 0.1f}};
  for (const auto& [name, value] : back) {
    press(kGUIPresetPrev);
    EXPECT_EQ(programName(), name);
    EXPECT_FLOAT_EQ(gain(), value);
  }
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  EXPECT_EQ(effect().getProgram(), 0);
}

// ---- files ------------------------------------------------------------------------------------------------

TEST_F(PresetBox, EachDialogIsAskedWithItsKindTitlePathAndType) {
  harness.addEffect(2);
  openBox();
  struct Case {
    int32_t tag;
    CFileSelectCommand command;
    const char* title;
    const char* initialPath;
    const char* type;
  };
  const Case cases[] = {
      {kGUISave, kFileSave, "Choose destination filename", "~/Desktop/Halvorstine bank.hvk", "hvk"},
      {kGUILoad, kFileLoad, "Select preset bank", "~/Desktop", "hvk"},
      {kGUISavePreset, kFileSave, "Choose destination filename", "~/Desktop/Halvorstine Preset.hvp", "hvp"},
      {kGUILoadPreset, kFileLoad, "Select preset file", "~/Desktop", "hvp"},
  };
  const std::uint64_t version = effect().getStateVersion();
  CCoord x = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    harness.addView(new nKickButton(CRect(x, 0, x + 10, 10), &ed(), c.tag, 10, nullptr));
    harness.kit().files().requests.clear();
    harness.kit().files().answerCancel();
    harness.kit().click(x + 5, 5);
    x += 20;
    const auto& requests = harness.kit().files().requests;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, c.command);
    EXPECT_EQ(requests[0].title, c.title);
    EXPECT_EQ(requests[0].initialPath, c.initialPath);
    ASSERT_EQ(requests[0].fileTypes.size(), 1u);
    const CFileType& type = requests[0].fileTypes[0];
    EXPECT_EQ(type.name, "");
    EXPECT_EQ(type.macType, c.type);
    EXPECT_EQ(type.dosType, c.type);
    EXPECT_EQ(type.unixType, c.type);
    EXPECT_EQ(type.mimeType1, c.type);
    EXPECT_EQ(type.mimeType2, "");
  }
  // Cancelled, every one of them: nothing changed, nothing written.
  EXPECT_EQ(effect().getStateVersion(), version);
  EXPECT_FALSE(fs::exists(harness.home() / "Desktop"));
}

class PresetFiles : public PresetBox {
 protected:
  // Runs a file action of the open editor as its button would, with the chooser answering `path`.
  void act(int32_t tag, const fs::path& path, std::size_t index = 0) {
    harness.kit().files().answer(path.string());
    nKickButton*& button = buttons[{index, tag}];
    if (button == nullptr)
      button = harness.addView(new nKickButton(CRect(40, 40, 50, 50), &ed(index), tag, 10, nullptr), index);
    button->setValue(1.0f);
    ed(index).valueChanged(button);
    button->setValue(0.0f);
  }
  std::map<std::pair<std::size_t, int32_t>, nKickButton*> buttons;
  testsupport::TempDir files;
};

TEST_F(PresetFiles, APresetSavedByOneInstanceGivesAnotherTheSameProgram) {
  harness.addEffect(2);
  harness.addEffect(2);
  effect(0).setParameter(kGain, 0.3f);
  effect(0).setParameter(kFirstBandParam + kBandFrequency, 0.6f);
  effect(0).setProgramName("Warm");
  openBox(0);
  act(kGUISavePreset, files.path() / "Warm.hvp");
  ASSERT_TRUE(fs::exists(files.path() / "Warm.hvp"));

  openBox(1);
  effect(1).setProgram(3);
  act(kGUILoadPreset, files.path() / "Warm.hvp", 1);
  EXPECT_EQ(effect(1).getProgram(), 3);
  const ProgramRecord saved = effect(0).getProgramRecord(0);
  const ProgramRecord loaded = effect(1).getProgramRecord(3);
  EXPECT_STREQ(loaded.name, "Warm");
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(loaded.values[i], saved.values[i]) << tagName(i);
}

TEST_F(PresetFiles, ALoadedPresetIsImportedUnlessItIsNamedAndARefusedOneKeepsTheName) {
  harness.addEffect(2);
  effect().setProgramName("Mine");
  openBox();
  put(files.path() / "Bad.hvp", "{\"parameters\": ");
  put(files.path() / "BadZip.hvp", "ZIP \x01\x02");
  put(files.path() / "NoState.hvp", "{\"presets\": 5}");
  for (const char* refused : {"Bad.hvp", "BadZip.hvp", "NoState.hvp", "Missing.hvp"}) {
    act(kGUILoadPreset, files.path() / refused);
    EXPECT_EQ(programName(), "Mine") << refused;
  }
  put(files.path() / "Plain.hvp", presetJson(nullptr, 0.4f));
  act(kGUILoadPreset, files.path() / "Plain.hvp");
  EXPECT_EQ(programName(), "Imported");
  EXPECT_FLOAT_EQ(gain(), 0.4f);
  put(files.path() / "Named.hvp", zipped(presetJson("Named one", 0.6f)));
  act(kGUILoadPreset, files.path() / "Named.hvp");
  EXPECT_EQ(programName(), "Named one");
  EXPECT_FLOAT_EQ(gain(), 0.6f);
}

TEST_F(PresetFiles, ALoadedBankGoesIntoTheCurrentProgramOnlyWithoutItsDashItems) {
  const std::string bank =
      bankJson({presetJson("-", 0.9f), presetJson("B second", 0.2f), presetJson("A first", 0.1f)});
  put(files.path() / "Plain.hvk", bank);
  put(files.path() / "Zipped.hvk", zipped(bank));
  harness.addEffect(2);
  openBox();
  for (const char* file : {"Plain.hvk", "Zipped.hvk"}) {
    SCOPED_TRACE(file);
    effect().setProgram(4);
    const ProgramRecord three = effect().getProgramRecord(3);
    const ProgramRecord five = effect().getProgramRecord(5);
    act(kGUILoad, files.path() / file);
    EXPECT_EQ(effect().getProgram(), 4);
    EXPECT_EQ(programName(), "A first");
    EXPECT_FLOAT_EQ(gain(), 0.1f);
    EXPECT_EQ(effect().getProgramRecord(3).values, three.values);
    EXPECT_EQ(effect().getProgramRecord(5).values, five.values);
    EXPECT_EQ(memberNames(ed().bankList.get()), (Strings{"A first", "B second"}));
    EXPECT_EQ(ed().presetListNode, ed().bankList.get());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    press(kGUIPresetNext);
    EXPECT_EQ(programName(), "B second");
    press(kGUIPresetNext);
    EXPECT_EQ(programName(), "B second");
    EXPECT_FLOAT_EQ(gain(), 0.2f);
  }
}

TEST_F(PresetFiles, AnUnwritableTargetWritesNothingAndKeepsWhatWasThere) {
  harness.addEffect(2);
  openBox();
  act(kGUISave, files.path() / "no such folder" / "Bank.hvk");
  EXPECT_FALSE(fs::exists(files.path() / "no such folder"));
  fs::create_directory(files.path() / "Taken.hvp");
  act(kGUISavePreset, files.path() / "Taken.hvp");
  EXPECT_TRUE(fs::is_directory(files.path() / "Taken.hvp"));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(files.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"Taken.hvp"});
}

// The saved files for the external check: with HALVORSTINE_PRESET_EXPORT set (by the CTest script test),
// into that folder; otherwise into a folder of the test's own.
TEST_F(PresetFiles, SavedFilesAreChunksThatReadBack) {
  const char* exportTo = std::getenv("HALVORSTINE_PRESET_EXPORT");
  const fs::path folder = exportTo != nullptr && *exportTo != '\0' ? fs::path(exportTo) : files.path();
  fs::create_directories(folder);
  harness.addEffect(2);
  effect().setParameter(kGain, 0.3f);
  effect().setProgramName("Exported");
  openBox();
  act(kGUISavePreset, folder / "Exported.hvp");
  act(kGUISave, folder / "Exported bank.hvk");
  for (const char* file : {"Exported.hvp", "Exported bank.hvk"}) {
    const std::string bytes = slurp(folder / file);
    EXPECT_TRUE(isCompressedChunk(bytes.data(), bytes.size())) << file;
    EXPECT_NE(readPresetFile((folder / file).string()), nullptr) << file;
  }
  JSONTree bank = readPresetFile((folder / "Exported bank.hvk").string());
  EXPECT_EQ(jsonArraySize(jsonGetMember(bank.get(), "presets")), kNumPrograms);
}

// ---- the embedded layout's preset box -------------------------------------------------------------------

TEST(EmbeddedPresetBox, ListsLoadsBrowsesAndSavesThroughItsOwnControls) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  const fs::path folder = harness.defaultBankPath().parent_path() / "Presets";
  put(folder / "Solo.hvp", presetJson(nullptr, 0.25f));
  Plug& effect = harness.addEffect(2);
  for (int32_t p = 0; p < kNumPrograms; ++p)
    effect.setProgramNameIndexed(("P" + std::to_string(p)).c_str(), p);
  effect.setProgramNameIndexed("-", 1);
  effect.setProgram(2);
  ASSERT_TRUE(harness.open());
  PlugEd& ed = *harness.plugEd();
  // The layout engine found the menu and the opening built it; the current program's entry is the one
  // ticked, though a hidden program comes before it. Then the box slides out.
  auto* menu = dynamic_cast<CPresetMenu*>(harness.control(kGUIPresetMenu));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(ed.presetMenu, menu);
  ed.presetBoxTargetY = 25;
  harness.pump(300);
  EXPECT_EQ(titles(menu)[1], "P2");
  EXPECT_EQ(menu->getCurrentIndex(), 1);
  EXPECT_TRUE(menu->isCheckEntry(1));
  auto clickOn = [&](CView* view) {
    const CRect r = view->getFrameRect();
    harness.kit().click(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    harness.pump(50);
  };

  EXPECT_EQ(titles(menu).back(), "Solo");
  harness.kit().scriptMenu({kNumPrograms});  // 19 programs shown, the separator, then "Solo"
  clickOn(menu);
  EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.25f);
  char name[kProgramNameSize] = {};
  effect.getProgramName(name);
  EXPECT_STREQ(name, "Solo");

  clickOn(harness.control(kGUIPresetNext));
  EXPECT_EQ(effect.getProgram(), 3);
  clickOn(harness.control(kGUIPresetPrev));
  EXPECT_EQ(effect.getProgram(), 2);

  testsupport::TempDir files;
  harness.kit().files().answer((files.path() / "Saved.hvp").string());
  clickOn(harness.control(kGUISavePreset));
  ASSERT_TRUE(fs::exists(files.path() / "Saved.hvp"));
  effect.setParameter(kGain, 0.8f);
  harness.kit().files().answer((files.path() / "Saved.hvp").string());
  clickOn(harness.control(kGUILoadPreset));
  EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.25f);
}
