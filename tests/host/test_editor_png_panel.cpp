// halvorstine-host editor --png with the pointer over a band's handle shows the band panel: the picture
// the command writes (decoded by an independent reader) holds, where the same editor run in-process lays
// the panel out, the same pixels as the in-process frame, and differs there from the picture without the
// pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GenericGridPixels.h"
#include "IndependentPng.h"
#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphPanelLayout.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::EditorHarness;
using testsupport::runProgram;

const std::string kPlugin = "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH;

Picture drawEditor(const fs::path& dir, const std::vector<std::string>& options) {
  const fs::path png = dir / "editor.png";
  std::vector<std::string> words = {"editor", "--png", png.string()};
  words.insert(words.end(), options.begin(), options.end());
  const auto r = runProgram(HALVORSTINE_HOST_PROGRAM, words, dir, kPlugin);
  EXPECT_EQ(r.code, 0) << r.err;
  Picture picture = pngcheck::decodeIndependently(png, dir);
  fs::remove(png);
  return picture;
}

TEST(EditorPngPanel, ThePointerOverAHandleShowsTheBandPanelWhereTheEditorLaysItOut) {
  // One peak alone: band 3 at 1 kHz, +6 dB; every other band off.
  struct Value {
    int32_t band, field;
    float units;
    const char* name;
  };
  std::vector<Value> values;
  for (int32_t b = 0; b < kMaxBands; ++b) values.push_back({b, kBandState, b == 2 ? 2.0f : 0.0f, "State"});
  values.push_back({2, kBandType, 1, "Type"});
  values.push_back({2, kBandFrequency, 1000, "Frequency"});
  values.push_back({2, kBandGain, 6, "Gain"});
  // The same editor in-process: where the handle is and where the panel goes. Both are given the same
  // normalised values (the effect's own conversion, written out exactly).
  EditorHarness harness(EditorHarness::plugEditorOptions());
  auto& fx = harness.addEffect(2);
  fx.setSampleRate(48000);
  fx.resume();
  std::vector<std::string> sets;
  for (const Value& v : values) {
    const int32_t index = bandParam(v.band, v.field);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(fx.valueToNormalised(index, v.units)));
    fx.setParameter(index, std::stof(text));
    sets.push_back("--setn");
    sets.push_back("Band" + std::to_string(v.band + 1) + " " + v.name + "=" + text);
  }
  fx.updateDsp(true);
  ASSERT_TRUE(harness.open());
  harness.pump(100);
  auto* graph = dynamic_cast<EQGraph*>(harness.control(kGUIEQGraph));
  ASSERT_NE(graph, nullptr);
  double x = 0, y = 0;
  graph->getHandlePosition(2, x, y);
  const VSTGUI::CRect frameRect = graph->getFrameRect();
  const int32_t px = frameRect.left + int32_t(x), py = frameRect.top + int32_t(y);
  harness.kit().move(px, py, 0);
  harness.pump(100);
  harness.kit().pump();
  ASSERT_EQ(graph->getPanelBand(), 2);
  const VSTGUI::CRect freq = graph->getPanelRegion(kPanelFrequency);
  ASSERT_FALSE(freq.isEmpty());
  VSTGUI::CRect inFrame = freq;
  inFrame.offset(frameRect.left, frameRect.top);
  std::vector<uint32_t> expected;
  for (int32_t yy = inFrame.top; yy < inFrame.bottom; ++yy)
    for (int32_t xx = inFrame.left; xx < inFrame.right; ++xx)
      expected.push_back(harness.kit().pixel(xx, yy) & 0xFFFFFF);
  harness.close();

  testsupport::TempDir temp;
  const Picture plain = drawEditor(temp.path(), sets);
  std::vector<std::string> pointed = sets;
  pointed.push_back("--pointer");
  pointed.push_back(std::to_string(px) + "," + std::to_string(py));
  const Picture panel = drawEditor(temp.path(), pointed);
  ASSERT_GT(panel.width, 0);
  ASSERT_EQ(panel.pixels.size(), plain.pixels.size());

  int32_t differing = 0;
  std::size_t i = 0;
  for (int32_t yy = inFrame.top; yy < inFrame.bottom; ++yy)
    for (int32_t xx = inFrame.left; xx < inFrame.right; ++xx, ++i) {
      EXPECT_EQ(panel.at(xx, yy), expected[i]) << xx << "," << yy;
      differing += panel.at(xx, yy) != plain.at(xx, yy);
    }
  EXPECT_GT(differing, int32_t(freq.width() * freq.height() / 4))
      << "the frequency box is not in the plain picture";
}

}  // namespace
