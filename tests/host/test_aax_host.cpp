// The in-process host against a small test plug-in library: loading and description, instances per stem
// format, parameters and automation, chunks, render contexts and the rendered-time timer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FakeGainReport.h"
#include "platform/aax/host/AAXHostInstance.h"
#include "platform/aax/host/AAXHostLibrary.h"

using aaxhost::AutomationEvent;
using aaxhost::Instance;
using aaxhost::Library;

namespace {

// The test effect's own chunk ID. The chunk test expects it second in the list, after
// AAX_SettingsChunkID.
const AAX_CTypeID kGainChunk = AAX_FourCC("Fgan");

// A failed load is recorded with the library's error text and returns null, because ASSERT macros
// cannot be used in a function that returns a value. A test that dereferences the result must
// therefore ASSERT it first.
std::shared_ptr<Library> loadFake() {
  std::string error;
  auto lib = Library::load(FAKE_AAX_PLUGIN_PATH, &error);
  EXPECT_TRUE(lib) << error;
  return lib;
}

// Like loadFake, this returns null after a recorded failure, so callers ASSERT the instance before
// use. The block size is the longest stretch one callback gets: a longer render call is split into
// several.
std::unique_ptr<Instance> makeInstance(const std::shared_ptr<Library>& lib, AAX_EStemFormat format,
                                       double rate = 48000, int32_t block = 1024) {
  std::string error;
  auto instance = Instance::create(lib, kFakeGainEffectID, format, rate, &error, {.maxBlockSize = block});
  EXPECT_TRUE(instance) << error;
  return instance;
}

// Finds the plug-in's extra export by name and asks it about this instance, identified by its
// parameters object. The && keeps a missing symbol from being called; the caller then gets a
// report of default values along with the recorded failure.
FakeGainReport report(const Library& lib, const Instance& instance) {
  auto proc = reinterpret_cast<FakeGainLastRenderProc>(lib.symbol(kFakeGainLastRender));
  FakeGainReport r;
  EXPECT_TRUE(proc && proc(&instance.parameters(), &r));
  return r;
}

// A stereo-or-mono buffer set of one length, in-place capable.
struct Buffers {
  // The inner vectors get their full size before their addresses are taken. Resizing data later,
  // or copying the struct and using the copy's pointers, would leave pointers to the wrong
  // storage.
  Buffers(int channels, int frames) : data(channels, std::vector<float>(frames)) {
    for (int c = 0; c < channels; ++c) {
      // Each channel has its own frequency, so swapped channels would show. i + 1 keeps the first
      // sample off zero: channel 0 starts at sin(0.01) * 0.8, about 0.008.
      for (int i = 0; i < frames; ++i) data[c][i] = std::sin(0.01f * float(i + 1) * float(c + 1)) * 0.8f;
      pointers.push_back(data[c].data());
    }
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
};

}  // namespace

// Loading already runs the plug-in's description code, so the test only reads the stored result.
// The size checks are ASSERTs where the lines after them index into the list.
TEST(AAXHostLibrary, ReadsTheWholeDescription) {
  auto lib = loadFake();
  ASSERT_TRUE(lib);
  EXPECT_EQ(AAX_InterfaceMajor(lib->interfaceVersion()), 1u);
  const AAX_SCollectionDescription& d = lib->description();
  EXPECT_EQ(d.manufacturerName, "Halvorstine Tests");
  EXPECT_THAT(d.packageNames, testing::ElementsAre("Fake Gain"));
  EXPECT_EQ(d.packageVersion, 3u);
  ASSERT_EQ(d.effects.size(), 1u);
  const AAX_SEffectDescription& e = d.effects[0];
  EXPECT_EQ(e.effectID, kFakeGainEffectID);
  EXPECT_THAT(e.names, testing::ElementsAre("Fake Gain"));
  EXPECT_EQ(e.category, AAX_EffectCategory_EQ);
  ASSERT_EQ(e.resources.size(), 1u);
  EXPECT_EQ(e.resources[0].type, AAX_ResourceType_PageTable);
  EXPECT_EQ(e.resources[0].fileName, "FakePages.xml");
  ASSERT_TRUE(e.proc(AAX_ProcPtrID_EffectParameters));
  EXPECT_TRUE(e.proc(AAX_ProcPtrID_EffectParameters)->createParameters);
  ASSERT_TRUE(e.proc(AAX_ProcPtrID_EffectGUI));
  EXPECT_TRUE(e.proc(AAX_ProcPtrID_EffectGUI)->createGUI);
  // 7 is an ID the plug-in registers nothing under. Both the description and the class factory
  // answer null for it, as the factory does for an unknown effect.
  EXPECT_EQ(e.proc(7), nullptr);
  EXPECT_EQ(lib->classFactory(kFakeGainEffectID, 7), nullptr);
  EXPECT_EQ(lib->classFactory("no.such.effect", AAX_ProcPtrID_EffectParameters), nullptr);

  // The meter descriptions got the property map as it was when each was added.
  ASSERT_EQ(e.meters.size(), 2u);
  int32_t type = -1;
  EXPECT_TRUE(e.meters[0].properties.GetProperty(AAX_EProperty::MeterType, &type));
  EXPECT_EQ(type, 0);
  EXPECT_TRUE(e.meters[1].properties.GetProperty(AAX_EProperty::MeterType, &type));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(e.meters[1].name, "Out");

  // One component per stem format although the plug-in reused one component descriptor.
  ASSERT_EQ(e.components.size(), 2u);
  // Rows are matched to components by position, so they must stay in the order in which the
  // plug-in adds its formats.
  const struct {
    AAX_EStemFormat format;
    AAX_CTypeID nativeID;
  } formats[] = {{AAX_StemFormat_Mono, AAX_FourCC("FGMN")}, {AAX_StemFormat_Stereo, AAX_FourCC("FGST")}};
  for (size_t i = 0; i < 2; ++i) {
    const AAX_SComponentDescription& c = e.components[i];
    // Properties are read as int32_t while stem formats and IDs are unsigned, hence the casts back
    // before comparing.
    int32_t value = 0;
    EXPECT_TRUE(c.properties.GetProperty(AAX_EProperty::OutputStemFormat, &value));
    EXPECT_EQ(static_cast<uint32_t>(value), formats[i].format);
    EXPECT_TRUE(c.properties.GetProperty(AAX_EProperty::NativePlugInID, &value));
    EXPECT_EQ(static_cast<uint32_t>(value), formats[i].nativeID);
    EXPECT_TRUE(c.processProc);
    // An ASSERT, because the loop below indexes ten fields and the later checks pick fields by
    // number.
    ASSERT_EQ(c.fields.size(), 10u);
    const AAX_EFieldKind kinds[] = {AAX_EFieldKind::AudioIn,      AAX_EFieldKind::AudioOut,
                                    AAX_EFieldKind::BufferLength, AAX_EFieldKind::SampleRate,
                                    AAX_EFieldKind::Clock,        AAX_EFieldKind::MIDINode,
                                    AAX_EFieldKind::MIDINode,     AAX_EFieldKind::PrivateData,
                                    AAX_EFieldKind::Meters,       AAX_EFieldKind::PrivateData};
    for (int f = 0; f < 10; ++f) {
      EXPECT_EQ(c.fields[f].index, f);
      EXPECT_EQ(c.fields[f].kind, kinds[f]);
    }
    EXPECT_EQ(c.fields[5].name, "MIDI In");
    EXPECT_EQ(c.fields[5].channelMask, 15u);
    EXPECT_EQ(c.fields[6].nodeType, AAX_EMIDINodeType::Transport);
    EXPECT_EQ(c.fields[6].channelMask, 0xFFFFu);
    EXPECT_EQ(c.fields[7].dataSize, 8u);
    EXPECT_EQ(c.fields[8].meterIDs, (std::vector<AAX_CTypeID>{AAX_FourCC("inml"), AAX_FourCC("ouml")}));
  }
}

// The two cases fail at different stages: the first file cannot be loaded at all, the second loads
// but lacks the entry points. The second names glibc's maths library, so it needs a Linux system
// that has it.
TEST(AAXHostLibrary, RefusesWhatIsNoPluginLibrary) {
  std::string error;
  EXPECT_FALSE(Library::load("/nonexistent/libnothing.so", &error));
  EXPECT_THAT(error, testing::HasSubstr("cannot load"));
  // Cleared so that text left from the first failure cannot be taken for the second one's message.
  error.clear();
  // A real shared library without the entry points.
  EXPECT_FALSE(Library::load("libm.so.6", &error));
  EXPECT_THAT(error, testing::HasSubstr("does not export ACF"));
}

TEST(AAXHostLibrary, StaysLoadedWhileObjectsLiveAndKeepsItsSymbolsToItself) {
  auto lib = loadFake();
  ASSERT_TRUE(lib);
  // Loading and reading the description must leave no plug-in object alive, or this first query
  // would already be false.
  EXPECT_TRUE(lib->canUnloadNow());
  {
    // The inner scope destroys the instance before the next query, which must then allow unloading
    // again.
    auto instance = makeInstance(lib, AAX_StemFormat_Stereo);
    ASSERT_TRUE(instance);
    EXPECT_FALSE(lib->canUnloadNow());
  }
  EXPECT_TRUE(lib->canUnloadNow());
  EXPECT_NE(lib->symbol(kFakeGainLastRender), nullptr);
  // Only the entry points and the declared extra are exported, not the library's own inner symbols.
  EXPECT_EQ(lib->symbol("GetEffectDescriptions"), nullptr);
  // This is AAX_CEffectParameters::Initialize(AAX_IController*) mangled by the Itanium C++ ABI. If
  // the class, method or parameter type is renamed, the string must follow, or the check would
  // look for a name that cannot exist.
  EXPECT_EQ(lib->symbol("_ZN21AAX_CEffectParameters10InitializeEP15AAX_IController"), nullptr);
}

// The plug-in describes mono and stereo components only, so creating a 5.1 instance must fail with
// a message instead of falling back to another format.
TEST(AAXHostInstance, StemFormatGivesChannelCountsOrIsRefused) {
  auto lib = loadFake();
  ASSERT_TRUE(lib);
  const struct {
    AAX_EStemFormat format;
    int channels;  // 0: refused
  } cases[] = {{AAX_StemFormat_Mono, 1}, {AAX_StemFormat_Stereo, 2}, {AAX_StemFormat_5_1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::string error;
    auto instance = Instance::create(lib, kFakeGainEffectID, c.format, 44100, &error);
    if (c.channels == 0) {
      EXPECT_FALSE(instance);
      EXPECT_THAT(error, testing::HasSubstr("no component"));
      continue;
    }
    ASSERT_TRUE(instance) << error;
    EXPECT_EQ(instance->inputChannels(), c.channels);
    EXPECT_EQ(instance->outputChannels(), c.channels);
    // The effect reported its latency through the controller during its initialisation.
    EXPECT_EQ(instance->latency(), 16 * c.channels);
  }
  std::string error;
  EXPECT_FALSE(Instance::create(lib, "no.such.effect", AAX_StemFormat_Mono, 44100, &error));
  EXPECT_FALSE(Instance::create(lib, kFakeGainEffectID, AAX_StemFormat_Mono, 0, &error));
  // NaN needs its own case: comparisons such as rate <= 0 are false for it, so a plain range check
  // would let it through.
  EXPECT_FALSE(Instance::create(lib, kFakeGainEffectID, AAX_StemFormat_Mono, NAN, &error));
}

TEST(AAXHostInstance, ListsParametersAndTakesNormalisedUpdates) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Stereo);
  ASSERT_TRUE(instance);
  const auto list = instance->parameterList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "gain");
  EXPECT_EQ(list[0].name, "Gain");
  EXPECT_EQ(list[0].steps, 1000);
  EXPECT_EQ(list[0].type, AAX_EParameterType::Continuous);
  EXPECT_DOUBLE_EQ(list[0].defaultValue, 0.5);  // unity gain on a 0..2 taper
  EXPECT_EQ(list[0].text, "x1.000");
  EXPECT_EQ(list[1].id, "MasterBypassID");
  EXPECT_EQ(list[1].steps, 2);
  EXPECT_EQ(list[1].type, AAX_EParameterType::Discrete);
  // The text describes the effect, not the switch: value 0 reads "on" and value 1, set at the end
  // of this test, reads "bypass".
  EXPECT_EQ(list[1].text, "on");
  EXPECT_TRUE(instance->automation().isRegistered("gain"));

  // Values are clamped to 0..1 and the text shows twice the stored value: 0.25 gives x0.500, while
  // 1.5 is stored as 1.0 and gives x2.000. The last row must leave 0.75, which the NaN check below
  // expects to find unchanged.
  const struct {
    double sent;
    double stored;
    const char* text;
  } updates[] = {{0.25, 0.25, "x0.500"}, {1.5, 1.0, "x2.000"}, {-3, 0.0, "x0.000"}, {0.75, 0.75, "x1.500"}};
  for (const auto& u : updates) {
    SCOPED_TRACE(u.sent);
    EXPECT_EQ(instance->setParameter("gain", u.sent), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(*instance->parameter("gain"), u.stored);
    EXPECT_EQ(instance->parameterText("gain"), u.text);
  }
  // A value that is no number changes nothing.
  EXPECT_NE(instance->setParameter("gain", NAN), AAX_SUCCESS);
  EXPECT_DOUBLE_EQ(*instance->parameter("gain"), 0.75);
  EXPECT_EQ(instance->setParameter("nope", 0.5), AAX_ERROR_UNKNOWN_PARAMETER_ID);
  EXPECT_FALSE(instance->parameter("nope"));
  EXPECT_EQ(instance->setParameter("MasterBypassID", 1), AAX_SUCCESS);
  EXPECT_EQ(instance->parameterText("MasterBypassID"), "bypass");
}

// Output is compared exactly, which works because multiplying a float by 0.5 only changes its
// exponent at these magnitudes.
TEST(AAXHostInstance, RendersThroughTheCallbackInBlocksAndInPlace) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Stereo, 48000, 64);
  ASSERT_TRUE(instance);
  ASSERT_EQ(instance->setParameter("gain", 0.25), AAX_SUCCESS);  // x0.5
  const int frames = 150;                                        // 64 + 64 + 22
  Buffers in(2, frames), out(2, frames);
  instance->render(in.pointers.data(), out.pointers.data(), frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) ASSERT_EQ(out.data[c][i], in.data[c][i] * 0.5f) << c << " " << i;
  FakeGainReport r = report(*lib, *instance);
  // The report covers the last of three callbacks: 22 samples, whose clock is the 64 + 64 = 128
  // samples rendered before it.
  EXPECT_EQ(r.renders, 3);
  EXPECT_EQ(r.bufferLength, 22);
  EXPECT_EQ(r.clock, 128);
  EXPECT_TRUE(r.spareFieldZero);
  EXPECT_EQ(instance->renderedSamples(), frames);
  // The meters the effect wrote in the last block.
  const auto meters = instance->meters();
  ASSERT_EQ(meters.size(), 2u);
  // The expected peak is taken over samples 128 to 149 only, as the meters hold the last block's
  // values and not those of the whole call.
  float peak = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 128; i < frames; ++i) peak = std::max(peak, std::abs(in.data[c][i]));
  EXPECT_FLOAT_EQ(meters[0], peak);
  EXPECT_FLOAT_EQ(meters[1], peak * 0.5f);

  // Same buffers in and out, master bypass on: the signal passes unchanged.
  ASSERT_EQ(instance->setParameter("MasterBypassID", 1), AAX_SUCCESS);
  Buffers io(2, frames);
  // Rendering in place overwrites the input, so a copy is needed to compare with. The gain is
  // still x0.5 here, so an unchanged signal can only come from the bypass.
  const auto original = io.data;
  instance->render(io.pointers.data(), io.pointers.data(), frames);
  EXPECT_EQ(io.data, original);
  // No input: silence in.
  instance->render(nullptr, out.pointers.data(), 10);
  // The first render left about 0.004 in this sample, so zero shows that the call wrote silence
  // and did not skip the buffer.
  EXPECT_EQ(out.data[0][0], 0.0f);
}

TEST(AAXHostInstance, ContextCarriesMidiAndTransport) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Mono, 44100, 32);
  ASSERT_TRUE(instance);
  aaxhost::TransportState t;
  t.tempo = 90;
  t.numerator = 7;
  t.denominator = 8;
  t.playing = true;
  t.looping = true;
  // Positions count 960000 ticks to a quarter note, so the loop runs from quarter 1 to quarter 4.
  t.loopStartTicks = 960000;
  t.loopEndTicks = 4 * 960000;
  t.tickPosition = 1000;
  t.samplePosition = 5000;
  instance->setTransport(t);
  // Timestamps count from the start of the render call, not of a block: 40 lies in the second
  // block of 32 + 18 samples.
  AAX_CMidiPacket noteOn{.timestamp = 40, .length = 3, .data = {0x90, 60, 100, 0}, .isImmediate = true};
  AAX_CMidiPacket cc{.timestamp = 3, .length = 3, .data = {0xB0, 7, 1, 0}, .isImmediate = false};
  AAX_CMidiPacket late{.timestamp = 999, .length = 2, .data = {0xC0, 5, 0, 0}, .isImmediate = false};
  // The packets are queued out of time order. cc comes last but, at sample 3, belongs to the first
  // block, so the second block's report must not contain it.
  instance->queueMidi(noteOn);
  instance->queueMidi(late);
  instance->queueMidi(cc);
  Buffers buffers(1, 50);
  instance->render(buffers.pointers.data(), buffers.pointers.data(), 50);  // blocks of 32 and 18
  FakeGainReport r = report(*lib, *instance);
  EXPECT_EQ(r.renders, 2);
  EXPECT_EQ(r.sampleRate, 44100.0f);
  // The second block got the note-on (at 40 - 32) and the late packet, moved to the call's last sample.
  ASSERT_EQ(r.packetCount, 2u);
  EXPECT_EQ(r.packets[0].timestamp, 8u);
  EXPECT_TRUE(r.packets[0].isImmediate);
  EXPECT_EQ(r.packets[0].data[0], 0x90);
  EXPECT_EQ(r.packets[0].data[1], 60);
  // The call has 50 samples, so the late packet moves to index 49, which is 49 - 32 = 17 in the
  // second block.
  EXPECT_EQ(r.packets[1].timestamp, 17u);
  EXPECT_EQ(r.packets[1].data[0], 0xC0);
  // The transport as the second block saw it: positions advanced by the first block.
  ASSERT_TRUE(r.hasTransport);
  EXPECT_EQ(r.tempo, 90);
  EXPECT_EQ(r.numerator, 7);
  EXPECT_EQ(r.denominator, 8);
  EXPECT_TRUE(r.playing);
  EXPECT_TRUE(r.looping);
  EXPECT_EQ(r.loopStart, 960000);
  EXPECT_EQ(r.loopEnd, 4 * 960000);
  EXPECT_EQ(r.samplePosition, 5032);
  // 90 bpm is 1.5 quarters a second, so 32 samples make 1044.9 ticks, cut to 1044. The last check
  // of this test expects 1959 ticks for all 60 samples; adding up cut values per block, 1044 + 587
  // + 326 = 1957, would fall two short.
  EXPECT_EQ(r.ticks, 1000 + static_cast<int64_t>(32 * 1.5 * 960000 / 44100));
  // Packets belong to one call only.
  instance->render(buffers.pointers.data(), buffers.pointers.data(), 10);
  EXPECT_EQ(report(*lib, *instance).packetCount, 0u);
  // 90 bpm for 60 samples at 44100: exact to the tick however the call is split.
  EXPECT_EQ(instance->transport().tickPosition, 1000 + static_cast<int64_t>(60 * 1.5 * 960000 / 44100));
}

TEST(AAXHostInstance, TimerRunsOncePerTenMillisecondsOfRenderedAudio) {
  auto lib = loadFake();
  // A tick is due every rate / 100 samples, counted across calls and blocks: 479 + 1 reaches the
  // first 480, the next 480 the second, and the last 479 falls one short of a third. At 88200 a
  // tick needs 882 samples, so 881 + 881 = 1762 gives one, two samples short of the second.
  const struct {
    double rate;
    int32_t block;
    std::vector<int> calls;  // render call lengths
    int ticks;
  } cases[] = {
      {48000, 256, {480 * 3 + 100}, 3},
      {48000, 1024, {479, 1, 480, 479}, 2},
      {44100, 512, {441 * 10}, 10},
      {88200, 64, {881, 881}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    auto instance = makeInstance(lib, AAX_StemFormat_Mono, c.rate, c.block);
    ASSERT_TRUE(instance);
    int ticks = 0;
    instance->setTimerCallback([&] { ++ticks; });
    for (int n : c.calls) {
      // A buffer for each call length; the same pointer serves as input and output.
      std::vector<float> buffer(n, 0.1f);
      float* p = buffer.data();
      instance->render(&p, &p, n);
    }
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST(AAXHostInstance, ChunksRoundTripAndBadOnesChangeNothing) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Stereo);
  ASSERT_TRUE(instance);
  std::vector<AAX_CTypeID> ids;
  ASSERT_EQ(instance->chunkIDs(&ids), AAX_SUCCESS);
  EXPECT_EQ(ids, (std::vector<AAX_CTypeID>{AAX_SettingsChunkID, kGainChunk}));

  ASSERT_EQ(instance->setParameter("gain", 0.3), AAX_SUCCESS);
  // own is saved with gain 0.3 and settings after the bypass is set, so settings holds both
  // values. Moving either save would change what the later checks should find.
  aaxhost::Chunk own, settings;
  ASSERT_EQ(instance->getChunk(kGainChunk, &own), AAX_SUCCESS);
  EXPECT_EQ(own.name, "Gain Chunk");
  EXPECT_EQ(own.data.size(), 8u);
  ASSERT_EQ(instance->setParameter("MasterBypassID", 1), AAX_SUCCESS);
  ASSERT_EQ(instance->getChunk(AAX_SettingsChunkID, &settings), AAX_SUCCESS);

  // The effect restores its chunk as a gesture: the host records it and delivers the value.
  ASSERT_EQ(instance->setParameter("gain", 0.9), AAX_SUCCESS);
  // Drops the events of earlier steps, so the list compared below holds just the gesture made by
  // setChunk.
  instance->automation().clearEvents();
  ASSERT_EQ(instance->setChunk(own), AAX_SUCCESS);
  // The chunk holds the gain as a float, and double(0.3f) differs from 0.3 by about 1.2e-8. That
  // is within this tolerance but would fail an exact comparison.
  EXPECT_NEAR(*instance->parameter("gain"), 0.3, 1e-7);
  EXPECT_EQ(instance->automation().events(),
            (std::vector<AutomationEvent>{{AutomationEvent::Kind::Touch, "gain"},
                                          {AutomationEvent::Kind::Set, "gain", double(0.3f)},
                                          {AutomationEvent::Kind::Release, "gain"}}));
  EXPECT_FALSE(instance->automation().isTouched("gain"));

  // The settings chunk of another instance carries both values over.
  auto other = makeInstance(lib, AAX_StemFormat_Stereo);
  ASSERT_TRUE(other);
  ASSERT_EQ(other->setChunk(settings), AAX_SUCCESS);
  // This instance's gain came back from its own chunk as double(0.3f), so the two agree only if
  // the settings chunk restores the same rounded value.
  EXPECT_DOUBLE_EQ(*other->parameter("gain"), *instance->parameter("gain"));
  EXPECT_EQ(*other->parameter("MasterBypassID"), 1.0);

  // Damaged chunks are refused and leave the values as they were.
  aaxhost::Chunk cut = settings;
  cut.data.resize(cut.data.size() - 3);
  aaxhost::Chunk wrongMagic = own;
  wrongMagic.data[0] ^= 0xFF;
  aaxhost::Chunk empty;
  empty.id = AAX_SettingsChunkID;
  // The values are checked after every refused chunk, so a partial load by one of them cannot be
  // hidden by the next.
  for (const aaxhost::Chunk* bad : {&cut, &wrongMagic, &empty}) {
    EXPECT_NE(other->setChunk(*bad), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(*other->parameter("gain"), *instance->parameter("gain"));
    EXPECT_EQ(*other->parameter("MasterBypassID"), 1.0);
  }
  // The data is valid and only the ID is foreign, so the error must come from looking up the ID.
  aaxhost::Chunk unknown = own;
  unknown.id = AAX_FourCC("what");
  EXPECT_EQ(other->setChunk(unknown), AAX_ERROR_UNKNOWN_CHUNK_ID);
  aaxhost::Chunk out;
  EXPECT_EQ(other->getChunk(AAX_FourCC("what"), &out), AAX_ERROR_UNKNOWN_CHUNK_ID);
}

TEST(AAXHostInstance, EditorOpensInContainerAndGetsTheHostTimer) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Stereo);
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->editorIdle(), AAX_ERROR_MISSING_OBJECT);
  ASSERT_EQ(instance->createEditor(), AAX_SUCCESS);
  // Stands in for a native window; the test uses nothing but its address.
  int window = 0;
  // adopt takes over the reference that the new object starts with, so the container is released
  // by the pointer and must not be deleted by hand.
  auto container = aaxhost::UnknownPtr<aaxhost::HostViewContainer>::adopt(
      new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &window));
  ASSERT_EQ(instance->setEditorContainer(container.get()), AAX_SUCCESS);
  // Attaching the container makes the editor ask for its size exactly once, here 300 by 120.
  ASSERT_EQ(container->sizes.size(), 1u);
  EXPECT_EQ(container->sizes[0].width, 300);
  EXPECT_EQ(container->sizes[0].height, 120);
  AAX_Size size;
  EXPECT_EQ(instance->editor()->GetViewSize(&size), AAX_SUCCESS);
  // Each idle call must wake the editor once, so the report below counts three.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(instance->editorIdle(), AAX_SUCCESS);
  EXPECT_EQ(report(*lib, *instance).editorWakeups, 3);
  instance->destroyEditor();
  EXPECT_EQ(instance->editor(), nullptr);
}

TEST(AAXHostInstance, AutomationPostedFromTheTimerReachesTheNextBlock) {
  auto lib = loadFake();
  auto instance = makeInstance(lib, AAX_StemFormat_Mono, 48000, 480);
  ASSERT_TRUE(instance);
  // The effect's own timer work asks the host for a new gain, as a user-interface timer entry would.
  instance->setTimerCallback([&] {
    // These calls are requests to the host, as an editor would make them. The gain changes when
    // the host delivers the recorded value, not inside the callback.
    AAX_IEffectParameters& p = instance->parameters();
    p.TouchParameter("gain");
    p.SetParameterNormalizedValue("gain", 0.25);
    p.ReleaseParameter("gain");
  });
  // An input of ones makes each output sample equal to the gain. 960 samples are two blocks of
  // 480, and at 48000 each block ends on a ten-millisecond tick.
  std::vector<float> buffer(960, 1.0f);
  float* io = buffer.data();
  instance->render(&io, &io, 960);
  EXPECT_EQ(buffer[479], 1.0f);  // unity until the first tick
  EXPECT_EQ(buffer[480], 0.5f);  // the tick's request was delivered before the second block
  // Two ticks, each with a touch, a set and a release.
  EXPECT_EQ(instance->automation().events().size(), 6u);
}

TEST(AAXHostLibrary, EntryPointsRefuseBadArguments) {
  auto lib = loadFake();
  ASSERT_TRUE(lib);
  auto version = reinterpret_cast<ACFGetSDKVersionProc>(lib->symbol("ACFGetSDKVersion"));
  auto component = reinterpret_cast<ACFRegisterComponentProc>(lib->symbol("ACFRegisterComponent"));
  auto factory = reinterpret_cast<ACFGetClassFactoryProc>(lib->symbol("ACFGetClassFactory"));
  auto plugin = reinterpret_cast<ACFRegisterPluginProc>(lib->symbol("ACFRegisterPlugin"));
  ASSERT_TRUE(version && component && factory && plugin);
  EXPECT_EQ(version(nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(plugin(nullptr, nullptr), AAX_ERROR_NULL_ARGUMENT);
  // A non-null value that points to nothing and is not dereferenced. It shows that the failing
  // call sets the output to null.
  const AAX_SEffectDescription* effect = reinterpret_cast<const AAX_SEffectDescription*>(1);
  // The library has one effect, so index 1 is the first one out of range.
  EXPECT_EQ(component(nullptr, 1, &effect), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(component(nullptr, 0, nullptr), AAX_ERROR_NULL_ARGUMENT);
  const AAX_SProcEntry* entry = nullptr;
  EXPECT_EQ(factory(nullptr, nullptr, 0, &entry), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(factory(nullptr, kFakeGainEffectID, 9, &entry), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(factory(nullptr, kFakeGainEffectID, AAX_ProcPtrID_EffectParameters, &entry), AAX_SUCCESS);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->createParameters);
}
