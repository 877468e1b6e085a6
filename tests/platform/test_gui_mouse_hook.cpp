// The wheel's route through the window system: the packing of wheel messages, the mouse hook chain
// (order, passing on, withholding, removal from inside a hook, threads, refusal), the frame windows'
// reports to their observer, the kit's handling of a wheel message, and the headless test desktop
// (stacking, activation, addressee).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gui/CFrame.h"
#include "platform/gui/FrameWindows.h"
#include "platform/gui/HeadlessDesktop.h"
#include "platform/gui/MouseHook.h"

using namespace VSTGUI;

namespace {

TEST(MouseHookMessages, PointsAndDeltasPackAsTheMessagesCarryThem) {
  struct PointCase {
    CPoint point;
    uint32_t packed;
  } points[] = {
      {{0, 0}, 0x00000000u},      {{1, 2}, 0x00020001u},          {{-1, -1}, 0xFFFFFFFFu},
      {{100, -200}, 0xFF380064u}, {{-32768, 32767}, 0x7FFF8000u}, {{1919, 1079}, 0x0437077Fu},
  };
  for (const PointCase& c : points) {
    EXPECT_EQ(uint32_t(packScreenPoint(c.point)), c.packed) << c.point.h << "," << c.point.v;
    EXPECT_EQ(unpackScreenPoint(intptr_t(c.packed)), c.point) << std::hex << c.packed;
  }
  struct DeltaCase {
    int32_t delta;
    uint32_t mouseData;
    int32_t steps;
  } deltas[] = {{120, 0x00780000u, 1}, {-120, 0xFF880000u, -1}, {240, 0x00F00000u, 2},   {60, 0x003C0000u, 0},
                {-60, 0xFFC40000u, 0}, {119, 0x00770000u, 0},   {-359, 0xFE990000u, -2}, {0, 0, 0}};
  for (const DeltaCase& c : deltas) {
    EXPECT_EQ(packWheelDelta(c.delta), c.mouseData) << c.delta;
    // The low word (key states on some systems) does not disturb the delta.
    EXPECT_EQ(wheelDeltaOf(c.mouseData | 0x000Cu), c.delta) << c.delta;
    EXPECT_EQ(wheelStepsOf(c.delta), c.steps) << c.delta;
  }
}

// Hooks that write down who saw what, in order, and answer as told.
std::string seen;
MouseHookHandle first = 0, second = 0;
intptr_t firstAnswer = 0, secondAnswer = 0;

intptr_t firstHook(int32_t code, uint32_t message, const MouseHookData& data) {
  seen += "first:" + std::to_string(code) + ":" + std::to_string(message) + " ";
  return firstAnswer != 0 ? firstAnswer : callNextMouseHook(first, code, message, data);
}

intptr_t secondHook(int32_t code, uint32_t message, const MouseHookData& data) {
  seen += "second ";
  if (secondAnswer == 99) {  // takes itself out, then passes on
    unhookMouseHook(second);
    return callNextMouseHook(second, code, message, data);
  }
  return secondAnswer != 0 ? secondAnswer : callNextMouseHook(second, code, message, data);
}

class MouseHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    firstAnswer = secondAnswer = 0;
  }
  void TearDown() override {
    unhookMouseHook(first);
    unhookMouseHook(second);
    first = second = 0;
    EXPECT_EQ(installedMouseHookCount(), 0);
  }
  MouseHookData data;
};

TEST_F(MouseHooks, TheNewestHookRunsFirstAndANonzeroAnswerWithholds) {
  EXPECT_FALSE(mouseHooksWithhold(kWindowMessageMouseWheel, data));  // no hooks: delivered
  first = setMouseHook(&firstHook);
  second = setMouseHook(&secondHook);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, first);
  EXPECT_EQ(installedMouseHookCount(), 2);

  EXPECT_FALSE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  EXPECT_EQ(seen, "second first:0:522 ");
  seen.clear();
  firstAnswer = -1;
  EXPECT_TRUE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  secondAnswer = 5;  // the newer hook withholds before the older one sees it
  seen.clear();
  EXPECT_TRUE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  EXPECT_EQ(seen, "second ");

  // A hook that removes itself while it runs still passes the message on; later ones never see it.
  secondAnswer = 99;
  firstAnswer = 0;
  seen.clear();
  EXPECT_FALSE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  EXPECT_EQ(seen, "second ");  // once removed, its handle leads nowhere
  seen.clear();
  EXPECT_FALSE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  EXPECT_EQ(seen, "first:0:522 ");
  EXPECT_FALSE(unhookMouseHook(second));
  EXPECT_EQ(callNextMouseHook(0, 0, kWindowMessageMouseWheel, data), 0);
}

TEST_F(MouseHooks, HooksBelongToTheirThreadAndARefusedInstallGivesNoHandle) {
  std::thread other([] { first = setMouseHook(&firstHook); });
  other.join();
  ASSERT_NE(first, 0u);
  EXPECT_FALSE(mouseHooksWithhold(kWindowMessageMouseWheel, data));
  EXPECT_EQ(seen, "");  // another thread's hook does not see this thread's wheels
  {
    ScopedRefusedMouseHooks refuse;
    EXPECT_EQ(setMouseHook(&secondHook), 0u);
    EXPECT_EQ(refuse.attempts(), 1);
  }
  second = setMouseHook(&secondHook);
  EXPECT_NE(second, 0u);
}

// Writes down each report, and whether the frame still had its window at that moment.
class Recorder : public FrameWindowObserver {
 public:
  void frameWindowCreated(CFrame& frame, WindowHandle window) override {
    log.push_back("created " + name(frame, window));
  }
  void frameWindowDestroying(CFrame& frame, WindowHandle window) override {
    log.push_back("destroying " + name(frame, window) + (frame.getPlatformWindow() ? " with window" : ""));
  }
  void frameWindowActivated(CFrame& frame, WindowHandle window, bool active) override {
    log.push_back((active ? "active " : "inactive ") + name(frame, window));
  }
  std::string name(CFrame& frame, WindowHandle window) {
    return window == frame.getWindowHandle() && window != 0 ? std::to_string(window - base) : "?";
  }
  std::vector<std::string> log;
  WindowHandle base = 0;
};

class ScopedObserver {
 public:
  explicit ScopedObserver(FrameWindowObserver* o) : previous_(setFrameWindowObserver(o)) {}
  ~ScopedObserver() { setFrameWindowObserver(previous_); }

 private:
  FrameWindowObserver* previous_;
};

// A view that records each wheel it gets.
class WheelView : public CView {
 public:
  using CView::CView;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override {
    calls.push_back({where, axis, distance, buttons});
    return true;
  }
  struct Call {
    CPoint where;
    CMouseWheelAxis axis;
    float distance;
    CButtonState buttons;
  };
  std::vector<Call> calls;
};

TEST(FrameWindows, TheFrameReportsItsWindowsLifeAndAnswersForItsHandle) {
  Recorder recorder;
  ScopedObserver scoped(&recorder);
  recorder.base = HeadlessDesktop::newHandle();
  WindowHandle handle = 0;
  {
    CFrame frame(CRect(0, 0, 50, 40), nullptr, nullptr);
    handle = frame.getWindowHandle();
    EXPECT_EQ(handle, recorder.base + 1);
    EXPECT_EQ(handle, frame.getPlatformWindow()->handle());
    EXPECT_EQ(frameOfWindow(handle), &frame);
    HeadlessWindow::of(&frame)->activate(true);
    HeadlessWindow::of(&frame)->activate(false);
  }
  EXPECT_EQ(frameOfWindow(handle), nullptr);
  EXPECT_EQ(frameOfWindow(0), nullptr);
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"created 1", "active 1", "inactive 1", "destroying 1 with window"}));
}

TEST(FrameWindows, AWheelMessageBecomesWholeNotchesAtTheFramePoint) {
  CFrame frame(CRect(0, 0, 100, 80), nullptr, nullptr);
  auto* view = new WheelView(CRect(0, 0, 100, 80));
  frame.addView(view);
  HeadlessWindow* window = HeadlessWindow::of(&frame);
  window->setScreenOrigin(CPoint(-300, -20));
  struct Case {
    uint32_t message;
    int32_t delta;
    CPoint screen;
    CButtonState modifiers;
    bool delivered;
    CPoint where;
    CMouseWheelAxis axis;
    float distance;
  } cases[] = {
      {kWindowMessageMouseWheel, 240, {-290, -15}, 0, true, {10, 5}, kMouseWheelAxisY, 2.f},
      {kWindowMessageMouseWheel, -120, {-300, -20}, kShift | kControl, true, {0, 0}, kMouseWheelAxisY, -1.f},
      {kWindowMessageMouseHWheel, 120, {-201, 59}, kAlt, true, {99, 79}, kMouseWheelAxisX, 1.f},
      {kWindowMessageMouseWheel, 60, {-290, -15}, 0, false, {}, kMouseWheelAxisY, 0.f},
      {kWindowMessageMouseWheel, -119, {-290, -15}, 0, false, {}, kMouseWheelAxisY, 0.f},
      {kWindowMessageMouseMove, 120, {-290, -15}, 0, false, {}, kMouseWheelAxisY, 0.f},
  };
  for (const Case& c : cases) {
    view->calls.clear();
    setKeyboardModifiers(c.modifiers | kLButton);  // mouse buttons are no keyboard state
    const bool used = window->wheelMessage(c.message, packWheelDelta(c.delta), packScreenPoint(c.screen));
    EXPECT_EQ(used, c.delivered) << c.delta;
    ASSERT_EQ(view->calls.size(), c.delivered ? 1u : 0u) << c.delta;
    if (!c.delivered) continue;
    EXPECT_EQ(view->calls[0].where, c.where) << c.delta;
    EXPECT_EQ(view->calls[0].axis, c.axis) << c.delta;
    EXPECT_FLOAT_EQ(view->calls[0].distance, c.distance) << c.delta;
    EXPECT_EQ(view->calls[0].buttons, c.modifiers) << c.delta;
  }
  setKeyboardModifiers(0);
}

// Counts each activation report per window.
class ActivationLog : public FrameWindowObserver {
 public:
  void frameWindowCreated(CFrame&, WindowHandle) override {}
  void frameWindowDestroying(CFrame&, WindowHandle) override {}
  void frameWindowActivated(CFrame&, WindowHandle window, bool active) override {
    log.push_back({window, active});
  }
  std::vector<std::pair<WindowHandle, bool>> log;
};

TEST(HeadlessDesktopTest, StackingActivationAndTheWheelsAddressee) {
  ActivationLog activations;
  ScopedObserver scoped(&activations);
  HeadlessDesktop desktop;
  const WindowHandle host = desktop.addHostWindow(CRect(-100, -100, 500, 400));
  CFrame a(CRect(0, 0, 100, 80), nullptr, nullptr), b(CRect(0, 0, 100, 80), nullptr, nullptr);
  auto* viewA = new WheelView(CRect(0, 0, 100, 80));
  auto* viewB = new WheelView(CRect(0, 0, 100, 80));
  a.addView(viewA);
  b.addView(viewB);
  ASSERT_TRUE(desktop.place(a, CPoint(0, 0)));
  ASSERT_TRUE(desktop.place(b, CPoint(50, 40)));  // above a, overlapping it
  const WindowHandle ha = a.getWindowHandle(), hb = b.getWindowHandle();
  struct Where {
    CPoint screen;
    WindowHandle window;
  } table[] = {{{10, 10}, ha},       {{60, 50}, hb},  {{149, 119}, hb}, {{150, 120}, host},
               {{-100, -100}, host}, {{500, 400}, 0}, {{-101, 0}, 0}};
  for (const Where& w : table)
    EXPECT_EQ(windowFromPoint(w.screen), w.window) << w.screen.h << "," << w.screen.v;
  desktop.place(a, CPoint(0, 0));  // raised
  EXPECT_EQ(windowFromPoint(CPoint(60, 50)), ha);

  // Old window first, then the new one; a window that already has the focus hears nothing.
  desktop.activate(ha);
  desktop.activate(ha);
  desktop.activate(hb);
  desktop.activate(host);
  EXPECT_EQ(activations.log,
            (std::vector<std::pair<WindowHandle, bool>>{{ha, true}, {ha, false}, {hb, true}, {hb, false}}));

  // Without hooks the focus window gets the wheel wherever the pointer is.
  EXPECT_FALSE(desktop.wheel(CPoint(60, 50), 240, kShift));
  ASSERT_EQ(desktop.hostWheels().size(), 1u);
  EXPECT_EQ(desktop.hostWheels()[0].window, host);
  EXPECT_EQ(desktop.hostWheels()[0].delta, 240);
  EXPECT_EQ(desktop.hostWheels()[0].modifiers, kShift);
  EXPECT_TRUE(viewA->calls.empty());
  desktop.activate(hb);
  desktop.wheel(CPoint(60, 50), -120);  // over a, but b has the focus
  EXPECT_TRUE(viewA->calls.empty());
  ASSERT_EQ(viewB->calls.size(), 1u);
  EXPECT_EQ(viewB->calls[0].where, CPoint(10, 10));
  desktop.activate(0);
  desktop.wheel(CPoint(60, 50), -120);  // no focus window: nobody
  EXPECT_EQ(viewB->calls.size(), 1u);
  EXPECT_EQ(desktop.hostWheels().size(), 1u);
}

TEST(HeadlessDesktopTest, ADestroyedWindowLeavesTheDesktopWithoutAMessage) {
  ActivationLog activations;
  ScopedObserver scoped(&activations);
  HeadlessDesktop desktop;
  WindowHandle gone = 0;
  {
    CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
    desktop.place(frame, CPoint(0, 0));
    gone = frame.getWindowHandle();
    desktop.activate(gone);
    EXPECT_EQ(windowFromPoint(CPoint(5, 5)), gone);
  }
  EXPECT_EQ(windowFromPoint(CPoint(5, 5)), 0u);
  EXPECT_EQ(desktop.activeWindow(), 0u);
  EXPECT_EQ(activations.log.size(), 1u);  // the activation only
  CFrame other(CRect(0, 0, 10, 10), nullptr, nullptr);
  desktop.activate(other.getWindowHandle());  // not placed: the focus moves, nobody is told
  EXPECT_EQ(activations.log.size(), 1u);
}

}  // namespace
