// The kit's file selection: what a chooser is asked (every field of the record), what a run returns for a
// path and for a cancel, the system's chooser on a headless frame, and the kit-drawn prompt driven through
// its nested loop on a headless frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/CFileSelector.h"
#include "platform/gui/FileChooser.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

CFileSelect presetRequest() {
  CFileSelect r;
  r.command = kFileSave;
  r.title = "Choose destination filename";
  r.fileTypes.push_back(CFileType{"", "hvp", "hvp", "hvp", "hvp", ""});
  r.fileTypes.push_back(CFileType{"Bank", "HVKB", "hvk", "hvk", "application/x-bank", "text/plain"});
  r.initialPath = "~/Desktop/Halvorstine Preset.hvp";
  r.returnPath = "left over";
  return r;
}

CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

TEST(GuiFileSelector, TheChooserSeesEveryFieldAndTheRunReturnsItsAnswer) {
  KitHarness h(300, 200);
  h.files().answer("/tmp/chosen.hvp");
  CFileSelector selector(&h.frame());
  CFileSelect request = presetRequest();
  EXPECT_EQ(selector.run(&request), 1);
  EXPECT_EQ(request.returnPath, "/tmp/chosen.hvp");
  ASSERT_EQ(h.files().requests.size(), 1u);
  const CFileSelect& seen = h.files().requests[0];
  EXPECT_EQ(seen.command, kFileSave);
  EXPECT_EQ(seen.title, "Choose destination filename");
  EXPECT_EQ(seen.initialPath, "~/Desktop/Halvorstine Preset.hvp");
  ASSERT_EQ(seen.fileTypes.size(), 2u);
  const CFileType& t = seen.fileTypes[1];
  EXPECT_EQ(t.name, "Bank");
  EXPECT_EQ(t.macType, "HVKB");
  EXPECT_EQ(t.dosType, "hvk");
  EXPECT_EQ(t.unixType, "hvk");
  EXPECT_EQ(t.mimeType1, "application/x-bank");
  EXPECT_EQ(t.mimeType2, "text/plain");
  EXPECT_EQ(seen.fileTypes[0].name, "");
}

TEST(GuiFileSelector, ACancelReturnsNothing) {
  KitHarness h(300, 200);
  CFileSelector selector(&h.frame());
  h.files().answerCancel();
  h.files().answer("");          // an empty answer is no path either
  for (int i = 0; i < 3; ++i) {  // the third finds the answers used up
    CFileSelect request = presetRequest();
    EXPECT_EQ(selector.run(&request), 0) << i;
    EXPECT_EQ(request.returnPath, "") << i;
  }
  EXPECT_EQ(h.files().requests.size(), 3u);
  EXPECT_EQ(selector.run(nullptr), 0);
  // With no script at all, a headless frame has nobody to ask: the system's chooser cancels at once.
  ScopedFileChooser system(nullptr);
  CFileSelect request = presetRequest();
  EXPECT_EQ(selector.run(&request), 0);
  EXPECT_EQ(CFileSelector(nullptr).run(&request), 0);
  EXPECT_EQ(h.frame().getModalView(), nullptr);
}

TEST(GuiFileSelector, TheDrawnPromptWorksHeadlessly) {
  KitHarness h(300, 200);
  PromptFileChooser prompt;
  ScopedFileChooser scope(&prompt);
  CFileSelector selector(&h.frame());
  CRect all;
  h.frame().getSize(&all);
  const FilePromptLayout layout = filePromptLayout(all);
  EXPECT_TRUE(all.rectOverlap(layout.box));
  HeadlessWindow& w = h.window();

  struct Case {
    const char* name;
    std::function<void()> input;  // posted while the prompt waits
    int result;
    const char* path;
  } cases[] = {
      {"type and OK",
       [&] {
         h.key(0, kVKeyHome);
         h.type("/data/");
         const CPoint ok = centre(layout.ok);
         h.click(ok.h, ok.v);
       },
       1, "/data/~/Desktop/Halvorstine Preset.hvp"},
      {"return takes the initial path", [&] { h.key(0, kVKeyReturn); }, 1,
       "~/Desktop/Halvorstine Preset.hvp"},
      {"cancel button",
       [&] {
         h.type("x");
         const CPoint cancel = centre(layout.cancel);
         h.click(cancel.h, cancel.v);
       },
       0, ""},
      {"escape", [&] { h.key(0, kVKeyEscape); }, 0, ""},
      {"an emptied path",
       [&] {
         for (int i = 0; i < 40; ++i) h.key(0, kVKeyBack);
         h.key(0, kVKeyReturn);
       },
       0, ""},
      {"nothing more arrives", [] {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t shown = 0;
    // First the prompt is drawn, then it is looked at, then the input comes.
    w.post([&] {
      w.post([&] {
        shown = h.pixel(layout.box.left + 3, layout.box.bottom - 3);
        w.post(c.input);
      });
    });
    CFileSelect request = presetRequest();
    EXPECT_EQ(selector.run(&request), c.result);
    EXPECT_EQ(request.returnPath, c.path);
    EXPECT_EQ(shown, 0xFFE6E6E6u);
    EXPECT_EQ(h.frame().getModalView(), nullptr);
    EXPECT_EQ(h.frame().getFocusView(), nullptr);
    h.pump();
    EXPECT_NE(h.pixel(layout.box.left + 3, layout.box.bottom - 3), 0xFFE6E6E6u);
  }
}
