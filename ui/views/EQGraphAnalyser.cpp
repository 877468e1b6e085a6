// The frequency-response graph's spectrum analyser: its sources, the spectrum of each, and the six display
// types drawn behind the curves.
//
// Another instance's ring is copied while the instance registry's lock holds that instance listed, so an
// instance being destroyed on another thread waits for a copy in progress and the next frame finds it
// gone (lock order: the registry's, then the instance's own frame lock).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/InstanceRegistry.h"
#include "core/Plug.h"
#include "dsp/FFT.h"
#include "dsp/Windows.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/views/AnalyserSpectrum.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"

using namespace VSTGUI;
using namespace eqgraph;

namespace {

// Shape parameter of the Kaiser window that computeSourceSpectrum applies to each frame before the
// transform.
constexpr double kKaiserBeta = 12.0;
// Codes are split by this number: the remainder is the item within an instance, and the quotient
// picks the instance. A code of 515 gives 515 / 256 - 1 = 1, so index 1 among the other instances,
// with item 515 % 256 = 3.
constexpr int32_t kOwnItems = 256;

// The preference fields the analyser reads.
int32_t field(uint32_t word, int32_t shift, uint32_t mask) { return int32_t((word >> shift) & mask); }
// A mask of 3 keeps two bits, so these indices stay in 0..3. The shift must match the position at
// which the preference word stores the field.
int32_t opacityIndex(uint32_t display) { return field(display, 7, 3); }
int32_t rangeIndex(uint32_t display) { return field(display, 9, 3); }
int32_t tiltIndex(uint32_t display) { return field(display, 13, 3); }
int32_t smoothingIndex(uint32_t display) { return field(display, 15, 3); }
bool whiteRed(uint32_t display) { return field(display, 17, 1) != 0; }
int32_t displayIndex(uint32_t display) { return field(display, 25, 3); }
int32_t topIndex(uint32_t display) { return field(display, 28, 3); }
bool summedCurves(uint32_t edit) { return field(edit, 2, 3) == 1; }
int32_t saturationIndex(uint32_t edit) { return field(edit, 15, 3); }

// Display modes of the curves: 0 draws only fills, 1 only outlines, and any other value draws
// both.
constexpr int32_t kFilled = 0, kOutlined = 1;

// The secondary curve's colour by "Colour".
struct Rgb {
  int32_t red, green, blue;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSecondaryBlue{26, 85, 129};
constexpr Rgb kSecondaryRed{255, 0, 0};
constexpr uint32_t kLabelColour = 0xA68557;  // red 87, green 133, blue 166

// Splits a packed colour with red in the lowest byte, the reverse of colourWord, so 0xA68557 gives
// 87, 133, 166.
Rgb rgbOf(int32_t colour) { return {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255}; }

// Folds all negative codes into -1, so that -1 alone stands for no source and dropVanishedSources
// can test for it by equality.
AnalyserSourceCode normalisedCode(AnalyserSourceCode code) { return code < -1 ? -1 : code; }

}  // namespace

// ---- Sources --------------------------------------------------------------------------------------------

namespace {

// The instance a code names: this one up to 255, else the n-th other instance (null past the list or for
// a listed instance that is not an equaliser).
Plug* resolveSource(Plug* self, AnalyserSourceCode code) {
  // Negative codes also resolve to this instance. Readers must therefore look at the code as well
  // as the pointer, as readSourceSamples does.
  if (code < kOwnItems) return self;
  PlugBase* other = instanceRegistry().otherInstance(self, code / kOwnItems - 1);
  return dynamic_cast<Plug*>(other);
}

}  // namespace

// Code and pointer are set together, because dropVanishedSources and readSourceSamples judge them
// as a pair.
void EQGraph::setPrimarySource(AnalyserSourceCode code) {
  primarySource = normalisedCode(code);
  primaryInstance = resolveSource(effect, primarySource);
}

void EQGraph::setSecondarySource(AnalyserSourceCode code) {
  secondarySource = normalisedCode(code);
  secondaryInstance = resolveSource(effect, secondarySource);
}

void EQGraph::setAnalyserType(int32_t type) { analyserType = type; }

// Turns a source that has left the registry, or whose pointer is null, into "none", and returns
// whether a secondary source remains selected. The counter goes up once per call, whether or not a
// source was dropped.
bool EQGraph::dropVanishedSources() {
  ++sourceDrops;
  const auto drop = [this](AnalyserSourceCode& code, Plug*& instance) {
    if (code < kOwnItems) return;
    // The pointer is null if the code did not resolve to an equaliser, or if readSourceSamples
    // found the instance gone. In both cases the code still names it until this resets it to -1.
    if (instance == nullptr || !instanceRegistry().isLiveInstance(effect, instance)) {
      instance = nullptr;
      code = -1;
    }
  };
  drop(primarySource, primaryInstance);
  drop(secondarySource, secondaryInstance);
  return secondarySource != -1;
}

// ---- The spectrum ---------------------------------------------------------------------------------------

void EQGraph::readSourceSamples(AnalyserSourceCode code, Plug*& instance) {
  double* frame = analyserFrame.data();
  // The frame is shared by both sources, so it is cleared first. An absent source or an item out
  // of range then gives silence, not the samples of the source read before.
  std::fill(frame, frame + analyser::kFrameLength, 0.0);
  if (code < 0 || instance == nullptr) return;
  const int32_t item = code % kOwnItems;
  Plug* source = instance;
  const auto copy = [&] {
    // This instance offers its channels after and before the equaliser, another only after it.
    const int32_t channels = source->getNumChannels();
    // With two channels, this instance has items 0 to 3 and another instance has 0 and 1. Higher
    // items copy nothing.
    const int32_t items = code < kOwnItems ? 2 * channels : channels;
    if (item < items) source->getAnalyserSamples(frame, analyser::kFrameLength, item % 16);
  };
  if (code < kOwnItems) {
    copy();
  } else if (!instanceRegistry().runWhileListed(source, copy)) {
    // The pointer is passed by reference, so this clears the graph's own member and later frames
    // return early at the null test above.
    instance = nullptr;
  }
}

// Turns one source's samples into one level per column: window, transform, tilted bin levels,
// column values, decay, smoothing. The display vector is both input and output, since it holds the
// previous frame's levels that the decay starts from.
void EQGraph::computeSourceSpectrum(AnalyserSourceCode code, Plug*& instance, std::vector<double>& display) {
  readSourceSamples(code, instance);
  double* frame = analyserFrame.data();
  applyKaiserWindow(frame, kKaiserBeta);
  realFft8192(frame, fftIndexTable.data(), fftTwiddleTable.data());

  // maximumFrequency is half the sample rate, so 24000 gives a rate of 48000.
  const double fs = 2.0 * double(maximumFrequency);
  const double binHz = fs / analyser::kFrameLength;
  const double tilt = analyser::tiltDbPerOctave(tiltIndex(displayFlags));
  // The offsets depend only on the tilt and the bin spacing, so they are rebuilt when either
  // changes. Exact comparison is enough, as the same settings compute the same values.
  if (analyserTiltOffsets.empty() || tilt != analyserTiltFor || binHz != analyserBinHzFor) {
    analyserTiltOffsets.resize(analyser::kBinCount);
    for (int32_t k = 0; k < analyser::kBinCount; ++k)
      analyserTiltOffsets[std::size_t(k)] = analyser::tiltOffset(k, binHz, tilt);
    analyserTiltFor = tilt;
    analyserBinHzFor = binHz;
  }
  double* v = analyserBinLevels.data();
  const float* offsets = analyserTiltOffsets.data();
  // realFft8192 leaves the DC value in a[0] and the value at half the rate in a[1].
  v[0] = analyser::binLevel(analyser::binMagnitude(frame[0], 0.0), analyserTop, analyserRange, offsets[0]);
  // Bin k takes its two parts from frame[2k] and frame[2k + 1], so bin 3 reads elements 6 and 7.
  // The loop starts at 1 because element 1 does not belong to bin 0.
  for (int32_t k = 1; k < analyser::kBinCount; ++k)
    v[k] = analyser::binLevel(analyser::binMagnitude(frame[2 * k], frame[2 * k + 1]), analyserTop,
                              analyserRange, offsets[k]);

  const int32_t columns = int32_t(display.size());
  const double binsPerHz = analyser::kFrameLength / fs;
  double* held = analyserUnsmoothed.data();
  // Neighbouring columns share an edge: each end becomes the next start. Bins are thus covered
  // without gaps, and each edge is computed once.
  double start = analyser::columnBin(0, columns, zoomLow, zoomHigh, binsPerHz);
  for (int32_t i = 0; i < columns; ++i) {
    const double end = analyser::columnBin(i + 1, columns, zoomLow, zoomHigh, binsPerHz);
    const double c = analyser::columnValue(v, start, end);
    // The held value goes to a separate buffer, because smoothing needs unsmoothed neighbours. The
    // decay itself works from the last frame's smoothed level in display.
    held[i] = analyser::peakHold(display[std::size_t(i)], analyserDecay, c);
    start = end;
  }
  const int32_t halfWidth = analyser::smoothingHalfWidth(smoothingIndex(displayFlags));
  analyser::smoothColumns(held, display.data(), columns, halfWidth);
  // The running sum may stray an ulp past the ends of 0..1.
  if (halfWidth > 1)
    for (double& d : display) d = std::clamp(d, 0.0, 1.0);
}

// Refreshes both level vectors, which must have the same non-zero size. A maximumFrequency of zero
// would make the bin spacing zero and the bins per hertz infinite, so it is refused and the old
// levels stay.
void EQGraph::computeSpectrum() {
  const std::size_t columns = analyserLevels1.size();
  if (columns == 0 || analyserLevels2.size() != columns || maximumFrequency <= 0.0f) return;
  analyserFrame.resize(analyser::kFrameLength);
  analyserBinLevels.resize(analyser::kBinCount);
  analyserUnsmoothed.resize(columns);
  // The two calls must run one after the other, since they share the frame, bin and unsmoothed
  // buffers.
  computeSourceSpectrum(primarySource, primaryInstance, analyserLevels1);
  computeSourceSpectrum(secondarySource, secondaryInstance, analyserLevels2);
}

// Converts a stored level back to decibels, with 1 at the top of the range and 0 at its bottom.
// With a top of 0 and a range of 60, a level of 0.75 gives -15. A column outside the vector reads
// as the bottom.
double EQGraph::analyserLevelAt(int32_t source, int32_t column) const {
  const std::vector<double>& display = source == 0 ? analyserLevels1 : analyserLevels2;
  const double a = column >= 0 && std::size_t(column) < display.size() ? display[std::size_t(column)] : 0.0;
  return analyserTop - (1.0 - a) * analyserRange;
}

// ---- Drawing --------------------------------------------------------------------------------------------
//
// Every fill is a set of vertical lines of width 1, one per column; they are filled row by row
// (CDIB::fillColumnSpans and fillColumnBand, the same pixels as the line primitive) since a column walk
// crosses a cache line at every pixel.

void EQGraph::prepareColumnScratch(int32_t columns, double saturation) {
  // A negative column count becomes zero here, before the conversion to an unsigned size could
  // make it huge.
  const std::size_t n = std::size_t(std::max(columns, 0));
  analyserSpanTops.resize(n);
  analyserSpanBottoms.resize(n);
  analyserSpanColours.resize(n);
  analyserHueFactors.resize(3 * n);
  const analyser::HueScale hue = analyser::hueScale(zoomLow, zoomHigh, maximumFrequency, columns);
  // Hue and saturation depend only on the column, so their factors are worked out once per draw.
  // columnColour then needs just the value for each colour, which helps most in the spectrograph.
  for (std::size_t j = 0; j < n; ++j) {
    const HsvFactors k = hsvFactors(hue.hueAt(double(j)), saturation);
    analyserHueFactors[3 * j] = k.red;
    analyserHueFactors[3 * j + 1] = k.green;
    analyserHueFactors[3 * j + 2] = k.blue;
  }
}

namespace {

// Column j's colour at a value, from its hue factors.
int32_t columnColour(const std::vector<double>& factors, int32_t j, double value) {
  const std::size_t i = 3 * std::size_t(j);
  return hsvToRgb(HsvFactors{factors[i], factors[i + 1], factors[i + 2]}, value);
}

int32_t colourWord(const Rgb& c) { return c.red | c.green << 8 | c.blue << 16; }

}  // namespace

void EQGraph::drawAnalyser(CDIB* layer) {
  // Range and top must be set before computeSpectrum, which scales the bin levels by them.
  analyserRange = analyser::rangeDb(rangeIndex(displayFlags));
  analyserTop = analyser::topDb(topIndex(displayFlags));
  // The spectrum is computed before the layer is tested, so the levels keep moving even without a
  // layer to draw on. When frozen, the last levels are drawn again.
  if (!analyserFrozen) computeSpectrum();
  if (layer == nullptr || layer->pixels() == nullptr) return;
  analyserOpacity = analyser::opacity(opacityIndex(displayFlags));
  const double saturation = analyser::saturation(saturationIndex(editFlags));
  // The level vector and the plot may differ in width, and the smaller bounds every index below.
  const int32_t columns = std::min(plotWidth, int32_t(analyserLevels1.size()));
  const int32_t h = plotHeight;
  prepareColumnScratch(columns, saturation);

  switch (analyserType) {
    case 0:
      drawAnalyserCurves(layer, columns, h);
      break;
    case 1:
    case 2:
      drawOctaveBars(layer, columns, h, analyserType == 1 ? 3 : 12, saturation);
      break;
    case 3:
      drawSpectrograph(layer, columns, h);
      break;
    // Each column is a band of full height whose brightness alone shows the level.
    case 4:
      for (int32_t j = 0; j < columns; ++j)
        analyserSpanColours[std::size_t(j)] =
            columnColour(analyserHueFactors, j, std::clamp(analyserLevels1[std::size_t(j)], 0.0, 1.0));
      layer->fillColumnBand(0.0f, float(h), analyserSpanColours.data(), columns, analyserOpacity);
      break;
    case 5:
      for (int32_t j = 0; j < columns; ++j) {
        const double d = std::clamp(analyserLevels1[std::size_t(j)], 0.0, 1.0);
        analyserSpanColours[std::size_t(j)] = columnColour(analyserHueFactors, j, d);
        // With h = 99, a level of 1 starts at row 0 and 0.5 starts at row 50. A level of 0 gives
        // 100, which is past the bottom at 99.
        analyserSpanTops[std::size_t(j)] = float((h + 1) * (1.0 - d));
        analyserSpanBottoms[std::size_t(j)] = float(h);
      }
      layer->fillColumnSpans(analyserSpanTops.data(), analyserSpanBottoms.data(), analyserSpanColours.data(),
                             columns, analyserOpacity);
      break;
    default:
      break;
  }
  // Labels come last so that they lie over the spectrum.
  drawAnalyserLabels(layer, h);
}

void EQGraph::drawAnalyserCurves(CDIB* layer, int32_t columns, int32_t h) {
  const bool summed = summedCurves(editFlags);
  const Rgb second = whiteRed(displayFlags) ? kSecondaryRed : kSecondaryBlue;
  const auto y = [h](double d) { return float(double(h + 1) * (1.0 - d)); };
  // In summed mode the primary curve is the mean of both sources, so levels 0.4 and 0.8 draw at
  // 0.6.
  const auto primaryAt = [&](int32_t i) {
    const double a = analyserLevels1[std::size_t(i)];
    return summed ? 0.5 * (a + analyserLevels2[std::size_t(i)]) : a;
  };
  const int32_t mode = displayIndex(displayFlags);
  if (mode != kOutlined) {
    // Each column's secondary fill lies over its primary one; columns do not overlap, so all the primary
    // fills and then all the secondary ones give the same pixels.
    std::fill(analyserSpanBottoms.begin(), analyserSpanBottoms.end(), float(h + 1));
    std::fill(analyserSpanColours.begin(), analyserSpanColours.end(), colourWord(kWhite));
    for (int32_t i = 0; i < columns; ++i) analyserSpanTops[std::size_t(i)] = y(primaryAt(i));
    layer->fillColumnSpans(analyserSpanTops.data(), analyserSpanBottoms.data(), analyserSpanColours.data(),
                           columns, analyserOpacity);
    // When summed, the secondary source is already part of the primary curve and gets no curve of
    // its own.
    if (!summed) {
      std::fill(analyserSpanColours.begin(), analyserSpanColours.end(), colourWord(second));
      for (int32_t i = 0; i < columns; ++i)
        analyserSpanTops[std::size_t(i)] = y(analyserLevels2[std::size_t(i)]);
      layer->fillColumnSpans(analyserSpanTops.data(), analyserSpanBottoms.data(), analyserSpanColours.data(),
                             columns, analyserOpacity);
    }
  }
  if (mode != kFilled) {
    // Outlines are drawn fully opaque, so this must follow the fills, which use the chosen
    // opacity. The member is set from the preferences again at the next drawAnalyser.
    analyserOpacity = 1.0f;
    // One column wide, so drawn by the column integration of the response curves' outlines.
    for (int32_t i = 1; i < columns; ++i) {
      // The segment joins the centres of columns i - 1 and i: for i = 1 it runs from 0.5 to 1.5.
      // That is why the loop starts at the second column.
      const float x0 = float(i) - 0.5f, x1 = float(i) + 0.5f;
      drawColumnSegment(*layer, x0, y(primaryAt(i - 1)), x1, y(primaryAt(i)), 1.0f, kWhite.red, kWhite.green,
                        kWhite.blue, analyserOpacity);
      if (!summed)
        drawColumnSegment(*layer, x0, y(analyserLevels2[std::size_t(i - 1)]), x1,
                          y(analyserLevels2[std::size_t(i)]), 1.0f, second.red, second.green, second.blue,
                          analyserOpacity);
    }
  }
}

void EQGraph::drawOctaveBars(CDIB* layer, int32_t columns, int32_t h, int32_t perOctave, double saturation) {
  const double span = std::log(zoomHigh / zoomLow);
  // Written as a negated test so that a NaN span is refused along with an empty or reversed zoom
  // range.
  if (!(span > 0.0) || columns < 1) return;
  // Width of one bar in columns. A zoom from 20 to 20480 Hz is ten octaves, so 1000 columns with 3
  // bars per octave give about 33.3 columns per bar.
  const double t = std::log(2.0) * columns / (span * perOctave);
  const analyser::HueScale hue = analyser::hueScale(zoomLow, zoomHigh, maximumFrequency, columns);
  const double last = double(columns - 1);
  for (double centre = t / 2.0; centre < last; centre += t) {
    // The level is the larger of the columns on either side of the centre, not the peak over the
    // whole bar. A centre of 16.67 looks at columns 16 and 17.
    const int32_t from = int32_t(std::floor(centre));
    const int32_t to = std::min(int32_t(std::ceil(centre)), columns - 1);
    double level = 0.0;
    for (int32_t j = from; j <= to; ++j) level = std::max(level, std::fabs(analyserLevels1[std::size_t(j)]));
    // The value is fixed at 1 because the bar's height already shows the level. The hue is taken
    // at the fractional centre, which the per-column factors do not hold.
    const Rgb c = rgbOf(hsvToRgb(hue.hueAt(centre), saturation, 1.0));
    layer->drawThickVerticalLine(float(centre), float(double(h + 1) * (1.0 - level)), float(h), float(t),
                                 c.red, c.green, c.blue, analyserOpacity);
  }
}

void EQGraph::colourSpectrographRow(std::size_t row, int32_t columns) {
  // Rows are spaced by the full level count, not by the columns drawn, so a narrower plot still
  // finds each row at its place.
  const std::size_t stride = analyserLevels1.size();
  const double* values = spectrographHistory.data() + row * stride;
  int32_t* colours = spectrographColours.data() + row * stride;
  // Column of the first non-zero value, or -1 if there is none. It is stored with its value so
  // that drawSpectrograph can notice a changed row by comparing one number.
  int32_t check = -1;
  for (int32_t j = 0; j < columns; ++j) {
    colours[j] = columnColour(analyserHueFactors, j, values[j]);
    if (check < 0 && values[j] != 0.0) check = j;
  }
  spectrographCheckColumn[row] = check;
  spectrographCheckValue[row] = check >= 0 ? values[check] : 0.0;
}

void EQGraph::drawSpectrograph(CDIB* layer, int32_t columns, int32_t h) {
  const std::size_t stride = analyserLevels1.size();
  constexpr std::size_t kRows = analyser::kSpectrographRows;
  // The history must already hold all rows. If it is too small, nothing is drawn and the row
  // position does not advance.
  if (spectrographHistory.size() < stride * kRows) return;
  std::copy(analyserLevels1.begin(), analyserLevels1.end(),
            spectrographHistory.begin() + std::ptrdiff_t(spectrogramRow * stride));
  // Each history row's colours are made once, not once per frame for 256 rows.
  if (spectrographColours.size() != stride * kRows || spectrographColoursHues != analyserHueFactors) {
    // A change of size or of any hue factor, as from zoom or saturation, makes all stored colours
    // stale, so every row is coloured again.
    spectrographColours.assign(stride * kRows, 0);
    spectrographColoursHues = analyserHueFactors;
    for (std::size_t row = 0; row < kRows; ++row) colourSpectrographRow(row, columns);
  } else {
    // The row just written is always recoloured. The others are recoloured only if their
    // remembered value no longer matches the history, and rows remembered as all zero are passed
    // over.
    colourSpectrographRow(spectrogramRow, columns);
    for (std::size_t row = 0; row < kRows; ++row) {
      const int32_t check = spectrographCheckColumn[row];
      if (check >= 0 && spectrographHistory[row * stride + std::size_t(check)] != spectrographCheckValue[row])
        colourSpectrographRow(row, columns);
    }
  }
  for (int32_t r = 0; r < analyser::kSpectrographRows; ++r) {
    // The newest row is at the top and older ones follow below. The mask wraps negative indices,
    // which needs a power of two as the row count: at position 2, r = 3 gives -1 & 255 = 255.
    const std::size_t row = std::size_t((spectrogramRow - r) & (analyser::kSpectrographRows - 1));
    // Edges are fractional, so a row need not be a whole number of pixels high. With h = 514 each
    // row is exactly two pixels.
    layer->fillColumnBand(float(double(r) * h / 257.0), float(double(r + 1) * h / 257.0),
                          spectrographColours.data() + row * stride, columns, analyserOpacity);
  }
  // The 8-bit type wraps from 255 to 0, in step with the 256 rows. One row is used per draw, even
  // while frozen, when the same levels are stored again.
  spectrogramRow = uint8_t(spectrogramRow + 1);
}

void EQGraph::drawAnalyserLabels(CDIB* layer, int32_t h) {
  const int32_t n = dbGridLines;
  if (font1 == nullptr) return;
  // The last grid line gets no label. With 7 lines, a range of 60 and a top of 0, the labels run
  // from 0 to -50 in steps of 10. Fewer than two lines skip the loop, so n - 1 is never zero in
  // the division.
  for (int32_t j = 0; j + 1 < n; ++j) {
    char text[24];
    std::snprintf(text, sizeof text, "%2.0fdB", -double(j) * analyserRange / double(n - 1) + analyserTop);
    font1->drawString(*layer, 4, analyser::labelRow(j, n, h), text, kLabelColour, 1.0f);
  }
}
