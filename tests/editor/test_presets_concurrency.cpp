// Program changes from a host thread while the editor idles (run under ThreadSanitizer too): the editor's
// part of the change is posted to its own thread, and the browse position and buttons follow at idle.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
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
  auto* menu = harness.addView(new CPresetMenu(CRect(300, 10, 420, 26), &ed, kGUIPresetMenu, nullptr, nullptr,
                                               nullptr));
  auto* previous = harness.addView(new nKickButton(CRect(0, 0, 10, 10), &ed, kGUIPresetPrev, 10, nullptr));
  auto* next = harness.addView(new nKickButton(CRect(20, 0, 30, 10), &ed, kGUIPresetNext, 10, nullptr));
  for (int32_t p = 0; p < kNumPrograms; ++p) effect.setProgramNameIndexed(("P" + std::to_string(p)).c_str(), p);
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
