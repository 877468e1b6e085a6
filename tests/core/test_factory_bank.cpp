// The factory bank: the file kept with the sources is exactly what the program table authors, it loads
// into a new effect whole, and each program is what its name promises once loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FactoryBank.h"
#include "core/Plug.h"
#include "dsp/EQ.h"
#include "support/TestSupport.h"

using namespace factorybank;

namespace {

// Every effect of this program starts without a default bank.
const testsupport::ScopedTempHome programHome;

std::intptr_t noHost(EffectRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float) { return 0; }

std::vector<char> committedBank() {
  std::ifstream in(std::string(HALVORSTINE_SOURCE_DIR) + "/resources/presets/Factory Bank.hvp",
                   std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<char> authoredBank() {
  std::vector<char> bank;
  std::string error;
  EXPECT_TRUE(buildFactoryBank(bank, error)) << error;
  return bank;
}

// A new effect with the committed bank loaded.
std::unique_ptr<Plug> loadedPlug() {
  auto plug = std::make_unique<Plug>(&noHost);
  std::vector<char> bank = committedBank();
  EXPECT_EQ(plug->setChunk(bank.data(), static_cast<std::int32_t>(bank.size()), false),
            static_cast<std::int32_t>(bank.size()));
  return plug;
}

std::int32_t programNamed(Plug& plug, const char* name) {
  char text[kProgramNameSize] = {};
  for (std::int32_t p = 0; p < kNumPrograms; ++p)
    if (plug.getProgramNameIndexed(0, p, text) && std::strcmp(text, name) == 0) return p;
  ADD_FAILURE() << "no program " << name;
  return 0;
}

// The value in units the editor shows: band gains scaled, frequencies shifted.
float units(Plug& plug, std::int32_t index) {
  return plug.normalisedToValue(index, plug.getParameter(index));
}

std::string display(Plug& plug, std::int32_t index) {
  char text[64] = {};
  plug.getParameterDisplay(index, text);
  return text;
}

}  // namespace

TEST(FactoryBank, CommittedFileIsPlainTextAuthoredByTheTable) {
  const std::vector<char> committed = committedBank();
  ASSERT_FALSE(committed.empty()) << "resources/presets/Factory Bank.hvp is missing";
  // Readable JSON with the state's one NUL at its end, never the compressed form.
  EXPECT_EQ(committed.front(), '{');
  EXPECT_EQ(committed.back(), '\0');
  EXPECT_EQ(std::count(committed.begin(), committed.end(), '\0'), 1);
  // The file never drifts from the table: regenerate with the build's `halvorstine-factory-bank` and
  // commit the result when the programs change.
  const std::vector<char> authored = authoredBank();
  EXPECT_TRUE(authored == committed) << "resources/presets/Factory Bank.hvp differs from what the table "
                                        "authors (copy build/presets/Factory Bank.hvp over it)";
  // Authoring twice in one process gives the same bytes: nothing of one run leaks into the next.
  EXPECT_TRUE(authoredBank() == authored);
}

TEST(FactoryBank, LoadsIntoANewEffectAndSavesBackUnchanged) {
  std::unique_ptr<Plug> plug = loadedPlug();
  void* data = nullptr;
  const std::int32_t size = plug->getChunk(&data, false);
  ASSERT_GT(size, 0);
  const char* text = static_cast<const char*>(data);
  std::vector<char> inflated;
  const std::int32_t length = PlugBaseJSON::inflateChunk(text, size, inflated);
  const std::vector<char> committed = committedBank();
  EXPECT_TRUE(std::vector<char>(text, text + length) == committed) << "the bank did not round-trip";
  // A new instance starts on the first program, and every A/B slot holds it.
  EXPECT_EQ(plug->getProgram(), 0);
  const ProgramRecord first = plug->getProgramRecord(0);
  for (std::int32_t slot = 0; slot < kNumABSlots; ++slot)
    EXPECT_TRUE(plug->getABSlotRecord(slot).values == first.values) << "slot " << slot;
}

TEST(FactoryBank, TwentyProgramsEachWithItsOwnName) {
  std::unique_ptr<Plug> plug = loadedPlug();
  const std::vector<FactoryProgram>& table = factoryPrograms();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kNumPrograms));
  std::set<std::string> names;
  for (std::int32_t p = 0; p < kNumPrograms; ++p) {
    char text[kProgramNameSize] = {};
    ASSERT_TRUE(plug->getProgramNameIndexed(0, p, text));
    EXPECT_STREQ(text, table[static_cast<std::size_t>(p)].name) << p;
    EXPECT_GT(std::strlen(text), 2u) << p;
    EXPECT_STRNE(text, "-") << p;
    names.insert(text);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kNumPrograms));
  for (const char* name : {"Flat", "Vocal Presence", "Drum Bus Punch", "Master Polish", "De-Mud", "Air",
                           "HP 40 Hz Clean", "HP 80 Hz Voice", "Linear-Phase Master", "M/S Wide Top"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(FactoryBank, EveryProgramReadsBackInUnitsAsAuthored) {
  std::unique_ptr<Plug> plug = loadedPlug();
  const std::vector<FactoryProgram>& table = factoryPrograms();
  for (std::int32_t p = 0; p < kNumPrograms; ++p) {
    const FactoryProgram& program = table[static_cast<std::size_t>(p)];
    plug->setProgram(p);
    SCOPED_TRACE(program.name);
    EXPECT_NEAR(units(*plug, kScale), program.globals.scale, 1e-4);
    EXPECT_NEAR(units(*plug, kGain), program.globals.gain, 1e-4);
    EXPECT_FLOAT_EQ(units(*plug, kFShift), 100.0f);
    EXPECT_EQ(units(*plug, kMode), program.globals.mode);
    EXPECT_EQ(units(*plug, kIRLength), program.globals.irLength);
    EXPECT_EQ(units(*plug, kIRPhase), program.globals.irPhase);
    EXPECT_EQ(units(*plug, kMsState), program.globals.msState);
    EXPECT_EQ(units(*plug, kBypass), 0.0f);
    const DspSettings dsp = plug->getDspSettings();
    for (int b = 0; b < kMaxBands; ++b) {
      SCOPED_TRACE(b + 1);
      if (static_cast<std::size_t>(b) >= program.bands.size()) {
        EXPECT_EQ(units(*plug, bandParam(b, kBandState)), kBandOff);
        EXPECT_TRUE(dsp.bands[static_cast<std::size_t>(b)].bypass);
        continue;
      }
      const FactoryBand& band = program.bands[static_cast<std::size_t>(b)];
      EXPECT_EQ(units(*plug, bandParam(b, kBandState)), band.state);
      EXPECT_EQ(units(*plug, bandParam(b, kBandGroups)), band.groups);
      EXPECT_EQ(units(*plug, bandParam(b, kBandType)), band.type);
      EXPECT_EQ(units(*plug, bandParam(b, kBandSubtype)), band.subtype);
      EXPECT_EQ(units(*plug, bandParam(b, kBandSlope)), band.slope);
      EXPECT_NEAR(units(*plug, bandParam(b, kBandFrequency)), band.frequency, band.frequency * 1e-5);
      EXPECT_NEAR(units(*plug, bandParam(b, kBandGain)), band.gain, 1e-4);
      EXPECT_NEAR(plug->getParameterValue(bandParam(b, kBandQ)), band.q, band.q * 1e-5);
      // What the filters are told: the band is live at the frequency and gain in dB written.
      const BandSettings& live = dsp.bands[static_cast<std::size_t>(b)];
      EXPECT_EQ(live.bypass, band.state != kBandOn);
      EXPECT_NEAR(live.frequency, band.frequency, band.frequency * 1e-5);
      // Musically sane: inside the audible band, moves well inside the scale, slopes a pass filter has.
      EXPECT_GE(band.frequency, 20.0f);
      EXPECT_LE(band.frequency, 16000.0f);
      EXPECT_LE(std::fabs(band.gain), 0.5f * program.globals.scale);
      EXPECT_EQ(std::fmod(band.slope, 6.0f), 0.0f);
    }
  }
}

TEST(FactoryBank, DisplayTextsOfChosenSettings) {
  std::unique_ptr<Plug> plug = loadedPlug();
  const struct {
    const char* program;
    int index;
    const char* text;
  } cases[] = {
      {"HP 40 Hz Clean", bandParam(0, kBandFrequency), "40 Hz"},
      {"HP 40 Hz Clean", bandParam(0, kBandSlope), "24 dB"},
      {"HP 80 Hz Voice", bandParam(0, kBandFrequency), "80 Hz"},
      {"HP 80 Hz Voice", bandParam(0, kBandType), "2 Peak/HPF/LSh/HSh/LPF/Notch"},
      {"HP 80 Hz Voice", bandParam(0, kBandSlope), "18 dB"},
      {"HP 120 Hz Guitar", bandParam(0, kBandFrequency), "120 Hz"},
      {"Vocal Presence", bandParam(2, kBandFrequency), "3200 Hz"},
      {"Vocal Presence", bandParam(2, kBandGain), "3.00 dB"},
      {"De-Mud", bandParam(0, kBandGain), "-4.00 dB"},
      {"Air", bandParam(0, kBandType), "4 Peak/HPF/LSh/HSh/LPF/Notch"},
      {"Air", bandParam(0, kBandFrequency), "12000 Hz"},
      {"Master Polish", kScale, "6.00 dB"},
      {"Master Polish", bandParam(4, kBandGain), "1.50 dB"},
      {"Linear-Phase Master", kIRLength, "16384"},
      {"Hum Notch 60 Hz", bandParam(1, kBandFrequency), "120 Hz"},
      {"Hum Notch 50 Hz", bandParam(3, kBandType), "6 Peak/HPF/LSh/HSh/LPF/Notch"},
      {"Telephone", bandParam(1, kBandFrequency), "3400 Hz"},
      {"Telephone", bandParam(1, kBandType), "5 Peak/HPF/LSh/HSh/LPF/Notch"},
  };
  for (const auto& c : cases) {
    plug->setProgram(programNamed(*plug, c.program));
    EXPECT_EQ(display(*plug, c.index), c.text) << c.program << " " << c.index;
  }
}

TEST(FactoryBank, FlatIsTransparent) {
  std::unique_ptr<Plug> plug = loadedPlug();
  plug->setProgram(programNamed(*plug, "Flat"));
  EXPECT_EQ(plug->getProgram(), 0);
  // Exactly the effect's own starting state, so "Flat" is a new instance.
  const ProgramRecord fresh;
  EXPECT_TRUE(plug->getProgramRecord(0).values == fresh.values);
  const DspSettings dsp = plug->getDspSettings();
  for (int b = 0; b < kMaxBands; ++b) {
    EXPECT_EQ(units(*plug, bandParam(b, kBandState)), kBandOff) << b;
    EXPECT_TRUE(dsp.bands[static_cast<std::size_t>(b)].bypass) << b;
  }
  EXPECT_EQ(units(*plug, kGain), 0.0f);
  EXPECT_EQ(dsp.mode, 0);
  for (int c = 0; c < plug->getNumChannels(); ++c) EXPECT_EQ(plug->getChannelGain(c), 1.0) << c;
}

TEST(FactoryBank, ProcessingModesAndMidSideRouting) {
  std::unique_ptr<Plug> plug = loadedPlug();
  // Only the linear-phase master leaves the recursive filters: linear phase, 16384 samples.
  for (std::int32_t p = 0; p < kNumPrograms; ++p) {
    plug->setProgram(p);
    char name[kProgramNameSize] = {};
    plug->getProgramName(name);
    const DspSettings dsp = plug->getDspSettings();
    if (std::strcmp(name, "Linear-Phase Master") == 0) {
      EXPECT_TRUE(dsp.impulseResponse);
      EXPECT_EQ(dsp.mode, 5) << "linear-phase impulse response";
      EXPECT_EQ(dsp.impulseLength, 16384);
    } else {
      EXPECT_FALSE(dsp.impulseResponse) << name;
      EXPECT_EQ(dsp.mode, 0) << name;
    }
  }
  // The mid/side programs: channels 1 and 2 are a mid/side pair; side bands act on the side channel only,
  // mid bands on the mid channel only.
  const struct {
    const char* program;
    int band;
    std::int32_t channelMask;
  } routes[] = {
      {"M/S Wide Top", 0, 2},  {"M/S Wide Top", 1, 2},  {"M/S Wide Top", 2, 1},
      {"M/S Mono Bass", 0, 2}, {"M/S Mono Bass", 1, 1},
  };
  for (const auto& r : routes) {
    plug->setProgram(programNamed(*plug, r.program));
    const DspSettings dsp = plug->getDspSettings();
    EXPECT_EQ(dsp.pairMask & 1, 1) << r.program;
    EXPECT_STREQ(plug->getChannelName(0), "Mid") << r.program;
    EXPECT_STREQ(plug->getChannelName(1), "Side") << r.program;
    EXPECT_EQ(dsp.bands[static_cast<std::size_t>(r.band)].channelMask, r.channelMask) << r.program << r.band;
    EXPECT_FALSE(dsp.bands[static_cast<std::size_t>(r.band)].bypass) << r.program << r.band;
  }
  // A side-only high-pass is what keeps the low end mono.
  plug->setProgram(programNamed(*plug, "M/S Mono Bass"));
  EXPECT_EQ(plug->getDspSettings().bands[0].type, kBandHighPass);
}

// The programs do what their names say: the response of a channel (every band on it, as its filters are
// set) at chosen frequencies.
TEST(FactoryBank, ResponsesMatchTheProgramNames) {
  std::unique_ptr<Plug> plug = loadedPlug();
  const auto responseDb = [&](int channel, double hz) {
    double magnitude = 1.0;
    for (int b = 0; b < kMaxBands; ++b)
      if (const EQ* filter = plug->getBandFilter(b, channel))
        magnitude *= filter->getAnalogMagnitude(hz, false);
    return 20.0 * std::log10(magnitude);
  };
  // A notch's zero sits on the frequency itself.
  constexpr double kDeep = -std::numeric_limits<double>::infinity();
  const struct {
    const char* program;
    int channel;
    double hz;
    double low, high;  // dB
  } cases[] = {
      {"Flat", 0, 30.0, -0.001, 0.001},
      {"Flat", 1, 10000.0, -0.001, 0.001},
      {"Vocal Presence", 0, 40.0, -20.0, -6.0},
      {"Vocal Presence", 0, 3200.0, 2.5, 4.0},
      {"Drum Bus Punch", 0, 65.0, 2.0, 3.5},
      {"Drum Bus Punch", 0, 420.0, -3.0, -2.0},
      {"Master Polish", 0, 10.0, -20.0, -6.0},
      {"Master Polish", 0, 1000.0, -0.5, 0.5},
      {"De-Mud", 0, 280.0, -4.5, -3.5},
      {"De-Mud", 0, 5000.0, -0.1, 0.1},
      {"Air", 0, 16000.0, 2.0, 3.1},
      {"Air", 0, 200.0, -0.1, 0.1},
      {"HP 40 Hz Clean", 0, 10.0, -60.0, -40.0},
      {"HP 40 Hz Clean", 0, 40.0, -3.5, -2.5},
      {"HP 40 Hz Clean", 0, 500.0, -0.05, 0.05},
      {"HP 80 Hz Voice", 0, 20.0, -45.0, -30.0},
      {"HP 80 Hz Voice", 0, 1000.0, -0.05, 0.05},
      {"HP 120 Hz Guitar", 0, 30.0, -30.0, -20.0},
      {"Linear-Phase Master", 0, 40.0, 0.6, 1.1},
      {"Linear-Phase Master", 0, 16000.0, 1.2, 1.6},
      {"M/S Wide Top", 1, 15000.0, 2.5, 3.2},   // side: brighter
      {"M/S Wide Top", 1, 30.0, -30.0, -10.0},  // side: no low end
      {"M/S Wide Top", 0, 15000.0, -0.2, 0.2},  // mid: top untouched
      {"M/S Wide Top", 0, 30.0, -0.1, 0.1},
      {"M/S Mono Bass", 1, 50.0, -60.0, -30.0},
      {"M/S Mono Bass", 0, 50.0, 0.5, 1.1},
      {"Kick Weight", 0, 55.0, 3.0, 4.5},
      {"Snare Crack", 0, 900.0, -2.5, -1.5},
      {"Bass Definition", 0, 20000.0, -30.0, -10.0},
      {"Acoustic Guitar", 0, 200.0, -3.5, -2.5},
      {"Piano Clarity", 0, 350.0, -2.5, -1.5},
      {"Hum Notch 50 Hz", 0, 50.0, kDeep, -20.0},
      {"Hum Notch 50 Hz", 0, 150.0, kDeep, -20.0},
      {"Hum Notch 50 Hz", 0, 75.0, -1.0, 0.0},
      {"Hum Notch 60 Hz", 0, 60.0, kDeep, -20.0},
      {"Hum Notch 60 Hz", 0, 240.0, kDeep, -20.0},
      {"Hum Notch 60 Hz", 0, 1000.0, -0.1, 0.1},
      {"Telephone", 0, 100.0, -60.0, -35.0},
      {"Telephone", 0, 1500.0, 2.0, 4.0},
      {"Telephone", 0, 12000.0, -60.0, -30.0},
  };
  for (const auto& c : cases) {
    plug->setProgram(programNamed(*plug, c.program));
    const double db = responseDb(c.channel, c.hz);
    EXPECT_GE(db, c.low) << c.program << " channel " << c.channel << " at " << c.hz << " Hz";
    EXPECT_LE(db, c.high) << c.program << " channel " << c.channel << " at " << c.hz << " Hz";
  }
}
