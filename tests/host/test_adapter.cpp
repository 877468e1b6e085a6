// The adapter in process: the description it gives, the parameters it mirrors, its chunks, the host
// callback it stands in for and its render callback, around a small effect on the real bases.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdapterTestEffect.h"
#include "host/aax/AAXWrap_DisplayDelegate.h"
#include "host/aax/AAXWrap_GUI.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "host/aax/EffectDescription.h"
#include "platform/aax/ACFEntryPoints.h"
#include "platform/aax/host/AAXHostServices.h"

// The description's procedure 0 makes the test effect in this program.
std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  // The adapter gets its effect from here, which is what makes the downcast in Adapter::effect()
  // valid.
  return std::make_unique<AdapterTestEffect>(host);
}

namespace {

using aaxhost::AutomationEvent;
using aaxhost::UnknownPtr;

// Writes each byte as a decimal number, so " dd " becomes "32 100 100 32 ". Failure messages then
// stay readable for identifiers with control bytes, and unsigned char keeps 0x8D at 141 instead of
// a negative number.
std::string bytesOf(const std::string& id) {
  std::string out;
  for (unsigned char c : id) out += std::to_string(c) + " ";
  return out;
}

// One adapter initialised the way a host does it, with the context a host would build for it.
struct Adapter {
  // The controller must know the parameters object and the automation delegate before Initialize
  // runs, because initialising registers the parameters with that delegate. A constructor cannot
  // use ASSERT macros that return, so the result is kept in initResult for tests to check.
  explicit Adapter(AAX_EStemFormat format = AAX_StemFormat_Stereo, float rate = 48000.0f)
      : controller(rate, format, format),
        parameters(UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters())) {
    controller.setEffectParameters(parameters.get());
    controller.setAutomationDelegate(&automation);
    initResult = parameters->Initialize(&controller);
    channels = AAX_StemFormatChannelCount(format);
    for (int ch = 0; ch < channels; ++ch) {
      // The outer vectors may reallocate while they grow, but that moves the inner vectors
      // together with their storage, so the pointers taken here stay valid.
      in.emplace_back(64, 0.0f);
      out.emplace_back(64, 0.0f);
      inPointers.push_back(in.back().data());
      outPointers.push_back(out.back().data());
    }
    // Plays the host's part of filling the private data field: the adapter writes its own address
    // into instance, and the render callback later finds the adapter through context.instance.
    parameters->ResetFieldData(kFieldInstance, &instance, sizeof instance);
    // The context holds addresses of this struct's members, so an Adapter must not be copied or
    // moved. Tests change frames, clock or the transport directly, and the next render sees it.
    // rate_ may be set after its address is taken, as it is read at render time.
    context.inputs = inPointers.data();
    context.outputs = outPointers.data();
    context.bufferLength = &frames;
    context.sampleRate = &rate_;
    context.clock = &clock;
    context.midi = &midi;
    context.transport = &transportNode;
    context.instance = &instance;
    // Renders here run without meter storage and without the spare field unless a test supplies
    // them.
    context.meters = nullptr;
    context.spare = nullptr;
    rate_ = rate;
  }
  AdapterTestEffect& effect() const { return static_cast<AdapterTestEffect&>(parameters->effect()); }
  void render() {
    // The callback takes a begin and an end pointer over a list of contexts, so contexts + 1 is
    // one past the single entry.
    void* const contexts[1] = {&context};
    AAXWrap_Parameters::algorithmProcess(contexts, contexts + 1);
  }
  // Goes through the parameter's identifier, as a host does, so index must be one of the effect's
  // own parameters.
  AAX_Result update(std::int32_t index, double value) {
    return parameters->UpdateParameterNormalizedValue(parameters->parameterID(index).c_str(), value,
                                                      AAX_EUpdateSource::Parameter);
  }
  // Asks for the size and then fetches, as a host does. The bytes are cut to the size the fetch
  // reports. A caller that passes no result pointer does not see a refusal, except as fewer bytes.
  std::vector<std::uint8_t> chunk(AAX_Result* result = nullptr) {
    std::uint32_t size = 0;
    parameters->GetChunkSize(kHalvorstineChunkID, &size);
    std::vector<std::uint8_t> room(size);
    AAX_SPlugInChunk c;
    c.capacity = size;
    c.data = room.data();
    const AAX_Result r = parameters->GetChunk(kHalvorstineChunkID, &c);
    if (result) *result = r;
    room.resize(c.size);
    return room;
  }

  // The controller and the recorder are declared before parameters so that they are destroyed
  // after it; the adapter holds on to both while it lives.
  aaxhost::HostController controller;
  aaxhost::AutomationRecorder automation;
  UnknownPtr<AAXWrap_Parameters> parameters;
  AAX_Result initResult = -1;
  int channels = 0;
  std::vector<std::vector<float>> in, out;
  std::vector<float*> inPointers, outPointers;
  AAXWrap_Parameters* instance = nullptr;
  // Equal to the length of the buffers made in the constructor. A test may lower it but not raise
  // it, or the render would run past them.
  std::int32_t frames = 64;
  AAX_CSampleRate rate_ = 0;
  AAX_CTimestamp clock = 0;
  aaxhost::MidiInputNode midi;
  aaxhost::HostTransport transport;
  // Takes the address of transport, which is why it is declared after it.
  aaxhost::TransportNode transportNode{&transport};
  AAXWrap_Context context{};
};

// Asks the effect directly, past the adapter, to get the bytes an adapter chunk is compared with.
// The memory behind data belongs to the effect, so it is copied and not freed.
std::vector<std::uint8_t> effectChunk(PlugBaseJSON& effect) {
  void* data = nullptr;
  const std::int32_t size = effect.getChunk(&data, false);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// ---------------------------------------------------------------------------------------------------
// Description

TEST(AdapterDescription, EffectCollectionAndEveryStemFormat) {
  // The host's collection class records what the plug-in's description function adds, so the
  // description can be read back without loading a library.
  AAX_CCollection collection;
  ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
  const AAX_SCollectionDescription& d = collection.description();
  EXPECT_EQ(d.manufacturerName, "Quorvane");
  EXPECT_EQ(d.packageNames, std::vector<std::string>{"Halvorstine"});
  EXPECT_EQ(d.packageVersion, 1u);
  ASSERT_EQ(d.effects.size(), 1u);
  const AAX_SEffectDescription& e = d.effects[0];
  EXPECT_EQ(e.effectID, "com.quorvane.Halvorstine.aax");
  EXPECT_EQ(e.names, std::vector<std::string>{"Halvorstine"});
  EXPECT_EQ(e.category, 1u);
  EXPECT_TRUE(e.properties.empty());
  ASSERT_NE(e.proc(AAX_ProcPtrID_EffectParameters), nullptr);
  EXPECT_NE(e.proc(AAX_ProcPtrID_EffectParameters)->createParameters, nullptr);
  ASSERT_NE(e.proc(AAX_ProcPtrID_EffectGUI), nullptr);
  EXPECT_EQ(e.proc(AAX_ProcPtrID_EffectGUI)->createGUI, &createEffectGUI);
  ASSERT_EQ(e.resources.size(), 1u);
  EXPECT_EQ(e.resources[0].type, 1);
  EXPECT_EQ(e.resources[0].fileName, "PageTable.xml");

  struct Meter {
    const char* id;
    const char* name;
    int type;
  };
  // The order counts twice: the meters must be described in it, and every component's meter field
  // must list the IDs in it.
  const Meter meters[] = {{"inml", "LeftIn", 0},   {"inmr", "RightIn", 0}, {"ouml", "LeftOut", 1},
                          {"oumr", "RightOut", 1}, {"grm1", "GR1", 2},     {"grm2", "GR2", 3}};
  ASSERT_EQ(e.meters.size(), 6u);
  std::vector<AAX_CTypeID> meterIDs;
  for (std::size_t i = 0; i < 6; ++i) {
    // AAX_FourCC takes an array of five characters, not a pointer, hence the cast. It holds only
    // for strings of exactly four characters and their final zero.
    const AAX_CTypeID id = AAX_FourCC(*reinterpret_cast<const char(*)[5]>(meters[i].id));
    meterIDs.push_back(id);
    EXPECT_EQ(e.meters[i].id, id);
    EXPECT_EQ(e.meters[i].name, meters[i].name);
    // Starting from -1 shows that the call really wrote the value, since 0 is an expected answer
    // for both.
    int32_t type = -1, orientation = -1;
    EXPECT_TRUE(e.meters[i].properties.GetProperty(AAX_EProperty::MeterType, &type));
    EXPECT_TRUE(e.meters[i].properties.GetProperty(AAX_EProperty::MeterOrientation, &orientation));
    EXPECT_EQ(type, meters[i].type);
    EXPECT_EQ(orientation, 0);
  }

  struct Format {
    uint32_t format;
    const char* native;
    const char* audioSuite;
  };
  // One row for each component, in the order the components are added. Both ID strings have four
  // characters, as the FourCC casts below need.
  const Format formats[] = {{0x00000001, "RTMN", "ASMN"}, {0x00010002, "RTST", "ASST"},
                            {0x00020003, "0RT3", "0AS3"}, {0x00030004, "0RT4", "0AS4"},
                            {0x00050005, "0RT5", "0AS5"}, {0x00060006, "0RT6", "0AS6"},
                            {0x000B0007, "0RT7", "0AS7"}, {0x000C0008, "0RT8", "0AS8"}};
  ASSERT_EQ(e.components.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(formats[i].native);
    const AAX_SComponentDescription& c = e.components[i];
    EXPECT_EQ(c.processProc, &AAXWrap_Parameters::algorithmProcess);
    // The whole map is compared, so a property too many fails just like a missing or wrong one.
    // Input and output use the same stem format in each component.
    const std::map<AAX_EProperty, int32_t> expected = {
        {AAX_EProperty::ManufacturerID, static_cast<int32_t>(AAX_FourCC("QRVN"))},
        {AAX_EProperty::ProductID, static_cast<int32_t>(AAX_FourCC("HVST"))},
        {AAX_EProperty::InputStemFormat, static_cast<int32_t>(formats[i].format)},
        {AAX_EProperty::OutputStemFormat, static_cast<int32_t>(formats[i].format)},
        {AAX_EProperty::Property60, 1},
        {AAX_EProperty::NativePlugInID,
         static_cast<int32_t>(AAX_FourCC(*reinterpret_cast<const char(*)[5]>(formats[i].native)))},
        {AAX_EProperty::AudioSuitePlugInID,
         static_cast<int32_t>(AAX_FourCC(*reinterpret_cast<const char(*)[5]>(formats[i].audioSuite)))},
    };
    EXPECT_EQ(c.properties.values(), expected);

    // Every component carries the same ten fields, each only once (the Clear between formats).
    ASSERT_EQ(c.fields.size(), 10u);
    using K = AAX_EFieldKind;
    // The order is the layout of the render context, so a change here has to go together with the
    // context struct that the callback reads.
    const K kinds[] = {K::AudioIn,  K::AudioOut, K::BufferLength, K::SampleRate, K::Clock,
                       K::MIDINode, K::MIDINode, K::PrivateData,  K::Meters,     K::PrivateData};
    for (int f = 0; f < 10; ++f) {
      EXPECT_EQ(c.fields[f].index, f);
      EXPECT_EQ(c.fields[f].kind, kinds[f]) << "field " << f;
    }
    EXPECT_EQ(c.fields[5].name, "MIDI In");
    EXPECT_EQ(c.fields[5].nodeType, AAX_EMIDINodeType::LocalInput);
    EXPECT_EQ(c.fields[5].channelMask, 15u);
    EXPECT_EQ(c.fields[6].name, "Transport");
    EXPECT_EQ(c.fields[6].nodeType, AAX_EMIDINodeType::Transport);
    EXPECT_EQ(c.fields[6].channelMask, 0xFFFFu);
    EXPECT_EQ(c.fields[7].dataSize, 8u);
    // meterIDs was filled while the meter descriptions were checked, so this ties the field to the
    // same IDs in the same order.
    EXPECT_EQ(c.fields[8].meterIDs, meterIDs);
    EXPECT_EQ(c.fields[9].dataSize, 4u);
  }
}

// A host whose descriptors cannot make a property map: the description stops with -20004 and the
// effect is not added.
class FailingMapDescriptor final : public AAX_IEffectDescriptor {
 public:
  // With false, the effect's own property map already fails. With true, that map is handed out and
  // the failure comes later, when a component asks for its map.
  explicit FailingMapDescriptor(bool failComponentMaps) : failComponentMaps_(failComponentMaps) {}
  // Accepts every field and the process procedure, so the missing property map is the only thing
  // that can stop the description at this stage.
  class Component final : public AAX_IComponentDescriptor {
   public:
    AAX_Result Clear() override { return 0; }
    AAX_Result AddAudioIn(AAX_CFieldIndex) override { return 0; }
    AAX_Result AddAudioOut(AAX_CFieldIndex) override { return 0; }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex) override { return 0; }
    AAX_Result AddSampleRate(AAX_CFieldIndex) override { return 0; }
    AAX_Result AddClock(AAX_CFieldIndex) override { return 0; }
    AAX_Result AddMIDINode(AAX_CFieldIndex, AAX_EMIDINodeType, const char*, uint32_t) override { return 0; }
    AAX_Result AddPrivateData(AAX_CFieldIndex, int32_t) override { return 0; }
    AAX_Result AddMeters(AAX_CFieldIndex, const AAX_CTypeID*, uint32_t) override { return 0; }
    AAX_IPropertyMap* NewPropertyMap() override { return nullptr; }
    AAX_Result AddProcessProcNative(AAX_CProcessProc, const AAX_IPropertyMap*) override { return 0; }
  };
  // The same member is handed out on every call, so the descriptor keeps ownership and the plug-in
  // must not delete it.
  AAX_IComponentDescriptor* NewComponentDescriptor() override { return &component_; }
  // Counts the calls, so the test can tell that no half-described component was added.
  AAX_Result AddComponent(const AAX_IComponentDescriptor*) override {
    ++components;
    return 0;
  }
  AAX_Result AddName(const char*) override { return 0; }
  AAX_Result AddCategory(uint32_t) override { return 0; }
  AAX_IPropertyMap* NewPropertyMap() override { return failComponentMaps_ ? &map_ : nullptr; }
  AAX_Result SetProperties(const AAX_IPropertyMap*) override { return 0; }
  AAX_Result AddProcPtr(AAX_CCreateEffectParametersProc, AAX_CProcPtrID) override { return 0; }
  AAX_Result AddProcPtr(AAX_CCreateEffectGUIProc, AAX_CProcPtrID) override { return 0; }
  AAX_Result AddResourceInfo(int32_t, const char*) override { return 0; }
  AAX_Result AddMeterDescription(AAX_CTypeID, const char*, const AAX_IPropertyMap*) override { return 0; }
  int components = 0;

 private:
  bool failComponentMaps_;
  Component component_;
  AAX_CPropertyMap map_;
};

class FailingCollection final : public AAX_ICollection {
 public:
  explicit FailingCollection(bool failComponentMaps) : descriptor(failComponentMaps) {}
  // Hands out its own member, which lets the test look at the component count afterwards.
  AAX_IEffectDescriptor* NewDescriptor() override { return &descriptor; }
  AAX_Result AddEffect(const char*, const AAX_IEffectDescriptor*) override {
    ++added;
    return 0;
  }
  AAX_Result SetManufacturerName(const char*) override { return 0; }
  AAX_Result AddPackageName(const char*) override { return 0; }
  AAX_Result SetPackageVersion(uint32_t) override { return 0; }
  FailingMapDescriptor descriptor;
  int added = 0;
};

// In both cases the error has to reach the caller of GetEffectDescriptions, with no component and
// no effect added before it.
TEST(AdapterDescription, AMapTheHostCannotMakeStopsTheDescription) {
  for (bool componentMaps : {false, true}) {
    SCOPED_TRACE(componentMaps ? "component map" : "effect map");
    FailingCollection collection(componentMaps);
    EXPECT_EQ(GetEffectDescriptions(&collection), AAX_ERROR_MISSING_OBJECT);
    EXPECT_EQ(collection.added, 0);
    EXPECT_EQ(collection.descriptor.components, 0);
  }
}

// ---------------------------------------------------------------------------------------------------
// Parameters

TEST(AdapterParameters, IdentifiersFollowTheStoredRuleAndStayDistinct) {
  Adapter a;
  ASSERT_EQ(a.initResult, AAX_SUCCESS);
  struct Case {
    std::int32_t index;
    std::string bytes;
  };
  // The literals are split because a hex escape takes in all hex digits that follow: "\x01el"
  // would be read as 0x1E and an l. For the last parameter the third character depends on the
  // effect: d when it has steps, l when it is continuous.
  const Case cases[] = {
      {kBypass, std::string(" dd ")},
      {kGain, std::string("!dl ")},
      {kBand18Phase, std::string("\x01"
                                 "el ",
                                 4)},
      {kNumParams - 1, std::string("\x8D"
                                   "e") +
                           (a.effect().getParameterNumSteps(kNumParams - 1) ? "d " : "l ")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytesOf(a.parameters->parameterID(c.index)), bytesOf(c.bytes)) << c.index;
  // The one index the rule would leave empty keeps the bytes after its zero.
  const bool slopeStepped = a.effect().getParameterNumSteps(kBand18Slope) != 0;
  EXPECT_EQ(a.parameters->parameterID(kBand18Slope), slopeStepped ? "ed " : "el ");

  std::int32_t count = 0;
  ASSERT_EQ(a.parameters->GetNumberOfParameters(&count), AAX_SUCCESS);
  // The effect's own parameters plus the master bypass, which the adapter adds itself.
  ASSERT_EQ(count, kNumParams + 1) << "every identifier was accepted, so none is taken twice";
  // A set drops duplicates, so its size equals the count only if all identifiers differ.
  std::set<std::string> ids;
  for (std::int32_t i = 0; i < count; ++i) {
    AAX_CString id;
    ASSERT_EQ(a.parameters->GetParameterIDFromIndex(i, &id), AAX_SUCCESS);
    EXPECT_FALSE(id.str().empty()) << i;
    ids.insert(id.str());
    // parameterID covers the effect's own parameters; the master bypass at index kNumParams is
    // checked on its own below.
    if (i < kNumParams) {
      EXPECT_EQ(id.str(), a.parameters->parameterID(i));
    }
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
  AAX_CString last;
  a.parameters->GetParameterIDFromIndex(kNumParams, &last);
  EXPECT_EQ(last.str(), "MasterBypassID");
  // Each effect parameter is registered with the host's automation.
  EXPECT_TRUE(a.automation.isRegistered(a.parameters->parameterID(kBand18Slope)));
}

TEST(AdapterParameters, InitMirrorsEveryParameterAfterTheEffectStarts) {
  Adapter a(AAX_StemFormat_Stereo, 96000.0f);
  AdapterTestEffect& e = a.effect();
  // Initialisation passes the controller's rate on once and starts the effect once. A second entry
  // or a second resume would mean that it was set up twice.
  EXPECT_EQ(e.sampleRates, std::vector<float>{96000.0f});
  EXPECT_EQ(e.resumes, 1);
  for (std::int32_t i = 0; i < kNumParams; ++i) {
    // The pointer is used through the whole loop body, so parameterID has to return a reference to
    // a stored string and not a temporary.
    const char* id = a.parameters->parameterID(i).c_str();
    AAX_CString name;
    a.parameters->GetParameterName(id, &name);
    char expectedName[kParameterTextSize] = {};
    e.getParameterName(i, expectedName);
    EXPECT_EQ(name.str(), expectedName);
    double def = -1;
    a.parameters->GetParameterDefaultNormalizedValue(id, &def);
    // Nothing has been changed since the start, so the effect's current value is still its
    // default. The comparison is in float because the effect stores floats.
    EXPECT_FLOAT_EQ(static_cast<float>(def), e.getParameter(i)) << i;
    int32_t steps = 0;
    AAX_EParameterType type{};
    a.parameters->GetParameterNumberOfSteps(id, &steps);
    a.parameters->GetParameterType(id, &type);
    // The effect answers 0 steps for a continuous parameter, which the host sees as 1000. A switch
    // answers 1 and becomes 2, one for each position; larger counts pass unchanged.
    const std::int32_t effectSteps = e.getParameterNumSteps(i);
    if (effectSteps == 0) {
      EXPECT_EQ(steps, 1000) << i;
      EXPECT_EQ(type, AAX_EParameterType::Continuous) << i;
    } else {
      EXPECT_EQ(steps, effectSteps == 1 ? 2 : effectSteps) << i;
      EXPECT_EQ(type, AAX_EParameterType::Discrete) << i;
    }
    bool automatable = false;
    a.parameters->GetParameterIsAutomatable(id, &automatable);
    EXPECT_TRUE(automatable);
  }
  int32_t steps = 0;
  AAX_EParameterType type{};
  // The master bypass does not come from the effect, so its steps, name and text are checked apart
  // from the loop.
  a.parameters->GetParameterNumberOfSteps(kMasterBypassID, &steps);
  a.parameters->GetParameterType(kMasterBypassID, &type);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(type, AAX_EParameterType::Discrete);
  AAX_CString name, text;
  a.parameters->GetParameterName(kMasterBypassID, &name);
  a.parameters->GetParameterStringFromValue(kMasterBypassID, 1.0, &text, 32);
  EXPECT_EQ(name.str(), "Master Bypass");
  EXPECT_EQ(text.str(), "bypass");
}

TEST(AdapterParameters, StemFormatSetsBothChannelCounts) {
  const std::pair<AAX_EStemFormat, int> cases[] = {
      {AAX_StemFormat_Mono, 1}, {AAX_StemFormat_Stereo, 2}, {AAX_StemFormat_5_1, 6}, {AAX_StemFormat_7_1, 8}};
  for (const auto& [format, channels] : cases) {
    // The channel count follows from the format given to Initialize, so each case needs an adapter
    // of its own.
    Adapter a(format);
    EXPECT_EQ(a.effect().getNumInputs(), channels) << format;
    EXPECT_EQ(a.effect().getNumOutputs(), channels) << format;
  }
}

TEST(AdapterParameters, UpdatesReachTheEffectClampedAndCounted) {
  Adapter a;
  AdapterTestEffect& e = a.effect();
  EXPECT_EQ(a.parameters->UpdateParameterNormalizedValue("none", 0.5, AAX_EUpdateSource::Parameter),
            AAX_ERROR_UNKNOWN_PARAMETER_ID);
  // An update that names an unknown parameter is refused before it is counted.
  EXPECT_EQ(a.parameters->updateCount(), 0);
  EXPECT_EQ(a.update(kGain, 0.25), AAX_SUCCESS);
  EXPECT_FLOAT_EQ(e.getParameter(kGain), 0.25f);
  EXPECT_EQ(a.update(kGain, 7.0), AAX_SUCCESS);
  EXPECT_FLOAT_EQ(e.getParameter(kGain), 1.0f);
  // NaN is answered with success and counted as an update, but the value stays. Here that is the
  // 1.0 left by clamping 7.0.
  EXPECT_EQ(a.update(kGain, std::nan("")), AAX_SUCCESS);
  EXPECT_FLOAT_EQ(e.getParameter(kGain), 1.0f) << "a value that is no number changes nothing";
  EXPECT_EQ(a.parameters->updateCount(), 3);
  double value = 0;
  a.parameters->GetParameterNormalizedValue(a.parameters->parameterID(kGain).c_str(), &value);
  // The adapter's mirrored value is clamped as well, so host and effect agree.
  EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST(AdapterParameters, SwitchValueInfoOnlyForSwitches) {
  Adapter a;
  // 7 is a marker: the refused call must set the output to 0 and not leave it alone.
  std::int32_t value = 7;
  EXPECT_EQ(a.parameters->GetParameterValueInfo(a.parameters->parameterID(kGain).c_str(), 1, &value),
            AAX_ERROR_UNSUPPORTED);
  EXPECT_EQ(value, 0);
  // The master bypass is a two-step parameter too, but it is the adapter's own and not a switch of
  // the effect, so it gets no value info.
  EXPECT_EQ(a.parameters->GetParameterValueInfo(kMasterBypassID, 1, &value), AAX_ERROR_UNSUPPORTED);
  const char* bypass = a.parameters->parameterID(kBypass).c_str();
  EXPECT_EQ(a.parameters->GetParameterValueInfo(bypass, 0, &value), AAX_ERROR_UNSUPPORTED)
      << "selector 1 only";
  EXPECT_EQ(a.parameters->GetParameterValueInfo(bypass, 1, &value), AAX_SUCCESS);
  EXPECT_EQ(value, 0);
  a.update(kBypass, 1.0);
  EXPECT_EQ(a.parameters->GetParameterValueInfo(bypass, 1, &value), AAX_SUCCESS);
  EXPECT_EQ(value, 1);
  // An unknown identifier gets the same answer as a parameter that is no switch, not the
  // unknown-parameter error that updates give.
  EXPECT_EQ(a.parameters->GetParameterValueInfo("none", 1, &value), AAX_ERROR_UNSUPPORTED);
}

TEST(AdapterParameters, DisplayTextIsTheEffectsOwn) {
  Adapter a;
  for (std::int32_t index : {kGain, kBand1Gain, kBand1Frequency, kBand18Slope}) {
    // Both ends and a value between them, taken without changing the parameter, so the text must
    // be made from the value passed in.
    for (float v : {0.0f, 0.3f, 1.0f}) {
      char expected[64] = {};
      a.effect().getParameterDisplayForValue(index, v, expected, false);
      AAX_CString text;
      ASSERT_EQ(
          a.parameters->GetParameterStringFromValue(a.parameters->parameterID(index).c_str(), v, &text, 4),
          AAX_SUCCESS);
      EXPECT_EQ(text.str(), expected) << index << " at " << v << " (the limit is ignored)";
    }
  }
  // Display works in one direction only: turning text into a value is refused and the output is
  // left as it was. A clone must still refer to the same parameter.
  AAXWrap_DisplayDelegate<float> delegate(&a.effect(), kGain);
  float value = 0.5f;
  EXPECT_FALSE(delegate.StringToValue(AAX_CString("1.0"), &value));
  EXPECT_EQ(value, 0.5f);
  EXPECT_EQ(static_cast<AAXWrap_DisplayDelegate<float>&>(*delegate.Clone()).index(), kGain);
}

// ---------------------------------------------------------------------------------------------------
// Bypass

TEST(AdapterBypass, EffectThatHandlesBypassIsToldAndStillRuns) {
  Adapter a;
  AdapterTestEffect& e = a.effect();
  // Checked first because the rest of the test applies only to an effect that says it handles
  // bypass itself.
  ASSERT_TRUE(a.parameters->effectHandlesBypass());
  a.update(kGain, 0.25);  // x0.5
  ASSERT_EQ(a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, 1.0, AAX_EUpdateSource::Parameter),
            AAX_SUCCESS);
  EXPECT_TRUE(a.parameters->masterBypass());
  EXPECT_EQ(e.bypassCalls, std::vector<bool>{true});
  // The bypass call is not the only effect of the update: the effect's own bypass parameter
  // follows the master bypass, here to 1 and at the end of the test back to 0.
  EXPECT_FLOAT_EQ(e.getParameter(kBypass), 1.0f);
  a.in[0][3] = 1.0f;
  a.render();
  EXPECT_EQ(e.renders, 1) << "the host copies nothing; the effect bypasses itself";
  // The test effect goes on applying its gain of x0.5, so 0.5 shows that the signal went through
  // it. A plain copy by the adapter would give 1.0.
  EXPECT_FLOAT_EQ(a.out[0][3], 0.5f);
  a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, 0.0, AAX_EUpdateSource::Parameter);
  EXPECT_EQ(e.bypassCalls, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(e.getParameter(kBypass), 0.0f);
}

TEST(AdapterBypass, EffectWithoutBypassIsSkippedAndInputsCopied) {
  // The flag is static and read while the adapter is set up, so it is changed just around the
  // construction and put back at once. Otherwise later tests would get an effect without bypass.
  AdapterTestEffect::handlesBypass = false;
  Adapter a(AAX_StemFormat_Stereo);
  AdapterTestEffect::handlesBypass = true;
  AdapterTestEffect& e = a.effect();
  ASSERT_FALSE(a.parameters->effectHandlesBypass());
  a.parameters->UpdateParameterNormalizedValue(kMasterBypassID, 1.0, AAX_EUpdateSource::Parameter);
  EXPECT_TRUE(e.bypassCalls.empty());
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 64; ++i) {
      // The channels hold different values, the second one starting at 1.0, so a copy from the
      // wrong channel would show. The 9.0 in the outputs shows which samples were not written.
      a.in[ch][i] = 0.01f * static_cast<float>(i + 100 * ch);
      a.out[ch][i] = 9.0f;
    }
  a.render();
  // With master bypass on, the adapter copies the inputs itself and does not call the effect.
  EXPECT_EQ(e.renders, 0);
  EXPECT_EQ(a.out, a.in);

  // Fewer inputs than outputs: the outputs without an input are silent.
  e.getEffectRecord()->numInputs = 1;
  // The marker goes in again because the first render left a copy of the input here, and silence
  // has to be told apart from an untouched buffer.
  for (float& v : a.out[1]) v = 9.0f;
  a.render();
  EXPECT_EQ(a.out[0], a.in[0]);
  EXPECT_EQ(a.out[1], std::vector<float>(64, 0.0f));
}

// ---------------------------------------------------------------------------------------------------
// Chunks

TEST(AdapterChunks, IndicesIDsAndErrors) {
  Adapter a;
  std::int32_t count = 0;
  EXPECT_EQ(a.parameters->GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 2);
  // Starts at a value that is no answer, and the loop below sets it again, so a failing call must
  // be seen to write 0.
  AAX_CTypeID id = 1;
  EXPECT_EQ(a.parameters->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, AAX_FourCC("elck"));
  EXPECT_EQ(a.parameters->GetChunkIDFromIndex(1, &id), AAX_SUCCESS);
  EXPECT_EQ(id, AAX_FourCC("Hlvs"));
  // 2 is the first index past the two chunks; -1 covers a check against the upper limit alone.
  for (std::int32_t bad : {2, -1}) {
    id = 1;
    EXPECT_EQ(a.parameters->GetChunkIDFromIndex(bad, &id), AAX_ERROR_BAD_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
  }
  std::uint32_t size = 5;
  EXPECT_EQ(a.parameters->GetChunkSize(AAX_FourCC("what"), &size), AAX_ERROR_UNKNOWN_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(a.parameters->GetChunkSize(AAX_FourCC("elck"), &size), AAX_SUCCESS);
  EXPECT_GT(size, 0u);
  // Left empty, which does not matter: the unknown ID must be the reason for both refusals.
  AAX_SPlugInChunk chunk;
  EXPECT_EQ(a.parameters->GetChunk(AAX_FourCC("what"), &chunk), AAX_ERROR_UNKNOWN_CHUNK_ID);
  EXPECT_EQ(a.parameters->SetChunk(AAX_FourCC("what"), &chunk), AAX_ERROR_UNKNOWN_CHUNK_ID);
}

// Room for a chunk as a host makes it: `capacity` bytes, filled with a marker.
struct HostChunk {
  // The marker byte shows afterwards whether a refused fetch wrote into the room. chunk.data
  // points into room, so room must not be resized.
  explicit HostChunk(std::uint32_t capacity) : room(capacity, 0xEE) {
    chunk.capacity = capacity;
    chunk.data = room.data();
  }
  // Only the part that the fetch reported as filled, so chunk.size must not be larger than room.
  std::vector<std::uint8_t> bytes() const { return {room.begin(), room.begin() + chunk.size}; }
  std::vector<std::uint8_t> room;
  AAX_SPlugInChunk chunk;
};

TEST(AdapterChunks, WithNoChangeBetweenSizeAndFetchAgreeOnAnyThread) {
  Adapter a;
  a.update(kGain, 0.125);
  std::uint32_t size = 0;
  ASSERT_EQ(a.parameters->GetChunkSize(kHalvorstineChunkID, &size), AAX_SUCCESS);
  // More room than needed: the reported size must be that of the data, not the capacity.
  HostChunk fetched(size + 64);
  ASSERT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &fetched.chunk), AAX_SUCCESS);
  EXPECT_EQ(fetched.chunk.size, size);
  EXPECT_STREQ(fetched.chunk.name, "Plugin Chunk");
  EXPECT_EQ(fetched.chunk.chunkID, kHalvorstineChunkID);
  EXPECT_EQ(fetched.bytes(), effectChunk(a.effect()));

  // Measured here, fetched on another thread, and fetched again: the same bytes each time.
  ASSERT_EQ(a.parameters->GetChunkSize(kHalvorstineChunkID, &size), AAX_SUCCESS);
  HostChunk elsewhere(size);
  AAX_Result result = -1;
  // The thread is joined at once, so the calls do not overlap. The test is about a fetch on
  // another thread than the size query, not about two at the same time.
  std::thread([&] { result = a.parameters->GetChunk(kHalvorstineChunkID, &elsewhere.chunk); }).join();
  EXPECT_EQ(result, AAX_SUCCESS);
  EXPECT_EQ(elsewhere.bytes(), fetched.bytes());
  HostChunk again(size);
  // A fetch does not use anything up: a second one without a new size query must give the same
  // bytes.
  ASSERT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &again.chunk), AAX_SUCCESS);
  EXPECT_EQ(again.bytes(), fetched.bytes());

  // Too little room: refused, nothing written.
  HostChunk tooSmall(8);
  EXPECT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &tooSmall.chunk), AAX_ERROR_UNSUPPORTED);
  EXPECT_EQ(tooSmall.chunk.size, 0u);
  EXPECT_EQ(tooSmall.room, std::vector<std::uint8_t>(8, 0xEE));
}

// Whatever part of the state changes between a host's size query and its fetch, the fetch holds the
// state as it is then: a project saved that way never loses the edit.
TEST(AdapterChunks, AFetchAfterAnyChangeHoldsTheChange) {
  struct Edit {
    const char* what;
    std::function<void(Adapter&)> apply;
  };
  // Two entries are set and the others stay at -1. One of the edits below captures this array by
  // reference, so it has to outlive the list.
  std::array<std::int32_t, kBandOrderSize> order;
  order.fill(-1);
  order[0] = 3;
  order[1] = 0;
  // Each entry changes a different part of the saved state, and some of them do not go through the
  // adapter's parameter updates. The adapter therefore cannot rely on its update count to tell
  // that the chunk has changed.
  const std::vector<Edit> edits = {
      {"parameter", [](Adapter& a) { a.update(kBand1Gain, 0.9); }},
      {"program name", [](Adapter& a) { a.effect().setProgramName("Edited"); }},
      {"another program's name", [](Adapter& a) { a.effect().setProgramNameIndexed("Other", 7); }},
      {"A/B slot", [](Adapter& a) { a.effect().storeABSlot(3); }},
      {"band order", [&](Adapter& a) { a.effect().setBandOrder(0, order); }},
      {"routing", [](Adapter& a) { a.effect().setGroupMask(1, 3); }},
      {"group names",
       [](Adapter& a) {
         // The count goes first, so that index 2, the last of three names, exists when it is set.
         a.effect().setGroupNameCount(3);
         a.effect().setGroupName(2, "Drums");
       }},
      {"instance name", [](Adapter& a) { a.effect().setInstanceName("Lead vocal"); }},
      {"editor state", [](Adapter& a) { a.effect().setEditorSettings("wide"); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    // A new adapter for each edit, so one change cannot make the check pass for the next.
    Adapter a;
    a.update(kGain, 0.125);
    std::uint32_t size = 0;
    ASSERT_EQ(a.parameters->GetChunkSize(kHalvorstineChunkID, &size), AAX_SUCCESS);
    const std::vector<std::uint8_t> before = effectChunk(a.effect());
    edit.apply(a);
    // The edit may make the chunk longer than the size told before it. The extra room keeps this
    // test apart from the case of too little room, which has a test of its own.
    HostChunk fetched(size + 4096);
    ASSERT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &fetched.chunk), AAX_SUCCESS);
    EXPECT_NE(fetched.bytes(), before);
    // Differing from the state before is not enough: the bytes must equal what the effect gives
    // now.
    EXPECT_EQ(fetched.bytes(), effectChunk(a.effect()));
  }

  // A fresh instance loaded from such a chunk has the edit.
  Adapter a, b;
  std::uint32_t size = 0;
  a.parameters->GetChunkSize(kHalvorstineChunkID, &size);
  // Made after the size query, so the value arrives in the other instance only if the fetch did
  // not return bytes kept from that query.
  a.update(kBand1Frequency, 0.7);
  HostChunk saved(size + 4096);
  ASSERT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &saved.chunk), AAX_SUCCESS);
  std::vector<std::uint8_t> bytes = saved.bytes();
  AAX_SPlugInChunk load;
  load.size = load.capacity = static_cast<std::uint32_t>(bytes.size());
  load.data = bytes.data();
  ASSERT_EQ(b.parameters->SetChunk(kHalvorstineChunkID, &load), AAX_SUCCESS);
  EXPECT_FLOAT_EQ(b.effect().getParameter(kBand1Frequency), 0.7f);
}

// A change that makes the chunk outgrow the room the host made for the size it was told: the fetch
// answers the error and writes nothing, and the next size query tells the new size.
TEST(AdapterChunks, AChunkThatOutgrewTheHostsRoomIsRefusedAndMeasuredAgain) {
  Adapter a;
  std::uint32_t size = 0;
  ASSERT_EQ(a.parameters->GetChunkSize(kHalvorstineChunkID, &size), AAX_SUCCESS);
  // A long name of text that does not compress away.
  std::string name;
  // A linear congruential generator with a fixed seed, so every run gets the same name. Unsigned
  // arithmetic wraps by definition, and the upper bits pick the letter: the seed 7 gives a, the
  // next one, 3429651764, gives 52332 % 26 = 20 and so u.
  for (unsigned seed = 7; name.size() < 4000; seed = seed * 1103515245u + 12345u)
    name += static_cast<char>('a' + (seed >> 16) % 26);
  a.effect().setGroupNameCount(1);
  a.effect().setGroupName(0, name.c_str());

  // Exactly the room that the size query before the long name asked for.
  HostChunk told(size);
  EXPECT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &told.chunk), AAX_ERROR_UNSUPPORTED);
  EXPECT_EQ(told.chunk.size, 0u);
  EXPECT_EQ(told.room, std::vector<std::uint8_t>(size, 0xEE));

  std::uint32_t grown = 0;
  ASSERT_EQ(a.parameters->GetChunkSize(kHalvorstineChunkID, &grown), AAX_SUCCESS);
  EXPECT_GT(grown, size);
  // Room for exactly the new size must be enough, so the second query has to have measured the
  // current state.
  HostChunk room(grown);
  ASSERT_EQ(a.parameters->GetChunk(kHalvorstineChunkID, &room.chunk), AAX_SUCCESS);
  EXPECT_EQ(room.chunk.size, grown);
  EXPECT_EQ(room.bytes(), effectChunk(a.effect()));
}

TEST(AdapterChunks, BankLoadsIntoAnotherInstanceAndBadChunksChangeNothing) {
  Adapter a, b;
  a.update(kGain, 0.3);
  a.update(kBand1Frequency, 0.7);
  const std::vector<std::uint8_t> saved = a.chunk();
  ASSERT_FALSE(saved.empty());

  // SetChunk gets a working copy, which is compared with saved afterwards to show that loading
  // does not write into the host's memory.
  std::vector<std::uint8_t> bytes = saved;
  AAX_SPlugInChunk chunk;
  chunk.chunkID = kHalvorstineChunkID;
  chunk.size = chunk.capacity = static_cast<std::uint32_t>(bytes.size());
  chunk.data = bytes.data();
  ASSERT_EQ(b.parameters->SetChunk(kHalvorstineChunkID, &chunk), AAX_SUCCESS);
  EXPECT_EQ(bytes, saved) << "the host's bytes are left as they were";
  EXPECT_FLOAT_EQ(b.effect().getParameter(kGain), 0.3f);
  EXPECT_FLOAT_EQ(b.effect().getParameter(kBand1Frequency), 0.7f);
  // Equal bytes from the second instance mean that nothing was lost on the way and that saving the
  // same state gives the same chunk.
  EXPECT_EQ(b.chunk(), saved);

  const std::vector<std::uint8_t> before = b.chunk();
  // Nine bytes that are no valid chunk. What SetChunk answers to this and to the empty chunk is
  // not checked; the test asks only that the state stays as it was.
  std::vector<std::uint8_t> junk = {'Z', 'I', 'P', ' ', 1, 2, 3, 4, 5};
  AAX_SPlugInChunk bad;
  bad.size = bad.capacity = static_cast<std::uint32_t>(junk.size());
  bad.data = junk.data();
  b.parameters->SetChunk(kHalvorstineChunkID, &bad);
  AAX_SPlugInChunk empty;
  b.parameters->SetChunk(kHalvorstineChunkID, &empty);
  AAX_SPlugInChunk missing;
  // Claims 40 bytes but has no data pointer. This one must be refused with an error, before
  // anything is read.
  missing.size = 40;
  EXPECT_EQ(b.parameters->SetChunk(kHalvorstineChunkID, &missing), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(b.chunk(), before);
}

// ---------------------------------------------------------------------------------------------------
// Host callback

TEST(AdapterHostCallback, GesturesAutomationLatencyAndTime) {
  Adapter a;
  AdapterTestEffect& e = a.effect();
  // The effect calls the host twice from its constructor, before the adapter has tied itself to
  // the effect, so the callback must cope with an effect it cannot match to an adapter.
  EXPECT_EQ(e.constructorAnswers, (std::vector<std::intptr_t>{0, 0}))
      << "no adapter yet: every call answers 0";
  EXPECT_EQ(a.controller.latencyReports(), 0);

  // Drops whatever initialisation recorded, so the comparison below sees the gesture alone.
  a.automation.clearEvents();
  const std::string id = a.parameters->parameterID(kBand1Gain);
  EffectRecord* record = e.getEffectRecord();
  // The effect's calls go through the host callback to the adapter, which passes them to the
  // automation delegate. The parameter itself changes only with the update that the host sends
  // back, played here by the loop over takePending.
  e.beginEditFromEditor(kBand1Gain);
  e.setParameterAutomated(kBand1Gain, 0.75f);
  e.endEdit(kBand1Gain);
  using K = AutomationEvent::Kind;
  EXPECT_EQ(a.automation.events(),
            (std::vector<AutomationEvent>{{K::Touch, id, 0}, {K::Set, id, 0.75}, {K::Release, id, 0}}));
  // The host answers later, with an update.
  for (const auto& [pending, value] : a.automation.takePending())
    a.parameters->UpdateParameterNormalizedValue(pending.c_str(), value, AAX_EUpdateSource::Parameter);
  double value = 0;
  a.parameters->GetParameterNormalizedValue(id.c_str(), &value);
  // 0.75 has an exact float form, so it survives the trip through the effect's float and can be
  // compared as a double.
  EXPECT_DOUBLE_EQ(value, 0.75);

  // Indices outside the effect's parameters (GUI tags, the master bypass) never reach the host.
  a.automation.clearEvents();
  for (std::int32_t index : {std::int32_t{-1}, std::int32_t{kNumParams}, std::int32_t{500}})
    for (std::int32_t opcode :
         {std::int32_t{kHostBeginEdit}, std::int32_t{kHostAutomate}, std::int32_t{kHostEndEdit}})
      EXPECT_EQ(AAXWrap_Parameters::aaxAudioMaster(record, opcode, index, 0, nullptr, 0.5f), 0);
  EXPECT_TRUE(a.automation.events().empty());

  e.reportLatency(123);
  EXPECT_EQ(a.controller.latency(), 123);
  // The answer is a pointer carried in an integer: the address of the adapter's own time info,
  // which stays the adapter's property.
  EXPECT_EQ(AAXWrap_Parameters::aaxAudioMaster(record, kHostGetTime, 0, 0, nullptr, 0),
            reinterpret_cast<std::intptr_t>(&a.parameters->timeInfo()));
  for (std::int32_t opcode :
       {std::int32_t{kHostWantMidi}, std::int32_t{kHostGetVendorString}, std::int32_t{99}})
    EXPECT_EQ(AAXWrap_Parameters::aaxAudioMaster(record, opcode, 0, 0, nullptr, 0), 0);
  // A missing effect record must give 0 even for a request that is otherwise answered.
  EXPECT_EQ(AAXWrap_Parameters::aaxAudioMaster(nullptr, kHostGetTime, 0, 0, nullptr, 0), 0);
}

// ---------------------------------------------------------------------------------------------------
// Render callback

TEST(AdapterRender, FieldsTimeAndTransportReachTheEffect) {
  Adapter a(AAX_StemFormat_Stereo, 44100.0f);
  a.clock = 5000;
  a.transport.state.tempo = 93.5;
  a.transport.state.numerator = 7;
  a.transport.state.denominator = 8;
  a.transport.state.playing = true;
  a.transport.state.looping = true;
  // The transport counts 960000 ticks to a quarter note and the effect is given quarters: the loop
  // start is 4, the end 8 + 480000 / 960000 = 8.5, and the position 5 + 240000 / 960000 = 5.25.
  a.transport.state.loopStartTicks = 960000 * 4;
  a.transport.state.loopEndTicks = 960000 * 8 + 480000;
  a.transport.state.tickPosition = 960000 * 5 + 240000;
  a.transport.state.samplePosition = 123456;
  a.update(kGain, 0.5);  // x1
  a.in[1][0] = 0.5f;
  a.frames = 16;
  // The first sample after the 16 of this call, marked to show a write past the end.
  a.out[1][16] = 7.0f;
  a.render();
  const TimeInfo& t = a.effect().seenTime;
  EXPECT_EQ(t.sampleRate, 44100.0);
  EXPECT_EQ(t.clockNanoseconds, 5000.0);
  EXPECT_EQ(t.tempo, 93.5);
  EXPECT_EQ(t.timeSigNumerator, 7);
  EXPECT_EQ(t.timeSigDenominator, 8);
  EXPECT_EQ(t.loopStartPosition, 4.0);
  EXPECT_EQ(t.loopEndPosition, 8.5);
  EXPECT_EQ(t.quarterNotePosition, 5.25);
  EXPECT_EQ(t.samplePosition, 123456.0);
  // Playing and looping together add the bits 2 and 4; the render below with both off must leave
  // 0x3700 alone.
  EXPECT_EQ(t.flags, 0x3700 | 2 | 4);
  EXPECT_EQ(a.out[1][0], 0.5f);
  EXPECT_EQ(a.out[1][16], 7.0f) << "only the call's samples are written";

  a.transport.state.playing = false;
  a.transport.state.looping = false;
  a.render();
  EXPECT_EQ(a.effect().seenTime.flags, 0x3700);

  // A context whose private data holds no adapter is left alone.
  AAXWrap_Parameters* none = nullptr;
  // A private data field that is present but holds null, as when it was not filled by
  // ResetFieldData. The render count of 2 shows that the third call did not reach the effect.
  a.context.instance = &none;
  a.render();
  EXPECT_EQ(a.effect().renders, 2);
}

TEST(AdapterRender, MidiPacketsReachTheEffectOneByOne) {
  Adapter a;
  AAX_CMidiPacket packets[3];
  packets[0] = {5, 3, {0x90, 60, 100, 0x55}, true};  // note-on, immediate; the fourth byte is not valid
  packets[1] = {9, 3, {0x80, 60, 0, 0}, false};
  packets[2] = {12, 9, {0xE0, 1, 2, 3}, false};  // a length beyond the packet keeps to its four bytes
  a.midi.setPackets(packets, 3);
  a.render();
  const AdapterTestEffect& e = a.effect();
  // Three lists of one event each: the adapter hands over every packet in a call of its own and
  // does not gather them.
  EXPECT_EQ(e.eventListSizes, (std::vector<std::int32_t>{1, 1, 1}));
  ASSERT_EQ(e.events.size(), 3u);
  EXPECT_EQ(e.events[0].type, kEventMidi);
  EXPECT_EQ(e.events[0].byteSize, 32);
  EXPECT_EQ(e.events[0].deltaFrames, 5);
  EXPECT_EQ(e.events[0].flags, kMidiEventRealtime);
  // Only the first three bytes are valid, so the fourth must be 0 and not the 0x55 from the
  // packet.
  EXPECT_EQ(std::vector<int>(e.events[0].data, e.events[0].data + 4), (std::vector<int>{0x90, 60, 100, 0}));
  EXPECT_EQ(e.events[1].flags, 0);
  EXPECT_EQ(e.events[1].deltaFrames, 9);
  // The length of 9 is cut to the four bytes that a packet holds, so all four arrive and nothing
  // behind them is read.
  EXPECT_EQ(std::vector<int>(e.events[2].data, e.events[2].data + 4), (std::vector<int>{0xE0, 1, 2, 3}));

  a.context.midi = nullptr;
  a.render();
  // Without a MIDI node the render adds no events, so the count stays at the three from before.
  EXPECT_EQ(e.events.size(), 3u);
}

TEST(AdapterLifetime, ResetFieldDataAndTeardown) {
  Adapter a;
  // Twice the size of the field, filled with ones: the call is told 8 bytes, so the second half
  // must come back untouched.
  std::uint64_t field[2] = {~0ull, ~0ull};
  EXPECT_EQ(a.parameters->ResetFieldData(kFieldInstance, field, 8), AAX_SUCCESS);
  EXPECT_EQ(reinterpret_cast<AAXWrap_Parameters*>(field[0]), a.parameters.get());
  EXPECT_EQ(field[1], ~0ull);
  std::uint32_t spare = 0xFFFFFFFF;
  EXPECT_EQ(a.parameters->ResetFieldData(kFieldSpare, &spare, 4), AAX_SUCCESS);
  // The spare field is set to zero, unlike the instance field, which gets the adapter's address.
  EXPECT_EQ(spare, 0u);

  // The count covers all live objects in the program, so it is compared with its value just before
  // and not with zero.
  const int before = CACFUnknown::LiveObjectCount();
  a.parameters.reset();
  // Releasing this reference must destroy the adapter. A controller that kept a reference of its
  // own would hold it alive, and the count would not fall.
  EXPECT_EQ(CACFUnknown::LiveObjectCount(), before - 1);
}

}  // namespace
