// The AAX GUI adapter in process: how it opens, sizes, idles and closes the effect's editor in the host's
// view container, and how it offers the editor's parameter clicks to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AdapterTestEffect.h"
#include "host/aax/AAXWrap_GUI.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/aax/host/AAXHostServices.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/vst/AEffGUIEditor.h"
#include "support/KitHarness.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/VGEditor.h"

namespace {

using aaxhost::HostViewContainer;
using aaxhost::UnknownPtr;

// A control that keeps the mouse-downs that reached it and the highlight it shows.
class Probe final : public VSTGUI::CControl, public CHighlightControl {
 public:
  Probe(const VSTGUI::CRect& r, VSTGUI::CControlListener* l, int32_t tag) : CControl(r, l, tag) {}
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint&, const VSTGUI::CButtonState& buttons) override {
    downs.push_back(buttons);
    return VSTGUI::kMouseEventHandled;
  }
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override {
    return VSTGUI::kMouseEventHandled;
  }
  void draw(VSTGUI::CDrawContext*) override { setDirty(false); }
  VSTGUI::CView* newCopy() const override { return nullptr; }
  bool isHighlighted() const { return highlighted; }
  VSTGUI::CColor colour() const { return highlightColour; }
  std::vector<VSTGUI::CButtonState> downs;
};

// The gain's control at (10, 10) and the graph's GUI tag beside it.
constexpr const char* kLayout =
    "<ui><Probe tag=kGain x=10 y=10 width=20 height=20/>"
    "<Probe tag=kGUIEQGraph x=40 y=10 width=20 height=20/></ui>";

// A small editor built from a layout text, with counts of what the adapter asked of it.
class LayoutEditor final : public VGEditor {
 public:
  explicit LayoutEditor(AudioEffect* effect) : VGEditor(effect) {
    rect.right = 200;
    rect.bottom = 100;
  }
  bool open(void* parent) override {
    ++opens;
    parents.push_back(parent);
    openLayout(parent, "no layout resource");
    std::string text = kLayout;
    buildFromText(text.data(), text.size());
    // As a layout engine does once it has sized the editor.
    frameCallback(kFrameEventSizeChanged, 0);
    return true;
  }
  void close() override {
    if (getFrame() != nullptr) ++closes;
    VGEditor::close();
  }
  void idle() override {
    ++idles;
    VGEditor::idle();
  }
  VSTGUI::CView* createView(const char* name, const VSTGUI::CRect& r, VSTGUI::CControlListener* listener,
                            int32_t tag, VSTGUI::CFrame*, const VSTGUI::CPoint&, const VSTGUI::CPoint&,
                            char**) override {
    return std::string(name) == "Probe" ? new Probe(r, listener, tag) : nullptr;
  }
  Probe* probe(int32_t index) { return dynamic_cast<Probe*>(getControl(index)); }
  int opens = 0, closes = 0, idles = 0;
  std::vector<void*> parents;
};

}  // namespace

// The description's procedure 0 makes this program's effect, which carries the layout editor.
std::unique_ptr<PlugBaseJSON> createHalvorstineEffect(HostCallback host) {
  auto effect = std::make_unique<AdapterTestEffect>(host);
  new LayoutEditor(effect.get());
  return effect;
}

namespace {

struct GuiRig {
  GuiRig()
      : controller(48000.0f, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo),
        parameters(UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters())),
        gui(UnknownPtr<AAX_IEffectGUI>::adopt(createEffectGUI())),
        container(UnknownPtr<HostViewContainer>::adopt(
            new HostViewContainer(AAX_EViewContainerType::NativeWindow, nullptr))) {
    controller.setEffectParameters(parameters.get());
    controller.setAutomationDelegate(&automation);
    parameters->Initialize(&controller);
  }
  ~GuiRig() {
    gui.reset();
    parameters->Uninitialize();
  }
  AAXWrap_GUI& adapter() const { return *dynamic_cast<AAXWrap_GUI*>(gui.get()); }
  LayoutEditor& editor() const { return *dynamic_cast<LayoutEditor*>(parameters->effect().getEditor()); }
  std::string id(int32_t index) const {
    AAX_CString text;
    parameters->GetParameterIDFromIndex(index, &text);
    return text.str();
  }

  aaxhost::HostController controller;
  aaxhost::AutomationRecorder automation;
  UnknownPtr<AAXWrap_Parameters> parameters;
  UnknownPtr<AAX_IEffectGUI> gui;
  UnknownPtr<HostViewContainer> container;
};

TEST(GuiAdapter, AnswersForWhatIsMissingBeforeAndAfterItsLife) {
  GuiRig rig;
  AAX_Size size;
  EXPECT_EQ(rig.gui->GetViewSize(&size), AAX_ERROR_MISSING_OBJECT) << "before Initialize";
  EXPECT_EQ(rig.gui->GetViewSize(nullptr), AAX_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(rig.gui->Initialize(nullptr), AAX_ERROR_NULL_ARGUMENT);
  aaxhost::HostController bare(48000.0f, AAX_StemFormat_Stereo, AAX_StemFormat_Stereo);
  EXPECT_EQ(rig.gui->Initialize(&bare), AAX_ERROR_MISSING_OBJECT) << "no parameters object";
  EXPECT_EQ(rig.gui->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(rig.adapter().frameCallback(1, 0), 0);
  AAX_CString label;
  EXPECT_EQ(rig.gui->GetCustomLabel(0, &label), AAX_ERROR_MISSING_OBJECT);

  ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
  ASSERT_EQ(rig.gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(size.width, 200);
  EXPECT_EQ(size.height, 100);
  ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  LayoutEditor& editor = rig.editor();
  EXPECT_EQ(editor.opens, 1);
  EXPECT_EQ(rig.container->sizes.size(), 1u) << "the editor reported its size while it opened";

  // Uninitialize closes the editor and forgets it: the effect that owns it may go now.
  EXPECT_EQ(rig.gui->Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(editor.closes, 1);
  const int idles = editor.idles;
  EXPECT_EQ(rig.gui->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(editor.idles, idles);
  EXPECT_EQ(rig.gui->GetViewSize(&size), AAX_ERROR_MISSING_OBJECT);
  EXPECT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  EXPECT_EQ(editor.opens, 1);
  EXPECT_EQ(rig.adapter().frameCallback(1, 0), 0);
  EXPECT_EQ(rig.container->sizes.size(), 1u);
}

TEST(GuiAdapter, ContainersOpenAndCloseTheEditorOnce) {
  GuiRig rig;
  ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
  LayoutEditor& editor = rig.editor();
  VSTGUI::PlatformParent window;  // headless
  auto native = UnknownPtr<HostViewContainer>::adopt(
      new HostViewContainer(AAX_EViewContainerType::NativeWindow, &window));
  auto other =
      UnknownPtr<HostViewContainer>::adopt(new HostViewContainer(AAX_EViewContainerType::Null, &window));

  ASSERT_EQ(rig.gui->SetViewContainer(native.get()), AAX_SUCCESS);
  EXPECT_EQ(editor.opens, 1);
  EXPECT_EQ(editor.parents.back(), &window) << "a native container's window is the editor's parent";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.gui->TimerWakeup(), AAX_SUCCESS);
  EXPECT_EQ(editor.idles, 3);

  // Another container: the editor leaves the first one, then opens headless in one that is no window.
  ASSERT_EQ(rig.gui->SetViewContainer(other.get()), AAX_SUCCESS);
  EXPECT_EQ(editor.closes, 1);
  EXPECT_EQ(editor.opens, 2);
  EXPECT_EQ(editor.parents.back(), nullptr);

  EXPECT_EQ(rig.gui->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(rig.gui->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(editor.closes, 2) << "the second null closes nothing";
  EXPECT_EQ(editor.opens, 2);
}

TEST(GuiAdapter, ParameterClicksGoToTheHostFirst) {
  struct Case {
    const char* what;
    int32_t value;
    AAX_Result down, up, modifiersResult;
    VSTGUI::CButtonState buttons;
    int32_t answer;
    size_t calls;  // mouse-down and mouse-up calls the host got
    uint32_t modifiers;
  };
  constexpr AAX_Result ok = AAX_SUCCESS, no = AAX_ERROR_UNSUPPORTED;
  const Case cases[] = {
      {"host takes the right click", kGain, ok, no, ok, VSTGUI::kRButton, 1, 1, 0x02 | 0x10},
      {"host takes it on mouse-up", kGain, no, ok, ok, VSTGUI::kLButton, 1, 2, 0x02},
      {"host declines both", kGain, no, no, ok, VSTGUI::kRButton, 0, 2, 0x02 | 0x10},
      {"no modifiers, no button bit", kGain, ok, no, AAX_ERROR_UNSUPPORTED, VSTGUI::kRButton, 1, 1, 0},
      {"the master bypass is a host parameter", kMasterBypassIndex, ok, no, ok, VSTGUI::kLButton, 1, 1, 0x02},
      {"a GUI tag is the editor's", 500, ok, ok, ok, VSTGUI::kRButton, 0, 0, 0},
      {"no control", -1, ok, ok, ok, VSTGUI::kRButton, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiRig rig;
    ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
    EXPECT_EQ(rig.adapter().frameCallback(0, c.value), 0) << "nothing is open yet";
    rig.container->modifiers = 0x02;
    rig.container->modifiersResult = c.modifiersResult;
    rig.container->mouseDownResult = c.down;
    rig.container->mouseUpResult = c.up;
    ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
    // The button the frame last saw down is the one the adapter reports.
    VSTGUI::CFrame* frame = rig.editor().getFrame();
    ASSERT_NE(frame, nullptr);
    frame->platformMouseMoved(VSTGUI::CPoint(5, 5), c.buttons);
    EXPECT_EQ(rig.adapter().frameCallback(0, c.value), c.answer);
    ASSERT_EQ(rig.container->mouseCalls.size(), c.calls);
    for (size_t i = 0; i < c.calls; ++i) {
      EXPECT_EQ(rig.container->mouseCalls[i].down, i == 0);
      EXPECT_EQ(rig.container->mouseCalls[i].id, rig.id(c.value));
      EXPECT_EQ(rig.container->mouseCalls[i].modifiers, c.modifiers);
    }
  }
}

TEST(GuiAdapter, ARightClickTheHostTakesNeverReachesTheControl) {
  struct Case {
    const char* what;
    VSTGUI::CPoint where;
    AAX_Result hostAnswer;
    size_t hostCalls;
    size_t gainDowns, graphDowns;
  };
  const Case cases[] = {
      {"taken by the host", {15, 15}, AAX_SUCCESS, 1, 0, 0},
      {"declined by the host", {15, 15}, AAX_ERROR_UNSUPPORTED, 2, 1, 0},
      {"a GUI tag is never offered", {45, 15}, AAX_SUCCESS, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiRig rig;
    ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
    rig.container->modifiers = AAX_Modifier_Control;
    rig.container->mouseDownResult = c.hostAnswer;
    ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
    testsupport::KitHarness kit(*rig.editor().getFrame());
    kit.click(c.where.h, c.where.v, VSTGUI::kRButton);
    ASSERT_EQ(rig.container->mouseCalls.size(), c.hostCalls);
    if (c.hostCalls > 0) {
      EXPECT_EQ(rig.container->mouseCalls[0].id, rig.id(kGain));
      EXPECT_EQ(rig.container->mouseCalls[0].modifiers, AAX_Modifier_Control | AAX_Modifier_SecondaryButton);
    }
    EXPECT_EQ(rig.editor().probe(0)->downs.size(), c.gainDowns);
    EXPECT_EQ(rig.editor().probe(1)->downs.size(), c.graphDowns);
  }
}

TEST(GuiAdapter, HighlightsReachTheControlsOfTheParameterOnly) {
  GuiRig rig;
  ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
  ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  LayoutEditor& editor = rig.editor();
  const std::string gain = rig.id(kGain);
  EXPECT_EQ(rig.gui->SetControlHighlightInfo(gain.c_str(), true, AAX_EHighlightColor::Green), AAX_SUCCESS);
  EXPECT_TRUE(editor.probe(0)->isHighlighted());
  EXPECT_EQ(editor.probe(0)->colour(), VSTGUI::kGreenCColor);
  // IDs that name no parameter leave every control alone, the untagged ones too.
  for (const char* id : {"no such id", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(rig.gui->SetControlHighlightInfo(id, true, AAX_EHighlightColor::Red), AAX_SUCCESS);
  EXPECT_FALSE(editor.probe(1)->isHighlighted());
  EXPECT_EQ(editor.probe(0)->colour(), VSTGUI::kGreenCColor);

  // The highlight survives closing and reopening, until the host turns it off.
  ASSERT_EQ(rig.gui->SetViewContainer(nullptr), AAX_SUCCESS);
  ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  EXPECT_TRUE(editor.probe(0)->isHighlighted());
  EXPECT_EQ(rig.gui->SetControlHighlightInfo(gain.c_str(), false, AAX_EHighlightColor::Green), AAX_SUCCESS);
  EXPECT_FALSE(editor.probe(0)->isHighlighted());
}

TEST(GuiAdapter, AResizeMakesTheContainerTakeTheEditorRectangle) {
  GuiRig rig;
  ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
  ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
  ASSERT_EQ(rig.container->sizes.size(), 1u) << "the size the editor reported while it opened";
  EXPECT_EQ(rig.container->sizes[0].width, 200);
  EXPECT_EQ(rig.container->sizes[0].height, 100);
  EditorRect* r = nullptr;
  ASSERT_TRUE(rig.editor().getRect(&r));
  r->left = 10;
  r->top = 20;
  r->right = 10 + 333;
  r->bottom = 20 + 222;
  EXPECT_EQ(rig.adapter().frameCallback(1, 0), 0);
  ASSERT_EQ(rig.container->sizes.size(), 2u);
  EXPECT_EQ(rig.container->sizes[1].width, 333);
  EXPECT_EQ(rig.container->sizes[1].height, 222);
  EXPECT_EQ(rig.adapter().frameCallback(7, 0), 0);
  EXPECT_EQ(rig.container->sizes.size(), 2u) << "other events do nothing";
}

TEST(GuiAdapter, DrawRedrawsTheAreaItIsGiven) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    AAX_Rect area;
    bool draws;
    VSTGUI::CRect drawn;
  };
  const Case cases[] = {
      {"truncated to whole pixels", {2.9f, 1.5f, 10.2f, 4.0f}, true, VSTGUI::CRect(1, 2, 11, 6)},
      {"kept inside the frame", {-5, 190, 50, 50}, true, VSTGUI::CRect(190, 0, 200, 45)},
      {"huge but finite", {0, 0, 1e30f, 1e30f}, true, VSTGUI::CRect(0, 0, 200, 100)},
      {"infinite width", {0, 0, inf, 10}, false, {}},
      {"not-a-number corner", {nan, 0, 10, 10}, false, {}},
      {"negative infinity", {0, -inf, 10, 10}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiRig rig;
    ASSERT_EQ(rig.gui->Initialize(&rig.controller), AAX_SUCCESS);
    EXPECT_EQ(rig.gui->Draw(&c.area), AAX_SUCCESS) << "nothing open";
    ASSERT_EQ(rig.gui->SetViewContainer(rig.container.get()), AAX_SUCCESS);
    VSTGUI::HeadlessWindow* window = VSTGUI::HeadlessWindow::of(rig.editor().getFrame());
    ASSERT_NE(window, nullptr);
    rig.gui->TimerWakeup();
    window->takePresented();
    EXPECT_EQ(rig.gui->Draw(nullptr), AAX_SUCCESS);
    EXPECT_EQ(rig.gui->Draw(&c.area), AAX_SUCCESS);
    const std::vector<VSTGUI::CRect> shown = window->takePresented();
    if (c.draws) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.drawn);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST(GuiAdapter, LiveObjectsAreCountedWithTheLibrarys) {
  const int32_t before = CACFUnknown::LiveObjectCount();
  AAX_IEffectGUI* gui = createEffectGUI();
  EXPECT_EQ(CACFUnknown::LiveObjectCount(), before + 1);
  gui->Release();
  EXPECT_EQ(CACFUnknown::LiveObjectCount(), before);
}

}  // namespace
