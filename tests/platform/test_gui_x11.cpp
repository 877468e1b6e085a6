// The X11 back end under a private Xvfb server: the window shows exactly the headless frame's picture,
// input sent through the server reaches the views, and the cursor services drive the real pointer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "DemoScene.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/X11Window.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/PrivateXServer.h"

using namespace VSTGUI;
using testsupport::kXvfb;
using testsupport::PrivateXServer;
using testsupport::screenshot;

namespace {

void pumpUntil(CFrame& frame, const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) {
    frame.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  frame.idle();
}

void sendButton(Display* d, unsigned long window, unsigned button, int x, int y, bool press,
                unsigned state = 0) {
  XEvent e{};
  e.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.window = window;
  e.xbutton.button = button;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.state = state;
  e.xbutton.same_screen = True;
  XSendEvent(d, window, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
  XFlush(d);
}

}  // namespace

TEST(GuiX11, WindowShowsTheHeadlessPictureAndTakesInputThroughTheServer) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";

  CFrame headless(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), nullptr, nullptr);
  kitdemo::buildScene(headless);
  headless.idle();

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  {
    CFrame frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), &parent, nullptr);
    auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
    ASSERT_NE(x11, nullptr);
    EXPECT_STREQ(x11->kind(), "x11");
    kitdemo::buildScene(frame);
    pumpUntil(frame, [x11] { return x11->isExposed(); });
    ASSERT_TRUE(x11->isExposed());

    Display* viewer = XOpenDisplay(server.display().c_str());
    ASSERT_NE(viewer, nullptr);
    XSync(viewer, False);
    std::vector<uint32_t> shot = screenshot(viewer, x11->windowId(), kitdemo::kWidth, kitdemo::kHeight);
    ASSERT_EQ(shot.size(), std::size_t(kitdemo::kWidth) * kitdemo::kHeight);
    int differing = 0;
    for (CCoord y = 0; y < kitdemo::kHeight; ++y)
      for (CCoord x = 0; x < kitdemo::kWidth; ++x)
        differing += shot[std::size_t(y) * kitdemo::kWidth + x] != (headless.getPixel(x, y) | 0xFF000000u);
    EXPECT_EQ(differing, 0);

    // A click on the toggle and a wheel step on the slider, sent through the server.
    sendButton(viewer, x11->windowId(), Button1, 120, 55, true);
    sendButton(viewer, x11->windowId(), Button1, 120, 55, false, Button1Mask);
    sendButton(viewer, x11->windowId(), Button4, 45, 120, true);
    sendButton(viewer, x11->windowId(), Button4, 45, 120, false);
    pumpUntil(frame, [&frame] { return frame.getPixel(100, 45) != 0xFF141418u; });
    EXPECT_EQ(frame.getPixel(100, 45), 0xFF5785A6u);  // toggle on
    // 0.5 + 0.05: the fill grows from row 100 to row 160 - 66 = 94.
    EXPECT_EQ(frame.getPixel(45, 96), 0xFF5785A6u);
    XSync(viewer, False);
    shot = screenshot(viewer, x11->windowId(), kitdemo::kWidth, kitdemo::kHeight);
    EXPECT_EQ(shot[std::size_t(45) * kitdemo::kWidth + 100], 0xFF5785A6u);

    // While the window is open the cursor services move the real pointer and read the real desktop.
    platformServices().setCursorPos(CPoint(100, 120));
    EXPECT_EQ(platformServices().getCursorPos(), CPoint(100, 120));
    EXPECT_EQ(platformServices().getDesktopSize(), CPoint(640, 480));
    EXPECT_EQ(platformServices().showCursor(false), -1);
    EXPECT_EQ(platformServices().showCursor(true), 0);
    XCloseDisplay(viewer);
  }
  // A display that cannot be reached leaves a working headless frame.
  PlatformParent nowhere;
  nowhere.kind = PlatformParent::kX11;
  nowhere.x11Display = ":4099";
  CFrame fallback(CRect(0, 0, 10, 10), &nowhere, nullptr);
  EXPECT_STREQ(fallback.getPlatformWindow()->kind(), "headless");
}

namespace {

// Covers the whole frame and writes down what arrives, with the kit's bits.
class Recorder : public CView {
 public:
  explicit Recorder(const CRect& r) : CView(r) {}
  CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override {
    events.push_back("down " + std::to_string(b) + " @" + std::to_string(p.h) + "," + std::to_string(p.v));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override {
    events.push_back("move " + std::to_string(b) + " @" + std::to_string(p.h) + "," + std::to_string(p.v));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint&, const CButtonState& b) override {
    events.push_back("up " + std::to_string(b));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
    events.push_back("exit");
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState&) override {
    events.push_back(std::string(axis == kMouseWheelAxisY ? "wheelY " : "wheelX ") +
                     std::to_string(static_cast<int>(distance)));
    return true;
  }
  int32_t onKeyDown(CKeyCode& key) override {
    events.push_back("key " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                     std::to_string(key.modifier));
    return 1;
  }
  std::vector<std::string> events;
};

void sendKey(Display* d, unsigned long window, KeySym sym, unsigned state) {
  XEvent e{};
  e.type = KeyPress;
  e.xkey.display = d;
  e.xkey.window = window;
  e.xkey.keycode = XKeysymToKeycode(d, sym);
  e.xkey.state = state;
  e.xkey.same_screen = True;
  XSendEvent(d, window, False, KeyPressMask, &e);
  XFlush(d);
}

void sendMotion(Display* d, unsigned long window, int x, int y, unsigned state) {
  XEvent e{};
  e.type = MotionNotify;
  e.xmotion.window = window;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.state = state;
  e.xmotion.same_screen = True;
  XSendEvent(d, window, False, PointerMotionMask, &e);
  XFlush(d);
}

void sendLeave(Display* d, unsigned long window) {
  XEvent e{};
  e.type = LeaveNotify;
  e.xcrossing.window = window;
  e.xcrossing.mode = NotifyNormal;
  XSendEvent(d, window, False, LeaveWindowMask, &e);
  XFlush(d);
}

}  // namespace

TEST(GuiX11, ButtonsModifiersWheelAxesKeysAndDoubleClicksArriveAsKitValues) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  FakePlatformServices clock;  // double clicks are timed by the services' clock
  ScopedPlatformServices scope(&clock);

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  CFrame frame(CRect(0, 0, 100, 80), &parent, nullptr);
  auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
  ASSERT_NE(x11, nullptr);
  auto* recorder = new Recorder(CRect(0, 0, 100, 80));
  frame.addView(recorder);
  pumpUntil(frame, [x11] { return x11->isExposed(); });
  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  const unsigned long w = x11->windowId();

  clock.ticks = 1000;
  sendButton(d, w, Button1, 10, 20, true, ShiftMask | ControlMask);
  sendMotion(d, w, 12, 22, Button1Mask | Mod1Mask);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  pumpUntil(frame, [&] { return recorder->events.size() >= 3; });
  clock.ticks = 1200;  // second press 200 ms later, 2 pixels away: a double click
  sendButton(d, w, Button1, 12, 22, true, 0);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  pumpUntil(frame, [&] { return recorder->events.size() >= 5; });
  clock.ticks = 1300;  // a third press starts a new pair
  sendButton(d, w, Button1, 12, 22, true, 0);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  clock.ticks = 5000;
  sendButton(d, w, Button3, 5, 5, true, Mod4Mask);
  sendButton(d, w, Button3, 5, 5, false, Button3Mask);
  sendButton(d, w, Button2, 5, 5, true, 0);
  sendButton(d, w, Button2, 5, 5, false, Button2Mask);
  for (unsigned b : {4u, 5u, 6u, 7u}) {
    sendButton(d, w, b, 50, 40, true, 0);
    sendButton(d, w, b, 50, 40, false, 0);
  }
  pumpUntil(frame, [&] { return recorder->events.size() >= 15; });
  frame.setFocusView(recorder);
  sendKey(d, w, XK_Return, 0);
  sendKey(d, w, XK_a, ShiftMask);
  sendKey(d, w, XK_Tab, 0);
  pumpUntil(frame, [&] { return recorder->events.size() >= 18; });
  recorder->events.push_back("--");
  sendLeave(d, w);
  pumpUntil(frame, [&] { return recorder->events.size() >= 20; });

  const std::vector<std::string> expected = {
      "down " + std::to_string(kLButton | kShift | kControl) + " @10,20",
      "move " + std::to_string(kLButton | kAlt) + " @12,22",
      "up " + std::to_string(kLButton),
      "down " + std::to_string(kLButton | kDoubleClick) + " @12,22",
      "up " + std::to_string(kLButton),
      "down " + std::to_string(kLButton) + " @12,22",
      "up " + std::to_string(kLButton),
      "down " + std::to_string(kRButton | kApple) + " @5,5",
      "up " + std::to_string(kRButton),
      "down " + std::to_string(kMButton) + " @5,5",
      "up " + std::to_string(kMButton),
      "wheelY 1",
      "wheelY -1",
      "wheelX 1",
      "wheelX -1",
      "key 0 " + std::to_string(kVKeyReturn) + " 0",
      "key 65 0 " + std::to_string(kKeyModifierShift),
      "key 0 " + std::to_string(kVKeyTab) + " 0",
      "--",
      "exit",
  };
  EXPECT_EQ(recorder->events, expected);

  // The window manager's close request is kept for the owner to act on.
  EXPECT_FALSE(x11->closeRequested());
  testsupport::requestClose(d, w);
  pumpUntil(frame, [x11] { return x11->closeRequested(); });
  EXPECT_TRUE(x11->closeRequested());
  XCloseDisplay(d);
}

TEST(GuiX11, FrameOpensInsideAGivenParentWindow) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  Display* host = XOpenDisplay(server.display().c_str());
  ASSERT_NE(host, nullptr);
  const Window hostWindow =
      XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 300, 200, 0, 0, WhitePixel(host, 0));
  XMapWindow(host, hostWindow);
  XSync(host, False);

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  parent.x11ParentWindow = hostWindow;
  {
    CFrame frame(CRect(0, 0, 120, 90), &parent, nullptr);
    auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
    ASSERT_NE(x11, nullptr);
    Window root = 0, parentOfFrame = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host, x11->windowId(), &root, &parentOfFrame, &children, &count));
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parentOfFrame, hostWindow);
    // A new size reaches the window.
    // The frame talks to the server on a connection of its own, so the request may still be on its way
    // when this connection asks: look until it has arrived.
    frame.setSize(150, 100);
    XWindowAttributes attributes{};
    pumpUntil(frame, [&] {
      XSync(host, False);
      return XGetWindowAttributes(host, x11->windowId(), &attributes) && attributes.width == 150 &&
             attributes.height == 100;
    });
    ASSERT_TRUE(XGetWindowAttributes(host, x11->windowId(), &attributes));
    EXPECT_EQ(attributes.width, 150);
    EXPECT_EQ(attributes.height, 100);
  }
  XDestroyWindow(host, hostWindow);
  XCloseDisplay(host);
}
