// halvorstine-host editor --png with the setup window open on its DSP page, three bands set (a peak, a
// low-pass, a bypassed peak) and the impulse-response mode in "Free" phase and in minimum phase: the
// picture, read by an independent PNG decoder, shows the white total at the rows of the phases the same
// editor opened in-process computes, and the Phase handles in the bands' colours only while "Free" makes
// the graph editable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "IndependentPng.h"
#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "support/TestSupport.h"
#include "ui/editor/PlugEd.h"
#include "ui/views/PhaseGraph.h"

namespace {

namespace fs = std::filesystem;
using gridpixels::Picture;
using testsupport::EditorHarness;

// Parameter name and value in units; the host gets the same normalised values through --setn.
const std::vector<std::pair<const char*, double>> kBands = {
    {"Band1 State", 2},        {"Band1 Type", 1},    {"Band1 Gain", 0.6},       {"Band1 Frequency", 250},
    {"Band1 Q", 1.2},          {"Band1 Phase", -60}, {"Band2 State", 2},        {"Band2 Type", 5},
    {"Band2 Frequency", 3000}, {"Band2 Slope", 24},  {"Band2 Phase", 40},       {"Band3 State", 1},
    {"Band3 Type", 1},         {"Band3 Gain", -0.5}, {"Band3 Frequency", 9000}, {"Band3 Phase", 80},
};

struct Expected {
  VSTGUI::CRect rect;
  int32_t width = 0, plotHeight = 0;
  bool editable = false;
  std::vector<double> phases;
  std::vector<std::pair<double, double>> handles;  // bands 0..2
  std::vector<int32_t> colours;                    // 0x00BBGGRR
  std::vector<std::string> settings;               // --setn words for the host
};

void tell(PlugEd& editor, int32_t tag, float value) {
  auto* control = new VSTGUI::CControl(VSTGUI::CRect(0, 0, 1, 1), &editor, tag);
  control->setValue(value);
  editor.valueChanged(control);
  control->forget();
}

int32_t indexOf(Plug& fx, const std::string& name) {
  for (int32_t i = 0; i < kNumParams; ++i) {
    char text[64] = {};
    fx.getParameterName(i, text);
    if (name == text) return i;
  }
  ADD_FAILURE() << "no parameter " << name;
  return 0;
}

Expected inProcess(EditorHarness& harness, double irPhase) {
  Expected e;
  testsupport::HarnessEffect& fx = harness.addEffect(2);
  // The host's editor runs its instance at 48 kHz.
  fx.setSampleRate(48000.0f);
  fx.resume();
  const auto set = [&](int32_t index, double units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, float(units)));
  };
  set(kMode, 1);
  set(kIRPhase, irPhase);
  for (const auto& [name, units] : kBands) {
    const int32_t index = indexOf(fx, name);
    set(index, units);
    char text[96];
    std::snprintf(text, sizeof text, "%s=%.9g", name, double(fx.getParameter(index)));
    e.settings.insert(e.settings.end(), {"--setn", text});
  }
  EXPECT_TRUE(harness.open());
  tell(*harness.plugEd(), kGUISetup, 1);
  tell(*harness.plugEd(), kGUISetupPage, 0);
  harness.pump(500);
  harness.kit().pump();
  auto* graph = dynamic_cast<PhaseGraph*>(harness.control(kGUIPhaseGraph));
  EXPECT_NE(graph, nullptr) << "the setup window's DSP page has the phase graph";
  if (graph != nullptr) {
    e.rect = graph->getFrameRect();
    e.width = graph->getPlotWidth();
    e.plotHeight = graph->getPlotHeight();
    e.editable = graph->isPhaseEditable();
    e.phases = graph->getPhaseAtColumn();
    for (int32_t b = 0; b < 3; ++b) {
      double x, y;
      graph->getHandlePosition(b, x, y);
      e.handles.emplace_back(x, y);
      e.colours.push_back(harness.plugEd()->bandColour(b));
    }
  }
  harness.close();
  return e;
}

Picture drawnByTheHost(const fs::path& dir, double irPhase, const std::vector<std::string>& settings) {
  const fs::path png = dir / "editor.png";
  std::vector<std::string> words = {
      "editor", "--png", png.string(), "--set", "Mode=1", "--set", "IRPhase=" + std::to_string(int(irPhase))};
  words.insert(words.end(), settings.begin(), settings.end());
  words.insert(words.end(), {"--gui", "kGUISetup=1", "--gui", "kGUISetupPage=0"});
  const auto run = testsupport::runProgram(HALVORSTINE_HOST_PROGRAM, words, dir,
                                           "HALVORSTINE_PLUGIN=" HALVORSTINE_PLUGIN_PATH);
  EXPECT_EQ(run.code, 0) << run.err;
  return pngcheck::decodeIndependently(png, dir);
}

int whiteness(uint32_t rgb) { return std::min({int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)}); }

class EditorPhaseGraph : public ::testing::TestWithParam<int> {};

TEST_P(EditorPhaseGraph, TheDspPageShowsTheTotalPhaseAndHandlesOnlyInFree) {
  const double irPhase = GetParam();
  EditorHarness harness(EditorHarness::plugEditorOptions());
  const Expected e = inProcess(harness, irPhase);
  ASSERT_EQ(e.width, 230);
  ASSERT_EQ(e.plotHeight, 119);
  EXPECT_EQ(e.editable, irPhase == 4);
  testsupport::TempDir temp;
  const Picture picture = drawnByTheHost(temp.path(), irPhase, e.settings);
  ASSERT_GE(picture.width, int32_t(e.rect.right));
  ASSERT_GE(picture.height, int32_t(e.rect.bottom));
  const auto at = [&](int32_t x, int32_t y) {
    return picture.at(int32_t(e.rect.left) + x, int32_t(e.rect.top) + y);
  };
  const int32_t h = e.plotHeight;

  // The white total at every column away from the labels, the handles and the jumps across +-180 degrees.
  int checked = 0;
  for (int32_t x = 2; x < e.width - 70; ++x) {
    const double t = e.phases[std::size_t(x)];
    if (std::fabs(t - e.phases[std::size_t(x - 1)]) > 0.1 ||
        std::fabs(t - e.phases[std::size_t(x + 1)]) > 0.1)
      continue;
    bool nearHandle = false;
    for (const auto& [hx, hy] : e.handles) nearHandle |= e.editable && std::fabs(hx - x) < 9;
    if (nearHandle) continue;
    const int32_t row = int32_t(std::floor(h * (t + 0.5)));
    int best = 0;
    for (int32_t y : {row - 1, row, row + 1})
      if (y >= 0 && y < h) best = std::max(best, whiteness(at(x, y)));
    EXPECT_GE(best, 200) << "total at column " << x << ", row " << row;
    ++checked;
  }
  EXPECT_GT(checked, 100);

  // The handles: the two bands that are on in their colours, the bypassed one greyed; none unless "Free".
  for (int32_t b = 0; b < 3; ++b) {
    const auto [hx, hy] = e.handles[std::size_t(b)];
    const uint32_t centre = at(int32_t(hx), int32_t(hy));
    const int32_t c = e.colours[std::size_t(b)];
    const int red = int(centre >> 16 & 255), green = int(centre >> 8 & 255), blue = int(centre & 255);
    const bool inColour = std::abs(red - (c & 255)) < 40 && std::abs(green - (c >> 8 & 255)) < 40 &&
                          std::abs(blue - (c >> 16 & 255)) < 40;
    if (!e.editable) {
      EXPECT_FALSE(inColour && whiteness(centre) < 200) << "no handle for band " << b;
    } else if (b < 2) {
      EXPECT_TRUE(inColour) << "band " << b << " at " << hx << ", " << hy << ": " << std::hex << centre;
    } else {
      EXPECT_FALSE(inColour) << "band " << b << " is greyed";
      EXPECT_GT(whiteness(centre), 60) << "band " << b << " is greyed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FreeAndMinimum, EditorPhaseGraph, ::testing::Values(4, 2));

}  // namespace
