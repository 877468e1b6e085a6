// The effect interfaces on the plug-in side, used directly: tapers, parameters and their manager, the
// parameters base with its settings chunk, descriptors and the view container wrapper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_Descriptions.h"
#include "platform/aax/host/AAXHostServices.h"

using aaxhost::AutomationEvent;

namespace {

class PlainDisplay final : public AAX_IDisplayDelegate<float> {
 public:
  std::unique_ptr<AAX_IDisplayDelegate<float>> Clone() const override {
    return std::make_unique<PlainDisplay>();
  }
  bool ValueToString(float value, AAX_CString* text) const override {
    text->Set(std::to_string(value));
    return true;
  }
  bool ValueToString(float value, int32_t, AAX_CString* text) const override {
    return ValueToString(value, text);
  }
  bool StringToValue(const AAX_CString&, float*) const override { return false; }
};

std::unique_ptr<AAX_CParameter<float>> floatParameter(const char* id, float minimum, float maximum,
                                                      float value, bool automatable = true) {
  return std::make_unique<AAX_CParameter<float>>(id, AAX_CString(id), value,
                                                 AAX_CLinearTaperDelegate<float>(minimum, maximum),
                                                 PlainDisplay(), automatable);
}

// An effect with three parameters, one of them with the empty identifier.
class ThreeParameters final : public AAX_CEffectParameters {
 public:
  std::vector<std::pair<std::string, AAX_EUpdateSource>> updates;

  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                            AAX_EUpdateSource source) override {
    updates.emplace_back(id, source);
    return AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
  }

 protected:
  AAX_Result EffectInit() override {
    ParameterManager().AddParameter(floatParameter("freq", 20, 20000, 1000));
    ParameterManager().AddParameter(floatParameter("", -1, 1, 0));
    ParameterManager().AddParameter(std::make_unique<AAX_CParameter<bool>>(
        "on", AAX_CString("On"), true, AAX_CBinaryTaperDelegate<bool>(),
        AAX_CBinaryDisplayDelegate<bool>("off", "on"), false));
    return AAX_SUCCESS;
  }
};

struct Fixture {
  Fixture() : controller(48000, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo) {
    controller.setAutomationDelegate(&automation);
    effect = aaxhost::UnknownPtr<ThreeParameters>::adopt(new ThreeParameters);
    EXPECT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  }
  ~Fixture() { effect->Uninitialize(); }
  aaxhost::AutomationRecorder automation;
  aaxhost::HostController controller;
  aaxhost::UnknownPtr<ThreeParameters> effect;
};

std::vector<uint8_t> settings(ThreeParameters& effect) {
  uint32_t size = 0;
  EXPECT_EQ(effect.GetChunkSize(AAX_SettingsChunkID, &size), AAX_SUCCESS);
  std::vector<uint8_t> bytes(size);
  AAX_SPlugInChunk chunk;
  chunk.data = bytes.data();
  chunk.capacity = size;
  EXPECT_EQ(effect.GetChunk(AAX_SettingsChunkID, &chunk), AAX_SUCCESS);
  EXPECT_EQ(chunk.size, size);
  return bytes;
}

AAX_Result load(ThreeParameters& effect, std::vector<uint8_t> bytes) {
  AAX_SPlugInChunk chunk;
  chunk.data = bytes.data();
  chunk.size = chunk.capacity = static_cast<uint32_t>(bytes.size());
  return effect.SetChunk(AAX_SettingsChunkID, &chunk);
}

double value(const ThreeParameters& effect, const char* id) {
  double v = -1;
  EXPECT_EQ(effect.GetParameterNormalizedValue(id, &v), AAX_SUCCESS);
  return v;
}

}  // namespace

TEST(AAXTapers, MapNormalisedValuesAndClamp) {
  const AAX_CLinearTaperDelegate<float> linear(20, 220);
  const AAX_CLinearTaperDelegate<float, 10> rounded(0, 1);
  const AAX_CBinaryTaperDelegate<bool> binary;
  const struct {
    double normalised;
    float linear;
    float rounded;
    bool binary;
  } cases[] = {{0, 20, 0, false}, {0.25, 70, 0.3f, false}, {0.5, 120, 0.5f, true},
               {1, 220, 1, true}, {-2, 20, 0, false},      {7, 220, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normalised);
    EXPECT_FLOAT_EQ(linear.NormalizedToReal(c.normalised), c.linear);
    EXPECT_FLOAT_EQ(rounded.NormalizedToReal(c.normalised), c.rounded);
    EXPECT_EQ(binary.NormalizedToReal(c.normalised), c.binary);
  }
  EXPECT_DOUBLE_EQ(linear.RealToNormalized(170), 0.75);
  EXPECT_DOUBLE_EQ(linear.RealToNormalized(1e9f), 1.0);
  EXPECT_DOUBLE_EQ(AAX_CLinearTaperDelegate<float>(3, 3).RealToNormalized(3), 0.0);
  EXPECT_DOUBLE_EQ(binary.RealToNormalized(true), 1.0);
  // A reversed range still clamps to its ends.
  EXPECT_FLOAT_EQ(AAX_CLinearTaperDelegate<float>(1, -1).NormalizedToReal(0.25), 0.5f);
}

TEST(AAXParameter, StoresUpdatesAndPostsRequests) {
  aaxhost::AutomationRecorder automation;
  auto p = floatParameter("gain", 0, 2, 1);
  EXPECT_DOUBLE_EQ(p->GetNormalizedDefaultValue(), 0.5);
  // Without a delegate a request is stored at once.
  EXPECT_EQ(p->SetNormalizedValue(0.25), AAX_SUCCESS);
  EXPECT_DOUBLE_EQ(p->GetNormalizedValue(), 0.25);
  p->UpdateNormalizedValue(NAN);
  EXPECT_DOUBLE_EQ(p->GetNormalizedValue(), 0.25);
  p->UpdateNormalizedValue(3);
  EXPECT_DOUBLE_EQ(p->GetNormalizedValue(), 1.0);

  // With one it goes to the host and waits for the host's update.
  automation.RegisterParameter("gain");
  p->SetAutomationDelegate(&automation);
  EXPECT_EQ(p->Touch(), AAX_SUCCESS);
  EXPECT_EQ(p->SetNormalizedValue(0.5), AAX_SUCCESS);
  EXPECT_EQ(p->Release(), AAX_SUCCESS);
  EXPECT_DOUBLE_EQ(p->GetNormalizedValue(), 1.0);
  EXPECT_EQ(automation.events(), (std::vector<AutomationEvent>{{AutomationEvent::Kind::Touch, "gain"},
                                                               {AutomationEvent::Kind::Set, "gain", 0.5},
                                                               {AutomationEvent::Kind::Release, "gain"}}));

  float f = 0;
  bool b = false;
  EXPECT_TRUE(p->GetValueAsFloat(&f));
  EXPECT_FLOAT_EQ(f, 2.0f);
  EXPECT_FALSE(p->GetValueAsBool(&b));
  AAX_CParameter<bool> flag("x", AAX_CString("X"), false, AAX_CBinaryTaperDelegate<bool>(),
                            AAX_CBinaryDisplayDelegate<bool>("no", "yes"), true);
  flag.UpdateNormalizedValue(0.7);
  EXPECT_TRUE(flag.GetValueAsBool(&b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(flag.GetValueAsFloat(&f));
  AAX_CString text;
  EXPECT_TRUE(flag.GetValueString(2, &text));
  EXPECT_EQ(text.str(), "ye");
  EXPECT_TRUE(flag.GetNormalizedValueString(0, 10, &text));
  EXPECT_EQ(text.str(), "no");
}

TEST(AAXParameterManager, KeepsOrderAndUniqueIdentifiers) {
  aaxhost::AutomationRecorder automation;
  {
    AAX_CParameterManager manager;
    manager.Initialize(&automation);
    EXPECT_TRUE(manager.AddParameter(floatParameter("a", 0, 1, 0)));
    EXPECT_TRUE(manager.AddParameter(floatParameter("", 0, 1, 0)));
    EXPECT_TRUE(manager.AddParameter(floatParameter("quiet", 0, 1, 0, false)));
    EXPECT_FALSE(manager.AddParameter(floatParameter("a", 0, 1, 0)));
    EXPECT_FALSE(manager.AddParameter(std::unique_ptr<AAX_IParameter>()));
    EXPECT_EQ(manager.NumParameters(), 3);
    EXPECT_EQ(manager.GetParameterIndex("a"), 0);
    EXPECT_EQ(manager.GetParameterIndex(""), 1);
    EXPECT_EQ(manager.GetParameterIndex("b"), -1);
    EXPECT_EQ(manager.GetParameterIndex(nullptr), -1);
    EXPECT_EQ(manager.GetParameter(3), nullptr);
    EXPECT_EQ(manager.GetParameter(-1), nullptr);
    EXPECT_STREQ(manager.GetParameterByID("")->Identifier(), "");
    EXPECT_TRUE(automation.isRegistered("a"));
    EXPECT_TRUE(automation.isRegistered(""));
    EXPECT_FALSE(automation.isRegistered("quiet"));
  }
  // Removing the parameters unregisters them.
  EXPECT_FALSE(automation.isRegistered("a"));
}

TEST(AAXEffectParameters, AnswersQueriesWithResultCodes) {
  Fixture f;
  ThreeParameters& e = *f.effect;
  int32_t count = 0, index = 0, info = 7;
  EXPECT_EQ(e.GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(e.GetParameterIndex("", &index), AAX_SUCCESS);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(e.GetParameterIndex("zz", &index), AAX_ERROR_UNKNOWN_PARAMETER_ID);
  AAX_CString text;
  EXPECT_EQ(e.GetParameterIDFromIndex(3, &text), AAX_ERROR_UNKNOWN_PARAMETER_ID);
  EXPECT_EQ(e.GetParameterValueString("on", &text, 16), AAX_SUCCESS);
  EXPECT_EQ(text.str(), "on");
  EXPECT_EQ(e.GetParameterValueInfo("on", 1, &info), AAX_ERROR_UNSUPPORTED);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(e.UpdateParameterNormalizedValue("zz", 0.5, AAX_EUpdateSource::Unspecified),
            AAX_ERROR_UNKNOWN_PARAMETER_ID);
  EXPECT_EQ(e.TouchParameter("zz"), AAX_ERROR_UNKNOWN_PARAMETER_ID);
  // A parameter that is not automatable is set at once, without the host.
  EXPECT_EQ(e.SetParameterNormalizedValue("on", 0), AAX_SUCCESS);
  EXPECT_EQ(value(e, "on"), 0.0);
  EXPECT_TRUE(f.automation.events().empty());

  // Null arguments and a second initialisation.
  EXPECT_EQ(e.GetNumberOfParameters(nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(e.GetParameterNormalizedValue("freq", nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(e.GetChunk(AAX_SettingsChunkID, nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(e.ResetFieldData(0, nullptr, 4), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(e.Initialize(&f.controller), AAX_ERROR_UNSUPPORTED);
  auto fresh = aaxhost::UnknownPtr<ThreeParameters>::adopt(new ThreeParameters);
  EXPECT_EQ(fresh->Initialize(nullptr), AAX_ERROR_NULL_ARGUMENT);

  // Chunk indices and IDs of the base.
  AAX_CTypeID id = 5;
  uint32_t size = 5;
  EXPECT_EQ(e.GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(e.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, AAX_SettingsChunkID);
  EXPECT_EQ(e.GetChunkIDFromIndex(1, &id), AAX_ERROR_BAD_CHUNK_INDEX);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(e.GetChunkSize(AAX_FourCC("nope"), &size), AAX_ERROR_UNKNOWN_CHUNK_ID);
  EXPECT_EQ(size, 0u);
}

TEST(AAXEffectParameters, SettingsChunkRestoresEveryValueOrNothing) {
  Fixture source;
  source.effect->UpdateParameterNormalizedValue("freq", 0.125, AAX_EUpdateSource::Parameter);
  source.effect->UpdateParameterNormalizedValue("", 0.75, AAX_EUpdateSource::Parameter);
  source.effect->UpdateParameterNormalizedValue("on", 0, AAX_EUpdateSource::Parameter);
  const std::vector<uint8_t> good = settings(*source.effect);

  // A buffer too small for it is refused, not overrun.
  std::vector<uint8_t> small(good.size() - 1, 0xAA);
  AAX_SPlugInChunk tight;
  tight.data = small.data();
  tight.capacity = static_cast<uint32_t>(small.size());
  EXPECT_NE(source.effect->GetChunk(AAX_SettingsChunkID, &tight), AAX_SUCCESS);
  EXPECT_EQ(tight.size, 0u);

  Fixture target;
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> notANumber = good;
  const double nan = NAN;
  std::memcpy(notANumber.data() + notANumber.size() - 8, &nan, 8);
  std::vector<uint8_t> badVersion = good;
  badVersion[0] = 9;
  for (const auto* bad : {&cut, &longer, &notANumber, &badVersion}) {
    EXPECT_EQ(load(*target.effect, *bad), AAX_ERROR_MISSING_OBJECT);
    EXPECT_NEAR(value(*target.effect, "freq"), (1000.0 - 20) / 19980, 1e-6);
    EXPECT_EQ(value(*target.effect, "on"), 1.0);
  }
  EXPECT_TRUE(target.effect->updates.empty());

  ASSERT_EQ(load(*target.effect, good), AAX_SUCCESS);
  EXPECT_NEAR(value(*target.effect, "freq"), 0.125, 1e-6);
  EXPECT_NEAR(value(*target.effect, ""), 0.75, 1e-6);
  EXPECT_EQ(value(*target.effect, "on"), 0.0);
  ASSERT_EQ(target.effect->updates.size(), 3u);
  EXPECT_EQ(target.effect->updates[0].second, AAX_EUpdateSource::Chunk);
  // Values delivered straight, never through the host's automation.
  EXPECT_TRUE(target.automation.events().empty());
}

TEST(AAXDescriptors, ComponentsAndMapsAreCopiedWhenAdded) {
  AAX_CCollection collection;
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  auto proc = +[](void* const*, const void*) {};
  for (int channels : {1, 2}) {
    component->Clear();
    EXPECT_EQ(component->AddAudioIn(0), AAX_SUCCESS);
    EXPECT_EQ(component->AddAudioIn(0), AAX_ERROR_UNSUPPORTED);  // one field per slot
    EXPECT_EQ(component->AddClock(-1), AAX_ERROR_UNSUPPORTED);
    EXPECT_EQ(component->AddMIDINode(1, AAX_EMIDINodeType::LocalInput, nullptr, 1), AAX_ERROR_NULL_ARGUMENT);
    AAX_IPropertyMap* map = component->NewPropertyMap();
    map->AddProperty(AAX_EProperty::OutputStemFormat, channels);
    EXPECT_EQ(component->AddProcessProcNative(proc, map), AAX_SUCCESS);
    map->AddProperty(AAX_EProperty::OutputStemFormat, 99);  // after registration: not seen
    EXPECT_EQ(effect->AddComponent(component), AAX_SUCCESS);
  }
  component->Clear();
  EXPECT_EQ(effect->AddComponent(component), AAX_ERROR_MISSING_OBJECT);  // no render callback
  EXPECT_EQ(collection.AddEffect("fx", effect), AAX_SUCCESS);
  EXPECT_EQ(collection.AddEffect("fx", effect), AAX_ERROR_UNSUPPORTED);
  EXPECT_EQ(collection.AddEffect(nullptr, effect), AAX_ERROR_NULL_ARGUMENT);

  const AAX_SEffectDescription* fx = collection.description().effect("fx");
  ASSERT_TRUE(fx);
  ASSERT_EQ(fx->components.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    int32_t format = 0;
    EXPECT_TRUE(fx->components[i].properties.GetProperty(AAX_EProperty::OutputStemFormat, &format));
    EXPECT_EQ(format, i + 1);
    EXPECT_EQ(fx->components[i].fields.size(), 1u);
  }
  // A map the library did not make cannot be read and is refused.
  class Foreign final : public AAX_IPropertyMap {
    bool AddProperty(AAX_EProperty, int32_t) override { return true; }
    bool GetProperty(AAX_EProperty, int32_t*) const override { return false; }
  } foreign;
  EXPECT_EQ(effect->SetProperties(&foreign), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(effect->AddMeterDescription(1, "m", &foreign), AAX_ERROR_MISSING_OBJECT);
}

TEST(AAXViewContainer, WrapperHoldsTheHostContainerAndAnswersWithoutOne) {
  int window = 0;
  auto* host = new aaxhost::HostViewContainer(AAX_EViewContainerType::NativeWindow, &window);
  host->modifiers = AAX_Modifier_Shift;
  host->mouseDownResult = AAX_SUCCESS;
  {
    AAX_VViewContainer wrapper(host);
    host->Release();  // the wrapper's reference keeps it alive
    EXPECT_EQ(wrapper.GetType(), AAX_EViewContainerType::NativeWindow);
    EXPECT_EQ(wrapper.GetPtr(), &window);
    uint32_t modifiers = 0;
    EXPECT_EQ(wrapper.GetModifiers(&modifiers), AAX_SUCCESS);
    EXPECT_EQ(modifiers, AAX_Modifier_Shift);
    EXPECT_EQ(wrapper.HandleParameterMouseDown("p", 0x10), AAX_SUCCESS);
    EXPECT_EQ(wrapper.HandleParameterMouseUp("p", 0x10), AAX_ERROR_UNSUPPORTED);
    EXPECT_EQ(wrapper.SetViewSize({10, 20}), AAX_SUCCESS);
    ASSERT_EQ(host->sizes.size(), 1u);
    EXPECT_EQ(host->sizes[0].width, 20);
    ASSERT_EQ(host->mouseCalls.size(), 2u);
    EXPECT_EQ(host->mouseCalls[0].modifiers, 0x10u);
  }
  AAX_VViewContainer none(nullptr);
  uint32_t modifiers = 0;
  EXPECT_EQ(none.GetType(), AAX_EViewContainerType::Null);
  EXPECT_EQ(none.GetPtr(), nullptr);
  EXPECT_EQ(none.GetModifiers(&modifiers), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(none.SetViewSize({1, 1}), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(none.HandleParameterMouseDown("p", 0), AAX_ERROR_MISSING_OBJECT);
}

TEST(AAXEffectGUI, BaseAnswersWhatItDoesNotDo) {
  class Plain final : public AAX_CEffectGUI {};
  auto gui = aaxhost::UnknownPtr<AAX_IEffectGUI>::adopt(new Plain);
  aaxhost::HostController controller(48000, AAX_StemFormat_Mono, AAX_StemFormat_Mono);
  AAX_Size size;
  AAX_CString label;
  EXPECT_EQ(gui->Initialize(nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(gui->Initialize(&controller), AAX_SUCCESS);
  EXPECT_EQ(gui->GetViewSize(&size), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(gui->GetCustomLabel(0, &label), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(gui->Uninitialize(), AAX_SUCCESS);
}
