#include "FactoryBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/DefaultBank.h"
#include "core/EditorInterface.h"
#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagRegistry.h"

namespace factorybank {

namespace {

constexpr int kBw = kPassButterworth;
constexpr int kQvn = kSubtypeQvn;
constexpr int kMid = kGroup1;
constexpr int kSide = kGroup2;

// Gentle moves for whole mixes: band gains span +-6 dB, so the controls are fine-grained.
constexpr FactoryGlobals kMastering{.scale = 6.0f};

// Rows: type, subtype, frequency Hz, gain dB, Q, slope dB/oct, state, groups.
const std::vector<FactoryProgram> kPrograms = {
    {"Flat", {}, {}},
    {"Vocal Presence",
     {},
     {
         {kHighPass, kBw, 90.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 250.0f, -2.0f, 1.2f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 3200.0f, 3.0f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 10000.0f, 2.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Drum Bus Punch",
     {},
     {
         {kHighPass, kBw, 30.0f, 0.0f, 0.707f, 24.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 65.0f, 3.0f, 1.2f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 420.0f, -2.5f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 5000.0f, 2.0f, 0.8f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 12000.0f, 1.5f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Master Polish",
     kMastering,
     {
         {kHighPass, kBw, 20.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
         {kLowShelf, kQvn, 90.0f, 1.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 300.0f, -0.8f, 0.8f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 3000.0f, 0.6f, 0.7f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 12000.0f, 1.5f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"De-Mud",
     {},
     {
         {kPeak, kQvn, 280.0f, -4.0f, 1.1f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 550.0f, -1.5f, 1.4f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Air",
     {},
     {
         {kHighShelf, kQvn, 12000.0f, 3.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"HP 40 Hz Clean",
     {},
     {
         {kHighPass, kBw, 40.0f, 0.0f, 0.707f, 24.0f, kBandOn, kAllGroups},
     }},
    {"HP 80 Hz Voice",
     {},
     {
         {kHighPass, kBw, 80.0f, 0.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"HP 120 Hz Guitar",
     {},
     {
         {kHighPass, kBw, 120.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
     }},
    // A longer kernel than the default, so the low shelf keeps its shape; latency is half of it.
    {"Linear-Phase Master",
     {.scale = 6.0f, .mode = 1, .irLength = 4, .irPhase = 0},
     {
         {kLowShelf, kQvn, 100.0f, 1.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 250.0f, -1.0f, 0.9f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 2500.0f, 0.5f, 0.7f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 10000.0f, 1.5f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    // Width from the side channel's top; its low end is cut so the bass stays in the middle.
    {"M/S Wide Top",
     {.msState = 8},
     {
         {kHighPass, kBw, 100.0f, 0.0f, 0.707f, 12.0f, kBandOn, kSide},
         {kHighShelf, kQvn, 8000.0f, 3.0f, 0.707f, 18.0f, kBandOn, kSide},
         {kPeak, kQvn, 3000.0f, -1.0f, 0.8f, 18.0f, kBandOn, kMid},
     }},
    {"M/S Mono Bass",
     {.msState = 8},
     {
         {kHighPass, kBw, 150.0f, 0.0f, 0.707f, 24.0f, kBandOn, kSide},
         {kLowShelf, kQvn, 80.0f, 1.0f, 0.707f, 18.0f, kBandOn, kMid},
     }},
    {"Kick Weight",
     {},
     {
         {kHighPass, kBw, 25.0f, 0.0f, 0.707f, 24.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 55.0f, 4.0f, 1.5f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 350.0f, -4.0f, 1.3f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 3500.0f, 3.0f, 1.2f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Snare Crack",
     {},
     {
         {kHighPass, kBw, 80.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 200.0f, 2.5f, 1.2f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 900.0f, -2.0f, 1.6f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 5000.0f, 3.0f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 10000.0f, 1.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Bass Definition",
     {},
     {
         {kHighPass, kBw, 30.0f, 0.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 80.0f, 2.0f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 250.0f, -2.0f, 1.2f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 800.0f, 2.0f, 1.5f, 18.0f, kBandOn, kAllGroups},
         {kLowPass, kBw, 10000.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
     }},
    {"Acoustic Guitar",
     {},
     {
         {kHighPass, kBw, 90.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 200.0f, -3.0f, 1.2f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 2500.0f, 1.5f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 10000.0f, 2.0f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Piano Clarity",
     {},
     {
         {kHighPass, kBw, 40.0f, 0.0f, 0.707f, 12.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 350.0f, -2.0f, 1.0f, 18.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 3000.0f, 1.5f, 0.8f, 18.0f, kBandOn, kAllGroups},
         {kHighShelf, kQvn, 12000.0f, 1.5f, 0.707f, 18.0f, kBandOn, kAllGroups},
     }},
    // Mains hum and its first harmonics, each notch narrow enough to leave the music around it.
    {"Hum Notch 50 Hz",
     {},
     {
         {kNotch, kQvn, 50.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 100.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 150.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 200.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Hum Notch 60 Hz",
     {},
     {
         {kNotch, kQvn, 60.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 120.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 180.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
         {kNotch, kQvn, 240.0f, 0.0f, 10.0f, 18.0f, kBandOn, kAllGroups},
     }},
    {"Telephone",
     {},
     {
         {kHighPass, kBw, 400.0f, 0.0f, 0.707f, 24.0f, kBandOn, kAllGroups},
         {kLowPass, kBw, 3400.0f, 0.0f, 0.707f, 24.0f, kBandOn, kAllGroups},
         {kPeak, kQvn, 1500.0f, 3.0f, 1.0f, 18.0f, kBandOn, kAllGroups},
     }},
};

std::intptr_t noHost(EffectRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float) { return 0; }

// Restores the process's editor factory when the bank has been written.
class NoEditor {
 public:
  NoEditor() : saved_(plugEditorFactory()) { registerPlugEditorFactory(nullptr); }
  ~NoEditor() { registerPlugEditorFactory(saved_); }
  NoEditor(const NoEditor&) = delete;
  NoEditor& operator=(const NoEditor&) = delete;

 private:
  PlugEditorFactory saved_;
};

class Author {
 public:
  Author(Plug& plug, std::string& error) : plug_(plug), error_(error) {}

  bool program(std::int32_t index, const FactoryProgram& program) {
    name_ = program.name;
    plug_.setProgram(index);
    // Gains and frequencies are stored relative to the scale and shift, so those come first.
    const FactoryGlobals& g = program.globals;
    if (!set(kFShift, 100.0f) || !set(kScale, g.scale) || !set(kGain, g.gain) ||
        !set(kMode, static_cast<float>(g.mode)) || !set(kIRLength, static_cast<float>(g.irLength)) ||
        !set(kIRPhase, static_cast<float>(g.irPhase)) || !set(kMsState, static_cast<float>(g.msState)))
      return false;
    if (program.bands.size() > static_cast<std::size_t>(kMaxBands))
      return fail("more bands than the effect has");
    for (std::size_t b = 0; b < program.bands.size(); ++b) {
      const FactoryBand& band = program.bands[b];
      const int i = static_cast<int>(b);
      if (!set(bandParam(i, kBandState), static_cast<float>(band.state)) ||
          !set(bandParam(i, kBandGroups), static_cast<float>(band.groups)) ||
          !set(bandParam(i, kBandType), static_cast<float>(band.type)) ||
          !set(bandParam(i, kBandSubtype), static_cast<float>(band.subtype)) ||
          !set(bandParam(i, kBandSlope), band.slope) || !set(bandParam(i, kBandFrequency), band.frequency) ||
          !set(bandParam(i, kBandQ), band.q) || !set(bandParam(i, kBandGain), band.gain))
        return false;
    }
    plug_.setProgramName(program.name);
    char stored[kProgramNameSize] = {};
    plug_.getProgramName(stored);
    if (name_ != stored) return fail("the name does not fit");
    return true;
  }

 private:
  // Writes a value in units as the editor would and checks that it reads back as written: a value the
  // taper clamps or steps differently is a mistake in the table, not a program.
  bool set(std::int32_t index, float value) {
    plug_.setParameter(index, plug_.valueToNormalised(index, value));
    // Q reads back without the true-Q display conversion, which is a view of the stored value.
    const float back = plug_.getBandParameterKind(index) == kBandQ
                           ? plug_.getParameterValue(index)
                           : plug_.normalisedToValue(index, plug_.getParameter(index));
    const float tolerance = 1e-4f * std::max(1.0f, std::fabs(value));
    if (std::fabs(back - value) <= tolerance) return true;
    char text[160];
    std::snprintf(text, sizeof text, "%s is %g, reads back as %g", tagRegistry().nameOf(index), value, back);
    return fail(text);
  }

  bool fail(const std::string& why) {
    error_ = "\"" + name_ + "\": " + why;
    return false;
  }

  Plug& plug_;
  std::string& error_;
  std::string name_;
};

}  // namespace

const std::vector<FactoryProgram>& factoryPrograms() { return kPrograms; }

bool buildFactoryBank(std::vector<char>& bank, std::string& error) {
  bank.clear();
  if (kPrograms.size() != static_cast<std::size_t>(kNumPrograms)) {
    error = "the table holds " + std::to_string(kPrograms.size()) + " programs, the bank " +
            std::to_string(kNumPrograms);
    return false;
  }
  NoEditor noEditor;
  auto plug = std::make_unique<Plug>(&noHost);
  // A bank the new instance loaded would leave its values in every setting the table does not name.
  std::string folder;
  if (folderOfPath(plug->getDefaultBankPath(), folder)) {
    for (const char* name : {kDefaultBankFileName, kFactoryBankFileName}) {
      const std::filesystem::path file = std::filesystem::path(folder) / name;
      std::error_code ignored;
      if (std::filesystem::exists(file, ignored)) {
        error = "the effect started from " + file.string() + ", not from its built-in state";
        return false;
      }
    }
  }
  Author author(*plug, error);
  for (std::size_t p = 0; p < kPrograms.size(); ++p)
    if (!author.program(static_cast<std::int32_t>(p), kPrograms[p])) return false;
  // A bank opens on its first program, and every A/B slot starts as that program.
  plug->setProgram(0);
  for (std::int32_t slot = 0; slot < kNumABSlots; ++slot) plug->storeABSlot(slot);

  void* data = nullptr;
  const std::int32_t size = plug->getChunk(&data, false);
  if (size <= 0 || !data) {
    error = "the bank could not be printed";
    return false;
  }
  // The file carries the text itself: the compressed form would hide every change from review, and its
  // bytes depend on the zlib build, so a kept copy could not be compared byte for byte. Readers take both.
  const char* text = static_cast<const char*>(data);
  std::vector<char> inflated;
  const std::int32_t length = PlugBaseJSON::inflateChunk(text, size, inflated);
  if (length <= 0 || text[length - 1] != '\0') {
    error = "the bank chunk does not inflate to text";
    return false;
  }
  bank.assign(text, text + length);
  return true;
}

}  // namespace factorybank
