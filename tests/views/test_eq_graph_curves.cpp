// The response graph's curves, totals and handles, against references of their own: the analog
// magnitudes of the bands, products and sums of their responses, an impulse rendered through the effect,
// and the pixels of fills, outlines, total lines and handles. Also: nothing allocated in the curve pass,
// and band values no effect should hold drawn without harm.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/CountingNew.h"
#include "support/EditorHarness.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphCurves.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::KitHarness;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kTypePeak = 1, kTypeHighPass = 2, kTypeLowShelf = 3, kTypeHighShelf = 4, kTypeLowPass = 5,
                  kTypeNotch = 6;
constexpr uint32_t kDisplayOutline = 1u << 3;
constexpr uint32_t kDisplayBandNumbers = 1u << 30;
// Bits 1 and 2 are one two-bit field, not two flags: 1 leaves the totals, 2 the bands, and 3,
// written 3u << 1 further down, the handles alone.
constexpr uint32_t kDisplayTotalsOnly = 1u << 1;
constexpr uint32_t kDisplayBandsOnly = 2u << 1;
constexpr uint32_t kEditLargerHandles = 1u << 11;

// ---- Arithmetic

TEST(CurveArithmetic, LevelsRowsAndFillEnds) {
  // The level is 10·log10(power), so a power of 4 (magnitude 2) reads 6.02 dB and 0.5 reads -3.01.
  // Results are held to ±200 dB: 1e-30 would be -300 and becomes -200. Zero, negative and NaN
  // powers, which have no usable logarithm, take the floor too.
  const struct {
    double power, dB;
  } levels[] = {{1, 0},        {4, 20 * std::log10(2.0)},
                {0, -200},     {kNaN, -200},
                {-1, -200},    {1e-30, -200},
                {kInf, 200},   {1e30, 200},
                {0.5, -3.0103}};
  for (const auto& row : levels) EXPECT_NEAR(curveLevel(row.power), row.dB, 1e-4) << row.power;

  // A row is (0.5 - fraction)·h held to 0..h, so 0.25 of 200 rows gives 50, and NaN lands on the
  // bottom. A fill end differs from it just where the row reaches an edge: 0 becomes 0.5 and 200
  // becomes 199.5, while 0.4999 gives 0.02 and stays there.
  const struct {
    double fraction;
    int32_t h;
    double row, fill;
  } rows[] = {
      {0, 200, 100, 100},      {0.25, 200, 50, 50},       {-0.25, 200, 150, 150},  {0.5, 200, 0, 0.5},
      {-0.5, 200, 200, 199.5}, {3, 200, 0, 0.5},          {-1e9, 200, 200, 199.5}, {kNaN, 200, 200, 199.5},
      {kInf, 200, 0, 0.5},     {0.4999, 200, 0.02, 0.02}, {0, 1, 0.5, 0.5},
  };
  for (const auto& row : rows) {
    EXPECT_NEAR(curveRow(row.fraction, row.h), row.row, 1e-9) << row.fraction;
    EXPECT_NEAR(fillEndRow(row.fraction, row.h), row.fill, 1e-9) << row.fraction;
  }
}

TEST(CurveArithmetic, TheResponseIsTheProductQuotientWithTheZeroRuleWhereTheDenominatorVanishes) {
  // (s² + 1) / (s² + 1) and (s² + 2) / (s² + 1) at f = 1: undamped poles on the axis.
  AnalogPrototype p = AnalogPrototype::unity();
  // The six numbers are the s², s and constant coefficients of the numerator, then those of the
  // denominator. At f = 1, s² is -1, so both polynomials are 0 and the expected answer is 1 rather
  // than the NaN of 0 / 0.
  p.sections[0] = {1, 0, 1, 1, 0, 1};
  EXPECT_EQ(curveResponse(p, 1.0), std::complex<double>(1.0));
  // Now the numerator is -1 + 2 = 1 over a denominator of 0. The rule answers 0 instead of
  // infinity, which the level below turns into the -200 dB floor.
  p.sections[0] = {1, 0, 2, 1, 0, 1};
  EXPECT_EQ(curveResponse(p, 1.0), std::complex<double>(0.0));
  EXPECT_EQ(curveLevel(std::norm(curveResponse(p, 1.0))), -200.0);
  // Elsewhere it is N / D of the three section forms, and its magnitude is analogMagnitude's.
  p.count = 3;
  p.sections[0] = {0.5, 0.3, 2.0, 1.0, 0.7, 1.5};  // second order
  // In the six-number layout the trailing zeros leave a common factor s: s(s + 0.2) / s(s + 3). It
  // cancels for f > 0, so this has to match the first-order form, and the next section's 2s² / 4s²
  // has to match 1/2.
  p.sections[1] = {1.0, 0.2, 0.0, 1.0, 3.0, 0.0};  // first order: (s + 0.2) / (s + 3)
  p.sections[2] = {2.0, 0.0, 0.0, 4.0, 0.0, 0.0};  // a constant 1/2
  for (double f : {0.1, 1.0, 2.5, 40.0}) {
    const std::complex<double> s(0.0, f);
    // The response is written out by hand here so that phase is checked as well; the comparison
    // with analogMagnitude covers the absolute value alone.
    const std::complex<double> expected =
        (0.5 * s * s + 0.3 * s + 2.0) / (s * s + 0.7 * s + 1.5) * (s + 0.2) / (s + 3.0) * 0.5;
    const std::complex<double> got = curveResponse(p, f);
    EXPECT_NEAR(std::abs(got - expected), 0.0, 1e-14) << f;
    EXPECT_NEAR(std::abs(got), analogMagnitude(p.sections, p.count, f), 1e-14) << f;
  }
}

TEST(CurveArithmetic, HandlePositionsByTypeGainScaleAndZoom) {
  // The full zoom contains 1 kHz. The narrow one exists for the rows whose frequency lies below,
  // on or above its ends, where x must be held to 0 or to w - 1.
  const ZoomRange full{10, 22050}, narrow{200, 6400};
  const int32_t w = 600, h = 200;
  const double mid1k = columnOfFrequency(1000, full, w);
  // The input holds type, gain, scale in dB, frequency and magnitude. Gain times scale is the
  // level in dB: for the first row 0.5 · 18 = 9, and (0.5 - 9 / 36) · 200 = 50. Shelves put y at
  // that full gain, high-pass and low-pass at mid-height, peaks and notches on the curve. curveY
  // comes from the magnitude for every type, so a shelf of 36 dB in a ±12 dB range has y 0 but
  // curveY 100.
  const struct {
    const char* what;
    HandleInput in;
    ZoomRange zoom;
    double range;
    double x, y, curveY;
  } table[] = {
      {"peak on its curve", {kTypePeak, 0.5, 18, 1000, std::pow(10, 9 / 20.0)}, full, 18, mid1k, 50, 50},
      {"cut peak", {kTypePeak, -0.5, 18, 1000, std::pow(10, -9 / 20.0)}, full, 18, mid1k, 150, 150},
      {"low shelf at full gain",
       {kTypeLowShelf, 2 / 3.0, 18, 1000, 2.0},
       full,
       18,
       mid1k,
       h / 6.0,
       (0.5 - 20 * std::log10(2.0) / 36) * h},
      {"negative scale mirrors",
       {kTypeHighShelf, 2 / 3.0, -18, 1000, 0.5},
       full,
       18,
       mid1k,
       h * 5 / 6.0,
       (0.5 + 20 * std::log10(2.0) / 36) * h},
      {"shelf beyond the range", {kTypeLowShelf, 1, 36, 1000, 1}, full, 12, mid1k, 0, 100},
      {"high-pass at mid-height",
       {kTypeHighPass, 1, 18, 1000, M_SQRT1_2},
       full,
       18,
       mid1k,
       100,
       (0.5 - 20 * std::log10(M_SQRT1_2) / 36) * h},
      {"low-pass at mid-height (odd rows)", {kTypeLowPass, 0, 18, 1000, 1}, full, 6, mid1k, 100, 100.5},
      {"notch floored at -120 dB", {kTypeNotch, 0, 18, 1000, 0}, full, 36, mid1k, 200, 200},
      {"left of the zoom: x 0", {kTypePeak, 0, 18, 50, 1}, narrow, 18, 0, 100, 100},
      {"at zoom high: the last column", {kTypePeak, 0, 18, 6400, 1}, narrow, 18, w - 1, 100, 100},
      {"right of the zoom", {kTypePeak, 0, 18, 20000, 1}, narrow, 18, w - 1, 100, 100},
      {"NaN frequency and magnitude", {kTypePeak, 0, 18, kNaN, kNaN}, full, 18, 0, 200, 200},
      {"NaN gain on a shelf", {kTypeLowShelf, kNaN, 18, 1000, 1}, full, 18, mid1k, 200, 100},
      {"scale 0", {kTypeLowShelf, 1, 0, 1000, 1}, full, 3, mid1k, 100, 100},
  };
  for (const auto& row : table) {
    // The row's text selects the height: a name containing "odd" is tested with 201 rows. There
    // the handle sits at the whole-number half, 100, while the curve's 0 dB row is 100.5. Renaming
    // that row changes what it tests.
    const int32_t height = std::string(row.what).find("odd") != std::string::npos ? 201 : h;
    const HandlePoint p = handlePositionOf(row.in, row.zoom, row.range, w, height);
    EXPECT_NEAR(p.x, row.x, 1e-9) << row.what;
    EXPECT_NEAR(p.y, row.y, 1e-9) << row.what;
    // Handle and curve point share one x exactly, which keeps the stem between them vertical.
    EXPECT_EQ(p.curveX, p.x) << row.what;
    EXPECT_NEAR(p.curveY, row.curveY, 1e-9) << row.what;
  }
}

TEST(CurveArithmetic, TheColumnSegmentPathMatchesDrawThickLineToOneLevel) {
  const int32_t w = 12, h = 90;
  CDIB general(w, h, 0), column(w, h, 0);
  int compared = 0;
  // Rising segments start near row 75 and falling ones near row 10, so that even -61 and 40 stay
  // inside the 90 rows. Clipping is left to the second half of the test.
  for (double dy : {0.0, 0.01, 0.3, 1.0, 2.5, 7.0, 40.0, -0.2, -3.0, -61.0})
    for (double dx : {1.0, 0.6})
      for (double ox : {0.0, 0.25, 0.5, 0.73})
        for (double oy : {0.0, 0.25, 0.5, 0.9})
          for (float width : {1.0f, 2.0f})
            for (float opacity : {0.5f, 1.0f}) {
              // Both layers start from the same uneven background. Since 7 and 4 share no factor,
              // neighbouring pixels and channels differ, and a blend that reads the wrong byte
              // shows up.
              for (CDIB* layer : {&general, &column})
                for (int32_t i = 0; i < w * h * 4; ++i) layer->pixels()[i] = uint8_t(40 + i % 7);
              const float x1 = float(4.5 + ox), y1 = float(dy < 0 ? 75 + oy : 10 + oy);
              const float x2 = float(x1 + dx), y2 = float(y1 + dy);
              general.drawThickLine(x1, y1, x2, y2, width, 250, 120, 30, opacity);
              drawColumnSegment(column, x1, y1, x2, y2, width, 250, 120, 30, opacity);
              // All four bytes of a pixel are compared, and one level of rounding is allowed
              // between the two ways of computing coverage.
              for (int32_t i = 0; i < w * h * 4; ++i)
                ASSERT_LE(std::abs(int(general.pixels()[i]) - int(column.pixels()[i])), 1)
                    << "dy " << dy << " dx " << dx << " offsets " << ox << ", " << oy << " width " << width
                    << " at " << (i / 4) % w << ", " << i / 4 / w;
              ++compared;
            }
  // 1280 combinations; a loop that was cut short or left early would fail here instead of passing
  // with less tested.
  EXPECT_EQ(compared, 10 * 2 * 4 * 4 * 2 * 2);
  // Edges and bad input: clipped at the layer's sides, nothing drawn for non-finite points.
  for (int32_t i = 0; i < w * h * 4; ++i) general.pixels()[i] = column.pixels()[i] = 0;
  // A steep segment half outside the left side and beyond both top and bottom; the pair at x 11.5
  // does the same at the right side of the 12 columns.
  drawColumnSegment(column, -0.5f, -3.0f, 0.5f, 200.0f, 2.0f, 255, 255, 255, 1.0f);
  general.drawThickLine(-0.5f, -3.0f, 0.5f, 200.0f, 2.0f, 255, 255, 255, 1.0f);
  // This call has no counterpart on the other layer, so a single pixel drawn for the NaN point
  // would show up as a difference in the final comparison.
  drawColumnSegment(column, float(kNaN), 1.0f, 2.0f, 3.0f, 1.0f, 255, 255, 255, 1.0f);
  // Ends at ±1e30 do not fit an int32_t, so the rows must be clipped before they are converted to
  // integers; the visible part still has to be drawn.
  drawColumnSegment(column, 3.5f, -1e30f, 4.5f, 1e30f, 1.0f, 9, 9, 9, 1.0f);
  general.drawThickLine(3.5f, -1e30f, 4.5f, 1e30f, 1.0f, 9, 9, 9, 1.0f);
  drawColumnSegment(column, 11.5f, 3.0f, 12.5f, 50.0f, 1.0f, 255, 255, 255, 1.0f);
  general.drawThickLine(11.5f, 3.0f, 12.5f, 50.0f, 1.0f, 255, 255, 255, 1.0f);
  for (int32_t i = 0; i < w * h * 4; ++i)
    ASSERT_LE(std::abs(int(general.pixels()[i]) - int(column.pixels()[i])), 1) << i;
}

TEST(CurveArithmetic, TheColumnFillIsDrawThickVerticalLinePixelForPixel) {
  const int32_t w = 6, h = 40;
  CDIB general(w, h, 0), column(w, h, 0);
  // The ends include spans wholly above the layer, spans past its bottom and pairs with top below
  // bottom, such as 20 and 6. Columns -1 and 6 lie just outside the six that exist.
  for (double top : {-3.0, 0.0, 0.25, 5.5, 7.9, 20.0})
    for (double bottom : {-1.0, 0.5, 6.0, 19.3, 39.5, 40.0, 55.0})
      for (float opacity : {0.25f, 0.37f, 1.0f})
        for (int32_t j : {-1, 0, 3, 5, 6}) {
          for (CDIB* layer : {&general, &column})
            for (int32_t i = 0; i < w * h * 4; ++i) layer->pixels()[i] = uint8_t(30 + i % 11);
          // A line one pixel wide centred on j + 0.5 covers column j and no other, which is why
          // the fill must match it byte for byte, without the one-level tolerance of the segment
          // test.
          general.drawThickVerticalLine(float(j + 0.5), float(top), float(bottom), 1.0f, 200, 90, 10,
                                        opacity);
          fillColumnSpan(column, j, float(top), float(bottom), 200, 90, 10, opacity);
          for (int32_t i = 0; i < w * h * 4; ++i)
            ASSERT_EQ(general.pixels()[i], column.pixels()[i]) << top << ".." << bottom << " column " << j;
        }
}

// ---- The view over a real effect

// The brightest channel of a frame pixel, and its channels.
int level(uint32_t argb) { return std::max({int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255)}); }
int redOf(uint32_t argb) { return int(argb >> 16 & 255); }
int greenOf(uint32_t argb) { return int(argb >> 8 & 255); }
int blueOf(uint32_t argb) { return int(argb & 255); }

// Drives a real EQGraph through the effect's parameters. A test sets bands, calls redraw() and
// then reads either the graph's caches or painted pixels; readings taken before redraw() still
// show the previous state.
class CurvesTest : public ::testing::Test {
 protected:
  // The frame is 20 pixels larger than the plot each way, leaving a margin of 10 around it. at()
  // adds that offset back, so the tests work in plot coordinates.
  void mount(int32_t width = 600, int32_t height = 200) {
    kit = &harness.viewFrame(width + 20, height + 20);
    rect = CRect(10, 10, 10 + width, 10 + height);
    graph = kit->add(new EQGraph(rect, kGUIEQGraph, &kit->listener(), &fx, getBitmap(101), getBitmap(102)));
    // One pure colour for all 32 bands lets the tests tell things apart by channel: green or blue
    // in a pixel must come from a total, a bypassed tint or a handle's number. The low byte of
    // these values is red, unlike in the argb pixels read back.
    for (int32_t b = 0; b < 32; ++b) harness.viewHooks()->colours[std::size_t(b)] = 0x0000FF;  // red
  }
  void SetUp() override { mount(); }

  // setParameter takes the normalised value, so the value in units is converted first. Calling
  // fx.setParameter directly skips this, which the test with bad values relies on.
  void setUnits(int32_t index, double units) {
    fx.setParameter(index, fx.PlugBase::valueToNormalised(index, float(units)));
  }
  // State 2 is active, 1 bypassed and 0 absent. Group g is the bit 0x80 >> g, so 0x80 is group 0,
  // 0x40 group 1, 0x20 group 2, and 255 selects all eight. Designated initialisers must follow the
  // order of declaration, hence .q before .groups in the tests.
  struct Band {
    int32_t state = 2, type = kTypePeak;
    double gain = 0, hz = 1000, q = 1;
    int32_t groups = 255, subtype = 1;
    double shift = 0, slope = 18;
  };
  // Writes all nine fields, so a field the caller leaves out goes back to its default in Band and
  // nothing remains from an earlier setting of the same band.
  void setBand(int32_t b, const Band& band) {
    setUnits(bandParam(b, kBandState), band.state);
    setUnits(bandParam(b, kBandGroups), band.groups);
    setUnits(bandParam(b, kBandType), band.type);
    setUnits(bandParam(b, kBandSubtype), band.subtype);
    setUnits(bandParam(b, kBandGain), band.gain);
    setUnits(bandParam(b, kBandFrequency), band.hz);
    setUnits(bandParam(b, kBandQ), band.q);
    setUnits(bandParam(b, kBandShift), band.shift);
    setUnits(bandParam(b, kBandSlope), band.slope);
  }
  // The order matters: updateDsp brings the filters up to the parameters, invalid marks the view
  // for painting, and pump runs the paint that refreshes the caches and the frame.
  void redraw() {
    fx.updateDsp(true);
    graph->invalid();
    kit->pump();
  }
  // The filter's own frequency of a band (what the graph evaluates it at).
  double filterFrequency(int32_t b) {
    Plug::BandShape shape;
    fx.getBandShape(b, true, shape);
    return shape.frequency;
  }
  uint32_t at(double x, double y) { return kit->pixel(rect.left + CCoord(x), rect.top + CCoord(y)); }
  // Gain value of a gain in dB at the default scale of 18 dB.
  static double gainOf(double dB) { return dB / 18.0; }

  // The harness must be declared before fx, because members are initialised in order of
  // declaration and fx is a reference obtained from it.
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  testsupport::HarnessEffect& fx = harness.addEffect();
  KitHarness* kit = nullptr;
  CRect rect;
  EQGraph* graph = nullptr;
};

TEST_F(CurvesTest, APeakOnAColumnReadsItsCentreGainAndTwoPeaksMultiplyOrAdd) {
  setBand(0, {.gain = 2 / 3.0, .hz = 1000});
  // The frequency is read back from the filter after the update instead of being taken as 1000: it
  // has passed through a normalised float and need not return exactly, and the peak has to fall on
  // the column to within the tolerances below.
  fx.updateDsp(true);
  // Column 0 is zoom low exactly: put it on the filter's frequency.
  graph->setZoom({filterFrequency(0), 22050});
  redraw();
  // 2/3 of the 18 dB scale is 12 dB. This checks the absolute value; the next line checks against
  // the filter's own analogue magnitude far more tightly.
  EXPECT_NEAR(graph->getGraphTotalCache()[0], 12.0, 0.005);
  EXPECT_NEAR(graph->getGraphTotalCache()[0],
              20 * std::log10(fx.getBandFilter(0, 0)->getAnalogMagnitude(filterFrequency(0), true)), 1e-9);

  // 6.02 dB is a magnitude of exactly 2, which separates the arrangements clearly: in series 2 · 2
  // = 4 reads 12.04 dB, in parallel the sum is 3 and reads 9.54 dB.
  const double twice = 20 * std::log10(2.0);
  setBand(0, {.gain = gainOf(twice), .hz = 1000});
  setBand(1, {.gain = gainOf(twice), .hz = 1000});
  redraw();
  EXPECT_NEAR(graph->getGraphTotalCache()[0], 12.04, 0.005);
  setUnits(kParallel, 1);  // "Peaks Parallel": 1 + (2 − 1) + (2 − 1)
  redraw();
  EXPECT_NEAR(graph->getGraphTotalCache()[0], 20 * std::log10(3.0), 1e-6);
  EXPECT_NEAR(graph->getGraphTotalCache()[0], 9.54, 0.005);
}

// Renders an impulse through the effect (both channels) and answers |H| at f of channel 0.
double renderedMagnitude(Plug& plug, double hz, double rate) {
  const int frames = 16384, block = 512;
  std::vector<float> silence(block, 0.0f), out0(block), out1(block);
  for (int i = 0; i < 16; ++i) {  // ramps settle
    float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {out0.data(), out1.data()};
    plug.processReplacing(in, out, block);
  }
  std::complex<double> sum = 0;
  std::vector<float> impulse(block, 0.0f);
  // The response to a single 1 is the impulse response h[n], and the sum of h[n]·e^(-iωn) is the
  // response at that frequency. Only the first block carries the impulse; the others let the tail
  // ring out.
  impulse[0] = 1.0f;
  for (int at = 0; at < frames; at += block) {
    float* in[2] = {at == 0 ? impulse.data() : silence.data(), at == 0 ? impulse.data() : silence.data()};
    float* out[2] = {out0.data(), out1.data()};
    plug.processReplacing(in, out, block);
    // The phase uses at + n, the sample's position since the impulse, so it runs on across blocks.
    // Using n alone would restart it every 512 samples.
    for (int n = 0; n < block; ++n)
      sum += double(out0[std::size_t(n)]) * std::polar(1.0, -2.0 * M_PI * hz * double(at + n) / rate);
  }
  return std::abs(sum);
}

TEST_F(CurvesTest, PictureAndSoundAgreeAtOneKilohertzInBothArrangements) {
  fx.setSampleRate(48000.0f);
  fx.resume();
  setUnits(kMode, 0);
  const double twice = 20 * std::log10(2.0);
  setBand(0, {.gain = gainOf(twice), .hz = 1000, .q = 1.5});
  setBand(1, {.gain = gainOf(-4), .hz = 700, .q = 0.8});
  setBand(2, {.type = kTypeLowShelf, .gain = gainOf(5), .hz = 3000});
  // Column 0 evaluates the low end of the zoom, so this puts 1 kHz exactly at index 0 of the
  // total.
  graph->setZoom({1000, 24000});
  for (int32_t arrangement : {0, 1, 2}) {
    SCOPED_TRACE(arrangement);
    setUnits(kParallel, arrangement);
    redraw();
    // Stops the test if the zoom was adjusted, since index 0 would then belong to another
    // frequency than the rendered one.
    ASSERT_EQ(graph->getZoom().low, 1000.0);
    const double sound = 20 * std::log10(renderedMagnitude(fx, 1000.0, 48000.0));
    // The graph draws analogue magnitudes while the effect runs sampled filters and the render is
    // cut after 16384 frames, so the two agree to 0.05 dB rather than to rounding.
    EXPECT_NEAR(graph->getGraphTotalCache()[0], sound, 0.05);
  }
}

TEST_F(CurvesTest, SerialBandsOfEveryTypeSumToTheirAnalogMagnitudesAtEveryColumn) {
  // The fixed seed repeats the same bands on every run with a given standard library, so a failing
  // round can be reproduced.
  std::mt19937 random(40);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  graph->setZoom({20, 20000});
  for (int round = 0; round < 12; ++round) {
    for (int32_t b = 0; b < 32; ++b) {
      Band band;
      // Bands 0 to 5 are active, 6 to 9 are bypassed or absent at random and the rest are absent.
      // The inactive ones still get random shapes, so one that leaked into the total would be
      // noticed.
      band.state = b < 6 ? 2 : b < 10 ? int32_t(random() % 2) : 0;
      band.type = 1 + int32_t(random() % 6);
      band.subtype = 1 + int32_t(random() % 12);
      band.gain = 2 * unit(random) - 1;
      // Spread evenly over the octaves from 20 Hz to 20 kHz; the Q below runs from 0.2 to 10 in
      // the same way.
      band.hz = 20 * std::pow(1000.0, unit(random));
      band.q = 0.2 * std::pow(50.0, unit(random));
      band.shift = 200 * unit(random) - 100;
      band.slope = 6 * (1 + int32_t(random() % 8));
      setBand(b, band);
    }
    redraw();
    const int32_t w = graph->getPlotWidth();
    const std::size_t n = std::size_t(w);
    std::vector<double> hz(n), sum(n, 0.0), m(n);
    for (int32_t j = 0; j < w; ++j) hz[std::size_t(j)] = frequencyOfColumn(j, graph->getZoom(), w);
    for (int32_t b = 0; b < 32; ++b) {
      if (fx.getParameterValue(bandParam(b, kBandState)) != 2.0f) continue;
      // Responses in series multiply, so their levels in dB add. The reference sums the bands one
      // by one, at the same column frequencies that the graph uses.
      fx.getBandCurves(b, 0, hz.data(), w, true, {m.data()});
      for (int32_t j = 0; j < w; ++j) sum[std::size_t(j)] += 20 * std::log10(m[std::size_t(j)]);
    }
    int compared = 0;
    for (int32_t j = 0; j < w; ++j) {
      // The graph holds its total to ±200 dB while this plain sum runs on, down to minus infinity
      // at a notch's zero, so columns near the limits are skipped. Written as a negation, the test
      // also skips a NaN sum.
      if (!(sum[std::size_t(j)] > -190.0 && sum[std::size_t(j)] < 190.0)) continue;
      ++compared;
      ASSERT_NEAR(graph->getGraphTotalCache()[std::size_t(j)], sum[std::size_t(j)], 1e-9)
          << "round " << round << " column " << j;
    }
    // More than a quarter of the columns must have been compared, so that the skipping above
    // cannot leave a round with next to nothing checked.
    EXPECT_GT(compared, w / 4);
  }
}

TEST_F(CurvesTest, NoBandActiveDrawsAFlatWhiteTotalAtMidHeight) {
  redraw();
  const int32_t h = graph->getPlotHeight();
  ASSERT_EQ(h, 200);
  for (int32_t j = 0; j < graph->getPlotWidth(); ++j) {
    ASSERT_EQ(graph->getGraphTotalCache()[std::size_t(j)], 0.0) << j;
    ASSERT_EQ(graph->getTotalCurveCache()[std::size_t(j)], 100.0) << j;
  }
  // Each segment of the total covers the columns j − 1 to j: the last column keeps the grid.
  for (int32_t j : {0, 100, 333, 598}) {
    // The total is two pixels wide and centred on 100.0, so it fills rows 99 and 100 completely;
    // rows 97 and 102 must stay black.
    EXPECT_EQ(at(j, 99) & 0xFFFFFF, 0xFFFFFFu) << j;
    EXPECT_EQ(at(j, 100) & 0xFFFFFF, 0xFFFFFFu) << j;
    EXPECT_EQ(level(at(j, 97)), 0) << j;
    EXPECT_EQ(level(at(j, 102)), 0) << j;
  }
  // With the analyser on, "Hides EQ" leaves the curves out; without it they stay.
  graph->setAnalyserOn(true);
  redraw();
  EXPECT_EQ(at(100, 99) & 0xFFFFFF, 0xFFFFFFu);
  graph->setDisplayFlags(1u << 0);
  redraw();
  EXPECT_EQ(level(at(100, 99)), 0);
  graph->setAnalyserOn(false);
  redraw();
  EXPECT_EQ(at(100, 99) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CurvesTest, ABoostedPeakIsFilledAndOutlinedInItsColourUnderTheWhiteTotal) {
  graph->setRangeIndex(3);  // 18 dB
  setBand(0, {.gain = gainOf(9), .hz = 1000, .q = 2});
  redraw();
  double x = 0, y = 0;
  graph->getHandlePosition(0, x, y);
  EXPECT_NEAR(y, 50, 0.01);  // +9 dB of ±18 dB
  // Fill: red between the peak and 0 dB, a little left of the handle and clear of the disc; none below.
  const int32_t column = int32_t(x) - 40;
  // With a single active band the total is that band's curve, so its row is also the upper edge of
  // the fill.
  const double top = graph->getTotalCurveCache()[std::size_t(column)];
  const uint32_t fill = at(column, (top + 100) / 2 + 3);
  EXPECT_EQ(redOf(fill), 63);  // 25 % of 255
  EXPECT_EQ(greenOf(fill), 0);
  EXPECT_EQ(blueOf(fill), 0);
  EXPECT_EQ(level(at(column, 140)), 0);
  // Outlined only: the fill goes, the curve stays.
  graph->setDisplayFlags(kDisplayOutline);
  redraw();
  EXPECT_EQ(level(at(column, (top + 100) / 2 + 3)), 0);
  // Totals only: no band colour at all; bands only: no white.
  graph->setDisplayFlags(kDisplayTotalsOnly);
  redraw();
  EXPECT_EQ(at(column, (top + 100) / 2 + 3) & 0xFFFFFF, 0u);
  graph->setDisplayFlags(kDisplayBandsOnly);
  redraw();
  EXPECT_EQ(redOf(at(column, (top + 100) / 2 + 3)), 63);
  // A white total would bring green into this pixel, far from the peak near 0 dB; the red band
  // colour has none.
  EXPECT_EQ(greenOf(at(column - 150, 99)), 0);
  kit->writePng("views/eq_graph_curves_peak.png");

  // The hovered band's fill: a quarter of the panel's opacity more, which a wheel edit raises to 1.
  graph->setDisplayFlags(0);
  graph->setHoverBand(0);
  redraw();
  // Hovering alone changes nothing yet: the panel's opacity is still 0, so the fill stays at a
  // quarter.
  EXPECT_EQ(redOf(at(x, 90)), 63);
  EXPECT_TRUE(graph->onWheel(CPoint(rect.left + CCoord(x), rect.top + 90), 1.0f, 0));
  redraw();
  // The opacity is now 0.25 + 0.25 · 1 = 0.5, and half of 255 reads 127.
  EXPECT_EQ(redOf(at(x, 90)), 127);  // 50 % of 255
  graph->trackHover(CPoint(0, 0), 0);
  EXPECT_TRUE(kit->gesturesBalanced());
}

TEST_F(CurvesTest, ABypassedBandShowsAGreyHalfTransparentHandleAndNoCurveAndStateZeroNothing) {
  graph->setRangeIndex(3);
  setBand(0, {.state = 1, .gain = gainOf(9), .hz = 1000, .q = 2});
  redraw();
  double x = 0, y = 0;
  graph->getHandlePosition(0, x, y);
  EXPECT_NEAR(y, 50, 0.01);
  for (double value : graph->getGraphTotalCache()) ASSERT_EQ(value, 0.0);
  // The disc's centre: the tint (255 + 384) / 4 = 159 and 384 / 4 = 96 at half opacity over black.
  const uint32_t centre = at(x, y + 2);
  // Half opacity over black scales the channels alike, so their ratio still shows the tint
  // whatever the exact opacity is; the last check of the three then proves that it is below full.
  EXPECT_NEAR(double(redOf(centre)) / greenOf(centre), 159.0 / 96.0, 0.05);
  EXPECT_EQ(greenOf(centre), blueOf(centre));
  EXPECT_LT(redOf(centre), 159);  // half transparent
  // No fill, no outline and no stem between the handle and 0 dB.
  for (int32_t row = 60; row < 98; ++row) ASSERT_EQ(level(at(x, row)), 0) << row;
  for (int32_t row = 60; row < 98; ++row) ASSERT_EQ(level(at(x - 30, row)), 0) << row;

  setBand(0, {.state = 0, .gain = gainOf(9), .hz = 1000, .q = 2});
  redraw();
  // The position comes from the bypassed case above; the rows now start at 30, so they also cover
  // the place where the disc was.
  EXPECT_EQ(level(at(x, y)), 0);
  for (int32_t row = 30; row < 98; ++row) ASSERT_EQ(level(at(x, row)), 0) << row;
}

TEST_F(CurvesTest, AShelfHandleSitsAtItsFullGainWithAStemToItsCurveAndANegativeScaleMirrorsIt) {
  graph->setRangeIndex(3);  // 18 dB
  for (double scale : {18.0, -18.0}) {
    SCOPED_TRACE(scale);
    setUnits(kScale, scale);
    setBand(0, {.type = kTypeLowShelf, .gain = 2 / 3.0, .hz = 1000, .q = 0.707});
    redraw();
    EXPECT_EQ(graph->getRange(), 18.0f);
    double x = 0, y = 0, cx = 0, cy = 0;
    graph->getHandlePosition(0, x, y, &cx, &cy);
    const double magnitude = fx.getBandFilter(0, 0)->getAnalogMagnitude(filterFrequency(0), true);
    // The gain stays 2/3 and the scale alone changes sign: +12 dB gives (0.5 - 12 / 36) · 200 =
    // 33.3 and -12 dB gives 166.7.
    EXPECT_NEAR(y, scale > 0 ? 200 / 6.0 : 1000 / 6.0, 1e-4);  // ±12 dB of ±18 dB
    EXPECT_EQ(cx, x);
    EXPECT_NEAR(cy, (0.5 - 20 * std::log10(magnitude) / 36) * 200, 1e-6);
    EXPECT_GT(std::fabs(cy - y), 10);  // the shelf is part of the way there at its frequency
    // The stem: the band colour on the handle's column between the disc and the curve (one pixel wide
    // at x, so over two columns).
    const double between = scale > 0 ? y + 9 : y - 9;
    EXPECT_GE(redOf(at(x - 0.5, between)) + redOf(at(x + 0.5, between)), 254);
    EXPECT_EQ(greenOf(at(x, between)), 0);
    // Beside it, only the fill.
    EXPECT_LT(redOf(at(x + 3, between)), 100);
  }
}

TEST_F(CurvesTest, ANotchExactlyOnAColumnDrawsAtTheFloorClipped) {
  graph->setDisplayFlags(1u << 4);  // "Handles" Hide: the notch's disc would reach below the plot
  // A Q of 4 makes the notch narrow, so the zoom must start on the filter's own frequency for
  // column 0 to meet the exact zero of the response.
  setBand(0, {.type = kTypeNotch, .hz = 1000, .q = 4});
  fx.updateDsp(true);
  graph->setZoom({filterFrequency(0), 22050});
  redraw();
  EXPECT_EQ(graph->getGraphTotalCache()[0], -200.0);
  EXPECT_EQ(graph->getTotalCurveCache()[0], 200.0);
  // The fill reaches the bottom row half a pixel inside; nothing spills into the rows below the plot.
  EXPECT_GT(redOf(at(0, 199)), 0);
  const CDIB* layer = graph->getCompositeLayer();
  // Starts at 201 because the two-pixel total centred on 200.0 covers row 200 as well.
  for (int32_t row = 201; row < layer->height(); ++row)
    for (int32_t column = 0; column < 10; ++column) ASSERT_EQ(layer->pixelAt(column, row)[2], 0) << row;
}

TEST_F(CurvesTest, WithGroupAOffAndGroupBTwoOnlyGroupBBandsDrawAndTheirTotalIsBlue) {
  graph->setRangeIndex(3);
  graph->setGroupA(-1);
  graph->setGroupB(2);
  // 0x80 >> 2 is 0x20, so this band belongs to group 2, the one that B shows; the next one has
  // group 0 alone and must vanish entirely, handle included.
  setBand(0, {.gain = gainOf(9), .hz = 300, .q = 2, .groups = 0x20});    // group 2
  setBand(1, {.gain = gainOf(-9), .hz = 5000, .q = 2, .groups = 0x80});  // group 0 only
  redraw();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  graph->getHandlePosition(0, x0, y0);
  graph->getHandlePosition(1, x1, y1);
  // The blue total through band 0's peak; at band 1 it stays flat, with no handle and no fill.
  const double peakRow = graph->getTotalCurveCache()[std::size_t(x0)];
  EXPECT_NEAR(peakRow, 50, 1);
  EXPECT_NEAR(graph->getTotalCurveCache()[std::size_t(x1)], 100, 0.5);
  // Sixty columns left of the peak the line is clear of the handle's disc, so the colour read is
  // the total's over a little red fill.
  const uint32_t total = at(x0 - 60, graph->getTotalCurveCache()[std::size_t(x0 - 60)]);
  EXPECT_GT(blueOf(total), 200);
  EXPECT_GT(blueOf(total), redOf(total));
  EXPECT_EQ(greenOf(total), 0);
  EXPECT_EQ(level(at(x1, y1)), 0);
  EXPECT_EQ(level(at(x1, 120)), 0);
  // The mask drops the blue channel: the flat blue total may cross this pixel, but a white one
  // would leave red and green behind.
  EXPECT_EQ(level(at(x1, 99) & 0xFFFF00), 0);  // no white anywhere
}

TEST_F(CurvesTest, HandlesGrowWhenLargerHoveredOrSelectedAndCarryTheirNumberInTheInverseColour) {
  constexpr uint32_t kDisplayOff = 3u << 1;  // handles alone
  setBand(4, {.hz = 1000});
  const auto extent = [&] {  // the lit columns of the disc's middle row
    redraw();
    double x = 0, y = 0;
    graph->getHandlePosition(4, x, y);
    int32_t lit = 0;
    // The scan reaches 14 columns to each side, beyond the 12 that the largest handle needs with
    // its ring.
    for (int32_t dx = -14; dx <= 14; ++dx) lit += level(at(x + dx, y)) > 0 ? 1 : 0;
    return lit;
  };
  // The disc and its ring, (radius - 2) / 2 wide on the rim.
  const auto expected = [](double r) { return 2 * (r + (r - 2) / 4) + 1; };
  graph->setDisplayFlags(kDisplayOff);
  const int32_t normal = extent();
  // A radius of 6 gives 2 · (6 + 1) + 1 = 15 lit columns, 8 gives 20 and 10 gives 25. The steps
  // exceed the tolerance of 1, so a wrong radius cannot pass for its neighbour.
  EXPECT_NEAR(normal, expected(6), 1);
  graph->setEditFlags(kEditLargerHandles);
  EXPECT_NEAR(extent(), expected(8), 1);
  graph->setHoverBand(4);
  EXPECT_NEAR(extent(), expected(10), 1);
  graph->setHoverBand(-1);
  graph->setSelectionMask(1u << 4);
  EXPECT_NEAR(extent(), expected(10), 1);
  graph->setEditFlags(0);
  graph->setSelectionMask(0);
  EXPECT_EQ(extent(), normal);
  graph->setDisplayFlags(kDisplayOff | 1u << 4);  // "Handles" Hide
  EXPECT_EQ(extent(), 0);

  // "5" in cyan (the inverse of red) over the red disc.
  graph->setDisplayFlags(kDisplayOff | kDisplayBandNumbers);
  redraw();
  double x = 0, y = 0;
  graph->getHandlePosition(4, x, y);
  int cyan = 0;
  for (int32_t dy = -4; dy <= 7; ++dy)
    for (int32_t dx = -4; dx <= 4; ++dx) {
      const uint32_t p = at(x + dx, y + dy);
      // The limits are loose because smoothed glyph edges mix cyan with the red disc; the count
      // below asks for a few clear pixels, not for a shape.
      if (greenOf(p) > 150 && blueOf(p) > 150 && redOf(p) < 100) ++cyan;
    }
  EXPECT_GT(cyan, 3);
  kit->writePng("views/eq_graph_curves_numbers.png");
}

TEST_F(CurvesTest, AParallelPeakRoutedAwayFromChannelZeroStillCountsAsParallel) {
  setUnits(kParallel, 1);
  const double twice = 20 * std::log10(2.0);
  graph->setGroupA(1);
  const auto totalWith = [&](int32_t groupOneMask) {
    // The mask holds one bit per channel: 3 sends group 1 to both, 2 to the right channel alone,
    // which bypasses the filters of channel 0.
    fx.setGroupMask(1, groupOneMask);
    setBand(0, {.gain = gainOf(twice), .hz = 1000, .groups = 0x40});
    setBand(1, {.gain = gainOf(twice), .hz = 1000, .groups = 0x40});
    fx.updateDsp(true);
    graph->setZoom({filterFrequency(0), 22050});
    redraw();
    return graph->getGraphTotalCache()[0];
  };
  const double everywhere = totalWith(3);
  EXPECT_NEAR(everywhere, 20 * std::log10(3.0), 1e-6);
  EXPECT_EQ(fx.getBandFilter(0, 0)->getBypass(), 0);
  const double rightOnly = totalWith(2);
  EXPECT_EQ(fx.getBandFilter(0, 0)->getBypass(), 1);
  // The graph must treat the peaks as parallel from their settings, not from whether channel 0's
  // filter runs. Multiplied as serial bands they would read 12.04 dB instead of 9.54.
  EXPECT_NEAR(rightOnly, everywhere, 1e-9);
}

TEST_F(CurvesTest, TheCurvePassAllocatesNothing) {
  graph->setDisplayFlags(kDisplayBandNumbers);
  // Mixes all six types, gains of both signs and centres from 30 Hz to about 14 kHz. Every third
  // band is in group 1 alone, so the second total set below differs from the first.
  for (int32_t b = 0; b < 32; ++b)
    setBand(b, {.type = 1 + b % 6,
                .gain = 0.6 * std::sin(b),
                .hz = 30 * std::pow(1.22, b),
                .groups = b % 3 == 0 ? 0x40 : 0xFF});
  graph->setGroupB(1);
  graph->setHoverBand(3);
  // One full paint comes first, so that anything set up on first use is in place before counting.
  // drawCurves is then called directly, which keeps the frame's own painting out of the count.
  redraw();
  EXPECT_EQ(testsupport::allocationsDuring([&] { graph->drawCurves(graph->getCompositeLayer()); }), 0);
}

TEST_F(CurvesTest, BandValuesNoEffectShouldHoldDrawWithoutHarm) {
  graph->setDisplayFlags(kDisplayBandNumbers);
  graph->setZoom({10, 22050});
  // Two-digit numbers at the top-left corner, shelves at full boost on 10 Hz.
  for (int32_t b = 9; b < 32; ++b) setBand(b, {.type = kTypeLowShelf, .gain = 1, .hz = 10});
  const float bad[] = {NAN, INFINITY, -INFINITY, -1.0f, 7.5f, 1e30f};
  for (float value : bad)
    for (int32_t field : {kBandState, kBandGroups, kBandType, kBandGain, kBandFrequency, kBandQ, kBandShift})
      for (int32_t b : {0, 1}) {
        // Restoring a good band first means that one field at a time is bad; otherwise an earlier
        // bad value could hide the effect of the next. The raw value then goes in without
        // conversion, far outside 0..1 for most of the list.
        setBand(b, {.hz = 1000});
        fx.setParameter(bandParam(b, field), value);
        redraw();
      }
  for (double scale : {0.0, -36.0, 36.0}) {
    setUnits(kScale, scale);
    // Group numbers run past both ends of the valid 0 to 7, and -1 turns a total off. With a at 0
    // both totals are drawn, otherwise B is off, so -1 leaves neither.
    for (int32_t a : {-1, 0, 2, 5, 7, 8, 1000}) {
      graph->setGroupA(a);
      graph->setGroupB(a == 0 ? 3 : -1);
      redraw();
      double x = 0, y = 0, cx = 0, cy = 0;
      for (int32_t b = 0; b < 32; ++b) {
        graph->getHandlePosition(b, x, y, &cx, &cy);
        // Comparisons with NaN are false, so stating the allowed ranges positively makes a NaN
        // position fail too; the check of the totals below works the same way. The rows include
        // 200, the bottom edge, but x must stay below 600.
        ASSERT_TRUE(x >= 0 && x < 600 && y >= 0 && y <= 200 && cy >= 0 && cy <= 200) << b;
      }
    }
  }
  for (double value : graph->getGraphTotalCache()) ASSERT_TRUE(value >= -200.0 && value <= 200.0);
}

}  // namespace
