/*
 * Checks how the base effect turns parameter values into text and describes its parameters,
 * without any host attached. Most display cases start from a value in units, which is taken back
 * through the parameter's taper and then formatted, so conversion and format are tested together.
 * A subclass with a fixed conversion reaches values and edges that the tapers would not give. The
 * rest compares the step counts, band positions, live values and effect record with fixed tables,
 * and indices outside 0 to 365 must leave buffers untouched or read as neutral answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/PlugBase.h"

namespace {

// The buffer is filled with '#' and has no terminator of its own, so a text that is not properly
// ended shows up as trailing noise. Use it just with an index that does write a text.
std::string display(PlugBase& plug, int index, float normalised) {
  char text[64];
  std::memset(text, '#', sizeof text);
  plug.getParameterDisplayForValue(index, normalised, text, false);
  return text;
}

// Takes a value in units back to the 0 to 1 range with the parameter's own limits and taper. The
// table is read without a range check, so the index must be valid.
float normalisedOf(int index, float value) {
  const ParameterRecord& r = ParameterDefinitions[index];
  return invertTaper(value, r.minimum, r.maximum, r.taper);
}

}  // namespace

TEST(PlugBaseDisplay, TextsByTaperAndLabel) {
  PlugBase plug(nullptr);
  // The format depends on the parameter: two decimals for continuous values, whole numbers for
  // percentages and stepped choices, On or Off for switches, and for frequencies Hz or, above
  // 1000, kHz with one decimal, so 2500 reads 2.5 kHz. The label follows after a blank.
  const struct {
    int index;
    float value;  // in units
    const char* text;
  } cases[] = {
      {kGain, 3, "3.00 dB"},
      {kGain, -36, "-36.00 dB"},
      {kBand1Q, 0.707f, "0.71 Q"},
      {kIRWindowParam, 0.5f, "0.50 "},  // empty label keeps its blank
      {kBand1Shift, -20, "-20 %"},
      {kFShift, 100, "100 %"},
      {kBand1Type, 1, "1 Peak/HPF/LSh/HSh/LPF/Notch"},
      {kBand1Type, 6, "6 Peak/HPF/LSh/HSh/LPF/Notch"},
      {kBand1Slope, 18, "18 dB"},
      {kABBank, 0, "0 "},
      {kIRLength, 3, "3 Samples"},
      {kBand7Groups, 255, "255 "},
      {kBypass, 1, "On"},
      {kBypass, 0, "Off"},
      {kChannel3Mute, 1, "On"},
      {kBand1Frequency, 80, "80 Hz"},
      {kBand1Frequency, 999, "999 Hz"},
      {kBand1Frequency, 2500, "2.5 kHz"},
      {kBand32Frequency, 22000, "22.0 kHz"},
      {kBand1Gain, 0.5f, "0.50 dB"},  // the base shows the unscaled band gain
      {kChannel1Level, 1, "1.00 Level"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(display(plug, c.index, normalisedOf(c.index, c.value)), c.text) << c.index;
  // A switch reads as on only at exactly 1.
  EXPECT_EQ(display(plug, kBypass, 0.999f), "Off");
}

TEST(PlugBaseDisplay, LiveTextFollowsSetParameter) {
  PlugBase plug(nullptr);
  char text[64] = "untouched";
  plug.getParameterDisplay(kGain, text);
  EXPECT_STREQ(text, "0.00 dB");
  plug.setParameter(kGain, 0.75f);
  plug.getParameterDisplay(kGain, text);
  EXPECT_STREQ(text, "18.00 dB");
  plug.getParameterDisplayText(kBand2Slope, text, true);
  EXPECT_STREQ(text, "18 dB");

  // Out of range: nothing written, nothing read.
  std::strcpy(text, "untouched");
  // -1 and 366 are the nearest invalid indices on either side of the 366 parameters. The buffer is
  // refilled once before the loop, so a write by any call would show.
  for (int index : {-1, 366, 500, 100000}) {
    plug.getParameterDisplay(index, text);
    plug.getParameterDisplayText(index, text, false);
    plug.getParameterDisplayForValue(index, 0.5f, text, false);
    plug.getParameterName(index, text);
    plug.getParameterLabel(index, text);
    EXPECT_STREQ(text, "untouched") << index;
  }
}

// The effect's own conversion (gain scale, frequency shift) must reach every text through the seam; a
// fixed answer also puts the thresholds of the formats exactly on their edges.
class FixedValuePlug : public PlugBase {
 public:
  FixedValuePlug() : PlugBase(nullptr) {}
  // Ignores both arguments, so the normalised value passed by the tests has no effect on the text.
  float normalisedToValue(std::int32_t, float) override { return value; }
  float value = 0;
};

TEST(PlugBaseDisplay, UsesTheVirtualConversionAndItsThresholds) {
  FixedValuePlug plug;
  // A frequency turns to kHz strictly above 1000, so 1000 stays in Hz and 1000.5 reads 1.0 kHz. A
  // Q loses its decimals from a magnitude of 1000, while a gain of 250 keeps them. Stepped values
  // are cut towards zero: 3.9 gives 3 and -2.5 gives -2.
  const struct {
    int index;
    float value;
    const char* text;
  } cases[] = {
      {kBand1Frequency, 1000, "1000 Hz"},
      {kBand1Frequency, 1000.5f, "1.0 kHz"},
      {kBand1Frequency, -1000, "-1000 Hz"},
      {kBand1Frequency, 44100, "44.1 kHz"},
      {kBand1Q, 999.99f, "999.99 Q"},
      {kBand1Q, 1000, "1000 Q"},
      {kBand1Q, -1000, "-1000 Q"},
      {kChannel1Level, 2.5f, "2.50 Level"},
      {kBand1Gain, 250, "250.00 dB"},
      {kBand1Phase, 12.4f, "12 %"},
      {kBypass, 0.49f, "Off"},
      {kBypass, 0.5f, "On"},
      {kBand1Type, 3.9f, "3 Peak/HPF/LSh/HSh/LPF/Notch"},
      {kMsState, -2.5f, "-2 "},
  };
  for (const auto& c : cases) {
    plug.value = c.value;
    EXPECT_EQ(display(plug, c.index, 0.0f), c.text) << c.index << " " << c.value;
  }
}

TEST(PlugBaseParameters, NamesLabelsStepsAndKinds) {
  PlugBase plug(nullptr);
  char text[64];
  plug.getParameterName(kBand12Frequency, text);
  EXPECT_STREQ(text, "Band12 Frequency");
  plug.getParameterName(kChannel5Solo, text);
  EXPECT_STREQ(text, "Channel 5 Solo");
  plug.getParameterLabel(kParallel, text);
  EXPECT_STREQ(text, "Off,Peaks,Shelves");
  plug.getParameterLabel(kIRPad, text);
  EXPECT_STREQ(text, "");

  // Continuous parameters and invalid indices report 0 steps, a switch reports 1, and a list
  // reports its number of choices. The divisor is the size of a step in units: the slope has 8
  // steps of 6 dB, so 48 is the top.
  const struct {
    int index;
    int steps;
    int divisor;
  } steps[] = {
      {kBypass, 1, 1},
      {kGain, 0, 1},
      {kScale, 0, 1},
      {kFShift, 0, 1},
      {kMode, 2, 1},
      {kParallel, 3, 1},
      {kABBank, 8, 1},
      {kIRLength, 9, 1},
      {kIRWindow, 16, 1},
      {kIRWindowParam, 0, 1},
      {kIRPhase, 8, 1},
      {kIRPad, 4, 1},
      {kDPlusLen, 7, 1},
      {kMsState, 16, 1},
      {kChannel8Level, 0, 1},
      {kChannel8Phase, 1, 1},
      {kBand1State, 3, 1},
      {kBand1Groups, 256, 1},
      {kBand1Type, 6, 1},
      {kBand1Subtype, 32, 1},
      {kBand1Gain, 0, 1},
      {kBand1Frequency, 0, 1},
      {kBand1Q, 0, 1},
      {kBand1Slope, 8, 6},
      {kBand32Phase, 0, 1},
      {-1, 0, 1},
      {366, 0, 1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(plug.getParameterNumSteps(s.index), s.steps) << s.index;
    EXPECT_EQ(plug.getParameterStepDivisor(s.index), s.divisor) << s.index;
  }
  EXPECT_FALSE(plug.isParameterSwitch(kBypass));  // the base leaves switches to the effect

  // Band parameters start at 46 with ten per band: the kind is (index - 46) % 10 and the band
  // (index - 46) / 10. For 365 that is 319, so kind 9 of band 31. Anything outside gives -1 for
  // both.
  const struct {
    int index;
    int kind;
    int band;
  } kinds[] = {{45, -1, -1}, {46, 0, 0},    {51, 5, 0},  {56, 0, 1},
               {365, 9, 31}, {366, -1, -1}, {0, -1, -1}, {-7, -1, -1}};
  for (const auto& k : kinds) {
    EXPECT_EQ(plug.getBandParameterKind(k.index), k.kind) << k.index;
    EXPECT_EQ(plug.getBandOfParameter(k.index), k.band) << k.index;
  }

  const struct {
    int bandType;
    int count;
  } subtypes[] = {{1, 10}, {6, 10}, {2, 8}, {5, 8}, {3, 14}, {0, 0}, {4, 0}, {7, 0}, {8, 0}, {-1, 0}};
  for (const auto& s : subtypes) {
    // Starts at -1 so that a call which leaves the count unwritten is noticed; types without names
    // must write 0 and return null.
    int count = -1;
    const char* const* names = PlugBase::getSubtypeNames(s.bandType, &count);
    EXPECT_EQ(count, s.count) << s.bandType;
    EXPECT_EQ(names != nullptr, s.count > 0) << s.bandType;
  }
}

TEST(PlugBaseParameters, LiveTableStoresNormalisedAndPlainValue) {
  PlugBase plug(nullptr);
  for (int i = 0; i < kNumParams; ++i) {
    // Compared exactly: the table starts as a copy of the definitions, with no rounding from a
    // trip through the taper.
    EXPECT_EQ(plug.getParameter(i), ParameterDefinitions[i].normalised) << i;
    EXPECT_EQ(plug.getParameterDefault(i), ParameterDefinitions[i].normalised) << i;
    EXPECT_EQ(plug.getParameterValue(i), ParameterDefinitions[i].value) << i;
  }
  // The normalised value is kept as given (not snapped), the value is the plain taper output.
  plug.setParameter(kBand1Type, 0.9999f);
  EXPECT_EQ(plug.getParameter(kBand1Type), 0.9999f);
  EXPECT_EQ(plug.getParameterValue(kBand1Type), 6.0f);
  plug.setParameter(kBand1Gain, 1.2f);
  // Input beyond 0 to 1 is limited when converted, so 1.2 gives the maximum of 1 and, below, -0.5
  // gives the lowest frequency of 10 Hz. The way back limits too: a gain of 5 becomes 1.
  EXPECT_EQ(plug.getParameterValue(kBand1Gain), 1.0f);
  plug.setParameter(kBand1Frequency, -0.5f);
  EXPECT_EQ(plug.getParameterValue(kBand1Frequency), 10.0f);
  EXPECT_EQ(plug.valueToNormalised(kBand1Gain, 5.0f), 1.0f);
  EXPECT_EQ(plug.valueToNormalised(kBand1Gain, -5.0f), 0.0f);
  EXPECT_EQ(plug.normalisedToValue(kBand1Slope, 0.5f), 24.0f);

  for (int index : {-1, 366, 547}) {
    // A write to an invalid index is dropped, and every read or conversion there answers 0.
    plug.setParameter(index, 0.3f);
    EXPECT_EQ(plug.getParameter(index), 0.0f);
    EXPECT_EQ(plug.getParameterValue(index), 0.0f);
    EXPECT_EQ(plug.getParameterDefault(index), 0.0f);
    EXPECT_EQ(plug.normalisedToValue(index, 0.3f), 0.0f);
    EXPECT_EQ(plug.valueToNormalised(index, 0.3f), 0.0f);
  }
}

TEST(PlugBaseParameters, EffectRecordOfTheBase) {
  PlugBase plug(nullptr);
  const EffectRecord* r = plug.getEffectRecord();
  EXPECT_EQ(r->uniqueID, fourCharCode("Hlvs"));
  EXPECT_EQ(r->numInputs, 2);
  EXPECT_EQ(r->numOutputs, 2);
  // 46 general and channel parameters plus 32 bands of ten make 366.
  EXPECT_EQ(r->numParams, 366);
  EXPECT_EQ(r->numPrograms, 20);
  EXPECT_TRUE(r->flags & kEffectFlagCanReplace);
  EXPECT_TRUE(r->flags & kEffectFlagCanDoubleReplace);
}
