// The layout engine's arithmetic apart from the views: editor size and section sizes over preference
// words, UI sizes and meter widths (the wizard's and the setup window's sizes included), the scale tray's
// top, and the band hues by frequency and by number, with sample rates that leave no scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ui/editor/PlugEdLayout.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/views/BandStrips.h"
#include "ui/views/MeterSection.h"

using namespace LayoutFlags;

namespace {

// The factory defaults: graph, text strips with Subtype, Groups, Extra and Labels, large master meters
// by the knobs, keyboard, scale tray, subtype menu.
constexpr uint32_t kDefaults = 0x6DEB;

EditorLayoutMetrics metricsOf(uint32_t flags, int32_t uiSize = 2, int32_t channels = 2, bool wizard = false,
                              bool setup = false) {
  EditorLayoutInput input;
  input.layoutFlags = flags;
  input.uiSize = uiSize;
  input.meterWidth = meterSectionWidth(flags, channels);
  input.wizardOpen = wizard;
  input.setupOpen = setup;
  return editorLayoutMetrics(input);
}

TEST(LayoutMetrics, SizesOverPreferenceWords) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t channels;
    // W, H, S, A, M, K, gw, gh, sw, kw
    int32_t expected[10];
    bool metersByGraph;
  };
  const Case cases[] = {
      {"defaults", kDefaults, 2, {750, 741, 210, 280, 130, 40, 750, 396, 619, 750}, false},
      {"strips hidden, meters shown: beside the graph, wider by M",
       kDefaults & ~kStrips,
       2,
       {880, 461, 0, 280, 130, 40, 750, 396, 0, 750},
       true},
      {"meters by the graph",
       kDefaults | kMetersByGraph,
       2,
       {880, 671, 210, 210, 130, 40, 750, 396, 880, 750},
       true},
      {"no keyboard", kDefaults & ~kKeyboard, 2, {750, 701, 210, 280, 130, 0, 750, 396, 619, 0}, false},
      {"knob strips taller than the strip area",
       kDefaults & ~kTextStrips,
       2,
       {750, 825, 364, 364, 130, 40, 750, 396, 619, 750},
       false},
      {"no meters: the strips' own height",
       kDefaults & ~kAnyMeters,
       2,
       {750, 671, 210, 210, -3, 40, 750, 396, 750, 750},
       false},
      {"channel meters, six channels",
       kDefaults | kChannelMeters,
       6,
       {750, 741, 210, 280, 526, 40, 750, 396, 223, 750},
       false},
      {"channel meters, one channel",
       kDefaults | kChannelMeters,
       1,
       {750, 741, 210, 280, 196, 40, 750, 396, 553, 750},
       false},
      {"small master meters",
       kDefaults | kSmallMasterMeters,
       2,
       {750, 741, 210, 280, 66, 40, 750, 396, 683, 750},
       false},
      {"no graph: keyboard over the strips, meters beside both",
       kDefaults & ~kGraph,
       2,
       {750, 345, 210, 280, 130, 40, 0, 0, 619, 619},
       false},
      // With no graph to stand by, meters meant for the graph stand beside the strips too.
      {"no graph, meters by the graph",
       (kDefaults & ~kGraph) | kMetersByGraph,
       2,
       {750, 345, 210, 280, 130, 40, 0, 0, 619, 619},
       false},
      {"no graph, no strips: no room for the keyboard",
       kDefaults & ~(kGraph | kStrips),
       2,
       {750, 461, 0, 280, 130, 0, 0, 0, 0, 0},
       false},
      {"nothing", 0, 2, {750, 421, 0, 0, -3, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EditorLayoutMetrics m = metricsOf(c.flags, 2, c.channels);
    const int32_t got[10] = {m.width,    m.height,     m.stripsHeight, m.stripArea,   m.meterWidth,
                             m.keyboard, m.graphWidth, m.graphHeight,  m.stripsWidth, m.keyboardWidth};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], c.expected[i]) << "field " << i;
    EXPECT_EQ(m.metersByGraph, c.metersByGraph);
  }
}

TEST(LayoutMetrics, EveryUISize) {
  struct Case {
    int32_t uiSize;
    int32_t width;
    int32_t graphHeight;  // trunc(9/16 of the width) less the top bar
  };
  const Case cases[] = {{0, 555, 287},
                        {1, 650, 340},
                        {2, 750, 396},
                        {3, 1100, 593},
                        {4, 1300, 706},
                        // Out of range: held to the nearest size (mod 5 of -1 would index before the table).
                        {-1, 555, 287},
                        {-7, 555, 287},
                        {5, 1300, 706},
                        {99, 1300, 706}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uiSize);
    EXPECT_EQ(baseEditorWidth(c.uiSize), c.width);
    const EditorLayoutMetrics m = metricsOf(kDefaults, c.uiSize);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.graphHeight + 25 + 280 + 40);
    EXPECT_EQ(m.graphHeight, c.graphHeight);
    EXPECT_EQ(m.stripsWidth, c.width - 131);
    // Strips hidden: the meters beside the graph widen the editor.
    EXPECT_EQ(metricsOf(kDefaults & ~kStrips, c.uiSize).width, c.width + 130);
  }
}

TEST(LayoutMetrics, WizardAndSetupSizes) {
  // The wizard has its own size whatever the preferences.
  for (uint32_t flags : {kDefaults, 0u, kDefaults & ~kTextStrips}) {
    const EditorLayoutMetrics m = metricsOf(flags, 4, 2, true);
    EXPECT_EQ(m.width, 632);
    EXPECT_EQ(m.height, 428);
    EXPECT_GE(m.graphHeight, 0) << "sections taller than the wizard leave no negative graph";
  }
  // The setup window needs at least 632 x 428; a larger editor keeps its size.
  const uint32_t graphOnly = kDefaults & ~(kStrips | kKeyboard | kAnyMeters);
  const EditorLayoutMetrics tiny = metricsOf(graphOnly, 0, 2, false, true);
  EXPECT_EQ(tiny.width, 632);
  EXPECT_EQ(tiny.height, 428);
  EXPECT_EQ(tiny.graphHeight, 403) << "the graph takes the room below the top bar";
  const EditorLayoutMetrics closed = metricsOf(graphOnly, 0);
  EXPECT_EQ(closed.width, 555);
  EXPECT_EQ(closed.height, 312);
  const EditorLayoutMetrics large = metricsOf(kDefaults, 3, 2, false, true);
  EXPECT_EQ(large.width, 1100);
  EXPECT_EQ(large.height, 618 + 320);
}

TEST(LayoutMetrics, ScaleTrayTopIsCentredInTheGraphOrTheStripArea) {
  const EditorLayoutMetrics m = metricsOf(kDefaults);  // gh 396, A 280
  struct Case {
    bool graph, scrollBar;
    int32_t height, top;
  };
  const Case cases[] = {
      {true, false, 100, (396 - 16 - 100) / 2 + 25},  // 165
      {true, true, 100, (396 - 35 - 100) / 2 + 25},   // 261 / 2 truncated: 155
      {false, false, 100, (280 - 100) / 2 + 25},      // without a graph, in the strip area
      {false, true, 100, (280 - 100) / 2 + 25},       // the graph's scroll bar then does not count
      {true, false, 500, (380 - 500) / 2 + 25},       // taller than the room: above the middle, -35
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.graph << c.scrollBar << " " << c.height);
    EXPECT_EQ(scaleTrayTopFor(m, c.graph, c.scrollBar, c.height), c.top);
  }
  EXPECT_EQ(scaleTrayTopFor(m, true, true, 100), 155);
  EXPECT_EQ(scaleTrayTopFor(m, true, false, 500), -35) << "integer division towards zero";
}

TEST(LayoutMetrics, BandHues) {
  struct Case {
    int32_t band;
    bool byNumber;
    double frequency, sampleRate, hue;
  };
  const Case cases[] = {
      {0, false, 10.0, 48000, 270},     // 10 Hz: the start of the scale, turned by 270
      {5, false, 24000.0, 48000, 270},  // half the sample rate: 360, wrapped
      {5, false, 22050.0, 44100, 270},
      {3, false, std::sqrt(10.0 * 24000.0), 48000, 90},  // the middle of the log scale: 180 + 270 - 360
      {2, true, 1000.0, 48000, 0},                       // by number: 90 + 270 wraps to red
      {0, true, 1000.0, 48000, 270},
      {1, true, 1000.0, 48000, 315},
      {31, true, 1000.0, 48000, std::fmod(45.0 * 31 + 270, 360)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "band " << c.band << " " << c.frequency << " Hz at " << c.sampleRate);
    EXPECT_NEAR(bandHue(c.band, c.byNumber, c.frequency, c.sampleRate), c.hue, 1e-9);
  }
  // Half a sample rate of 20 Hz is the scale's start: ln 1 = 0 divides, and the hue is not finite
  // (hsvToRgb takes it as red). By number the sample rate does not count.
  EXPECT_FALSE(std::isfinite(bandHue(0, false, 1000.0, 20.0)));
  EXPECT_FALSE(std::isfinite(bandHue(0, false, 0.0, 48000.0)));
  EXPECT_EQ(bandHue(2, true, 1000.0, 20.0), 0.0);
}

}  // namespace
