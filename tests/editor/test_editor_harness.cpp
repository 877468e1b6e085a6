// The editor harness on a small editor of two kit controls built from a test layout: host gestures and
// their balance check, the host's timers and idle on the clock the editor reads, scripted pop-up choices
// and file answers, and the default bank written (or left out on a first run).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/TagEnumeration.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/PlatformServices.h"
#include "support/EditorHarness.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::HarnessEffect;

namespace {

// An on/off button on the output gain and an option menu under a GUI tag.
constexpr const char* kSmallLayout =
    "<ui><COnOffButton tag=kGain x=10 y=10 width=20 height=20/>"
    "<COptionMenu tag=kGUIPresetMenu x=40 y=10 width=80 height=16/></ui>";

// Opens on the layout "ui" and notes its idles (with the kit's tick) and what its listener hears.
class SmallEditor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  bool open(void* parent) override { return openLayout(parent, "ui"); }
  void idle() override {
    // The tick is noted before the base class idles, so each entry is the time at which that idle
    // began.
    idleTicks.push_back(platformServices().getTickCount());
    VGEditor::idle();
  }
  void valueChanged(CControl* control) override {
    // Noted before the base class handles the change. The value is the control's own: for the menu
    // it is the entry's index as a float, so the third entry is heard as 2.0.
    heard.emplace_back(control->getTag(), control->getValue());
    VGEditor::valueChanged(control);
  }
  std::vector<uint32_t> idleTicks;
  std::vector<std::pair<int32_t, float>> heard;
};

// Options for a harness whose effects each get a new SmallEditor on kSmallLayout. With firstRun
// set, the harness leaves the default bank unwritten.
EditorHarness::Options smallEditor(bool firstRun = false) {
  EditorHarness::Options options;
  options.firstRun = firstRun;
  options.layout = kSmallLayout;
  // The return type is spelled out so that the SmallEditor pointer converts to the base class
  // pointer within the lambda.
  options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
    return std::make_unique<SmallEditor>(&effect);
  };
  return options;
}

class EditorHarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The effect comes first, since its editor is what open() opens.
    harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    // Drops whatever the host recorded while opening, so a test can compare the whole list of
    // edits with its own gesture.
    harness.host().calls.clear();
  }
  // The unchecked cast holds because the fixture's options make a SmallEditor for the effect.
  SmallEditor& editor() { return *static_cast<SmallEditor*>(harness.editor()); }
  // Null when the tag has no control or the control is not an option menu, so callers check it
  // before use.
  COptionMenu* menu() { return dynamic_cast<COptionMenu*>(harness.control(kGUIPresetMenu)); }

  EditorHarness harness{smallEditor()};
};

TEST_F(EditorHarnessTest, AControlGestureReachesTheHostInOrderAndBalances) {
  ASSERT_NE(harness.control(kGain), nullptr);
  // The button covers 10 to 30 both ways, so (15, 15) lands on it.
  harness.kit().click(15, 15);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {kHostBeginEdit, kGain}, {kHostAutomate, kGain}, {kHostEndEdit, kGain}};
  EXPECT_EQ(harness.host().edits(), expected);
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(EditorHarnessTest, AnAutomatedWriteAloneLeavesItsGestureOpenAndTheCheckNamesIt) {
  // There is no endEdit here, so one gesture on kScale stays open. The check reports it by
  // parameter index and count, and the endEdit below brings the count back to zero.
  harness.effect().setParameterAutomated(kScale, 0.25f);
  const ::testing::AssertionResult balanced = harness.gesturesBalanced();
  ASSERT_FALSE(balanced);
  EXPECT_NE(std::string(balanced.message()).find("index 2: 1 open"), std::string::npos) << balanced.message();
  harness.effect().endEdit(kScale);
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(EditorHarnessTest, PumpRunsTheEffectTimerThenIdleEveryTenMilliseconds) {
  // The return value is the number of idles: 100 ms in steps of 10 gives 10. The clock starts at 0
  // here, so the first step ends at 10.
  EXPECT_EQ(harness.pump(100), 10);
  const std::vector<std::uint64_t> times = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(harness.effect().timerTimes, times);
  // The idle ticks equal the timer's times, which shows that the editor and the effect are run on
  // the same clock.
  EXPECT_EQ(editor().idleTicks, std::vector<uint32_t>(times.begin(), times.end()));
  // A part step still moves the clock and idles once.
  EXPECT_EQ(harness.pump(5), 1);
  EXPECT_EQ(editor().idleTicks.back(), 105u);
  // Only 5 ms have passed since the timer ran at 100, so it has not run again, though the editor
  // did idle.
  EXPECT_EQ(harness.effect().timerTimes.size(), 10u);
}

TEST_F(EditorHarnessTest, AScriptedPopupChoiceReachesTheListenerWithItsIndex) {
  COptionMenu* options = menu();
  ASSERT_NE(options, nullptr);
  for (const char* entry : {"One", "Two", "Three"}) options->addEntry(entry);
  // Queued before the click that opens the menu. The index counts from 0, so 2 picks "Three". The
  // pop-up is still up after the click and takes its answer during the pump.
  harness.kit().scriptMenu({2});
  harness.kit().click(50, 15);
  ASSERT_NE(harness.kit().popup(), nullptr);
  harness.pump(10);
  EXPECT_EQ(harness.kit().popup(), nullptr);
  const std::vector<std::pair<int32_t, float>> expected = {{kGUIPresetMenu, 2.0f}};
  // Comparing the whole list also proves that the listener heard the choice just once.
  EXPECT_EQ(editor().heard, expected);
}

TEST_F(EditorHarnessTest, AScriptedSaveDialogAnswersItsPathAndRecordsTheRequest) {
  const std::string chosen = (harness.home() / "Chosen bank.hvk").string();
  // Answers are used up in the order queued: the first call below gets the path, the second the
  // cancel.
  harness.kit().files().answer(chosen);
  harness.kit().files().answerCancel();
  // Filled beforehand so that the comparison proves the selector wrote the buffer.
  char path[kFileSelectorPathSize] = "left over";
  // The false argument asks for a save dialog, as the recorded kFileSave confirms. The result is 1
  // for a chosen file and 0 for a cancel.
  ASSERT_EQ(runFileSelectorWithPath(&harness.effect(), false, "Choose destination filename",
                                    "~/Desktop/Halvorstine bank.hvk", path, "hvk"),
            1);
  EXPECT_STREQ(path, chosen.c_str());
  const std::vector<CFileSelect>& requests = harness.kit().files().requests;
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, kFileSave);
  EXPECT_EQ(requests[0].title, "Choose destination filename");
  // The "~" reaches the dialog's request as given, not expanded to a home folder.
  EXPECT_EQ(requests[0].initialPath, "~/Desktop/Halvorstine bank.hvk");
  ASSERT_EQ(requests[0].fileTypes.size(), 1u);
  EXPECT_EQ(requests[0].fileTypes[0].dosType, "hvk");

  EXPECT_EQ(runFileSelectorWithPath(&harness.effect(), false, "Choose destination filename",
                                    "~/Desktop/Halvorstine bank.hvk", path, "hvk"),
            0);
  // The buffer still held the first call's path, so an empty string shows that a cancel clears it.
  EXPECT_STREQ(path, "");
}

TEST_F(EditorHarnessTest, APngOfTheEditorsFrameGoesUnderTheTestFolder) {
  harness.pump(10);
  const std::filesystem::path png = harness.kit().writePng("editor/harness-small.png");
  // Stops here when no path came back, because file_size throws for a file that does not exist.
  ASSERT_FALSE(png.empty());
  // The name has one folder of its own, "editor", so two steps up from the file is the test
  // folder.
  EXPECT_EQ(png.parent_path().parent_path(), testsupport::testTmpDir());
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

TEST(EditorHarnessBank, TheDefaultBankIsWrittenUnlessOnAFirstRun) {
  for (const bool firstRun : {false, true}) {
    SCOPED_TRACE(firstRun ? "first run" : "later run");
    EditorHarness harness(smallEditor(firstRun));
    HarnessEffect& effect = harness.addEffect(2);
    // The file on disk and the effect's own answer are checked separately, then the two paths are
    // compared, so both must mean the same file.
    EXPECT_EQ(std::filesystem::exists(harness.defaultBankPath()), !firstRun);
    EXPECT_EQ(effect.defaultBankExists(), !firstRun);
    EXPECT_EQ(effect.getDefaultBankPath(), harness.defaultBankPath().string());
  }
}

TEST(EditorHarnessEffects, EachEffectHasTheChannelsAskedAndItsOwnEditor) {
  EditorHarness harness(smallEditor());
  harness.addEffect(1);
  harness.addEffect(6);
  // Effects are numbered in the order they were added: 0 has one channel, 1 has six.
  EXPECT_EQ(harness.effect(0).getNumOutputs(), 1);
  EXPECT_EQ(harness.effect(1).getNumInputs(), 6);
  ASSERT_NE(harness.editor(0), nullptr);
  EXPECT_NE(harness.editor(0), harness.editor(1));
  ASSERT_TRUE(harness.open(0));
  ASSERT_TRUE(harness.open(1));
  // Input goes to the frame opened last until told otherwise.
  EXPECT_EQ(&harness.frame(), static_cast<AEffGUIEditor*>(harness.editor(1))->getFrame());
  // Only the target of the input changes; neither editor is opened again.
  harness.drive(0);
  EXPECT_EQ(&harness.frame(), static_cast<AEffGUIEditor*>(harness.editor(0))->getFrame());
}

// Stands for another library's editor factory, such as the interim one the plug-in's entry registers.
class OtherEditor : public VGEditor {
 public:
  using VGEditor::VGEditor;
};
std::unique_ptr<AEffEditor> makeOtherEditor(Plug& effect) { return std::make_unique<OtherEditor>(&effect); }

TEST(EditorHarnessEffects, AFactoryRegisteredMeanwhileNeitherMakesItsEditorsNorOutlivesIt) {
  // Registered before the harness exists, so that there is an earlier factory to find again once
  // it has gone.
  registerPlugEditorFactory(&makeOtherEditor);
  {
    EditorHarness harness(smallEditor());
    // Registered again over the harness's set-up, yet the effect added next must still get the
    // harness's own editor.
    registerPlugEditorFactory(&makeOtherEditor);
    harness.addEffect();
    EXPECT_NE(dynamic_cast<SmallEditor*>(harness.editor()), nullptr);
  }
  EXPECT_EQ(plugEditorFactory(), &makeOtherEditor);
  // The registration outlasts this test, so it is cleared to keep later tests from getting
  // OtherEditor.
  registerPlugEditorFactory(nullptr);
}

TEST(EditorHarnessEffects, WithoutAnEditorMakerEffectsHaveNoEditor) {
  // Default options name no editor maker. Opening then fails, but pumping still counts its steps:
  // 30 ms gives 3.
  EditorHarness harness;
  harness.addEffect();
  EXPECT_EQ(harness.editor(), nullptr);
  EXPECT_FALSE(harness.open());
  EXPECT_EQ(harness.pump(30), 3);
}

}  // namespace
