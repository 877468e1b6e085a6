// halvorstine-host editor --png with every band in use, in text and in knob mode, decoded by an independent
// reader: the strip backgrounds stand every 66 pixels from the label column, and the scroll bar's thumb
// is the accent colour over the width and at the place the content's size gives it. Where the panel lies
// comes from the same editor opened in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GenericGridPixels.h"
#include "IndependentPng.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/BandStrips.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::EditorHarness;
using testsupport::runProgram;

const std::string kPlugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;

struct Panel {
  VSTGUI::CRect rect;
  int32_t strips = 0;
  int32_t contentWidth = 0;
};

// The panel of the editor with every band on and the band strips in `mode` ("Text" or "Knobs").
Panel panelInProcess(EditorHarness& harness, const char* mode) {
  Panel p;
  Plug& fx = harness.addEffect(2);
  for (int32_t b = 0; b < kMaxBands; ++b) fx.setParameter(bandParam(b, kBandState), 1.0f);
  EXPECT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  ed->setUIPref("Layout", "BandStrips", std::string(mode) == "Text" ? 1 : 2);
  ed->applyUIPrefs();
  harness.pump(500);
  bandStrips* panel = ed->bandStripsView;
  EXPECT_NE(panel, nullptr);
  if (panel != nullptr) {
    p.rect = panel->getFrameRect();
    p.strips = panel->getBandOrder(nullptr);
    p.contentWidth = panel->getContentWidth();
  }
  harness.close();
  return p;
}

Picture drawEditor(const fs::path& dir, const char* mode) {
  const fs::path png = dir / "editor.png";
  std::vector<std::string> words = {"editor", "--png", png.string(), "--ui",
                                    std::string("Layout/BandStrips=") + mode};
  for (int32_t n = 1; n <= kMaxBands; ++n) {
    words.push_back("--setn");
    words.push_back("Band" + std::to_string(n) + " State=1");
  }
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, words, dir, kPlugin);
  EXPECT_EQ(r.code, 0) << r.err;
  Picture picture = pngcheck::decodeIndependently(png, dir);
  fs::remove(png);
  return picture;
}

TEST(EditorStripsPng, StripsEvery66PixelsAndAProportionalThumbInBothModes) {
  for (const char* mode : {"Text", "Knobs"}) {
    SCOPED_TRACE(mode);
    EditorHarness harness(EditorHarness::plugEditorOptions());
    const Panel p = panelInProcess(harness, mode);
    ASSERT_EQ(p.strips, 32);
    ASSERT_EQ(p.contentWidth, 66 + 32 * 66 + 20) << "labels on by default";
    testsupport::TempDir temp;
    const Picture picture = drawEditor(temp.path(), mode);
    ASSERT_GT(picture.width, 0);
    const int32_t left = int32_t(p.rect.left), right = int32_t(p.rect.right);
    const int32_t mid = int32_t(p.rect.top) + 120;
    int32_t seen = 0;
    // The meter section's fade lies over the panel's last 44 columns.
    for (int32_t x0 = left + 66; x0 + 65 < right - 44; x0 += 66, ++seen) {
      EXPECT_TRUE(picture.lit(x0 + 1, mid)) << "strip body at " << x0;
      EXPECT_TRUE(picture.lit(x0 + 63, mid)) << "strip body at " << x0;
      EXPECT_EQ(picture.at(x0 + 65, mid), 0u) << "the gap after the strip at " << x0;
      if (x0 > left + 66) {
        EXPECT_EQ(picture.at(x0 - 1, mid), 0u) << "the gap before the strip at " << x0;
      }
    }
    EXPECT_GE(seen, 5);

    constexpr uint32_t kAccent = 0x5785A6;  // (87, 133, 166)
    const int32_t width = right - left;
    const int32_t thumb = int32_t(float(width - 10) * (float(width) / float(p.contentWidth)));
    const int32_t y = int32_t(p.rect.bottom) - 6;
    EXPECT_EQ(picture.at(left + 5, y), kAccent);
    EXPECT_EQ(picture.at(left + 5 + thumb - 1, y), kAccent);
    EXPECT_NE(picture.at(left + 5 + thumb, y), kAccent);
    EXPECT_NE(picture.at(left + 4, y), kAccent);
    EXPECT_NE(picture.at(left + 5, y - 4), kAccent) << "the thumb is 5 rows high";
  }
}

}  // namespace
