// halvorstine-host editor --png with the setup window open on its DSP page and the effect in linear
// phase (8192 taps, flat): the picture, read by an independent PNG decoder, shows the white spike in the
// middle column of the impulse-response graph and the magenta window curve at the rows the graph's
// arithmetic gives for the kernel the same effect designs in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "IndependentPng.h"
#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/IRGraph.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::EditorHarness;

const std::vector<std::string> kLinearPhaseOnTheDspPage = {
    "--set", "Mode=1", "--set", "IRPhase=0", "--gui", "kGUISetup=1", "--gui", "kGUISetupPage=0"};

// What the in-process editor shows for the same settings: the graph's place and the kernel it copies.
struct Expected {
  VSTGUI::CRect rect;
  int32_t plotWidth = 0, plotHeight = 0;
  Plug::ImpulseCopy kernel;
};

void tell(PlugEd& editor, int32_t tag, float value) {
  auto* control = new VSTGUI::CControl(VSTGUI::CRect(0, 0, 1, 1), &editor, tag);
  control->setValue(value);
  editor.valueChanged(control);
  control->forget();
}

Expected inProcess(EditorHarness& harness) {
  Expected e;
  testsupport::HarnessEffect& fx = harness.addEffect(2);
  fx.setParameter(kMode, fx.PlugBase::valueToNormalised(kMode, 1));
  fx.setParameter(kIRPhase, fx.PlugBase::valueToNormalised(kIRPhase, 0));
  EXPECT_TRUE(harness.open());
  tell(*harness.plugEd(), kGUISetup, 1);
  tell(*harness.plugEd(), kGUISetupPage, 0);
  harness.pump(500);
  harness.kit().pump();
  auto* graph = dynamic_cast<IRGraph*>(harness.control(kGUIIRGraph));
  EXPECT_NE(graph, nullptr) << "the setup window's DSP page has the impulse-response graph";
  if (graph != nullptr) {
    e.rect = graph->getFrameRect();
    e.plotWidth = graph->getPlotWidth();
    e.plotHeight = graph->getPlotHeight();
  }
  EXPECT_TRUE(fx.getImpulseCopy(0, e.kernel)) << "the convolution stage is on";
  harness.close();
  return e;
}

int whiteness(uint32_t rgb) { return std::min({int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)}); }
int magentaness(uint32_t rgb) { return std::min(int(rgb >> 16 & 255), int(rgb & 255)) - int(rgb >> 8 & 255); }

TEST(EditorIRGraph, TheDspPageShowsTheLinearPhaseSpikeAndItsWindow) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  const Expected e = inProcess(harness);
  ASSERT_EQ(e.kernel.length, 8192);
  ASSERT_EQ(e.plotWidth, 230);
  ASSERT_EQ(e.plotHeight, 119);
  EXPECT_NEAR(e.kernel.impulse[4096], 1.0, 1e-6)
      << "a flat linear-phase kernel is a unit spike at its centre";

  testsupport::TempDir temp;
  const fs::path png = temp.path() / "editor.png";
  std::vector<std::string> words = {"editor", "--png", png.string()};
  words.insert(words.end(), kLinearPhaseOnTheDspPage.begin(), kLinearPhaseOnTheDspPage.end());
  const auto run = testsupport::runProgram(HALVORSTINE_HOST_PROGRAM, words, temp.path(),
                                           "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH);
  ASSERT_EQ(run.code, 0) << run.err;
  const Picture picture = pngcheck::decodeIndependently(png, temp.path());
  ASSERT_GE(picture.width, int32_t(e.rect.right));
  ASSERT_GE(picture.height, int32_t(e.rect.bottom));
  const auto at = [&](int32_t x, int32_t y) {
    return picture
        .pixels[std::size_t(e.rect.top + y) * std::size_t(picture.width) + std::size_t(e.rect.left + x)];
  };
  const int32_t w = e.plotWidth, h = e.plotHeight;

  // The spike: white down the middle column, nowhere else between the top rows and the floor.
  std::vector<int32_t> lit;
  for (int32_t x = 0; x < w - 45; ++x) {
    int brightest = 0;
    for (int32_t y = 13; y < h - 10; ++y) brightest = std::max(brightest, whiteness(at(x, y)));
    if (brightest > 100) lit.push_back(x);
  }
  EXPECT_EQ(lit, (std::vector<int32_t>{114, 115, 116}));
  EXPECT_GE(whiteness(at(w / 2, h / 2)), 150);

  // The window: at each column, the row -20 log10 |largest sample| x h / 120 of the 120 dB scale.
  const double perColumn = 8192.0 / w;
  int checked = 0;
  for (int32_t i = 14; i < w - 45; ++i) {
    if (i >= 110 && i <= 120) continue;  // the spike, drawn under the window's lines
    const int32_t s0 = 2 * int32_t(i * perColumn / 2), s1 = 2 * int32_t((i + 1) * perColumn / 2);
    double largest = 0;
    for (int32_t k = s0; k < s1; ++k) largest = std::max(largest, std::fabs(e.kernel.window[std::size_t(k)]));
    const double y = -20.0 * std::log10(std::max(1e-6, largest)) * h / 120.0;
    int best = 0;
    for (int32_t row : {int32_t(std::floor(y - 0.5)), int32_t(std::floor(y + 0.5))})
      if (row >= 0 && row < h) best = std::max(best, magentaness(at(i, row)));
    EXPECT_GE(best, 80) << "window at column " << i << ", row " << y;
    // Three rows away the plot is the dark grid.
    for (int32_t row : {int32_t(y) - 4, int32_t(y) + 4})
      if (row >= 0 && row < h) {
        EXPECT_LT(magentaness(at(i, row)), 20) << i << ", " << row;
      }
    ++checked;
  }
  EXPECT_GT(checked, 150);
}

}  // namespace
