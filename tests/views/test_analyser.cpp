// The spectrum analyser behind the response graph: its arithmetic by tables, the spectrum of a rendered
// signal against an independent oracle (scipy's Kaiser window and numpy's real FFT, committed as
// analyser_oracle_table.inc), the sources (this instance, another one, bad codes, an instance that goes
// away), the two mends (the last bin, non-finite samples), the pixels of the six display types and their
// drawing without allocation after the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/InstanceRegistry.h"
#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/CountingNew.h"
#include "support/EditorHarness.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/AnalyserSpectrum.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::HarnessEffect;
using testsupport::KitHarness;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Display-word fields of the "Analyser" section.
uint32_t displayWord(int32_t range, int32_t top, int32_t tilt, int32_t smoothing, int32_t opacity = 0,
                     int32_t display = 0, bool red = false) {
  return uint32_t(opacity) << 7 | uint32_t(range) << 9 | uint32_t(tilt) << 13 | uint32_t(smoothing) << 15 |
         uint32_t(red) << 17 | uint32_t(display) << 25 | uint32_t(top) << 28;
}
uint32_t editWord(int32_t saturation, bool summed = false) {
  return uint32_t(saturation) << 15 | uint32_t(summed ? 1 : 0) << 2;
}

// ---- Arithmetic --------------------------------------------------------------------------------------

TEST(AnalyserMaths, LevelsRangeTopAndTilt) {
  // A bin at -48 dB after the division by 8192, drawn half-way down at Range 96 / Top 0, and at three
  // eighths with Top -12.
  const double m48 = std::pow(10.0, -48.0 / 20.0);
  const struct {
    double magnitude, top, range;
    float tilt;
    double level;
  } rows[] = {
      {m48, 0, 96, 0, 0.5},          {m48, -12, 96, 0, 0.375},       {1.0, 0, 96, 0, 0.0},
      {2.0, 0, 96, 0, 0.0},          {1e-10, 0, 96, 0, 1.0},         {m48, 0, 48, 0, 1.0},
      {m48, 0, 96, 6.0f, 42.0 / 96}, {m48, 0, 96, -6.0f, 54.0 / 96},
  };
  for (const auto& r : rows)
    EXPECT_NEAR(analyser::binLevel(r.magnitude, r.top, r.range, r.tilt), r.level, 1e-12)
        << r.magnitude << " " << r.top << " " << r.tilt;

  // "Tilt" 6 dB: 6 dB higher at 2 kHz, 6 dB lower at 500 Hz, nothing at 1 kHz; bin 0 at the bottom.
  const double binHz = 1000.0 / 64;  // bin 64 at 1 kHz exactly
  EXPECT_FLOAT_EQ(analyser::tiltOffset(128, binHz, 6.0), 6.0f);
  EXPECT_FLOAT_EQ(analyser::tiltOffset(32, binHz, 6.0), -6.0f);
  EXPECT_FLOAT_EQ(analyser::tiltOffset(64, binHz, 6.0), 0.0f);
  EXPECT_EQ(analyser::tiltOffset(0, binHz, 0.0), 0.0f);
  EXPECT_EQ(analyser::binLevel(m48, 0, 96, analyser::tiltOffset(0, binHz, 3.0)), 1.0);

  // Magnitudes: divided by 8192, floored; what is not finite is the floor.
  const struct {
    double re, im, m;
  } pairs[] = {{8192, 0, 1},     {0, -8192, 1},    {3 * 8192, 4 * 8192, 5}, {0, 0, 1e-10},
               {kNaN, 0, 1e-10}, {1, kInf, 1e-10}, {-kInf, kNaN, 1e-10}};
  for (const auto& p : pairs) EXPECT_EQ(analyser::binMagnitude(p.re, p.im), p.m) << p.re << " " << p.im;
}

TEST(AnalyserMaths, ColumnsPeakHoldSmoothingAndLabels) {
  std::vector<double> v(4096);
  for (int k = 0; k < 4096; ++k) v[std::size_t(k)] = 0.5 + 0.1 * std::sin(k * 0.3);
  v[4095] = 0.9;
  v[4094] = 0.1;
  const struct {
    double start, end, value;
  } columns[] = {
      {10.25, 10.75, v[10] + 0.25 * (v[11] - v[10])},        // interpolated, one bin wide
      {10.0, 14.5, std::min({v[10], v[11], v[12], v[13]})},  // the loudest bin it covers
      {4095.0, 4095.0, 0.9},                                 // the last bin: no neighbour read
      {4094.5, 4095.0, 0.5},                                 // between the last two
  };
  for (const auto& c : columns)
    EXPECT_NEAR(analyser::columnValue(v.data(), c.start, c.end), c.value, 1e-12) << c.start;
  EXPECT_EQ(analyser::columnBin(1300, 1300, 10, 22050, 8192 / 44100.0), 4095.0);
  EXPECT_NEAR(analyser::columnBin(0, 1300, 10, 22050, 8192 / 44100.0), 10 * 8192 / 44100.0, 1e-12);

  // Decay 0 shows the frame alone; 0.9 falls to 0.9 of its height unless the new peak is higher.
  EXPECT_EQ(analyser::peakHold(0.8, 0.0, 0.7), 1.0 - 0.7);
  EXPECT_NEAR(analyser::peakHold(0.8, 0.9, 0.7), 0.72, 1e-15);
  EXPECT_NEAR(analyser::peakHold(0.8, 0.9, 0.1), 0.9, 1e-15);

  // Smoothing: a running sum over 2u - 1 columns, missing neighbours counting as 0.
  const std::vector<double> flat(20, 1.0);
  for (int32_t u : {1, 2, 4, 8}) {
    std::vector<double> out(20);
    analyser::smoothColumns(flat.data(), out.data(), 20, u);
    const double width = 2 * u - 1;
    EXPECT_DOUBLE_EQ(out[0], double(u) / width) << u;
    EXPECT_DOUBLE_EQ(out[19], double(u) / width) << u;
    EXPECT_DOUBLE_EQ(out[10], 1.0) << u;
  }
  std::vector<double> ramp(9), out(9);
  for (int i = 0; i < 9; ++i) ramp[std::size_t(i)] = i;
  analyser::smoothColumns(ramp.data(), out.data(), 9, 2);
  EXPECT_DOUBLE_EQ(out[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(out[4], 4.0);
  EXPECT_DOUBLE_EQ(out[8], 15.0 / 3);

  // Label rows: never above 2, never below h - 9.
  for (int32_t h : {20, 61, 200, 431})
    for (int32_t n : {2, 3, 5, 13, 25})
      for (int32_t j = 0; j + 1 < n; ++j) {
        const int32_t y = analyser::labelRow(j, n, h);
        EXPECT_GE(y, 2) << h << " " << n << " " << j;
        EXPECT_LE(y, h - 9) << h << " " << n << " " << j;
      }
  EXPECT_EQ(analyser::labelRow(1, 3, 201), 96);

  // Hue: 270 degrees at 10 Hz, a full turn over 10 Hz .. nyquist.
  const analyser::HueScale full = analyser::hueScale(10, 22050, 22050, 100);
  EXPECT_NEAR(full.hueAt(0), 270.0, 1e-9);
  EXPECT_NEAR(full.hueAt(50), 90.0, 1e-9);
  EXPECT_NEAR(analyser::hueScale(100, 1000, 22050, 10).hueAt(0),
              std::fmod(270.0 + 360.0 * std::log(10.0) / std::log(2205.0), 360.0), 1e-9);
}

// ---- The row-fill path the analyser draws with gives the line primitive's pixels -------------------------

// Widths on and off the fill's four-pixel steps; alpha (set in the background, and high colour bytes that
// are no channel) stays; under a blend record the fills record their blends as the lines do.
TEST(AnalyserRowFill, ColumnSpansAndBandsGiveTheLinePrimitivesPixelsExactly) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> row(-8.0f, 40.0f);
  std::uniform_real_distribution<float> opacity(0.0f, 1.2f);
  const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e9f,
                       1e9f};
  for (const int32_t width : {24, 37}) {
    const auto background = [width](CDIB& l) {
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < width; ++x)
          for (int c = 0; c < 4; ++c) l.pixelAt(x, y)[c] = uint8_t((x * 7 + y * 3 + c * 50) & 255);
    };
    const auto line = [](CDIB& l, int32_t j, float top, float bottom, int32_t colour, float o) {
      l.drawThickVerticalLine(float(j) + 0.5f, top, bottom, 1.0f, colour & 255, colour >> 8 & 255,
                              colour >> 16 & 255, o);
    };
    const auto same = [](const CDIB& a, const CDIB& b) {
      return std::equal(a.pixels(), a.pixels() + a.stride() * a.height(), b.pixels());
    };
    for (int trial = 0; trial < 200; ++trial) {
      const int32_t count = width + trial % 5 - 1;  // sometimes more columns than the bitmap has
      std::vector<float> tops(static_cast<std::size_t>(count)), bottoms(static_cast<std::size_t>(count));
      std::vector<int32_t> colours(static_cast<std::size_t>(count));
      for (std::size_t j = 0; j < tops.size(); ++j) {
        tops[j] = row(random), bottoms[j] = row(random);  // either order
        if (random() % 17 == 0) tops[j] = odd[random() % 4];
        if (random() % 13 == 0) bottoms[j] = float(int(bottoms[j]));
        colours[j] = int32_t(random() & (j % 5 == 0 ? 0xFFFFFFFFu : 0xFFFFFFu));
      }
      const float o = trial % 7 == 0 ? 1.0f : opacity(random);
      CDIB lines(width, 32, 0), rows(width, 32, 0), replayed(width, 32, 0);
      // Every third trial under a blend record: the fills record what the lines record, and the record
      // replayed over the background gives the fill's pixels.
      const bool recorded = trial % 3 == 0;
      std::vector<CDIB::Blend> lineRecord, fillRecord;
      const auto fill = [&](const char* what, const std::function<void()>& draw) {
        lineRecord.clear(), fillRecord.clear();
        lines.setBlendRecord(recorded ? &lineRecord : nullptr);
        rows.setBlendRecord(recorded ? &fillRecord : nullptr);
        background(lines), background(rows);
        draw();
        lines.setBlendRecord(nullptr), rows.setBlendRecord(nullptr);
        ASSERT_TRUE(same(lines, rows)) << width << " " << what << " " << trial;
        if (!recorded) return;
        ASSERT_EQ(fillRecord.size(), lineRecord.size()) << width << " " << what << " " << trial;
        background(replayed);
        replayed.replayBlends(fillRecord);
        ASSERT_TRUE(same(replayed, rows)) << width << " " << what << " replayed " << trial;
      };
      fill("spans", [&] {
        for (int32_t j = 0; j < count; ++j)
          line(lines, j, tops[std::size_t(j)], bottoms[std::size_t(j)], colours[std::size_t(j)], o);
        rows.fillColumnSpans(tops.data(), bottoms.data(), colours.data(), count, o);
      });
      // One band for every column: the first column's span.
      fill("band", [&] {
        for (int32_t j = 0; j < count; ++j) line(lines, j, tops[0], bottoms[0], colours[std::size_t(j)], o);
        rows.fillColumnBand(tops[0], bottoms[0], colours.data(), count, o);
      });
    }
  }
}

TEST(AnalyserRowFill, HueFactorsGiveHsvToRgbExactly) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(-0.2, 1.2), hue(-400.0, 800.0);
  for (int i = 0; i < 20000; ++i) {
    const double h = i % 97 == 0 ? kNaN : hue(random), s = i % 89 == 0 ? 0.0 : unit(random);
    const double v = i % 83 == 0 ? kNaN : unit(random);
    ASSERT_EQ(hsvToRgb(hsvFactors(h, s), v), hsvToRgb(h, s, v)) << h << " " << s << " " << v;
  }
}

// ---- The graph over real effects ---------------------------------------------------------------------

// Reaches the graph's analyser state for known spectra.
class TestGraph : public EQGraph {
 public:
  using EQGraph::EQGraph;
  void freeze(bool on) { analyserFrozen = on; }
  // Where the readout takes the pointer to be (frame coordinates).
  void pointAt(const CPoint& where) { lastMousePosition = where; }
  std::vector<double>& primary() { return analyserLevels1; }
  std::vector<double>& secondary() { return analyserLevels2; }
  using EQGraph::drawAnalyserLabels;
};

using Signal = std::function<double(long n, int channel)>;

void render(Plug& plug, const Signal& signal, long frames) {
  const int block = 512;
  std::vector<float> in0(block), in1(block), out0(block), out1(block);
  for (long at = 0; at < frames; at += block) {
    for (int i = 0; i < block; ++i) {
      in0[std::size_t(i)] = float(signal(at + i, 0));
      in1[std::size_t(i)] = float(signal(at + i, 1));
    }
    float* in[2] = {in0.data(), in1.data()};
    float* out[2] = {out0.data(), out1.data()};
    plug.processReplacing(in, out, block);
  }
}

// The code of another instance's first channel, as seen from `self`.
AnalyserSourceCode otherCode(Plug& self, Plug& target) {
  for (int n = 0; PlugBase* other = instanceRegistry().otherInstance(&self, n); ++n)
    if (other == &target) return 256 * (n + 1);
  return -1;
}

Signal sine(double hz, double amplitude = 1.0, double rate = 44100.0) {
  return [=](long n, int) { return amplitude * std::sin(2 * M_PI * hz * double(n) / rate); };
}

class AnalyserTest : public ::testing::Test {
 protected:
  // Channels as they come in: no mid/side pair, so ring 0 is the left channel.
  static void plain(Plug& plug) {
    plug.setSampleRate(44100.0f);
    plug.resume();
    plug.setMidSidePairs(0);
  }
  void SetUp() override { plain(fx); }
  TestGraph* makeGraph(CCoord width, CCoord height, Plug* effect = nullptr) {
    auto* g = new TestGraph(CRect(0, 0, width, height), kGUIEQGraph, nullptr, effect ? effect : &fx,
                            getBitmap(101), nullptr);
    graphs.emplace_back(g, [](TestGraph* p) { p->forget(); });
    g->setAnalyserOn(true);
    g->setAnalyserDecay(0.0);
    g->setDisplayFlags(displayWord(0, 0, 0, 0));
    return g;
  }
  // One recomposition into the graph's own layers.
  void redraw(EQGraph* g) {
    CBitmap surface(int32_t(g->getWidth()), int32_t(g->getHeight()));
    CDrawContext context(&surface);
    g->invalid();
    g->draw(&context);
  }

  EditorHarness harness{EditorHarness::viewHooksOptions()};
  HarnessEffect& fx = harness.addEffect();
  std::vector<std::unique_ptr<TestGraph, void (*)(TestGraph*)>> graphs;
};

struct OracleCase {
  const char* name;
  int blocks, columns;
  double low, high;
  int range, top, tilt, smoothing;
  std::vector<double> values;
};
const std::vector<OracleCase>& oracleCases() {
  static const std::vector<OracleCase> cases = {
#include "analyser_oracle_table.inc"
  };
  return cases;
}

TEST_F(AnalyserTest, TheSpectrumOfARenderedSignalMatchesTheIndependentOracle) {
  for (const OracleCase& c : oracleCases()) {
    SCOPED_TRACE(c.name);
    const Signal signal =
        std::string(c.name) == "bin1000" ? sine(1000 * 44100.0 / 8192) : Signal([](long n, int) {
          return 0.5 * std::sin(2 * M_PI * 440.0 * double(n) / 44100.0) +
                 0.05 * std::cos(2 * M_PI * 7000.0 * double(n) / 44100.0);
        });
    fx.suspend();
    plain(fx);
    render(fx, signal, long(c.blocks) * 8192);
    TestGraph* g = makeGraph(c.columns, 300);
    g->setDisplayFlags(displayWord(c.range, c.top, c.tilt, c.smoothing));
    redraw(g);  // the grid's first draw sets the maximum frequency
    g->setZoom({c.low, c.high});
    g->computeSpectrum();
    ASSERT_EQ(g->getPrimaryDisplay().size(), c.values.size());
    double worst = 0;
    for (std::size_t i = 0; i < c.values.size(); ++i)
      worst = std::max(worst, std::fabs(g->getPrimaryDisplay()[i] - c.values[i]));
    EXPECT_LT(worst, 1e-5);
    if (std::string(c.name) == "bin1000") {
      EXPECT_NEAR(g->getPrimaryDisplay()[1062], 0.84430, 1e-5);
      EXPECT_NEAR(g->analyserLevelAt(0, 1062), -14.947, 5e-4);
      // The readout's analyser line at that column ("Readout" Analyser).
      g->setDisplayFlags(displayWord(c.range, c.top, c.tilt, c.smoothing) | 1u << 5);
      g->pointAt(CPoint(1062, 100));
      redraw(g);
      EXPECT_EQ(std::string(g->getReadoutLine(2)).rfind("Analyser: -15dB,", 0), 0u) << g->getReadoutLine(2);
    }
  }
}

TEST_F(AnalyserTest, SourcesReadThisInstanceBeforeAndAfterAndAnotherInstance) {
  HarnessEffect& other = harness.addEffect();
  plain(other);
  // Ours: 1 kHz left, 5 kHz right; the other instance: 300 Hz.
  const auto peakColumn = [](const std::vector<double>& d) {
    return int32_t(std::max_element(d.begin(), d.end()) - d.begin());
  };
  TestGraph* g = makeGraph(600, 200);
  redraw(g);
  const int32_t c1k = int32_t(600 * std::log(1000.0 / 10) / std::log(2205.0));
  const int32_t c5k = int32_t(600 * std::log(5000.0 / 10) / std::log(2205.0));
  const int32_t c300 = int32_t(600 * std::log(300.0 / 10) / std::log(2205.0));
  // The pre ring is made at its first request: ask for it before rendering.
  g->setPrimarySource(3);
  g->computeSpectrum();
  render(
      fx, [](long n, int ch) { return std::sin(2 * M_PI * (ch == 0 ? 1000.0 : 5000.0) * n / 44100.0); },
      16384);
  render(other, sine(300.0), 16384);

  const struct {
    AnalyserSourceCode code;
    int32_t column;  // -1: silence
  } rows[] = {{0, c1k}, {1, c5k},  {2, c1k},  {3, c5k}, {256, c300}, {257, c300},
              {4, -1},  {255, -1}, {258, -1}, {-1, -1}, {-7, -1},    {512, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    g->setPrimarySource(r.code);
    g->setSecondarySource(r.code);
    EXPECT_EQ(g->getPrimarySource(), r.code < -1 ? -1 : r.code);
    g->computeSpectrum();
    const std::vector<double>& d = g->getPrimaryDisplay();
    if (r.column < 0) {
      EXPECT_EQ(*std::max_element(d.begin(), d.end()), 0.0);
    } else {
      EXPECT_NEAR(peakColumn(d), r.column, 2);
      EXPECT_GT(d[std::size_t(peakColumn(d))], 0.8);
    }
    EXPECT_EQ(g->getSecondaryDisplay(), d);
  }
  EXPECT_EQ(g->getPrimaryInstance(), nullptr);  // 512: no second other instance
  g->setPrimarySource(256);
  g->setSecondarySource(1);
  EXPECT_EQ(g->getPrimaryInstance(), &other);
  EXPECT_TRUE(g->dropVanishedSources());
  EXPECT_EQ(g->getPrimarySource(), 256);
}

TEST_F(AnalyserTest, AnInstanceThatGoesAwayIsSilentAtOnceAndForgottenAfterTheNotice) {
  auto other = std::make_unique<Plug>(plugtest::Host::callback());
  other->setSampleRate(44100.0f);
  other->resume();
  render(*other, sine(300.0), 16384);
  TestGraph* g = makeGraph(400, 200);
  redraw(g);
  g->setPrimarySource(256);
  g->setSecondarySource(256 + 1);
  g->computeSpectrum();
  EXPECT_GT(*std::max_element(g->getPrimaryDisplay().begin(), g->getPrimaryDisplay().end()), 0.8);
  other.reset();
  g->setAnalyserDecay(0.9);
  g->computeSpectrum();
  // Silent at once (only the decaying peak of the last frame is left), the instance forgotten, the code
  // kept until the notice.
  const double held = *std::max_element(g->getPrimaryDisplay().begin(), g->getPrimaryDisplay().end());
  EXPECT_LT(held, 0.9 * 1.0 + 1e-12);
  EXPECT_EQ(g->getPrimaryInstance(), nullptr);
  EXPECT_EQ(g->getPrimarySource(), 256);
  g->setAnalyserDecay(0.0);
  g->computeSpectrum();
  EXPECT_EQ(*std::max_element(g->getPrimaryDisplay().begin(), g->getPrimaryDisplay().end()), 0.0);
  EXPECT_FALSE(g->dropVanishedSources());
  EXPECT_EQ(g->getPrimarySource(), -1);
  EXPECT_EQ(g->getSecondarySource(), -1);
}

TEST_F(AnalyserTest, TheLastBinAndNonFiniteSamplesStayInsideAndFinite) {
  // 4000 columns over the top octave: the last columns start within a bin of the maximum.
  render(fx, sine(20000.0, 0.5), 16384);
  TestGraph* wide = makeGraph(4000, 120);
  redraw(wide);
  wide->setZoom({22050.0 / 2, 22050.0});
  wide->setDisplayFlags(displayWord(0, 0, 0, 3));
  for (int i = 0; i < 3; ++i) redraw(wide);
  const std::vector<double>& d = wide->getPrimaryDisplay();
  for (double x : d) ASSERT_TRUE(std::isfinite(x) && x >= 0.0 && x <= 1.0);
  const auto peak = std::max_element(d.begin(), d.end());
  EXPECT_GT(*peak, 0.3);
  EXPECT_NEAR(double(peak - d.begin()), 4000 * std::log2(20000.0 / 11025), 10);

  // A blown-up instance: every bin counts as the floor, nothing that is not a number reaches the
  // displays, the spectrograph or a pixel.
  auto blown = std::make_unique<Plug>(plugtest::Host::callback());
  blown->setSampleRate(44100.0f);
  blown->resume();
  render(
      *blown, [](long n, int) { return n % 3 == 0 ? kNaN : (n % 3 == 1 ? kInf : 0.5); }, 16384);
  std::vector<double> ring(8192);
  blown->getAnalyserSamples(ring.data(), 8192, 0);
  const bool nonFinite = std::any_of(ring.begin(), ring.end(), [](double x) { return !std::isfinite(x); });
  TestGraph* g = makeGraph(300, 100);
  g->setPrimarySource(otherCode(fx, *blown));
  g->setSecondarySource(otherCode(fx, *blown));
  for (int32_t type = 0; type < 6; ++type) {
    g->setAnalyserType(type);
    redraw(g);
    for (double x : g->getPrimaryDisplay()) ASSERT_TRUE(std::isfinite(x)) << type;
    for (double x : g->getSecondaryDisplay()) ASSERT_TRUE(std::isfinite(x)) << type;
    for (double x : g->getSpectrographHistory()) ASSERT_TRUE(std::isfinite(x)) << type;
  }
  if (nonFinite) {
    EXPECT_EQ(*std::max_element(g->getSecondaryDisplay().begin(), g->getSecondaryDisplay().end()), 0.0);
  }
}

// ---- Pixels of the display types over a known spectrum ------------------------------------------------

class AnalyserPixels : public AnalyserTest {
 protected:
  // A frozen graph of that size whose primary rises from 0.25 to 0.75 across the plot and whose
  // secondary is 0.5; its grid layer is drawn.
  TestGraph* known(int32_t w, int32_t h) {
    TestGraph* g = makeGraph(w, h);
    redraw(g);
    g->freeze(true);
    fill(g);
    return g;
  }
  // The display words size the graph again, which clears the displays: fill them after.
  static void fill(TestGraph* g) {
    const std::size_t w = g->primary().size();
    for (std::size_t i = 0; i < w; ++i) {
      g->primary()[i] = 0.25 + 0.5 * double(i) / double(w - 1);
      g->secondary()[i] = 0.5;
    }
  }
  void flags(TestGraph* g, uint32_t display) {
    g->setDisplayFlags(display);
    fill(g);
  }
  // The grid layer with the analyser drawn over it.
  CDIB& drawn(TestGraph* g) {
    const CDIB& grid = *g->getGridLayer();
    layer = std::make_unique<CDIB>(grid.width(), grid.height(), 0);
    std::copy(grid.pixels(), grid.pixels() + grid.stride() * grid.height(), layer->pixels());
    g->drawAnalyser(layer.get());
    return *layer;
  }
  static uint32_t rgb(const CDIB& l, int x, int y) {
    const uint8_t* p = l.pixelAt(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // hsvToRgb's 0x00BBGGRR as 0xRRGGBB.
  static uint32_t hsv(double hue, double saturation, double value) {
    const int32_t c = hsvToRgb(hue, saturation, value);
    return uint32_t(c & 255) << 16 | uint32_t(c & 0xFF00) | uint32_t(c >> 16 & 255);
  }
  static int32_t brightness(uint32_t c) {
    return int32_t(c >> 16 & 255) + int32_t(c >> 8 & 255) + int32_t(c & 255);
  }
  std::unique_ptr<CDIB> layer;
};

// Column 37 of 40 lies right of the level labels and of the grid's own labels.
TEST_F(AnalyserPixels, AnalyserCurvesFilledOutlinedSummedAndTheSecondaryColour) {
  TestGraph* g = known(40, 60);
  const int x = 37, h = 60;
  const double d1 = g->primary()[x], d2 = g->secondary()[x];
  const int y1 = int(std::ceil((h + 1) * (1 - d1))), y2 = int(std::ceil((h + 1) * (1 - d2)));
  ASSERT_LT(y1 + 2, y2);
  // Filled at full opacity: white from the primary's height, the blue secondary over it below its own.
  flags(g, displayWord(0, 0, 0, 0, 0, 0));
  CDIB& filled = drawn(g);
  EXPECT_EQ(rgb(filled, x, y1 + 1), 0xFFFFFFu);
  EXPECT_EQ(rgb(filled, x, y2 + 1), 0x1A5581u);
  EXPECT_EQ(rgb(filled, x, h - 1), 0x1A5581u);
  EXPECT_EQ(rgb(filled, x, y1 - 2), rgb(*g->getGridLayer(), x, y1 - 2));
  flags(g, displayWord(0, 0, 0, 0, 0, 0, true));
  EXPECT_EQ(rgb(drawn(g), x, y2 + 1), 0xFF0000u);
  // At 50 % the fill is half-way between the grid and white.
  flags(g, displayWord(0, 0, 0, 0, 2, 0));
  const int32_t under = brightness(rgb(*g->getGridLayer(), x, y1 + 1));
  EXPECT_NEAR(brightness(rgb(drawn(g), x, y1 + 1)), (under + 765) / 2, 4);
  // Summed: one white fill at the mean, no secondary.
  flags(g, displayWord(0, 0, 0, 0, 0, 0));
  g->setEditFlags(editWord(0, true));
  CDIB& summed = drawn(g);
  const int ym = int(std::ceil((h + 1) * (1 - 0.5 * (d1 + d2))));
  EXPECT_EQ(rgb(summed, x, ym + 1), 0xFFFFFFu);
  EXPECT_EQ(rgb(summed, x, h - 1), 0xFFFFFFu);
  EXPECT_EQ(rgb(summed, x, ym - 2), rgb(*g->getGridLayer(), x, ym - 2));
  // Outlined (at opacity 1 whatever "Opacity" says): the brightest pixel of the column sits on the
  // primary's line, nothing is filled below the secondary's.
  g->setEditFlags(0);
  flags(g, displayWord(0, 0, 0, 0, 3, 1));
  CDIB& outlined = drawn(g);
  int brightest = 0;
  for (int y = 0; y < h; ++y)
    if (brightness(rgb(outlined, x, y)) > brightness(rgb(outlined, x, brightest))) brightest = y;
  EXPECT_NEAR(brightest, (h + 1) * (1 - d1), 1.5);
  EXPECT_EQ(rgb(outlined, x, y2 + 8), rgb(*g->getGridLayer(), x, y2 + 8));
}

TEST_F(AnalyserPixels, OctaveBarsAndBrightness) {
  TestGraph* g = known(40, 60);
  const int h = 60;
  g->setEditFlags(editWord(0));  // saturation 1
  // Over two octaves a third-octave bar is 6.7 columns wide.
  g->setZoom({1000, 4000});
  const analyser::HueScale hue = analyser::hueScale(1000, 4000, 22050, 40);
  g->setAnalyserType(1);
  CDIB& bars = drawn(g);
  const double t = std::log(2.0) * 40 / (std::log(4.0) * 3);
  const double centre = t / 2 + 3 * t;
  const double level = std::max(g->primary()[std::size_t(centre)], g->primary()[std::size_t(centre) + 1]);
  EXPECT_EQ(rgb(bars, int(centre), h - 2), hsv(hue.hueAt(centre), 1.0, 1.0));
  EXPECT_EQ(rgb(bars, int(centre), int((h + 1) * (1 - level)) + 2), hsv(hue.hueAt(centre), 1.0, 1.0));
  EXPECT_EQ(rgb(bars, int(centre), int((h + 1) * (1 - level)) - 2),
            rgb(*g->getGridLayer(), int(centre), int((h + 1) * (1 - level)) - 2));
  // Twelfth-octave bars are a quarter as wide: the centre column's neighbour 2 columns on is another bar.
  g->setAnalyserType(2);
  CDIB& narrow = drawn(g);
  const double t12 = t / 4;
  const double c12 = t12 / 2 + 10 * t12;
  EXPECT_EQ(rgb(narrow, int(c12), h - 2), hsv(hue.hueAt(c12), 1.0, 1.0));

  // Brightness bars: the whole height; brightness/analyser: from the primary's height down.
  g->setZoom({10, 22050});
  const analyser::HueScale full = analyser::hueScale(10, 22050, 22050, 40);
  const int x = 35;
  g->primary()[x] = 0.6;
  g->setAnalyserType(4);
  CDIB& bright = drawn(g);
  EXPECT_EQ(rgb(bright, x, 10), hsv(full.hueAt(x), 1.0, 0.6));
  EXPECT_EQ(rgb(bright, x, h - 1), hsv(full.hueAt(x), 1.0, 0.6));
  g->setEditFlags(editWord(3));  // saturation 0: grey
  EXPECT_EQ(rgb(drawn(g), x, 10), hsv(0, 0, 0.6));
  g->setEditFlags(editWord(0));
  g->setAnalyserType(5);
  CDIB& half = drawn(g);
  EXPECT_EQ(rgb(half, x, 30), hsv(full.hueAt(x), 1.0, 0.6));
  EXPECT_EQ(rgb(half, x, 10), rgb(*g->getGridLayer(), x, 10));
}

TEST_F(AnalyserPixels, TheSpectrographScrollsEvenWhileFrozen) {
  // 514 rows: every history row is two pixel rows.
  TestGraph* g = known(40, 514);
  g->setEditFlags(editWord(0));
  g->setAnalyserType(3);
  const analyser::HueScale hue = analyser::hueScale(10, 22050, 22050, 40);
  const int x = 35;
  CDIB& first = drawn(g);
  const uint32_t newest = hsv(hue.hueAt(x), 1.0, g->primary()[x]);
  EXPECT_EQ(rgb(first, x, 0), newest);
  EXPECT_EQ(rgb(first, x, 1), newest);
  EXPECT_EQ(rgb(first, x, 2), 0u);  // rows not yet written are black
  EXPECT_EQ(rgb(first, x, 300), 0u);
  EXPECT_EQ(g->getSpectrogramRow(), 1);
  g->primary()[x] = 0.0;
  CDIB& second = drawn(g);
  EXPECT_EQ(rgb(second, x, 0), 0u);      // the new frame
  EXPECT_EQ(rgb(second, x, 2), newest);  // the first one, a row down
  EXPECT_EQ(g->getSpectrogramRow(), 2);
  for (int i = 0; i < 254; ++i) drawn(g);
  EXPECT_EQ(g->getSpectrogramRow(), 0);    // the row index wraps at 256
  EXPECT_EQ(rgb(*layer, x, 510), newest);  // the oldest row, at the bottom
}

// The spectrograph keeps colours between frames; its pixels stay those of the line primitive drawn from the
// history with hsvToRgb, through new saturations and zooms and the history's clearing when the graph is
// sized again. At 75 % opacity the history rows that share a pixel row blend in turn.
TEST_F(AnalyserPixels, TheSpectrographIsTheLinePrimitiveOverItsHistoryFrameByFrame) {
  TestGraph* g = known(90, 150);
  g->setDisplayFlags(displayWord(0, 0, 0, 0, 1));
  g->setAnalyserType(3);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto frame = [&](const char* step, double saturation) {
    std::vector<double>& levels = g->primary();
    for (std::size_t j = 0; j < levels.size(); ++j) levels[j] = j < 3 ? 0.0 : unit(random);
    CDIB& drawn = this->drawn(g);
    CDIB reference(drawn.width(), drawn.height(), 0);
    const CDIB& grid = *g->getGridLayer();
    std::copy(grid.pixels(), grid.pixels() + grid.stride() * grid.height(), reference.pixels());
    const int32_t columns = g->getPlotWidth(), h = g->getPlotHeight();
    const analyser::HueScale hue =
        analyser::hueScale(g->getZoom().low, g->getZoom().high, g->getMaximumFrequency(), columns);
    const std::vector<double>& history = g->getSpectrographHistory();
    const int32_t newest = (g->getSpectrogramRow() + 255) % 256;
    for (int32_t r = 0; r < 256; ++r) {
      const std::size_t row = std::size_t((newest - r + 256) % 256);
      for (int32_t j = 0; j < columns; ++j) {
        const int32_t c =
            hsvToRgb(hue.hueAt(j), saturation, history[row * std::size_t(columns) + std::size_t(j)]);
        reference.drawThickVerticalLine(float(j) + 0.5f, float(double(r) * h / 257.0),
                                        float(double(r + 1) * h / 257.0), 1.0f, c & 255, c >> 8 & 255,
                                        c >> 16 & 255, 0.75f);
      }
    }
    g->drawAnalyserLabels(&reference, h);
    EXPECT_TRUE(std::equal(reference.pixels(), reference.pixels() + reference.stride() * reference.height(),
                           drawn.pixels()))
        << step;
  };
  g->setEditFlags(editWord(1));
  for (int i = 0; i < 3; ++i) frame("written", 0.66);
  g->setEditFlags(editWord(0));
  frame("new saturation", 1.0);
  g->setZoom({100, 8000});
  frame("new zoom", 1.0);
  g->setDisplayFlags(displayWord(0, 0, 0, 0, 1));  // sizes the graph again: the history is cleared
  frame("history cleared", 1.0);
  frame("written after the clearing", 1.0);
}

// After a display type's first frame nothing is allocated, not even when the spectrograph's colours are
// all made again for new hues.
TEST_F(AnalyserPixels, EveryDisplayTypeDrawsWithoutAllocatingAfterItsFirstFrame) {
  TestGraph* g = known(90, 150);
  g->setDisplayFlags(displayWord(0, 0, 0, 0, 1, 2));
  CDIB& layer = drawn(g);
  const auto counted = [&] { return testsupport::allocationsDuring([&] { g->drawAnalyser(&layer); }); };
  for (int32_t type = 0; type < 6; ++type) {
    g->setAnalyserType(type);
    g->freeze(type % 2 == 0);  // the spectrum computed in some
    g->drawAnalyser(&layer);
    EXPECT_EQ(counted(), 0) << type;
  }
  g->setAnalyserType(3);
  g->setEditFlags(editWord(2));
  g->setZoom({50, 5000});
  EXPECT_EQ(counted(), 0) << "new hues";
}

TEST_F(AnalyserPixels, LevelLabelsOnEveryGridRowButTheLast) {
  TestGraph* g = known(60, 400);
  g->setRangeIndex(5);  // 36 dB: 13 grid rows
  redraw(g);
  g->setAnalyserType(4);
  for (double& d : g->primary()) d = 0.0;  // black behind the labels
  const int32_t n = g->getDbGridLines();
  ASSERT_EQ(n, 13);
  CDIB& l = drawn(g);
  // Runs of rows holding label pixels: one per label.
  int runs = 0, first = -1;
  bool inRun = false;
  for (int y = 0; y < 400; ++y) {
    bool any = false;
    for (int x = 0; x < 40; ++x) any = any || rgb(l, x, y) != 0;
    if (any && first < 0) first = y;
    if (any && !inRun) ++runs;
    inRun = any;
  }
  EXPECT_EQ(runs, n - 1);
  EXPECT_GE(first, 2);
  // The label colour (red 87, green 133, blue 166) at the glyphs' full coverage.
  uint32_t brightest = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 40; ++x)
      if (brightness(rgb(l, x, y)) > brightness(brightest)) brightest = rgb(l, x, y);
  EXPECT_NEAR(int(brightest >> 16), 87, 2);
  EXPECT_NEAR(int(brightest >> 8 & 255), 133, 2);
  EXPECT_NEAR(int(brightest & 255), 166, 2);
}

}  // namespace
