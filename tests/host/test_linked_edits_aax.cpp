// Linked band edits as an AAX host sees them: the real effect and its editor behind the AAX parameters
// and GUI adapters, in process, with the host's automation recorder. A Gain drag of three selected bands
// made with the mouse on a slider touches and releases each gain exactly once, and leaves the gains as
// the linked edit says once the host has delivered its set requests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "host/aax/AAXWrap_GUI.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/aax/host/AAXHostServices.h"
#include "platform/gui/CBitmap.h"
#include "support/KitHarness.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/CEQSlider.h"

using aaxhost::AutomationEvent;
using aaxhost::HostViewContainer;
using aaxhost::UnknownPtr;

// The description's procedure 0 makes the equaliser with its own editor, as the library does.
std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  registerPlugEditorFactory(&makePlugEditor);
  return std::make_unique<Plug>(host);
}

namespace {

// A control reporting to the editor with any tag and value, as the band widgets' selection reports do.
class Reporter : public VSTGUI::CControl {
 public:
  Reporter(const VSTGUI::CRect& r, VSTGUI::CControlListener* listener) : CControl(r, listener, 0) {}
  void draw(VSTGUI::CDrawContext*) override {}
  void report(int32_t tag, float v) {
    setTag(tag);
    setValue(v);
    getListener()->valueChanged(this);
  }
};

struct Rig {
  Rig()
      : controller(48000.0f, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo),
        parameters(UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters())),
        gui(UnknownPtr<AAX_IEffectGUI>::adopt(createEffectGUI())),
        container(UnknownPtr<HostViewContainer>::adopt(
            new HostViewContainer(AAX_EViewContainerType::NativeWindow, &window))) {
    controller.setEffectParameters(parameters.get());
    controller.setAutomationDelegate(&automation);
    parameters->Initialize(&controller);
  }
  ~Rig() {
    gui.reset();
    parameters->Uninitialize();
  }
  std::string id(int32_t index) const {
    AAX_CString text;
    parameters->GetParameterIDFromIndex(index, &text);
    return text.str();
  }
  // The host delivers a value in the record's plain units, as a control lane would.
  void deliverUnits(int32_t index, float units) {
    parameters->UpdateParameterNormalizedValue(id(index).c_str(),
                                               parameters->effect().PlugBase::valueToNormalised(index, units),
                                               AAX_EUpdateSource::Parameter);
  }
  void deliverPending() {
    for (const auto& [pending, value] : automation.takePending())
      parameters->UpdateParameterNormalizedValue(pending.c_str(), value, AAX_EUpdateSource::Parameter);
  }
  PlugEd* editor() const { return dynamic_cast<PlugEd*>(parameters->effect().getEditor()); }

  VSTGUI::PlatformParent window;  // headless
  aaxhost::HostController controller;
  aaxhost::AutomationRecorder automation;
  UnknownPtr<AAXWrap_Parameters> parameters;
  UnknownPtr<AAX_IEffectGUI> gui;
  UnknownPtr<HostViewContainer> container;
};

TEST(LinkedEditsThroughAAX, AGainDragOfThreeSelectedBandsTouchesAndReleasesEachGainOnce) {
  Rig rig;
  ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
  ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  PlugEd* ed = rig.editor();
  ASSERT_NE(ed, nullptr);
  VSTGUI::CFrame* frame = ed->getFrame();
  ASSERT_NE(frame, nullptr);
  testsupport::KitHarness kit(*frame);

  // Band 3's gain on a slider (300, 300)-(400, 320): handle 10 px wide at 302 + 80 v.
  VSTGUI::CBitmap* handle = new VSTGUI::CBitmap(10, 20);
  auto* slider = new CEQHSlider(VSTGUI::CRect(300, 300, 400, 320), ed, bandParam(3, kBandGain),
                                VSTGUI::CPoint(2, 0), 80, handle, nullptr, nullptr, ed);
  handle->forget();
  auto* reporter = new Reporter(VSTGUI::CRect(740, 460, 750, 470), ed);
  frame->addView(slider);
  frame->addView(reporter);
  ed->afterBuild();

  const int32_t bands[] = {3, 7, 9};
  const float before[] = {0.5f, -0.4f, 0.2f};
  const float after[] = {0.75f, -0.6f, 0.3f};
  for (int32_t i = 0; i < 3; ++i) {
    rig.deliverUnits(bandParam(bands[i], kBandState), 2);
    rig.deliverUnits(bandParam(bands[i], kBandGain), before[i]);
    reporter->report(kGUISelectToggle, static_cast<float>(bands[i]));
  }
  ASSERT_EQ(rig.gui->TimerWakeup(), AAX_SUCCESS);  // the slider takes the gain from the cache
  ASSERT_FLOAT_EQ(slider->getValue(), 0.75f);
  rig.automation.clearEvents();

  // 0.5 to 0.75 in units: normalised 0.75 to 0.875, 10 px.
  kit.drag(VSTGUI::CPoint(365, 310), VSTGUI::CPoint(375, 310));
  rig.deliverPending();
  ASSERT_EQ(rig.gui->TimerWakeup(), AAX_SUCCESS);

  std::map<std::string, std::map<AutomationEvent::Kind, int>> seen;
  for (const AutomationEvent& e : rig.automation.events()) ++seen[e.id][e.kind];
  EXPECT_EQ(seen.size(), 3u) << "only the three gains";
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(bands[i]);
    const int32_t gain = bandParam(bands[i], kBandGain);
    EXPECT_EQ(seen[rig.id(gain)][AutomationEvent::Kind::Touch], 1);
    EXPECT_EQ(seen[rig.id(gain)][AutomationEvent::Kind::Release], 1);
    EXPECT_GE(seen[rig.id(gain)][AutomationEvent::Kind::Set], 1);
    EXPECT_FALSE(rig.automation.isTouched(rig.id(gain)));
    EXPECT_NEAR(rig.parameters->effect().getParameterValue(gain), after[i], 1e-5);
  }
  EXPECT_TRUE(kit.gesturesBalanced());
  EXPECT_EQ(rig.gui->SetViewContainer(nullptr), AAX_SUCCESS);
}

}  // namespace
