// Wheel routing under a private Xvfb server with input made by the server itself (XTest): the editors of
// two instances in two X windows and a plain X window beside them. Whichever window has the keyboard focus
// (an editor, which installs the hook, or the plain window, which leaves it out), every notch over an
// editor reaches that editor exactly once and a notch over the plain window reaches no editor. The window
// at a point comes from the server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/X11Window.h"
#include "platform/vst/AudioEffectX.h"
#include "support/KitHarness.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/VGEditor.h"
#include "ui/framework/WheelRouting.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>

using namespace VSTGUI;
using testsupport::PrivateXServer;
using testsupport::turn;
using testsupport::XTestInput;

namespace {

constexpr CCoord kWidth = 200;
constexpr CCoord kHeight = 150;

// Notches in the order they arrive.
class WheelProbe : public CView {
 public:
  using CView::CView;
  bool onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) override {
    notches.push_back(distance);
    return true;
  }
  std::vector<float> notches;
};

class Editor : public VGEditor {
 public:
  explicit Editor(AudioEffect* effect) : VGEditor(effect) {
    rect.right = kWidth;
    rect.bottom = kHeight;
  }
  CView* createView(const char* name, const CRect& r, CControlListener*, int32_t, CFrame*, const CPoint&,
                    const CPoint&, char**) override {
    return std::string(name) == "Probe" ? new WheelProbe(r) : nullptr;
  }
  void openOn(PlatformParent& parent) {
    openLayout(&parent, "no such layout");
    std::string text = "<ui><Probe width=200 height=150/></ui>";
    buildFromText(text.data(), text.size());
  }
  std::vector<float>& notches() { return dynamic_cast<WheelProbe*>(getCGFrame()->getView(0))->notches; }
  X11Window* window() { return dynamic_cast<X11Window*>(getCGFrame()->getPlatformWindow()); }
};

struct Instance {
  Instance() : editor(new Editor(&effect)) {}
  AudioEffectX effect{nullptr, 1, 1};
  Editor* editor;  // owned by the effect
};

TEST(WheelRoutingX11, EachNotchReachesTheEditorUnderThePointerOnceWhicheverWindowHasTheFocus) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  XTestInput input(server.display());
  ASSERT_TRUE(input.valid()) << "no XTest on the server";
  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  {
    Instance a, b;
    a.editor->openOn(parent);
    b.editor->openOn(parent);
    X11Window* wa = a.editor->window();
    X11Window* wb = b.editor->window();
    ASSERT_NE(wa, nullptr);
    ASSERT_NE(wb, nullptr);
    // No window manager: the windows go where they are told. a at (20, 20), b at (300, 20), the plain
    // window at (20, 250).
    XMoveWindow(d, wa->windowId(), 20, 20);
    XMoveWindow(d, wb->windowId(), 300, 20);
    const Window plain = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 250, kWidth, kHeight, 0, 0, 0);
    XSelectInput(d, plain, ButtonPressMask | ExposureMask);
    XMapWindow(d, plain);
    XSync(d, False);
    for (int i = 0; i < 300 && !(wa->isExposed() && wb->isExposed()); ++i) {
      wa->syncEvents();
      wb->syncEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(wa->isExposed() && wb->isExposed());
    EXPECT_EQ(FrameWindowList, (std::vector<WindowHandle>{wa->windowId(), wb->windowId()}));

    auto syncAll = [&] {
      XSync(d, False);
      wa->syncEvents();
      wb->syncEvents();
    };
    auto focus = [&](Window w) {
      XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
      syncAll();
    };
    // Presses of buttons 4 and 5 at a point in a's coordinates; answers how many presses the plain
    // window received.
    auto notchUpAndDown = [&](CCoord x, CCoord y) {
      input.play({turn(x, y, 1.f), turn(x, y, -1.f)}, *wa);
      syncAll();
      int presses = 0;
      XEvent event;
      while (XCheckWindowEvent(d, plain, ButtonPressMask, &event))
        if (event.xbutton.button == Button4 || event.xbutton.button == Button5) ++presses;
      return presses;
    };
    struct Target {
      const char* name;
      CCoord x, y;  // in a's coordinates
      std::vector<float> a, b;
      int plainPresses;
    } targets[] = {
        {"over a", 100, 75, {1.f, -1.f}, {}, 0},
        {"over b", 380, 75, {}, {1.f, -1.f}, 0},
        {"over the plain window", 100, 305, {}, {}, 2},
    };
    for (Window focused : {Window(wa->windowId()), plain}) {
      focus(focused);
      // An editor with the focus has the hook in; the plain window's focus took it out again.
      EXPECT_EQ(wheelHookHandle != 0, focused != plain);
      for (const Target& t : targets) {
        a.editor->notches().clear();
        b.editor->notches().clear();
        const int presses = notchUpAndDown(t.x, t.y);
        const std::string what = std::string(t.name) + (focused == plain ? ", plain focused" : ", a focused");
        EXPECT_EQ(a.editor->notches(), t.a) << what;
        EXPECT_EQ(b.editor->notches(), t.b) << what;
        EXPECT_EQ(presses, t.plainPresses) << what;
      }
    }

    // The server names the window at a point: under the pointer, and elsewhere too.
    input.play({testsupport::moveTo(380, 75, 0)}, *wa);
    EXPECT_EQ(windowFromPoint(CPoint(400, 95)), wb->windowId());
    EXPECT_EQ(windowFromPoint(CPoint(120, 95)), wa->windowId());
    EXPECT_EQ(windowFromPoint(CPoint(120, 325)), plain);
    XDestroyWindow(d, plain);
    XSync(d, False);
  }
  EXPECT_TRUE(FrameWindowList.empty());
  removeWheelHook();
  XCloseDisplay(d);
}

}  // namespace
