/*
 * Stores one band's settings, marks it dirty when one changes, and turns the settings into analog
 * sections on request. The setters share one compare-and-store helper. The analog queries build a
 * fresh prototype from the current settings at each call, so they need no earlier design, while
 * the digital curves are gathered from the virtual queries a derived class answers.
 */
#include "dsp/EQ.h"

#include <cmath>

#include "dsp/PassFamilies.h"
#include "dsp/PeakModels.h"
#include "dsp/ShelfModels.h"

namespace {

// NaN on either side is a change, so a band fed NaN is always redesigned. Returns whether it changed
// and marks the band dirty if so.
template <typename T>
bool storeIfChanged(T& stored, T value, bool& dirty) {
  // Written as a negated equality because NaN equals nothing, itself included. A change from 0.0
  // to -0.0 is stored but does not count as one.
  const bool changed = !(stored == value);
  stored = value;
  // Or-ed in, so an unchanged setting cannot wipe the mark an earlier one left.
  dirty |= changed;
  return changed;
}

}  // namespace

// A new band starts dirty and bypassed: its unforced prototype is unity until the bypass is
// lifted.
EQ::EQ()
    : type(kBandFlat),
      subtype(0),
      dirty(true),
      order(2),
      bypass(1),
      flat(0),
      frequency(1000.0f),
      gain(0.0f),
      q(0.707f),
      shift(0.5f),
      phase(1.0f),
      sampleRate(44100.0f),
      parallel(false),
      prototype(AnalogPrototype::unity()),
      prototypeChanged(true) {}

EQ::~EQ() = default;

// The state is reset even when the rate is the same as before. Since resetState is pure virtual
// here, this must not be called from the constructor of this class.
void EQ::setSampleRate(float hz) {
  storeIfChanged(sampleRate, hz, dirty);
  resetState();
}

void EQ::setBypass(int32_t value) { storeIfChanged(bypass, value, dirty); }
void EQ::setType(int32_t value) { storeIfChanged(type, value, dirty); }
void EQ::setSubtype(int32_t value) { storeIfChanged(subtype, value, dirty); }
void EQ::setOrder(int32_t value) { storeIfChanged(order, value, dirty); }
void EQ::setParallel(bool value) { storeIfChanged(parallel, value, dirty); }
bool EQ::setFrequency(float hz) { return storeIfChanged(frequency, hz, dirty); }
bool EQ::setGain(float dB) { return storeIfChanged(gain, dB, dirty); }
bool EQ::setQ(float value) { return storeIfChanged(q, value, dirty); }
bool EQ::setShift(float value) { return storeIfChanged(shift, value, dirty); }
bool EQ::setPhase(float value) { return storeIfChanged(phase, value, dirty); }

float EQ::getTrueQ() const {
  const int32_t t = type;
  const double qq = q;
  if (t != kBandPeak && t != kBandBandPass) return static_cast<float>(qq);
  // Dividing by 40 instead of 20 gives the square root of the linear gain: 12 dB gives about
  // 1.995. For kPeakEE a Q of 1 then becomes about 0.501, and at -12 dB about 1.995.
  double g = std::pow(10.0, static_cast<double>(gain) / 40.0);
  const int32_t sub = subtype;
  if (sub == kPeakEE) return static_cast<float>(qq / g);
  // The last argument is a level of 0.12 dB times the shift, below unity: a shift of 0.5 gives
  // 10^(-0.003), about 0.993.
  return static_cast<float>(peakQLaw(sub, g, qq, std::pow(10.0, -static_cast<double>(shift) * 0.12 / 20.0)));
}

// The flags are or-ed bits: a low pass of subtype 3 answers frequency, slope and Q, 0x2 + 0x10 +
// 0x4 = 0x16. The two shelves differ at subtype 4, where the low one shows the extra control and
// the high one Q.
BandControlFlags EQ::getControlFlags() const {
  const int32_t t = type;
  const int32_t sub = subtype;
  switch (t) {
    case kBandHighPass:
    case kBandLowPass: {
      BandControlFlags flags = kBandControlFrequency | kBandControlSlope;
      if (sub == 0 || sub == 3 || sub == 7 || sub == 8 || sub == 9) flags |= kBandControlQ;
      return flags;
    }
    case kBandLowShelf: {
      BandControlFlags flags = kBandControlGain | kBandControlFrequency;
      if (sub == 0) flags |= kBandControlQ | kBandControlExtra;
      if (sub == 4 || sub == 5) flags |= kBandControlExtra;
      return flags;
    }
    case kBandHighShelf: {
      BandControlFlags flags = kBandControlGain | kBandControlFrequency;
      if (sub == 0) flags |= kBandControlQ | kBandControlExtra;
      if (sub == 4) flags |= kBandControlQ;
      return flags;
    }
    case kBandPeak: {
      BandControlFlags flags = kBandControlGain | kBandControlFrequency | kBandControlQ;
      if (sub == 0 || sub == 11) flags |= kBandControlExtra;
      return flags;
    }
    case kBandNotch:
      return kBandControlFrequency | kBandControlQ;
    default:
      return kBandControlFrequency;
  }
}

// Labels exist for exactly the type and subtype pairs that get kBandControlExtra in
// getControlFlags; a change to one list needs the same change in the other.
const char* EQ::getExtraLabel() const {
  const int32_t t = type;
  const int32_t sub = subtype;
  if (t == kBandPeak && sub == 0) return "GAIN->Q";
  if (t == kBandPeak && sub == 11) return "SOFTEN";
  if ((t == kBandLowShelf || t == kBandHighShelf) && sub == 0) return "SHIFT";
  if (t == kBandLowShelf && sub == 5) return "BOOST";
  if (t == kBandLowShelf && sub == 4) return "CUT";
  return "";
}

void EQ::computePrototype(AnalogPrototype& out, bool force) const {
  // One reading of every setting, so that a view building a curve while another thread edits the band
  // works from a single set of values.
  const int32_t t = type;
  const int32_t sub = subtype;
  const int32_t ord = order;
  const double g = gain;
  const double qq = q;
  const double f = frequency;
  const double sh = shift;

  if (bypass != 0 && !force) {
    out = AnalogPrototype::unity();
    return;
  }

  AnalogSection sections[kMaxAnalogSections] = {AnalogSection::unity(), AnalogSection::unity(),
                                                AnalogSection::unity(), AnalogSection::unity()};
  int count = 1;
  switch (t) {
    case kBandFlat:
      break;
    case kBandHighPass:
    case kBandLowPass:
      count = buildPassPrototype(sections, t, sub, qq, ord, g);
      break;
    case kBandLowShelf:
    case kBandHighShelf:
      count = buildShelfPrototype(sections, t, sub, g, f, qq, sh);
      break;
    case kBandPeak:
    case kBandBandPass:
      count = buildPeakPrototype(sections, t, sub, g, qq, sh);
      break;
    case kBandNotch:
      // At unit frequency this is (s² + 1) / (s² + s/Q + 1): zero at s = j, and 1 far below and
      // far above it.
      sections[0] = {1.0, 0.0, 1.0, 1.0, 1.0 / qq, 1.0};
      break;
    case kBandAllPass:
      // The numerator is the denominator with its middle term negated, so the magnitude is 1 at
      // every frequency and only the phase turns.
      sections[0] = {1.0, -1.0 / qq, 1.0, 1.0, 1.0 / qq, 1.0};
      break;
    default:
      // An unknown type answers no sections at all, whereas a flat band keeps its one unity
      // section.
      count = 0;
      break;
  }

  // The sections are scaled only after they are built, by the frequency read at the top, so the
  // notch and all pass above can be written for unit frequency. Each section counts as two orders:
  // three sections pass 6.
  scaleSectionsToFrequency(2 * count, sections, f);
  out.count = count;
  for (int i = 0; i < count; ++i) out.sections[i] = sections[i];
}

// A curve of one point, so single queries and whole curves share the same arithmetic.
double EQ::getAnalogMagnitude(double hz, bool force) const {
  double magnitude = 1.0;
  getAnalogCurves(&hz, 1, force, &magnitude, nullptr);
  return magnitude;
}

double EQ::getAnalogPhase(double hz) const {
  double phase = 0.0;
  getAnalogCurves(&hz, 1, false, nullptr, &phase);
  return phase;
}

void EQ::getAnalogCurves(const double* hz, int count, bool force, double* magnitude, double* phase) const {
  AnalogPrototype p;
  computePrototype(p, force);
  for (int i = 0; i < count; ++i) {
    if (magnitude != nullptr) magnitude[i] = analogMagnitude(p.sections, p.count, hz[i]);
    if (phase != nullptr) phase[i] = analogPhase(p.sections, p.count, hz[i]);
  }
}

// The general path, with one virtual query per value; a realisation that can share work between
// frequencies overrides it, as DF1Cascade does.
void EQ::getDigitalCurves(const FrequencyGrid& grid, double* magnitude,
                          std::complex<double>* response) const {
  for (int i = 0; i < grid.count; ++i) {
    if (magnitude != nullptr) magnitude[i] = getDigitalMagnitude(grid.hz[i]);
    if (response != nullptr) {
      double re = 1.0, im = 0.0;
      getDigitalResponse(grid.hz[i], &re, &im);
      response[i] = {re, im};
    }
  }
}
