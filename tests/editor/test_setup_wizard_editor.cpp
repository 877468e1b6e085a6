// The setup wizard in the equaliser's editor: the first run opens on it, its answers clicked through
// the real frame shape the UI preferences and the effect's parameters (each write its own closed host
// gesture), the UI size is lowered until the editor fits the desktop, and the result is written as the
// default bank that the next instance starts from. A failed write leaves the old default bank whole;
// another control sending the completion tag changes nothing; an unanswered page leaves its settings
// alone; without a preference tree only the parameters are written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/PlugEdLayout.h"
#include "ui/editor/Presets.h"
#include "ui/editor/SetupWizard.h"
#include "ui/framework/Containers.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/MeterSection.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

namespace fs = std::filesystem;

// Finds the wizard by type, walking the editor's control list, so the tests don't depend on its
// place there. Returns null when no control is a SetupWizard, and the callers assert on that
// before using it.
SetupWizard* wizardOf(PlugEd& ed) {
  for (int32_t i = 0; i < ed.getControlCount(); ++i)
    if (auto* wizard = dynamic_cast<SetupWizard*>(ed.getControl(i))) return wizard;
  return nullptr;
}

// The editor's size for its preferences as they stand, at a UI size.
CPoint editorSizeAt(PlugEd& ed, int32_t uiSize) {
  // The size is worked out by the layout function instead of being read from the frame, so a test
  // can also ask about a size the editor isn't showing, such as one step above the current one. An
  // editor without a meter section counts as having a meter width of 0.
  EditorLayoutInput in;
  in.layoutFlags = ed.layoutFlags;
  in.uiSize = uiSize;
  in.meterWidth = ed.meterSectionView != nullptr ? ed.meterSectionView->getWidth() : 0;
  const EditorLayoutMetrics m = editorLayoutMetrics(in);
  return CPoint(m.width, m.height);
}

// Takes control 0 to be a wrapper around the root page's container. A root that can't be found
// counts as hidden, so a check that the page is shown also fails when the page is missing.
bool rootPageHidden(PlugEd& ed) {
  auto* wrapper = dynamic_cast<iControlWrapper*>(ed.getControl(0));
  auto* root = wrapper != nullptr ? dynamic_cast<CGViewContainer*>(wrapper->getWrapped()) : nullptr;
  return root == nullptr || root->isHidden();
}

// A first run with its editor open on the wizard.
class WizardEditor : public ::testing::Test {
 protected:
  // With true the harness starts without a default bank, which is what makes the editor open on
  // the wizard. A derived fixture passes its own options to start from an existing bank instead.
  explicit WizardEditor(EditorHarness::Options options = EditorHarness::plugEditorOptions(true))
      : harness(std::move(options)) {}

  // The order matters: the editor exists only after the effect is added and opened, and the wizard
  // is looked up among its controls. A failed assertion here keeps the test body from running, so
  // the bodies can use the three pointers without checking them.
  void SetUp() override {
    effect = &harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    ed = harness.plugEd();
    ASSERT_NE(ed, nullptr);
    harness.pump(100);
    wizard = wizardOf(*ed);
    ASSERT_NE(wizard, nullptr);
  }

  // Takes a point measured from the wizard's top left corner and turns it into frame coordinates,
  // because the click is sent to the frame and not to the wizard itself.
  void clickIn(CCoord x, CCoord y) {
    CPoint p(wizard->getViewSize().left + x, wizard->getViewSize().top + y);
    p = wizard->localToFrame(p);
    harness.kit().click(p.h, p.v);
    harness.pump(50);
  }
  // Clicks the middle of an answer's box on the page now showing, so the wizard must already be on
  // the right page. The answer is an index into that page's boxes and must not be negative.
  void chooseAnswer(int32_t answer) {
    const CRect& box = wizard->geometry().boxes[static_cast<size_t>(answer)];
    clickIn(box.left + box.width() / 2, box.top + box.height() / 2);
  }
  // Measured from the bottom right corner: in the 632 by 428 wizard the click lands at 572, 398.
  void next() { clickIn(wizard->getViewSize().width() - 60, wizard->getViewSize().height() - 30); }
  // Answers every page and finishes, the last "Next" being "Finish"; `beforeFinish` runs just before it.
  void answerAll(const WizardAnswers& answers, const std::function<void()>& beforeFinish = {}) {
    // Checking the page before each choice catches a "Next" that didn't advance, which would
    // otherwise put an answer on the wrong page. These assertions leave only this helper; the
    // calling test goes on to its own checks.
    for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
      ASSERT_EQ(wizard->getPage(), p);
      chooseAnswer(answers[static_cast<size_t>(p)]);
      // Runs after the last answer is chosen but before the click that completes the wizard, so a
      // condition set up here is in force for the bank's write and not for the earlier pages.
      if (p == SetupWizard::kPageCount - 1 && beforeFinish) beforeFinish();
      next();
    }
    harness.pump(100);
  }
  std::string bankBytes() { return testsupport::readFile(harness.defaultBankPath()); }

  // The harness holds the effect and the editor; the pointers below only refer into it and are not
  // deleted here.
  EditorHarness harness;
  Plug* effect = nullptr;
  PlugEd* ed = nullptr;
  SetupWizard* wizard = nullptr;
};

TEST_F(WizardEditor, TheFirstRunOpensOnTheWizardAtItsOwnSize) {
  EXPECT_TRUE(ed->wizardOpen);
  CRect frame;
  ed->getFrame()->getSize(&frame);
  EXPECT_EQ(frame, CRect(0, 0, 632, 428));
  EXPECT_TRUE(rootPageHidden(*ed));
  // The wizard's page is the root page's sibling, shown while the root page is hidden.
  auto* page = dynamic_cast<CGViewContainer*>(wizard->getParentView());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isHidden());
  EXPECT_EQ(wizard->getViewSize(), CRect(0, 0, 632, 428));
  EXPECT_EQ(wizard->getTag(), kGUIWizardOpen);
  EXPECT_EQ(wizard->getValue(), 1.f);
  // The editor has to be the listener, since the wizard's open and completion tags reach it
  // through valueChanged.
  EXPECT_EQ(wizard->getListener(), ed);
  EXPECT_EQ(wizard->getFinishTag(), kGUIWizardCompleted);
  EXPECT_EQ(wizard->getPage(), 0);
  // Opening the wizard must not write a bank by itself.
  EXPECT_FALSE(fs::exists(harness.defaultBankPath()));
}

struct PrefCheck {
  const char* section;
  const char* name;
  int32_t value;
};

// One row of the table: an answer for each page in page order, and the state expected from them.
// Only the preferences listed are checked, so a row may name just the ones its answers are meant
// to show. Mode, D+ length and mid/side state are compared as normalised values, while the impulse
// length is converted from units first.
struct AnswerCase {
  const char* what;
  WizardAnswers answers;
  std::vector<PrefCheck> prefs;
  float mode, dPlusLength;
  float irLength;  // in units
  float msState;
};

TEST(WizardAnswersToState, EachAnswerShapesThePreferencesAndTheParameters) {
  // D+ length 0 and impulse length 3 are the parameters' defaults.
  const AnswerCase table[] = {
      {"graph, light mixing, stereo, none",
       {0, 0, 0, 2, 0, 0},
       {{"Layout", "Graph", 1},
        {"Layout", "BandStrips", 0},
        {"BandStrips", "Groups", 0},
        {"BandStrips", "Subtype", 0},
        {"Graph", "Tooltip for Subtype", 0},
        {"BandStrips", "Subtype menu", 0},
        {"Graph", "Tooltip type menu", 0},
        {"Layout", "Master Meters", 0},
        {"Layout", "Channel Meters", 0}},
       0.f,
       0.f,
       3.f,
       1.f},
      {"textboxes, mixing with quality, mid/side, pick models, some meters",
       {1, 1, 1, 2, 1, 1},
       {{"Layout", "Graph", 0},
        {"Layout", "BandStrips", 1},
        {"BandStrips", "Groups", 1},
        {"BandStrips", "Subtype", 1},
        {"Graph", "Tooltip for Subtype", 1},
        {"BandStrips", "Subtype menu", 0},
        {"Graph", "Tooltip type menu", 0},
        {"Layout", "Master Meters", 2},
        {"Layout", "Channel Meters", 0}},
       0.f,
       0.5f,
       3.f,
       1.f},
      {"graph and textboxes, mastering, left/right, extensive, extensive",
       {2, 2, 2, 2, 2, 2},
       {{"Layout", "Graph", 1},
        {"Layout", "BandStrips", 1},
        {"BandStrips", "Groups", 1},
        {"BandStrips", "Subtype", 1},
        {"Graph", "Tooltip for Subtype", 1},
        {"BandStrips", "Subtype menu", 1},
        {"Graph", "Tooltip type menu", 1},
        {"Layout", "Master Meters", 2},
        {"Layout", "Channel Meters", 1}},
       1.f,
       0.f,
       3.f,
       0.f},
      {"textboxes and knobs, single mastering, surround",
       {3, 3, 3, 2, 0, 1},
       {{"Layout", "Graph", 0}, {"Layout", "BandStrips", 2}, {"BandStrips", "Groups", 1}},
       1.f,
       0.f,
       6.f,
       0.f},
      {"all three",
       {4, 0, 1, 2, 1, 2},
       {{"Layout", "Graph", 1}, {"Layout", "BandStrips", 2}},
       0.f,
       0.f,
       3.f,
       1.f},
  };
  // Each row gets its own harness and so its own first run; nothing answered in one row can carry
  // over into the next.
  for (const AnswerCase& c : table) {
    SCOPED_TRACE(c.what);
    EditorHarness harness{EditorHarness::plugEditorOptions(true)};
    Plug& effect = harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    PlugEd& ed = *harness.plugEd();
    harness.pump(100);
    SetupWizard* wizard = wizardOf(ed);
    ASSERT_NE(wizard, nullptr);
    // Forgets the calls made while opening, so the edits examined below come from the clicks.
    harness.host().calls.clear();
    for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
      // The wizard fills the frame from 0, 0, so its box coordinates serve as frame coordinates
      // here without conversion. The click lands 5 in from the box's corner, where the fixture's
      // helper uses the middle.
      const CRect& box = wizard->geometry().boxes[static_cast<size_t>(c.answers[static_cast<size_t>(p)])];
      harness.kit().click(box.left + 5, box.top + 5);
      harness.kit().click(632 - 60, 428 - 30);
      harness.pump(50);
    }
    harness.pump(100);
    EXPECT_FALSE(ed.wizardOpen);
    for (const PrefCheck& pref : c.prefs)
      EXPECT_EQ(ed.getUIPref(pref.section, pref.name), pref.value) << pref.name;
    // Every row answers the fourth page with 2, and that answer is the UI size itself.
    EXPECT_EQ(ed.getUIPref("Layout", "UI Size"), 2);
    EXPECT_FLOAT_EQ(effect.getParameter(kMode), c.mode);
    EXPECT_FLOAT_EQ(effect.getParameter(kDPlusLen), c.dPlusLength);
    EXPECT_FLOAT_EQ(effect.getParameter(kIRLength), effect.valueToNormalised(kIRLength, c.irLength));
    EXPECT_FLOAT_EQ(effect.getParameter(kMsState), c.msState);
    // Each write is its own closed gesture: begin, automate, end.
    std::vector<std::pair<std::int32_t, std::int32_t>> edits;
    // Keeps only the four parameters the wizard writes, so edits of other parameters can't upset
    // the grouping by three below.
    for (const auto& e : harness.host().edits())
      if (e.second == kMode || e.second == kDPlusLen || e.second == kIRLength || e.second == kMsState)
        edits.push_back(e);
    // The loop reads three entries at a time, so the count must divide by three or it would run
    // past the end. Two written parameters, for example, give six entries, checked from index 0
    // and from index 3.
    ASSERT_EQ(edits.size() % 3, 0u);
    ASSERT_FALSE(edits.empty());
    for (std::size_t i = 0; i < edits.size(); i += 3) {
      EXPECT_EQ(edits[i].first, kHostBeginEdit) << edits[i].second;
      EXPECT_EQ(edits[i + 1].first, kHostAutomate) << edits[i].second;
      EXPECT_EQ(edits[i + 2].first, kHostEndEdit) << edits[i].second;
      EXPECT_EQ(edits[i].second, edits[i + 2].second);
    }
    EXPECT_TRUE(harness.gesturesBalanced());
    // The answered layout is what the editor now shows.
    EXPECT_EQ((ed.layoutFlags & LayoutFlags::kGraph) != 0, ed.getUIPref("Layout", "Graph") == 1);
    CRect frame;
    ed.getFrame()->getSize(&frame);
    // The frame must have left the wizard's fixed size for the one that the answered layout gives
    // at UI size 2.
    EXPECT_EQ(CPoint(frame.width(), frame.height()), editorSizeAt(ed, 2));
    EXPECT_FALSE(rootPageHidden(ed));
  }
}

TEST_F(WizardEditor, TheFirstRunEndToEndWithAPictureOfEveryPage) {
  // By page, 3 asks for textboxes and knobs without the graph, and the 1 on the fourth page asks
  // for UI size 1, which the checks after the loop look for.
  const WizardAnswers answers{3, 2, 0, 1, 2, 2};
  for (int32_t p = 0; p < SetupWizard::kPageCount; ++p) {
    harness.kit().writePng("wizard/first-run-page-" + std::to_string(p) + ".png");
    chooseAnswer(answers[static_cast<size_t>(p)]);
    harness.kit().writePng("wizard/first-run-page-" + std::to_string(p) + "-answered.png");
    next();
  }
  harness.pump(200);
  EXPECT_FALSE(ed->wizardOpen);
  EXPECT_FALSE(rootPageHidden(*ed));
  EXPECT_EQ(ed->layoutFlags & LayoutFlags::kGraph, 0u) << "textboxes and knobs: no graph";
  EXPECT_EQ(ed->layoutFlags & LayoutFlags::kTextStrips, 0u) << "knobs";
  EXPECT_NE(ed->layoutFlags & LayoutFlags::kStrips, 0u);
  EXPECT_EQ(ed->uiSize, 1);
  CRect frame;
  ed->getFrame()->getSize(&frame);
  EXPECT_EQ(CPoint(frame.width(), frame.height()), editorSizeAt(*ed, 1));
  EXPECT_TRUE(fs::exists(harness.defaultBankPath()));
  harness.kit().writePng("wizard/first-run-after.png");
  EXPECT_TRUE(harness.gesturesBalanced());
}

TEST_F(WizardEditor, TheUISizeIsLoweredUntilTheEditorFitsTheDesktop) {
  // Set after the editor has opened but before the wizard is finished, so the smaller desktop
  // applies when the answered size is fitted.
  harness.services().desktop = CPoint(1280, 800);
  // The fourth answer asks for size 4, the one that has to be lowered.
  answerAll({4, 0, 0, 4, 0, 1});
  const int32_t size = ed->getUIPref("Layout", "UI Size");
  // The lowered size is what gets stored and requested, not the 4 that was answered.
  EXPECT_EQ(ed->requestedUISize, size);
  ASSERT_GE(size, 0);
  ASSERT_LT(size, 4) << "Huge is 1300 wide";
  // The size kept must be the largest that fits: if it were 2, size 3 would have to be wider than
  // 1280 or taller than 800. The assertions above keep the size below 4, so the step above never
  // exceeds the largest answer.
  const CPoint fits = editorSizeAt(*ed, size), tooBig = editorSizeAt(*ed, size + 1);
  EXPECT_TRUE(fits.h <= 1280 && fits.v <= 800) << fits.h << " x " << fits.v;
  EXPECT_TRUE(tooBig.h > 1280 || tooBig.v > 800) << tooBig.h << " x " << tooBig.v;
  CRect frame;
  ed->getFrame()->getSize(&frame);
  EXPECT_EQ(CPoint(frame.width(), frame.height()), fits) << "measured as the editor, not as the wizard";
}

TEST_F(WizardEditor, ADesktopSmallerThanTheTinyEditorEndsAtTheTinySize) {
  harness.services().desktop = CPoint(400, 300);
  // Asks for size 3 on a desktop too small for any size; the lowering must stop at 0 and not go
  // below it.
  answerAll({4, 0, 0, 3, 0, 1});
  EXPECT_EQ(ed->getUIPref("Layout", "UI Size"), 0);
  EXPECT_EQ(ed->uiSize, 0);
}

TEST_F(WizardEditor, TheDefaultBankIsWrittenAndANewInstanceStartsFromItWithoutTheWizard) {
  answerAll({1, 3, 2, 0, 2, 2});
  ASSERT_TRUE(fs::exists(harness.defaultBankPath()));
  std::vector<char> chunk;
  // Nothing changes the effect between finishing and this call, so the bank built now can be
  // compared byte for byte with the file.
  ASSERT_TRUE(effect->buildChunk(false, chunk));
  EXPECT_EQ(bankBytes(), std::string(chunk.begin(), chunk.end())) << "exactly the effect's bank";

  // The second effect comes from the same harness and therefore finds the bank just written.
  harness.addEffect(2);
  PlugEd* second = harness.plugEd(1);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->wizardOpen);
  Plug& other = harness.effect(1);
  // The second page's answer 3 set the impulse length to 6 units where the default is 3, so a new
  // effect that ignored the bank would not match.
  for (int32_t p : {kMode, kDPlusLen, kIRLength, kMsState})
    EXPECT_EQ(other.getParameter(p), effect->getParameter(p));
  for (const auto& [section, name] :
       std::vector<std::pair<const char*, const char*>>{{"Layout", "Graph"},
                                                        {"Layout", "BandStrips"},
                                                        {"Layout", "UI Size"},
                                                        {"BandStrips", "Subtype menu"},
                                                        {"Layout", "Channel Meters"}})
    EXPECT_EQ(second->getUIPref(section, name), ed->getUIPref(section, name)) << name;
  // Checked against the answer as well, since the comparison above would also pass if both editors
  // held the same wrong size.
  EXPECT_EQ(second->getUIPref("Layout", "UI Size"), 0);
}

TEST_F(WizardEditor, ExitAppliesNothing) {
  chooseAnswer(2);
  next();
  // Exit sits at the bottom left, 60 in and 30 up from the corner. By now one page has been
  // answered and left, so there is an answer to discard.
  clickIn(60, 428 - 30);
  harness.pump(100);
  EXPECT_FALSE(ed->wizardOpen);
  EXPECT_FALSE(rootPageHidden(*ed));
  EXPECT_FALSE(fs::exists(harness.defaultBankPath()));
  EXPECT_EQ(ed->getUIPref("Layout", "BandStrips"), 1) << "the default";
}

TEST_F(WizardEditor, ShowingItAgainStartsAtTheFirstPageWithTheEarlierAnswers) {
  chooseAnswer(2);
  next();
  chooseAnswer(1);
  next();
  clickIn(60, 428 - 30);  // Exit on page 2
  // "Setup Wizard..." in the setup window sends the same.
  CControl entry(CRect(0, 0, 1, 1), ed, kGUIWizardOpen);
  // The value decides the direction: 1 with this tag opens the wizard, and 0 closes it. The
  // control only carries the tag and value and need not belong to the editor's frame.
  entry.setValue(1.f);
  ed->valueChanged(&entry);
  harness.pump(100);
  EXPECT_TRUE(ed->wizardOpen);
  // The wizard is the same object as before the exit, which is how it can return to the first page
  // and still hold 2 there and 1 on the second.
  EXPECT_EQ(wizard->getPage(), 0);
  EXPECT_EQ(wizard->getCurrentAnswer(), 2);
  next();
  EXPECT_EQ(wizard->getCurrentAnswer(), 1);
}

TEST_F(WizardEditor, AnotherControlSendingTheCompletionTagChangesNothing) {
  chooseAnswer(2);
  harness.host().calls.clear();
  const uint32_t flags = ed->layoutFlags;
  const int32_t strips = ed->getUIPref("Layout", "BandStrips");
  // Both values are tried, so the tag has no effect whether it arrives with 0 or with 1. The
  // sender is a plain CControl and carries no answers to apply.
  for (const float value : {0.f, 1.f}) {
    CControl other(CRect(0, 0, 10, 10), ed, kGUIWizardCompleted);
    other.setValue(value);
    ed->valueChanged(&other);
  }
  harness.pump(100);
  EXPECT_TRUE(harness.host().edits().empty());
  EXPECT_FALSE(fs::exists(harness.defaultBankPath()));
  EXPECT_EQ(ed->layoutFlags, flags);
  EXPECT_EQ(ed->getUIPref("Layout", "BandStrips"), strips);
  EXPECT_TRUE(ed->wizardOpen);
}

TEST_F(WizardEditor, UnansweredPagesLeaveTheirSettingsAlone) {
  // A wizard whose pages were never answered (every answer -1).
  SetupWizard fresh(CRect(0, 0, 632, 428), nullptr, kGUIWizardOpen, nullptr, nullptr, nullptr, nullptr,
                    kGUIWizardCompleted, nullptr);
  // Its value is left at the initial 0, so sending it closes the editor's own wizard before the
  // unanswered one is handed in.
  CControl hide(CRect(0, 0, 1, 1), ed, kGUIWizardOpen);
  ed->valueChanged(&hide);
  harness.pump(100);
  // A size set on purpose shows whether completion overwrites it. Applying the preferences brings
  // the requested size to 3 as well, so both can be compared afterwards.
  ed->setUIPref("Layout", "UI Size", 3);
  ed->applyUIPrefs();
  harness.host().calls.clear();
  const std::vector<float> before = {effect->getParameter(kMode), effect->getParameter(kDPlusLen),
                                     effect->getParameter(kIRLength), effect->getParameter(kMsState)};
  // Holds the whole bank, not just the preferences, and must be taken before completion so that
  // the written file can be compared with the earlier state.
  const std::string uiprefsBefore = [&] {
    std::vector<char> chunk;
    effect->buildChunk(false, chunk);
    return std::string(chunk.begin(), chunk.end());
  }();
  // Called directly because this wizard has no listener and isn't one of the editor's controls.
  ed->wizardCompleted(&fresh);
  EXPECT_TRUE(harness.host().edits().empty());
  EXPECT_EQ(before, (std::vector<float>{effect->getParameter(kMode), effect->getParameter(kDPlusLen),
                                        effect->getParameter(kIRLength), effect->getParameter(kMsState)}));
  EXPECT_EQ(ed->getUIPref("Layout", "UI Size"), 3);
  EXPECT_EQ(ed->requestedUISize, 3);
  // The bank is still written, and it is the state as it was.
  EXPECT_EQ(bankBytes(), uiprefsBefore);
}

// Starts from an existing default bank, so the wizard stays closed at first and is opened on
// request.
class WizardEditorWithABank : public WizardEditor {
 protected:
  WizardEditorWithABank() : WizardEditor(EditorHarness::plugEditorOptions(false)) {}
  // Replaces the base setup without calling it, because that one expects the wizard to be there as
  // soon as the editor opens.
  void SetUp() override {
    effect = &harness.addEffect(2);
    ASSERT_TRUE(harness.open());
    ed = harness.plugEd();
    ASSERT_NE(ed, nullptr);
    harness.pump(100);
    // Confirms the starting point; if the wizard were already open, the request below would prove
    // nothing.
    ASSERT_FALSE(ed->wizardOpen);
    CControl entry(CRect(0, 0, 1, 1), ed, kGUIWizardOpen);
    entry.setValue(1.f);
    ed->valueChanged(&entry);
    harness.pump(100);
    wizard = wizardOf(*ed);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(ed->wizardOpen);
  }
};

TEST_F(WizardEditorWithABank, AFailedWriteLeavesTheOldDefaultBankWhole) {
  const std::string old = bankBytes();
  // Well above the 64 byte limit used below, so a bank of this order can't be written whole under
  // it.
  ASSERT_GT(old.size(), 256u);
  // Held by a pointer so that the limit can begin inside the callback, outlast it through the
  // write, and end before the checks.
  std::unique_ptr<testsupport::ScopedFileSizeLimit> limit;
  answerAll({2, 2, 2, 2, 2, 2}, [&] { limit = std::make_unique<testsupport::ScopedFileSizeLimit>(64); });
  ASSERT_TRUE(limit->active());
  limit.reset();
  // Answer 2 on the second page selects mode 1. The parameters keep their new values although the
  // file could not be written.
  EXPECT_EQ(effect->getParameter(kMode), 1.f) << "the answers were applied";
  EXPECT_EQ(bankBytes(), old);
  // Counts the regular files beside the bank; the bank alone gives 1, and a leftover from the
  // failed write would make it 2.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(harness.defaultBankPath().parent_path()))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, 1) << "no temporary file left behind";
}

TEST_F(WizardEditorWithABank, TheNewBankReplacesTheOldOne) {
  // Read before the wizard finishes, since the new bank takes over the same path.
  const std::string old = bankBytes();
  answerAll({0, 3, 3, 0, 0, 0});
  EXPECT_NE(bankBytes(), old);
  EXPECT_EQ(effect->getParameter(kMode), 1.f);
}

class WizardEditorWithoutPreferences : public WizardEditor {
 protected:
  void SetUp() override {
    // Must come before the base setup, which creates the effect and opens the editor; hidden
    // later, the preferences would already have been loaded.
    harness.hideResource("uisettings", "json");
    WizardEditor::SetUp();
  }
};

TEST_F(WizardEditorWithoutPreferences, OnlyTheParametersAreWritten) {
  ASSERT_EQ(ed->uiPrefs.get(), nullptr);
  // The layout, size and metering answers have no tree to go into. What remains is 3 on the second
  // page, giving mode 1 and 6 units of impulse length, and 2 on the third, giving a mid/side state
  // of 0.
  answerAll({0, 3, 2, 4, 2, 2});
  // Finishing must not create a preference tree either.
  EXPECT_EQ(ed->uiPrefs.get(), nullptr);
  EXPECT_EQ(effect->getParameter(kMode), 1.f);
  EXPECT_FLOAT_EQ(effect->getParameter(kIRLength), effect->valueToNormalised(kIRLength, 6.f));
  EXPECT_EQ(effect->getParameter(kMsState), 0.f);
  EXPECT_TRUE(fs::exists(harness.defaultBankPath()));
  EXPECT_TRUE(harness.gesturesBalanced());
}

}  // namespace
