// Wheel routing between editors on the headless test desktop, where the wheel goes to the window with the
// keyboard focus as on a window system that never sends it to the window under the pointer: the frame
// window list, the hook's installation by activation, a wheel over any editor reaching that editor and
// nothing else, what is left to the host, the switch for hosts that deliver the wheel themselves, a
// refused installation, and the wheel message's notches and point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/WheelHook.h"
#include "platform/gui/HeadlessDesktop.h"
#include "platform/vst/AudioEffectX.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/VGEditor.h"
#include "ui/framework/WheelRouting.h"

using namespace VSTGUI;

namespace {

// A view that records each wheel it gets (in its parent's coordinates, here the frame's).
class WheelProbe : public CView {
 public:
  using CView::CView;
  bool onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
               const CButtonState& buttons) override {
    calls.push_back({where, distance, buttons});
    return true;
  }
  struct Call {
    CPoint where;
    float distance;
    CButtonState buttons;
  };
  std::vector<Call> calls;
};

// An editor whose whole frame is one probe.
class Editor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  CView* createView(const char* name, const CRect& r, CControlListener*, int32_t, CFrame*, const CPoint&,
                    const CPoint&, char**) override {
    return std::string(name) == "Probe" ? new WheelProbe(r) : nullptr;
  }
  void openHeadless() {
    openLayout(nullptr, "no such layout");
    std::string text = "<ui><Probe width=760 height=472/></ui>";
    buildFromText(text.data(), text.size());
  }
  WheelProbe& probe() { return *dynamic_cast<WheelProbe*>(getCGFrame()->getView(0)); }
  WindowHandle window() { return getCGFrame()->getWindowHandle(); }
};

// One instance of the effect with its editor.
struct Instance {
  Instance() : editor(new Editor(&effect)) {}
  WindowHandle window() { return editor->window(); }
  AudioEffectX effect{nullptr, 1, 1};
  Editor* editor;  // owned by the effect
};

// The switch as the test found it, afterwards.
class ScopedWheelHookSwitch {
 public:
  explicit ScopedWheelHookSwitch(bool on) : saved_(useWheelHook.load()) { useWheelHook.store(on); }
  ~ScopedWheelHookSwitch() { useWheelHook.store(saved_); }

 private:
  bool saved_;
};

// Editor a at (400, 0), editor b at (-400, 500), both 760 x 472, above the host's main window.
class WheelRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    host = desktop.addHostWindow(CRect(-600, -100, 1700, 1100));
    a.editor->openHeadless();
    b.editor->openHeadless();
    desktop.place(*a.editor->getCGFrame(), CPoint(400, 0));
    desktop.place(*b.editor->getCGFrame(), CPoint(-400, 500));
    desktop.activate(host);
  }
  void TearDown() override {
    ScopedWheelHookSwitch on(true);
    removeWheelHook();
    EXPECT_EQ(installedMouseHookCount(), 0);
  }
  // Notches each editor has received so far, summed.
  float turned(Instance& i) {
    float sum = 0;
    for (const auto& c : i.editor->probe().calls) sum += c.distance;
    return sum;
  }
  std::size_t calls(Instance& i) { return i.editor->probe().calls.size(); }

  HeadlessDesktop desktop;
  WindowHandle host = 0;
  Instance a, b;
  const CPoint overA{500, 100}, overB{-300, 600}, overHost{1500, 900};
};

TEST_F(WheelRouting, FrameWindowsAreListedInCreationOrderUntilTheirFramesGo) {
  EXPECT_EQ(FrameWindowList, (std::vector<WindowHandle>{a.window(), b.window()}));
  Instance c;
  c.editor->openHeadless();
  const WindowHandle hb = b.window();
  b.editor->close();
  EXPECT_EQ(FrameWindowList, (std::vector<WindowHandle>{a.window(), c.window()}));
  b.editor->openHeadless();
  EXPECT_NE(b.window(), hb);
  EXPECT_EQ(FrameWindowList, (std::vector<WindowHandle>{a.window(), c.window(), b.window()}));
}

TEST_F(WheelRouting, WhileAnEditorIsActiveAWheelOverEitherEditorReachesThatEditorOnce) {
  desktop.activate(a.window());
  ASSERT_NE(wheelHookHandle, 0u);
  EXPECT_TRUE(desktop.wheel(overB, 120));  // b is inactive, a has the focus
  EXPECT_FLOAT_EQ(turned(b), 1.f);
  EXPECT_EQ(calls(a), 0u);
  EXPECT_TRUE(desktop.wheel(overA, -120));  // over the addressee itself: once, not twice
  EXPECT_EQ(calls(a), 1u);
  EXPECT_FLOAT_EQ(turned(a), -1.f);
  EXPECT_TRUE(desktop.hostWheels().empty());

  // Without the hook the same wheel over b would have gone to a, the focus window, and missed.
  desktop.activate(host);
  EXPECT_EQ(wheelHookHandle, 0u);
  EXPECT_FALSE(desktop.wheel(overB, 120));
  EXPECT_EQ(calls(b), 1u);
  EXPECT_EQ(desktop.hostWheels().size(), 1u);
}

TEST_F(WheelRouting, AfterAnActiveEditorClosesTheHookStaysAndItsPlaceIsTheHosts) {
  desktop.activate(a.window());
  const MouseHookHandle hook = wheelHookHandle;
  ASSERT_NE(hook, 0u);
  a.editor->close();
  EXPECT_EQ(FrameWindowList, (std::vector<WindowHandle>{b.window()}));
  desktop.activate(host);  // nothing left to deactivate
  EXPECT_EQ(wheelHookHandle, hook);

  EXPECT_FALSE(desktop.wheel(overA, 120));  // the editor's old place: left to the host
  EXPECT_FALSE(desktop.wheel(overHost, -240));
  ASSERT_EQ(desktop.hostWheels().size(), 2u);
  EXPECT_EQ(desktop.hostWheels()[0].delta, 120);
  EXPECT_EQ(desktop.hostWheels()[1].delta, -240);
  EXPECT_EQ(calls(b), 0u);
  EXPECT_TRUE(desktop.wheel(overB, 120));  // the open editor is still served
  EXPECT_EQ(calls(b), 1u);
  EXPECT_EQ(desktop.hostWheels().size(), 2u);
}

TEST_F(WheelRouting, WithTheSwitchOffActivationInstallsNothingAndDeactivationRemovesNothing) {
  {
    ScopedWheelHookSwitch off(false);
    desktop.activate(a.window());
    EXPECT_EQ(wheelHookHandle, 0u);
    EXPECT_FALSE(desktop.wheel(overB, 120));
    EXPECT_EQ(calls(b), 0u);  // a got it, at a point outside its frame
    EXPECT_EQ(calls(a), 0u);
    desktop.activate(host);
  }
  desktop.activate(a.window());
  const MouseHookHandle hook = wheelHookHandle;
  ASSERT_NE(hook, 0u);
  ScopedWheelHookSwitch off(false);
  desktop.activate(b.window());  // a's deactivation, then b's activation
  EXPECT_EQ(wheelHookHandle, hook);
  EXPECT_EQ(installedMouseHookCount(), 1);
}

TEST_F(WheelRouting, OneHookForRepeatedActivationsAndARefusedOneIsTriedAgain) {
  HeadlessWindow* window = HeadlessWindow::of(a.editor->getCGFrame());
  window->activate(true);
  const MouseHookHandle hook = wheelHookHandle;
  window->activate(true);
  b.editor->getCGFrame()->platformActivate(true);
  EXPECT_EQ(wheelHookHandle, hook);
  EXPECT_EQ(installedMouseHookCount(), 1);
  window->activate(false);
  EXPECT_EQ(wheelHookHandle, 0u);
  EXPECT_EQ(installedMouseHookCount(), 0);

  desktop.activate(a.window());
  desktop.activate(host);
  {
    ScopedRefusedMouseHooks refuse;
    desktop.activate(a.window());
    EXPECT_EQ(refuse.attempts(), 1);
    EXPECT_EQ(wheelHookHandle, 0u);
    EXPECT_FALSE(desktop.wheel(overB, 120));  // the normal route: to a, outside its frame
    EXPECT_EQ(calls(b), 0u);
    desktop.activate(host);  // nothing installed, nothing to remove
  }
  desktop.activate(a.window());
  EXPECT_NE(wheelHookHandle, 0u);
  EXPECT_TRUE(desktop.wheel(overB, 120));
  EXPECT_EQ(calls(b), 1u);
}

// A hook installed before the editors' (a host's own, say): it sees what the wheel hook passes on.
std::vector<std::pair<int32_t, uint32_t>> passedOn;
intptr_t olderHook(int32_t code, uint32_t message, const MouseHookData&) {
  passedOn.push_back({code, message});
  return 7;
}

TEST_F(WheelRouting, NegativeCodesOtherMessagesAndUnlistedWindowsArePassedOnUntouched) {
  const MouseHookHandle older = setMouseHook(&olderHook);
  ASSERT_NE(older, 0u);
  desktop.activate(a.window());
  ASSERT_NE(wheelHookHandle, 0u);
  struct Case {
    int32_t code;
    uint32_t message;
    CPoint screen;
    intptr_t answer;
    bool toB;
  } cases[] = {
      {-1, kWindowMessageMouseWheel, overB, 7, false},
      {-3, kWindowMessageMouseWheel, overB, 7, false},
      {0, kWindowMessageMouseHWheel, overB, 7, false},
      {0, kWindowMessageMouseMove, overB, 7, false},
      {0, kWindowMessageMouseWheel, overHost, 7, false},
      {0, kWindowMessageMouseWheel, CPoint(-5000, -5000), 7, false},  // no window at all
      {0, kWindowMessageMouseWheel, overB, -1, true},
  };
  for (const Case& c : cases) {
    passedOn.clear();
    b.editor->probe().calls.clear();
    MouseHookData data;
    data.screenPoint = c.screen;
    data.mouseData = packWheelDelta(120);
    data.window = a.window();
    EXPECT_EQ(wheelHookProc(c.code, c.message, data), c.answer) << c.code << " " << c.message;
    EXPECT_EQ(calls(b), c.toB ? 1u : 0u) << c.code << " " << c.message;
    const std::vector<std::pair<int32_t, uint32_t>> expected =
        c.toB ? std::vector<std::pair<int32_t, uint32_t>>{}
              : std::vector<std::pair<int32_t, uint32_t>>{{c.code, c.message}};
    EXPECT_EQ(passedOn, expected) << c.code << " " << c.message;
  }
  unhookMouseHook(older);
}

TEST_F(WheelRouting, TheWheelArrivesInWholeNotchesWithTheModifiersAtTheFramePoint) {
  struct Case {
    int32_t delta;
    CButtonState modifiers;
    CPoint screen;  // b's frame starts at (-400, 500)
    bool moves;
    float distance;
    CPoint where;
  } cases[] = {
      {240, 0, {-390, 510}, true, 2.f, {10, 10}},
      {-120, kShift, {-400, 500}, true, -1.f, {0, 0}},
      {360, kControl | kAlt, {359, 971}, true, 3.f, {759, 471}},
      {-240, kApple, {-1, 600}, true, -2.f, {399, 100}},
      {60, 0, {-390, 510}, false, 0.f, {}},
      {-60, 0, {-390, 510}, false, 0.f, {}},
      {119, kShift, {-390, 510}, false, 0.f, {}},
  };
  // Through the hook (a has the focus), and on the normal route to b itself with the hook switched off.
  for (bool hooked : {true, false}) {
    ScopedWheelHookSwitch on(hooked);
    desktop.activate(hooked ? a.window() : b.window());
    ASSERT_EQ(wheelHookHandle != 0, hooked);
    for (const Case& c : cases) {
      b.editor->probe().calls.clear();
      desktop.wheel(c.screen, c.delta, c.modifiers);
      const auto& got = b.editor->probe().calls;
      ASSERT_EQ(got.size(), c.moves ? 1u : 0u) << c.delta << (hooked ? " hooked" : " direct");
      if (!c.moves) continue;
      EXPECT_FLOAT_EQ(got[0].distance, c.distance) << c.delta;
      EXPECT_EQ(got[0].where, c.where) << c.delta;
      EXPECT_EQ(got[0].buttons, c.modifiers) << c.delta;
    }
    desktop.activate(host);
  }
  EXPECT_EQ(calls(a), 0u);
}

}  // namespace
