/*
 * Translates parameter values into the settings the DSP works with, and packs editor preferences
 * into words of bit flags. computeDspSettings does the main work: a pass over the bands resolves
 * type, gain and channels, a second stage turns solo, mute and listen masks into channel gains,
 * and the end picks the processing mode. Nothing here keeps state or takes a lock; results depend
 * on the arguments and on what the preference lookup passed in answers.
 */
#include "core/PlugDsp.h"

#include <cmath>

#include "dsp/EQ.h"

namespace {

// Both tables are indexed by the type value minus one, so 1 is a peak and 5 a low-pass. They must
// keep the same order.
constexpr std::int32_t kNormalTypes[6] = {kBandPeak,      kBandHighPass, kBandLowShelf,
                                          kBandHighShelf, kBandLowPass,  kBandNotch};
// A band that is listened to plays the range it changes: a peak or notch as a band-pass at its
// frequency, a shelf as the pass filter of its side, a pass filter as the opposite one (what it removes).
constexpr std::int32_t kListenTypes[6] = {kBandBandPass, kBandLowPass,  kBandLowPass,
                                          kBandHighPass, kBandHighPass, kBandBandPass};

// 2 and 5 are the high-pass and low-pass places of kNormalTypes.
bool isPassType(std::int32_t typeValue) { return typeValue == 2 || typeValue == 5; }

// Exponents of the kernel sizes; the tapers keep them in range, this keeps the shifts defined regardless.
std::int32_t exponent(std::int32_t v, std::int32_t most) { return v < 0 ? 0 : (v > most ? most : v); }

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The limit is 2^31, because
// casting a float of that size to a 32-bit integer is undefined.
std::int32_t truncated(float v) {
  // Values come from the tapers and are in range; a NaN from a broken table is 0, not undefined.
  if (!(std::fabs(v) < 2147483648.0f)) return 0;
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t mapBandType(std::int32_t typeValue, bool listening) {
  if (typeValue < 1 || typeValue > 6) return kBandFlat;
  return (listening ? kListenTypes : kNormalTypes)[typeValue - 1];
}

std::int32_t channelMaskOfGroups(std::int32_t groupsValue, std::int32_t numOutputs,
                                 const GroupMasks& groupMasks) {
  // With eight outputs, 256 becomes 255, which has all eight group bits set.
  std::int32_t g = groupsValue;
  // A full-scale value one past the eight group bits means every group. Below eight outputs 2^outputs is
  // itself a single group (64 is group 2 alone at six), so taking it as "all" there would move the band
  // onto the groups after it.
  if (numOutputs >= kMaxChannels && numOutputs < 31 && g == (1 << numOutputs)) g -= 1;
  // Group j sits at bit 7 - j, so group 0 is the highest bit. A value of 192 selects groups 0 and
  // 1; if their masks are 1 and 2, the result is 3. Groups at or beyond the output count are
  // ignored.
  std::int32_t mask = 0;
  for (std::int32_t j = 0; j < numOutputs && j < kMaxChannels; ++j)
    if (g & (1 << (7 - j))) mask |= groupMasks[static_cast<std::size_t>(j)];
  return mask;
}

std::int32_t orderOfSlope(std::int32_t typeValue, float slope) {
  // A pass filter gains one order per 6 of slope, so a slope of 24 gives order 4; other types are
  // fixed at 2.
  return isPassType(typeValue) ? truncated(slope / 6.0f) : 2;
}

float clampBandFrequency(double hz) {
  // The negated test also catches NaN, which ends up at 10 like any value that is too low.
  if (!(hz >= 10.0)) return 10.0f;
  return hz > 22000.0 ? 22000.0f : static_cast<float>(hz);
}

std::int32_t reversePairBits(std::int32_t value) {
  // Swaps bit 0 with bit 3 and bit 1 with bit 2, so 1 becomes 8 and 2 becomes 4. The swap is its
  // own inverse, so it converts in both directions; bits above the fourth are dropped.
  return ((value & 1) << 3) | ((value & 2) << 1) | ((value & 4) >> 1) | ((value & 8) >> 3);
}

std::int64_t clockStep(std::int64_t rate, std::uint64_t ms) {
  // The product is formed in 128 bits because rate times ms can exceed 64. A rate of 48000 and 10
  // ms give 480, with any remainder dropped. The rate must not be negative, as it is converted to
  // unsigned.
  return static_cast<std::int64_t>((static_cast<unsigned __int128>(rate) * ms) / 1000u);
}

DspSettings computeDspSettings(const ParameterValues& v, const DspContext& context) {
  DspSettings out;
  const auto value = [&v](int index) { return v[static_cast<std::size_t>(index)]; };
  const bool listening = context.listenBand >= 0 && context.listenBand < kMaxBands;
  // kFShift is a percentage: 100 with a midiFactor of 1 leaves the frequencies unchanged.
  const double factor = double(value(kFShift)) * 0.01 * context.midiFactor;
  const float scale = value(kScale);

  for (int b = 0; b < kMaxBands; ++b) {
    BandSettings& band = out.bands[static_cast<std::size_t>(b)];
    const std::int32_t type = truncated(value(bandParam(b, kBandType)));
    band.channelMask = channelMaskOfGroups(truncated(value(bandParam(b, kBandGroups))), context.numOutputs,
                                           context.groupMasks);
    const bool isListened = listening && b == context.listenBand;
    // Recorded here because the channel gains further down need it, so the band loop has to run
    // first.
    if (isListened) out.listenMask = band.channelMask;
    if (!listening) {
      band.bypass = truncated(value(bandParam(b, kBandState))) != 2;
      band.type = mapBandType(type, false);
    } else {
      // While listening, the chosen band runs even if its own state is off, and all the others are
      // bypassed.
      band.bypass = !isListened;
      band.type = isListened ? mapBandType(type, true) : kBandFlat;
    }
    // The parameter counts from 1 and the setting from 0.
    band.subtype = truncated(value(bandParam(b, kBandSubtype))) - 1;

    // Pass filters carry no gain. For the rest, a gain of 6 at a scale of 0.5 gives 3.
    float gain = isPassType(type) ? 0.0f : value(bandParam(b, kBandGain)) * scale;
    // These two overrides come after the scaling, so the listened band's fixed gain isn't scaled
    // and also applies to pass types. Other values of autoListenGain keep the computed gain.
    if (isListened && context.autoListenGain == 1) gain = 12.0f;
    if (isListened && context.autoListenGain == 2) gain = 0.0f;
    band.gain = gain;
    band.frequency = clampBandFrequency(double(value(bandParam(b, kBandFrequency))) * factor);
    band.q = isListened && context.autoListenQ != 0 ? 12.0f : value(bandParam(b, kBandQ));
    band.shift = value(bandParam(b, kBandShift));
    band.phase = value(bandParam(b, kBandPhase)) * 0.01f;
    band.order = orderOfSlope(type, value(bandParam(b, kBandSlope)));
  }

  // The masks are completed before any gain is worked out, since a solo on the last channel must
  // already silence the first.
  std::int32_t phaseMask = 0, muteMask = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (value(channelParam(c, kChannelPhase)) != 0.0f) phaseMask |= 1 << c;
    if (value(channelParam(c, kChannelMute)) != 0.0f) muteMask |= 1 << c;
    if (value(channelParam(c, kChannelSolo)) != 0.0f) out.soloMask |= 1 << c;
  }
  // Decibels to a linear factor: 0 gives 1.0 and 20 gives 10.0.
  const double master = std::pow(10.0, double(value(kGain)) / 20.0);
  for (int c = 0; c < kMaxChannels; ++c) {
    const std::int32_t bit = 1 << c;
    double gain = ((phaseMask & bit) ? -1.0 : 1.0) * master * double(value(channelParam(c, kChannelLevel)));
    // Without muteMode, solo and listen are only reported through their masks and leave the gains
    // alone. An empty mask silences nothing; with channel 0 alone soloed the mask is 1 and every
    // other gain becomes 0.
    if (context.muteMode) {
      if (out.soloMask != 0 && !(out.soloMask & bit)) gain = 0.0;
      if (out.listenMask != 0 && !(out.listenMask & bit)) gain = 0.0;
    }
    // Applied last and in either mode, so a muted channel stays silent even when it is soloed.
    if (muteMask & bit) gain = 0.0;
    out.channelGains[static_cast<std::size_t>(c)] = gain;
  }

  out.pairMask = reversePairBits(truncated(value(kMsState)));
  out.parallel = truncated(value(kParallel));

  if (truncated(value(kMode)) == 0) {
    const std::int32_t dPlus = truncated(value(kDPlusLen));
    out.impulseResponse = false;
    out.mode = dPlus == 0 ? 0 : 1;
    // A dPlus of 1 gives 16 and 6 gives 512. At 0 the field keeps its default.
    if (dPlus != 0) out.compensationLength = 8 << exponent(dPlus, 6);
    out.rate = 40;
  } else {
    static constexpr std::int32_t kPhaseModes[5] = {5, 2, 3, 4, 6};
    const std::int32_t phase = truncated(value(kIRPhase));
    out.impulseResponse = true;
    out.windowType = truncated(value(kIRWindow));
    out.windowParameter = value(kIRWindowParam);
    // Choices 0 to 3 give factors of 1, 2, 4 and 8.
    out.padding = 1 << exponent(truncated(value(kIRPad)), 3);
    // Choice 0 gives 1024, 3 gives 8192 and 8, the largest allowed, gives 262144.
    out.impulseLength = 1024 << exponent(truncated(value(kIRLength)), 8);
    // The clamp keeps the index within the five entries: choice 0 selects mode 5, and anything
    // above 4 is treated as 4, which is mode 6.
    out.mode = kPhaseModes[exponent(phase, 4)];
    out.rate = context.updateRate;
  }

  out.linked = false;
  // 192 is 128 + 64, the bits of groups 0 and 1, so one active band set to 128 alone ends the
  // link. The test reads the state parameter rather than band.bypass, so listening to a band
  // doesn't affect it.
  if (context.numOutputs == 2) {
    out.linked = true;
    for (int b = 0; b < kMaxBands; ++b)
      if (truncated(value(bandParam(b, kBandState))) == 2 &&
          truncated(value(bandParam(b, kBandGroups))) < 192)
        out.linked = false;
  }
  return out;
}

namespace {

// A field of `width` bits at `shift` holding the choice index.
std::uint32_t field(std::int32_t choice, int shift, int width) {
  // Masking keeps an oversized choice out of the neighbouring fields: 5 in a field two bits wide
  // is stored as 1.
  return (static_cast<std::uint32_t>(choice) & ((1u << width) - 1u)) << shift;
}

}  // namespace

std::uint32_t packLayoutFlags(const UIPrefLookup& pref) {
  std::uint32_t flags = 0;
  auto setIf = [&flags](bool on, std::uint32_t bit) {
    if (on) flags |= bit;
  };
  setIf(pref("Layout", "Graph") != 0, 0x1);
  const std::int32_t strips = pref("Layout", "BandStrips");
  // Any strip layout sets 0x2, and choice 1 adds 0x20: choice 1 gives 0x22 and choice 2 gives 0x2.
  // The master meters below use 0x8 and 0x10 in the same way.
  setIf(strips != 0, 0x2);
  setIf(strips == 1, 0x20);
  setIf(pref("Layout", "Channel Meters") != 0, 0x4);
  const std::int32_t master = pref("Layout", "Master Meters");
  setIf(master != 0, 0x8);
  setIf(master == 1, 0x10);
  setIf(pref("BandStrips", "Subtype") != 0, 0x40);
  setIf(pref("BandStrips", "Groups") != 0, 0x80);
  setIf(pref("BandStrips", "Extra") != 0, 0x100);
  setIf(pref("BandStrips", "Number") != 0, 0x200);
  setIf(pref("BandStrips", "Labels") != 0, 0x400);
  setIf(pref("Layout", "Keyboard") != 0, 0x800);
  setIf(pref("Layout", "Meter Position") != 0, 0x1000);
  setIf(pref("Layout", "Scale Tray") != 0, 0x2000);
  setIf(pref("BandStrips", "Subtype menu") != 0, 0x4000);
  return flags;
}

std::uint32_t packGraphDisplayFlags(const UIPrefLookup& pref) {
  std::uint32_t flags = 0;
  flags |= field(pref("Analyser", "Hides EQ"), 0, 1);
  flags |= field(pref("Graph", "Display"), 1, 2);
  flags |= field(pref("Graph", "Filled Bands"), 3, 1);
  // "Handles" has three outcomes spread over two words: 0 sets this bit, 2 sets bit 11 in
  // packGraphEditFlags, and 1 leaves both clear.
  flags |= pref("Graph", "Handles") == 0 ? 1u << 4 : 0u;
  flags |= field(pref("Graph", "Readout"), 5, 2);
  flags |= field(pref("Analyser", "Opacity"), 7, 2);
  flags |= field(pref("Analyser", "Range"), 9, 2);
  flags |= field(pref("Graph", "Frequency Labels"), 11, 1);
  flags |= field(pref("Misc", "Inverted Q"), 12, 1);
  flags |= field(pref("Analyser", "Tilt"), 13, 2);
  flags |= field(pref("Analyser", "Smoothing"), 15, 2);
  flags |= field(pref("Analyser", "Colour"), 17, 1);
  flags |= field(pref("Graph", "Background"), 18, 2);
  flags |= field(pref("Graph", "Scrollbar"), 20, 1);
  flags |= field(pref("Graph", "Tooltips"), 21, 2);
  flags |= field(pref("Graph", "Crosshairs"), 23, 1);
  flags |= field(pref("Misc", "Swap Alt/Right"), 24, 1);
  flags |= field(pref("Analyser", "Display"), 25, 2);
  flags |= field(pref("Graph", "Filter Drags"), 27, 1);
  flags |= field(pref("Analyser", "Top"), 28, 2);
  // The fields fill bits 0 to 30 without a gap, so a new one can only go in bit 31.
  flags |= field(pref("Graph", "Band Numbers"), 30, 1);
  return flags;
}

std::uint32_t packGraphEditFlags(const UIPrefLookup& pref) {
  std::uint32_t flags = 0;
  flags |= field(pref("Misc", "New Band Types"), 0, 2);
  flags |= field(pref("Analyser", "Curves"), 2, 2);
  flags |= field(pref("Graph", "Band Colours"), 4, 1);
  flags |= field(pref("Graph", "Mousewheel Zoom"), 5, 1);
  flags |= field(pref("Graph", "New Band Q Follows Zoom"), 6, 1);
  flags |= field(pref("Graph", "Right-Click"), 7, 2);
  flags |= field(pref("Graph", "Sticky Selection"), 9, 1);
  flags |= field(pref("Graph", "MouseWheel Ctrl"), 10, 1);
  flags |= pref("Graph", "Handles") == 2 ? 1u << 11 : 0u;
  // Starts at bit 13; bit 12 of this word stays clear.
  flags |= field(pref("Graph", "Tooltip type menu"), 13, 1);
  flags |= field(pref("Graph", "Tooltip for Subtype"), 14, 1);
  flags |= field(pref("Analyser", "Saturation"), 15, 2);
  flags |= field(pref("Graph", "Band Opacity"), 17, 2);
  flags |= field(pref("Graph", "BG Fade"), 19, 2);
  return flags;
}

std::int32_t packMeterMode(const UIPrefLookup& pref) {
  // The hold choice takes bits 2 and 3 and the scale bits 0 and 1, so hold 2 with scale 1 gives 9.
  return (pref("Meters", "Meter Peak/Hold") & 3) << 2 | (pref("Meters", "Scale") & 3);
}
