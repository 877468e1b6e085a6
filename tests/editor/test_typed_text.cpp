// Typed text of the value fields: the pure readings (note names against the equal-tempered formula, numbers
// with "k", levels in dB) as tables, and what the editor sends the effect for each kind of field, the
// instance name among them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/TypedText.h"

using testsupport::EditorHarness;

namespace {

TEST(NoteNames, MidiNotesTypedAsNamesGiveTheEqualTemperedFrequency) {
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int m = 0; m <= 127; ++m) {
    const std::string name = std::string(kNames[m % 12]) + std::to_string(m / 12 - 1);
    SCOPED_TRACE(name);
    double hz = 0.0;
    ASSERT_TRUE(noteNameFrequency(name.c_str(), hz));
    const double expected = 440.0 * std::pow(2.0, (m - 69) / 12.0);
    EXPECT_NEAR(hz, expected, expected * 1e-12);
  }
}

TEST(NoteNames, ReadingsOfTypedNotes) {
  struct Case {
    const char* text;
    bool changes;
    double hz;
  };
  const std::vector<Case> cases = {
      {"A4", true, 440.0},
      {"a#4", true, 466.1638},
      {"C4", true, 261.6256},
      {"A4+50", true, 452.8930},
      {"A-1", true, 13.75},
      {"A4-100", true, 415.3047},
      {"A4+", true, 440.0},
      {"g#3-25", true, 204.6753},
      {" = e2", true, 82.4069},
      {"note: e2", false, 0},  // the "e" of "note" is the letter
      {"", false, 0},
      {"440", false, 0},
      {"A", false, 0},
      {"a#", false, 0},
      {"A-", false, 0},
      {"Ax", false, 0},
      {"hello", false, 0},
      {"A99999999999", false, 0},
      {"A4+99999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double hz = -1.0;
    EXPECT_EQ(noteNameFrequency(c.text, hz), c.changes);
    if (c.changes)
      EXPECT_NEAR(hz, c.hz, 1e-4);
    else
      EXPECT_EQ(hz, -1.0);
  }
}

TEST(TypedNumbers, KIsTheDecimalPointOfThousands) {
  struct Case {
    const char* text;
    bool isNumber;
    double value;
  };
  const std::string longDigits(40, '1');
  const std::vector<Case> cases = {
      {"1k", true, 1000.0},
      {"1k5", true, 1500.0},
      {"2k", true, 2000.0},
      {"0", true, 0.0},
      {"0.0", true, 0.0},
      {"-3.5", true, -3.5},
      {"12.5k", true, 12500.0},
      {"abc", false, 0},
      {"k", false, 0},
      {"", false, 0},
      {"nan", false, 0},
      // At most 31 characters are read.
      {longDigits.c_str(), true, std::atof(std::string(31, '1').c_str())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -99.0;
    EXPECT_EQ(typedNumber(c.text, value), c.isNumber);
    EXPECT_EQ(value, c.isNumber ? c.value : -99.0);
  }
}

TEST(TypedLevels, DecibelsBecomeALinearFactor) {
  struct Case {
    const char* text;
    double factor;
  };
  const std::vector<Case> cases = {
      {"-6", 0.501187}, {"0", 1.0},   {"6", 1.995262}, {"abc", 1.0}, {"-inf", 0.0},
      {"inf", 0.0},     {"nan", 0.0}, {"1e-310", 0.0}, {"-20", 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(typedLevel(c.text), c.factor, 1e-6);
  }
}

// ---- through the editor ---------------------------------------------------------------------------------

class CountingEd : public PlugEd {
 public:
  using PlugEd::PlugEd;
  void setParameter(int32_t index, float value) override {
    if (index == kGUIInstancesChanged) ++instanceNotices;
    PlugEd::setParameter(index, value);
  }
  int instanceNotices = 0;
};

class TypedText : public ::testing::Test {
 public:
  void SetUp() override {
    EditorHarness::Options options = EditorHarness::plugEditorOptions();
    options.layout = "<ui/>";
    options.editor = [](Plug& effect) -> std::unique_ptr<AEffEditor> {
      return std::make_unique<CountingEd>(effect);
    };
    harness = std::make_unique<EditorHarness>(options);
    harness->addEffect();
    ASSERT_TRUE(harness->open());
  }
  CountingEd& ed(std::size_t i = 0) { return *static_cast<CountingEd*>(harness->plugEd(i)); }
  Plug& plug() { return harness->effect(); }
  float units(int32_t index) { return plug().normalisedToValue(index, plug().getParameter(index)); }
  // As the text field does: inside the parameter's gesture.
  void type(int32_t index, const char* text, bool asNote = false) {
    ed().beginEdit(index);
    ed().setParameterText(index, text, asNote);
    ed().endEdit(index);
  }

  std::unique_ptr<EditorHarness> harness;
};

TEST_F(TypedText, EachKindOfFieldSendsWhatItsTextMeans) {
  const int32_t frequency = bandParam(1, kBandFrequency);
  const int32_t level = channelParam(0, kChannelLevel);
  const int32_t gain = bandParam(1, kBandGain);
  struct Case {
    const char* what;
    int32_t index;
    const char* text;
    bool asNote;
    float units;  // NAN: unchanged from 500 Hz
  };
  const std::vector<Case> cases = {
      {"thousands", frequency, "1k", false, 1000.0f},
      {"thousands and hundreds", frequency, "1k5", false, 1500.0f},
      {"zero is the minimum", frequency, "0", false, 10.0f},
      {"no number is the default", frequency, "abc", false, 80.0f},
      {"a level in dB", level, "-6", false, 0.501187f},
      {"minus infinity is silence", level, "-inf", false, 0.0f},
      {"no level is 0 dB", level, "abc", false, 1.0f},
      {"a gain in dB under the scale", gain, "9", false, 9.0f},
      {"A4", frequency, "A4", true, 440.0f},
      {"a#4", frequency, "a#4", true, 466.1638f},
      {"C4", frequency, "C4", true, 261.6256f},
      {"A4+50", frequency, "A4+50", true, 452.893f},
      {"A-1", frequency, "A-1", true, 13.75f},
      {"a note field without a letter", frequency, "440", true, NAN},
      {"a bare letter", frequency, "A", true, NAN},
      {"an octave too long to hold", frequency, "A99999999999", true, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug().setParameter(frequency, plug().valueToNormalised(frequency, 500.0f));
    plug().setParameter(level, plug().valueToNormalised(level, 4.0f));
    type(c.index, c.text, c.asNote);
    const float expected = std::isnan(c.units) ? 500.0f : c.units;
    EXPECT_NEAR(units(c.index), expected, std::fabs(expected) * 2e-5f + 1e-6f);
  }
  EXPECT_TRUE(harness->gesturesBalanced());
}

TEST_F(TypedText, AnInstanceNameKeeps31CharactersAndEveryInstanceHearsOnce) {
  harness->addEffect();
  harness->open(1);
  harness->open(0);
  ed(0).instanceNotices = 0;
  ed(1).instanceNotices = 0;
  const std::string typed = "Forty characters of an instance name ..";
  ASSERT_EQ(typed.size(), 39u);
  ed().setParameterText(kGUIInstanceName, (typed + "!").c_str());
  EXPECT_EQ(plug().getInstanceName(), typed.substr(0, 31));
  EXPECT_TRUE(plug().isUserNamed());
  EXPECT_EQ(ed(0).instanceNotices, 1);
  EXPECT_EQ(ed(1).instanceNotices, 1);
  EXPECT_EQ(harness->effect(1).getInstanceName().rfind("EQ: ", 0), 0u);
}

TEST_F(TypedText, IndicesOutsideTheParametersChangeNothing) {
  const float before = plug().getParameter(kGain);
  for (const int32_t index : {-1, int32_t{kNumParams}, int32_t{kGUISetup}, 100000}) {
    SCOPED_TRACE(index);
    ed().setParameterText(index, "1k");
    ed().setParameterText(index, nullptr);
  }
  EXPECT_EQ(plug().getParameter(kGain), before);
  EXPECT_TRUE(harness->host().gesturesBalanced());
}

}  // namespace
