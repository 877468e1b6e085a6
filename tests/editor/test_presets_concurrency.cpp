// Program changes from a host thread while the editor idles, and a large folder read on several threads
// (run under ThreadSanitizer too): the editor's part of a program change is posted to its own thread, the
// browse position and buttons follow at idle, and the threaded read lists what a plain one would.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Presets.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

TEST(PresetConcurrency, AHostThreadsProgramChangesReachTheButtonsAtTheNextIdle) {
  EditorHarness::Options options = EditorHarness::plugEditorOptions();
  options.layout = "<ui></ui>";
  EditorHarness harness(options);
  Plug& effect = harness.addEffect(2);
  ASSERT_TRUE(harness.open());
  PlugEd& ed = *harness.plugEd();
  auto* menu = harness.addView(
      new CPresetMenu(CRect(300, 10, 420, 26), &ed, kGUIPresetMenu, nullptr, nullptr, nullptr));
  auto* previous = harness.addView(new nKickButton(CRect(0, 0, 10, 10), &ed, kGUIPresetPrev, 10, nullptr));
  auto* next = harness.addView(new nKickButton(CRect(20, 0, 30, 10), &ed, kGUIPresetNext, 10, nullptr));
  for (int32_t p = 0; p < kNumPrograms; ++p)
    effect.setProgramNameIndexed(("P" + std::to_string(p)).c_str(), p);
  ed.presetMenu = menu;
  ed.buildPresetMenu(menu);
  harness.pump(50);

  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 400; ++i) effect.setProgram(i % kNumPrograms);
    effect.setProgram(kNumPrograms - 1);
    done = true;
  });
  while (!done) harness.pump(10);
  host.join();
  // Nothing of the change touched the editor's own state on the host thread; idle brings it in.
  harness.pump(50);
  EXPECT_EQ(ed.presetListIndex, kNumPrograms - 1);
  EXPECT_TRUE(previous->isEnabled());
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(menu->getCurrentIndex(), kNumPrograms - 1);
}

TEST(PresetConcurrency, AFolderOfManyFilesIsReadOnSeveralThreadsIntoTheSameTree) {
  testsupport::TempDir dir;
  constexpr int kCount = 150;
  for (int i = 0; i < kCount; ++i) {
    const std::string text =
        "{\"name\": \"n" + std::to_string(i) + "\", \"index\": " + std::to_string(i) + "}";
    const std::string file = (i % 3 == 0 ? "Sub/" : "") + std::to_string(i) + (i % 5 == 0 ? ".hvk" : ".hvp");
    const std::string bytes = i % 5 == 0 ? "{\"presets\": [" + text + "]}" : text;
    std::filesystem::create_directories((dir.path() / file).parent_path());
    std::ofstream(dir.path() / file, std::ios::binary) << bytes;
  }
  JSONTree tree(jsonNewObject());
  scanPresetDirectory(tree.get(), nullptr, nullptr, dir.path().string());
  int presets = 0;
  int banks = 0;
  int previous = -1;
  auto check = [&](const JSONValue* folder, auto& self) -> void {
    for (const JSONValue* m = folder->child; m != nullptr; m = m->next) {
      if (m->type & kPresetListFlag) {
        if (std::string(m->name) == "Sub") {
          previous = -1;
          self(m, self);
          continue;
        }
        ++banks;
        ASSERT_NE(m->child, nullptr) << m->name;
        EXPECT_EQ(jsonGetMember(m->child, "index")->valueInt, std::stoi(m->name));
        continue;
      }
      ++presets;
      const int index = jsonGetMember(m, "index")->valueInt;
      EXPECT_EQ(std::to_string(index), m->name);
      EXPECT_GT(index, previous);
      previous = index;
    }
  };
  check(tree.get(), check);
  EXPECT_EQ(presets, kCount - kCount / 5);
  EXPECT_EQ(banks, kCount / 5);
}
