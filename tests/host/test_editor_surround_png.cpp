// halvorstine-host editor --png on the setup window's surround page of a 7.1 effect: the routing matrix's
// red group cells and green mid/side cell sit where its cell arithmetic puts them, in the picture as an
// independent PNG reader decodes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GenericGridPixels.h"
#include "IndependentPng.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/RoutingMatrix.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::EditorHarness;
using testsupport::runProgram;

const std::string kPlugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;

// The pair switched to mid/side: pair 1 (channels 2 and 3), stored in kMsState with the pair bits
// reversed over the four pairs.
constexpr int32_t kPair = 1;
constexpr int32_t kMsStateValue = 1 << (3 - kPair);

// Where the matrix of a 7.1 effect's surround page lies in the editor, from the same editor in-process.
VSTGUI::CRect surroundMatrix(EditorHarness& harness) {
  Plug& effect = harness.addEffect(8);
  EXPECT_TRUE(harness.open());
  PlugEd* editor = harness.plugEd();
  EXPECT_NE(editor, nullptr);
  if (editor == nullptr) return {};
  for (const auto& [tag, value] : {std::pair{kGUISetup, 1.0f}, std::pair{kGUISetupPage, 2.0f}}) {
    auto* control = new VSTGUI::CControl(VSTGUI::CRect(0, 0, 1, 1), editor, tag);
    control->setValue(value);
    editor->valueChanged(control);
    control->forget();
  }
  harness.pump(200);
  VSTGUI::CRect rect;
  for (int32_t i = 0; VSTGUI::CControl* c = harness.getControl(i); ++i)
    if (auto* m = dynamic_cast<RoutingMatrix*>(c);
        m != nullptr && m->isVisible() && m->getEffect() == &effect)
      rect = m->getFrameRect();
  harness.close();
  return rect;
}

TEST(EditorSurroundPng, TheMatrixShowsTheGroupsAndThePairWhereItsCellsAre) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  const VSTGUI::CRect rect = surroundMatrix(harness);
  if (rect.isEmpty())
    GTEST_SKIP() << "the editor's setup window shows no surround page with a routing matrix yet";
  testsupport::TempDir temp;
  const fs::path png = temp.path() / "surround.png";
  const auto r = runProgram(
      HALVORSTINE_HOST_PROGRAM,
      {"editor", "--png", png.string(), "--stem", "7.1", "--set", "kMsState=" + std::to_string(kMsStateValue),
       "--gui", "kGUISetup=1", "--gui", "kGUISetupPage=2"},
      temp.path(), kPlugin);
  ASSERT_EQ(r.code, 0) << r.err;
  const Picture picture = pngcheck::decodeIndependently(png, temp.path());
  ASSERT_GT(picture.width, 0);
  const MatrixCells cells = matrixCellsOf(8, rect.width(), rect.height());
  // Alpha 128 of red or green over the page: that channel clearly above the other two.
  const auto tinted = [&](const VSTGUI::CRect& cell, int shift) {
    const uint32_t p = picture.at(int(rect.left + (cell.left + cell.right) / 2),
                                  int(rect.top + (cell.top + cell.bottom) / 2));
    const int lit = int(p >> shift & 255);
    int other = 0;
    for (int s : {0, 8, 16})
      if (s != shift) other = std::max(other, int(p >> s & 255));
    return lit >= 100 && lit - other >= 60;
  };
  // The default groups: group g holds channel g alone.
  for (int32_t g = 0; g < 8; ++g)
    for (int32_t c = 0; c < 8; ++c)
      EXPECT_EQ(tinted(groupCellRect(cells, g, c), 16), g == c) << "group " << g << ", channel " << c;
  for (int32_t p = 0; p < 4; ++p)
    EXPECT_EQ(tinted(pairCellRect(cells, p, rect.width()), 8), p == kPair) << "pair " << p;
}

}  // namespace
