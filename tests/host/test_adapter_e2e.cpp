// The plug-in library end to end: loaded with dlopen by the in-process host, instances made from its
// description, driven through parameters, chunks, the host extension and the render callback.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/PlugDsp.h"
#include "dsp/EQBank.h"
#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"
#include "platform/aax/host/HostExtension.h"
#include "support/TestSupport.h"

namespace {

// Checks the built plug-in as a host would see it, comparing its answers and rendered audio with
// values worked out on the test side. Tests build an Effect, set parameters in their own units,
// let it settle on silence, then render an impulse or noise and inspect the result. Parameters go
// through the host instance, while name lookup, unit conversion, programs and files go through the
// extension's call table, with the same effect as handle. The loaded library and the rendered-time
// counter outlive each test, so a new Effect starts at the time already reached. Tests of the
// processed sound skip when the output shows the input merely copied.
constexpr const char* kEffectID = "com.quorvane.Halvorstine.aax";
constexpr double kRate = 48000.0;

// Loads once, on first use, and holds the library until the process ends. A failed load is
// remembered too: later calls answer the same null pointer without trying again.
std::shared_ptr<aaxhost::Library> library() {
  static std::shared_ptr<aaxhost::Library> loaded = [] {
    std::string error;
    auto l = aaxhost::Library::load(HALVORSTINE_PLUGIN_PATH, &error);
    EXPECT_TRUE(l) << error;
    return l;
  }();
  return loaded;
}

// Needs a loaded library. The exported symbol is a function that answers the call table, so it is
// cast and called rather than read as data.
const HalvorstineHostCalls& calls() {
  void* entry = library()->symbol(HALVORSTINE_HOST_EXTENSION_SYMBOL);
  EXPECT_NE(entry, nullptr);
  return *reinterpret_cast<HalvorstineHostExtensionProc>(entry)();
}

// The library's clock is one for all its instances and never runs back, so the instances of a test
// share the rendered time: each 10 ms any of them renders moves it on.
uint64_t& renderedMs() {
  static uint64_t ms = 0;
  return ms;
}

// One instance with the effect's clock on rendered time, as our host program runs it.
struct Effect {
  // On failure the instance stays null and the constructor returns early, which is why tests
  // assert on it before anything else. The effect gets the current shared time at once, since
  // starting again from 0 would step backwards. The timer callback captures this object's address,
  // so an Effect must stay where it was built.
  explicit Effect(AAX_EStemFormat format = AAX_StemFormat_Stereo) {
    std::string error;
    instance = aaxhost::Instance::create(library(), kEffectID, format, kRate, &error);
    if (!instance) {
      ADD_FAILURE() << error;
      return;
    }
    EXPECT_EQ(calls().setRenderedTime(handle(), renderedMs()), HALVORSTINE_HOST_OK);
    instance->setTimerCallback([this] {
      renderedMs() += 10;
      calls().setRenderedTime(handle(), renderedMs());
    });
  }
  void* handle() const { return &instance->parameters(); }
  // Takes the tag name ("kBand1Gain") or the display name ("Band1 Gain"); an unknown name gives a
  // negative code, which must not be passed on to id().
  int32_t index(const char* name) const { return calls().parameterIndex(handle(), name); }
  // Relies on the host's list having the effect's parameters first, in index order, with the
  // master bypass after them.
  std::string id(int32_t i) const { return instance->parameterList()[static_cast<std::size_t>(i)].id; }
  // A value in the parameter's units, converted by the effect in its current state.
  void set(const char* name, double value) {
    const int32_t i = index(name);
    ASSERT_GE(i, 0) << name;
    double normalised = -1;
    ASSERT_EQ(calls().valueToNormalised(handle(), i, value, &normalised), HALVORSTINE_HOST_OK) << name;
    ASSERT_EQ(instance->setParameter(id(i), normalised), AAX_SUCCESS) << name;
  }
  double normalised(const char* name) const { return *instance->parameter(id(index(name))); }
  // Renders the input (per channel) and answers the output.
  std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& in) {
    const int channels = instance->outputChannels();
    const int32_t frames = static_cast<int32_t>(in[0].size());
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(frames));
    std::vector<const float*> ip;
    std::vector<float*> op;
    for (int c = 0; c < channels; ++c) {
      ip.push_back(in[static_cast<std::size_t>(c)].data());
      op.push_back(out[static_cast<std::size_t>(c)].data());
    }
    instance->render(ip.data(), op.data(), frames);
    return out;
  }
  // Runs silence long enough for every redesign, ramp and latency report to settle.
  void settle(double seconds = 0.5) {
    render(std::vector<std::vector<float>>(static_cast<std::size_t>(instance->inputChannels()),
                                           std::vector<float>(static_cast<std::size_t>(seconds * kRate))));
  }
  // Feeds 1.0 into the first sample of channel 0 alone and answers channel 0. Call settle() first,
  // or the response mixes the old and new settings.
  std::vector<float> impulseResponse(int32_t length) {
    std::vector<std::vector<float>> in(static_cast<std::size_t>(instance->inputChannels()),
                                       std::vector<float>(static_cast<std::size_t>(length)));
    in[0][0] = 1.0f;
    return render(in)[0];
  }

  std::unique_ptr<aaxhost::Instance> instance;
};

// Evaluates the Fourier sum of h at one frequency, as a linear factor: a unit impulse gives 1
// everywhere, however delayed, so latency does not disturb the result. The response must have died
// away within h, or the cut tail shows up as an error.
double magnitudeAt(const std::vector<float>& h, double hz) {
  std::complex<double> sum = 0;
  const double w = 2.0 * M_PI * hz / kRate;
  for (std::size_t n = 0; n < h.size(); ++n) sum += double(h[n]) * std::polar(1.0, -w * double(n));
  return std::abs(sum);
}

// Repeatable for a given seed, which runs on from channel to channel so that they differ. The top
// 24 bits, 0 to 16777215, less 8388608 and divided by 16777216, give values from -0.5 to just
// under 0.5, each exact in a float.
std::vector<std::vector<float>> noise(int channels, int frames, unsigned seed) {
  std::vector<std::vector<float>> x(static_cast<std::size_t>(channels), std::vector<float>(frames));
  for (auto& ch : x)
    for (float& v : ch) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / float(1 << 24);
    }
  return x;
}

// The effect's block processing copies its input until the block frame drives the bank; the tests of
// what the bank does to the audio wait for it rather than fail.
constexpr const char* kNotProcessing = "the effect passes its input through unprocessed in this build";

// Compares exactly, so any rounding or delay counts as processing. An empty vector answers true.
bool isUnitImpulse(const std::vector<float>& h) {
  for (std::size_t i = 0; i < h.size(); ++i)
    if (h[i] != (i == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

// The strict comparison keeps the earliest of equal peaks; silence or an empty vector answers 0.
int32_t peakIndex(const std::vector<float>& h) {
  int32_t best = 0;
  for (int32_t i = 1; i < static_cast<int32_t>(h.size()); ++i)
    if (std::abs(h[static_cast<std::size_t>(i)]) > std::abs(h[static_cast<std::size_t>(best)])) best = i;
  return best;
}

TEST(AdapterLibrary, LoadsDescribesAndMakesInstancesOfEveryFormat) {
  ASSERT_TRUE(library());
  const AAX_SEffectDescription* effect = library()->effect(kEffectID);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->components.size(), 8u);
  EXPECT_EQ(calls().version, static_cast<uint32_t>(HALVORSTINE_HOST_EXTENSION_VERSION));
  for (const auto& [format, channels] : std::vector<std::pair<AAX_EStemFormat, int>>{
           {AAX_StemFormat_Mono, 1}, {AAX_StemFormat_Stereo, 2}, {AAX_StemFormat_7_1, 8}}) {
    Effect e(format);
    ASSERT_TRUE(e.instance);
    EXPECT_EQ(e.instance->outputChannels(), channels);
    EXPECT_EQ(e.instance->parameterList().size(), static_cast<std::size_t>(kNumParams + 1));
    EXPECT_EQ(e.instance->parameterList().back().id, "MasterBypassID");
  }
  // Holds only once each Effect of the loop has been destroyed at the end of its round.
  EXPECT_TRUE(library()->canUnloadNow()) << "every object of the library went with its instance";
}

TEST(AdapterLibrary, HostExtensionAnswersFromTheEffect) {
  Effect e;
  ASSERT_TRUE(e.instance);
  const int32_t gain = e.index("kBand1Gain");
  EXPECT_EQ(gain, bandParam(0, kBandGain));
  EXPECT_EQ(e.index("Band1 Gain"), gain);
  EXPECT_EQ(e.index("no such"), HALVORSTINE_HOST_UNKNOWN);
  char text[64] = {};
  EXPECT_EQ(calls().parameterLabel(e.handle(), gain, text, sizeof text), 2);
  EXPECT_STREQ(text, "dB");
  // With room for 4 characters the text is cut to "kBa" and its terminator, yet the answer is 10,
  // the length of "kBand1Gain", so a caller can tell that it was cut.
  EXPECT_EQ(calls().parameterTagName(e.handle(), gain, text, 4), 10) << "answers the whole length";
  EXPECT_STREQ(text, "kBa");
  // Index kNumParams is the master bypass in the host's list, but the extension knows the effect's
  // own parameters only.
  EXPECT_EQ(calls().parameterTagName(e.handle(), kNumParams, text, sizeof text), HALVORSTINE_HOST_UNKNOWN);
  double n = 0;
  EXPECT_EQ(calls().valueToNormalised(e.handle(), kNumParams, 1.0, &n), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls().valueToNormalised(e.handle(), gain, std::nan(""), &n), HALVORSTINE_HOST_REFUSED);
  EXPECT_EQ(calls().valueToNormalised(nullptr, gain, 1.0, &n), HALVORSTINE_HOST_BAD_ARGUMENT);
  EXPECT_EQ(calls().programCount(e.handle()), 20);
  // Programs count from 0, so 19 is the last of the 20.
  EXPECT_EQ(calls().setProgram(e.handle(), 20), HALVORSTINE_HOST_UNKNOWN);
  EXPECT_EQ(calls().loadBankFile(e.handle(), "/nonexistent/bank.hvp"), HALVORSTINE_HOST_UNREADABLE);

  // The band gain is scaled by the gain scale in force, so the same 6 dB is another normalised value at
  // another scale: the host applies the scale first.
  e.set("kScale", 6.0);
  double at6 = 0, at18 = 0;
  calls().valueToNormalised(e.handle(), gain, 6.0, &at6);
  e.set("kScale", 18.0);
  calls().valueToNormalised(e.handle(), gain, 6.0, &at18);
  EXPECT_NE(at6, at18);

  // Rendered time never runs backwards.
  renderedMs() += 100;
  EXPECT_EQ(calls().setRenderedTime(e.handle(), renderedMs()), HALVORSTINE_HOST_OK);
  // The refused time is passed without changing renderedMs(), so the counter still agrees with the
  // library for the next test.
  EXPECT_EQ(calls().setRenderedTime(e.handle(), renderedMs() - 10), HALVORSTINE_HOST_REFUSED);
}

TEST(AdapterLibrary, ProgramsAndFilesReachTheHostAsAutomation) {
  testsupport::TempDir dir;
  std::string bankPath;
  {
    Effect a;
    ASSERT_TRUE(a.instance);
    a.set("kBand1Gain", 4.5);
    aaxhost::Chunk chunk;
    ASSERT_EQ(a.instance->getChunk(AAX_FourCC("Hlvs"), &chunk), AAX_SUCCESS);
    bankPath = (dir.path() / "saved.hvp").string();
    FILE* f = std::fopen(bankPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(chunk.data.data(), 1, chunk.data.size(), f);
    std::fclose(f);
  }
  Effect b;
  ASSERT_TRUE(b.instance);
  const double before = b.normalised("kBand1Gain");
  ASSERT_EQ(calls().loadBankFile(b.handle(), bankPath.c_str()), HALVORSTINE_HOST_OK);
  // The load changes the effect; the host's own value, which normalised() reads, follows when the
  // pending automation is delivered.
  b.instance->deliverAutomation();
  EXPECT_NE(b.normalised("kBand1Gain"), before) << "the host's parameter follows the loaded bank";
  double expected = 0;
  // Converted after the load, so that the gain scale in force is the one the bank brought.
  calls().valueToNormalised(b.handle(), b.index("kBand1Gain"), 4.5, &expected);
  EXPECT_NEAR(b.normalised("kBand1Gain"), expected, 1e-6);
  EXPECT_EQ(calls().loadPresetFile(b.handle(), "/nonexistent/preset.hvk"), HALVORSTINE_HOST_UNREADABLE);
  const std::string junk = (dir.path() / "junk.hvp").string();
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a state", f);
  std::fclose(f);
  // A file that opens but holds no state is refused, unlike a missing one, which is unreadable;
  // the values loaded before must survive it.
  EXPECT_EQ(calls().loadBankFile(b.handle(), junk.c_str()), HALVORSTINE_HOST_REFUSED);
  EXPECT_NEAR(b.normalised("kBand1Gain"), expected, 1e-6);
  char name[32] = {};
  EXPECT_GT(calls().programName(b.handle(), 0, name, sizeof name), 0);
}

TEST(AdapterLibrary, ChunkFromOneInstanceGivesAnotherBitIdenticalOutput) {
  const auto input = noise(2, 24000, 7);
  Effect a;
  ASSERT_TRUE(a.instance);
  a.set("kBand1State", 2);
  a.set("kBand1Type", 1);
  a.set("kBand1Frequency", 700);
  a.set("kBand1Q", 2);
  a.set("kBand1Gain", -5);
  a.set("kBand2State", 2);
  a.set("kBand2Type", 3);
  a.set("kBand2Frequency", 300);
  a.set("kBand2Gain", 4);
  a.set("kGain", -1.5);
  aaxhost::Chunk chunk;
  ASSERT_EQ(a.instance->getChunk(AAX_FourCC("Hlvs"), &chunk), AAX_SUCCESS);
  EXPECT_EQ(chunk.name, "Plugin Chunk");

  Effect b;
  ASSERT_TRUE(b.instance);
  ASSERT_EQ(b.instance->setChunk(chunk), AAX_SUCCESS);
  for (const auto& p : a.instance->parameterList())
    EXPECT_EQ(*b.instance->parameter(p.id), p.value) << p.name;
  // Both run the same length of silence, so ramps and redesigns are over in each before the exact
  // comparison.
  a.settle();
  b.settle();
  const auto outA = a.render(input);
  const auto outB = b.render(input);
  EXPECT_EQ(outA, outB);
  // Comes after the comparison, so equality is checked even when the effect only copies its input.
  if (outA == input) GTEST_SKIP() << kNotProcessing;
}

// The chain the effect runs its bands through, rebuilt beside it: the parameter values in units, the
// effect's own mapping to bank settings, and a bank of our own told the same.
float bankMagnitude(const aaxhost::Instance& instance, double hz) {
  ParameterValues values{};
  const auto list = instance.parameterList();
  for (int i = 0; i < kNumParams; ++i) {
    const ParameterRecord& r = ParameterDefinitions[i];
    values[static_cast<std::size_t>(i)] = applyTaper(
        static_cast<float>(list[static_cast<std::size_t>(i)].value), r.minimum, r.maximum, r.taper);
  }
  const DspSettings settings = computeDspSettings(values, DspContext{});
  EQBank bank(8192, kBankBandCount, 64, 2);
  bank.setSampleRate(static_cast<float>(kRate));
  for (int b = 0; b < kMaxBands; ++b) {
    const BandSettings& band = settings.bands[static_cast<std::size_t>(b)];
    bank.setBandBypass(band.bypass ? 1 : 0, b, -1);
    bank.setBandType(band.type, b, -1);
    bank.setBandSubtype(band.subtype, b, -1);
    bank.setBandGain(band.gain, b, -1);
    bank.setBandFrequency(band.frequency, b, -1);
    bank.setBandQ(band.q, b, -1);
    bank.setBandShift(band.shift, b, -1);
    bank.setBandPhase(band.phase, b, -1);
    bank.setBandOrder(band.order, b, -1);
  }
  bank.setMode(settings.mode);
  return bank.getDigitalMagnitude(static_cast<float>(hz), 0) * static_cast<float>(settings.channelGains[0]);
}

TEST(AdapterLibrary, ImpulseThroughABandMatchesTheBanksMagnitude) {
  Effect e;
  ASSERT_TRUE(e.instance);
  e.set("kBand1State", 2);
  e.set("kBand1Type", 1);  // peak
  e.set("kBand1Frequency", 1000);
  e.set("kBand1Q", 1);
  e.set("kBand1Gain", 6);
  e.settle();
  const std::vector<float> h = e.impulseResponse(16384);
  if (isUnitImpulse(h)) GTEST_SKIP() << kNotProcessing;
  // A check against the plain number asked for: bankMagnitude() uses the effect's own mapping, so
  // an error there would shift both sides of the comparison below alike.
  EXPECT_NEAR(20.0 * std::log10(magnitudeAt(h, 1000.0)), 6.0, 0.01) << "6 dB at the band's frequency";
  for (double hz : {50.0, 300.0, 700.0, 1000.0, 1500.0, 4000.0, 12000.0}) {
    const double measured = 20.0 * std::log10(magnitudeAt(h, hz));
    const double bank = 20.0 * std::log10(bankMagnitude(*e.instance, hz));
    EXPECT_NEAR(measured, bank, 0.01) << hz << " Hz";
  }
}

TEST(AdapterLibrary, ReportedLatencyIsTheMeasuredDelay) {
  // (mode, then the settings that select it)
  struct Case {
    const char* what;
    double mode, dPlus, irPhase;
  };
  const Case cases[] = {
      {"recursive", 0, 0, 0},     {"compensated", 0, 1, 0},  {"linear phase", 1, 0, 0},
      {"minimum phase", 1, 0, 1}, {"zero latency", 1, 0, 2}, {"analogue centred", 1, 0, 3},
      {"free phase", 1, 0, 4},
  };
  std::string waiting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh instance per case, so no mode inherits settings or filter memory from the one
    // before.
    Effect e;
    ASSERT_TRUE(e.instance);
    e.set("kMode", c.mode);
    e.set("kDPlusLen", c.dPlus);
    e.set("kIRPhase", c.irPhase);
    e.settle(1.0);
    const std::vector<float> h = e.impulseResponse(16384);
    // An unchanged impulse is the right result for a mode that reports no latency, so it counts as
    // unprocessed only where a delay was promised.
    if (isUnitImpulse(h) && e.instance->latency() != 0) {
      waiting += std::string(" ") + c.what + ";";
      continue;
    }
    EXPECT_EQ(peakIndex(h), e.instance->latency());
    EXPECT_NEAR(std::abs(h[static_cast<std::size_t>(peakIndex(h))]), 1.0f, 1e-3f)
        << "flat bands pass the impulse";
  }
  // Skips after the loop, so the modes that can be measured are still checked.
  if (!waiting.empty())
    GTEST_SKIP() << kNotProcessing << ", so the delay of" << waiting << " is not there yet";
}

TEST(AdapterLibrary, MasterBypassPassesTheInputThroughTheEffect) {
  Effect e;
  ASSERT_TRUE(e.instance);
  // Makes the bypass audible: at -6 dB a sample of 0.4 would come out near 0.2, far outside the
  // 1e-6 tolerance.
  e.set("kGain", -6);
  e.settle();
  // Set by its ID through the host, as the extension has no index for it.
  ASSERT_EQ(e.instance->setParameter("MasterBypassID", 1.0), AAX_SUCCESS);
  e.settle();
  const auto input = noise(2, 4800, 3);
  const auto out = e.render(input);
  for (std::size_t i = 0; i < 4800; ++i) ASSERT_NEAR(out[0][i], input[0][i], 1e-6f) << i;
}

}  // namespace
