// The X11 back end under a private Xvfb server: the window shows exactly the headless frame's picture,
// input sent through the server reaches the views, the cursor services drive the real pointer, and input
// made by the server itself (XTest) works the demo's pop-up menu and text edit exactly as the same script
// does headlessly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "DemoScene.h"
#include "platform/gui/CFileSelector.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/PlatformServices.h"
#include "platform/gui/X11Window.h"
#include "support/KitHarness.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace VSTGUI;
using testsupport::PrivateXServer;

namespace {

// Polls the condition up to 300 times with 10 ms sleeps, so a wait gives up after roughly three
// seconds. It does not report which way it ended, so callers must check the condition or its
// result afterwards.
void pumpUntil(CFrame& frame, const std::function<bool()>& done) {
  // The condition is tested before the frame idles, so a wait that is already satisfied costs no
  // sleep.
  for (int i = 0; i < 300 && !done(); ++i) {
    frame.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more idle after the loop lets the frame handle whatever is still queued once the condition
  // has become true.
  frame.idle();
}

// Builds a button event by hand and has the server deliver it. This does not change the server's
// own pointer or button state, so the caller passes the state bits. As in real X events they
// describe the moment before the event: a release of button 1 carries Button1Mask, its press does
// not.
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
  // With propagation off, the event goes to clients that selected this mask on this very window
  // and does not climb to its parents.
  XSendEvent(d, window, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
  // Xlib buffers requests, so without the flush the event could stay in this process while the
  // caller is already waiting for its effect.
  XFlush(d);
}

}  // namespace

TEST(GuiX11, WindowShowsTheHeadlessPictureAndTakesInputThroughTheServer) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";

  // The reference picture comes from a frame without a parent, built from the same scene at the
  // same size, so later pixel comparisons need no stored image.
  CFrame headless(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), nullptr, nullptr);
  kitdemo::buildScene(headless);
  headless.idle();

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  {
    // The inner scope destroys the frame and its window while the server, declared earlier, is
    // still running.
    CFrame frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), &parent, nullptr);
    // The cast gives null when the frame fell back to a headless window, so this also proves that
    // the display was reached.
    auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
    ASSERT_NE(x11, nullptr);
    EXPECT_STREQ(x11->kind(), "x11");
    kitdemo::buildScene(frame);
    // Nothing can be read from the screen before the server has exposed the window, so the capture
    // waits for that.
    pumpUntil(frame, [x11] { return x11->isExposed(); });
    ASSERT_TRUE(x11->isExposed());

    // The viewer is a second connection to the same server, so its events reach the frame from
    // outside, as those of another client would.
    Display* viewer = XOpenDisplay(server.display().c_str());
    ASSERT_NE(viewer, nullptr);
    XSync(viewer, False);
    std::vector<uint32_t> shot =
        testsupport::windowPixels(server.display(), x11->windowId(), kitdemo::kWidth, kitdemo::kHeight);
    // The size check guards the indexing below, which takes the capture as rows of kWidth pixels.
    ASSERT_EQ(shot.size(), std::size_t(kitdemo::kWidth) * kitdemo::kHeight);
    int differing = 0;
    // Counts mismatches instead of asserting on each pixel, so a broken picture gives one failure
    // with a number. The headless pixel has its alpha forced to opaque before the comparison.
    for (CCoord y = 0; y < kitdemo::kHeight; ++y)
      for (CCoord x = 0; x < kitdemo::kWidth; ++x)
        differing += shot[std::size_t(y) * kitdemo::kWidth + x] != (headless.getPixel(x, y) | 0xFF000000u);
    EXPECT_EQ(differing, 0);

    // A click on the toggle and a wheel step on the slider, sent through the server.
    sendButton(viewer, x11->windowId(), Button1, 120, 55, true);
    sendButton(viewer, x11->windowId(), Button1, 120, 55, false, Button1Mask);
    // X reports a wheel step as a press and release of button 4. The step lifts the fill's top
    // from row 100 to row 94, so row 96, checked below, is filled after the step and not before
    // it.
    sendButton(viewer, x11->windowId(), Button4, 45, 120, true);
    sendButton(viewer, x11->windowId(), Button4, 45, 120, false);
    // Waits on the toggle's pixel leaving its old colour. The wheel events were sent before the
    // wait began, on the same connection and behind the click.
    pumpUntil(frame, [&frame] { return frame.getPixel(100, 45) != 0xFF141418u; });
    EXPECT_EQ(frame.getPixel(100, 45), 0xFF5785A6u);  // toggle on
    // 0.5 + 0.05: the fill grows from row 100 to row 160 - 66 = 94.
    EXPECT_EQ(frame.getPixel(45, 96), 0xFF5785A6u);
    XSync(viewer, False);
    // A second capture shows that the change was painted into the window on the server, not just
    // into the frame's own pixels. Index 45 * kWidth + 100 is the point (100, 45) checked above.
    shot = testsupport::windowPixels(server.display(), x11->windowId(), kitdemo::kWidth, kitdemo::kHeight);
    EXPECT_EQ(shot[std::size_t(45) * kitdemo::kWidth + 100], 0xFF5785A6u);

    // While the window is open the cursor services move the real pointer and read the real desktop.
    platformServices().setCursorPos(CPoint(100, 120));
    EXPECT_EQ(platformServices().getCursorPos(), CPoint(100, 120));
    EXPECT_EQ(platformServices().getDesktopSize(), CPoint(640, 480));
    // The return value works as a counter: hiding takes it from 0 to -1 and showing brings it back
    // to 0, so the two calls must stay paired and in this order.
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
  // The text holds the button bits as a number and the position without decimals, so a press at
  // (10, 20) ends in "@10,20". The expected list relies on this exact form.
  CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override {
    events.push_back("down " + std::to_string(b) + " @" + std::to_string(p.h) + "," + std::to_string(p.v));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& b) override {
    events.push_back("move " + std::to_string(b) + " @" + std::to_string(p.h) + "," + std::to_string(p.v));
    return kMouseEventHandled;
  }
  // The position is left out here, so a release is compared by its button bits alone.
  CMouseEventResult onMouseUp(CPoint&, const CButtonState& b) override {
    events.push_back("up " + std::to_string(b));
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
    events.push_back("exit");
    return kMouseEventHandled;
  }
  // Any axis other than Y is written as wheelX. The distance is cut to a whole number, so a
  // fractional step such as 0.5 would be recorded as 0.
  bool onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState&) override {
    events.push_back(std::string(axis == kMouseWheelAxisY ? "wheelY " : "wheelX ") +
                     std::to_string(static_cast<int>(distance)));
    return true;
  }
  // Writes character, virtual key and modifier in that order. Shift with the A key gives character
  // 65 and virtual key 0, while Return gives character 0 and its virtual key.
  int32_t onKeyDown(CKeyCode& key) override {
    events.push_back("key " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                     std::to_string(key.modifier));
    return 1;
  }
  // Kept in order of arrival. The test waits on its size and finally compares the whole list, so
  // an extra or swapped event fails as surely as a lost one.
  std::vector<std::string> events;
};

// Sends a press without a release. The keycode names a physical key, looked up in the server's
// keyboard mapping, so upper case comes from ShiftMask in the state and not from the symbol passed
// in.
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

// Tells the window about a move without moving the real pointer. Held buttons and modifiers have
// to be given in the state, since the server does not add them.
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
  // NotifyNormal marks a plain pointer crossing, as opposed to the leave events that X makes when
  // a grab starts or ends.
  e.xcrossing.mode = NotifyNormal;
  XSendEvent(d, window, False, LeaveWindowMask, &e);
  XFlush(d);
}

}  // namespace

TEST(GuiX11, ButtonsModifiersWheelAxesKeysAndDoubleClicksArriveAsKitValues) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  FakePlatformServices clock;  // double clicks are timed by the services' clock
  // Declared after the clock, so the scope ends before the object it points to is destroyed.
  ScopedPlatformServices scope(&clock);

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  CFrame frame(CRect(0, 0, 100, 80), &parent, nullptr);
  auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
  ASSERT_NE(x11, nullptr);
  // The frame takes the view over in addView. The raw pointer is kept to read the events and stays
  // usable while the frame lives.
  auto* recorder = new Recorder(CRect(0, 0, 100, 80));
  frame.addView(recorder);
  pumpUntil(frame, [x11] { return x11->isExposed(); });
  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  const unsigned long w = x11->windowId();

  clock.ticks = 1000;
  // The press carries just the two modifiers in its state; the left button bit in the expected
  // text comes from the button number.
  sendButton(d, w, Button1, 10, 20, true, ShiftMask | ControlMask);
  sendMotion(d, w, 12, 22, Button1Mask | Mod1Mask);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  // Three events are due: down, move and up. Waiting for them here lets the first click be handled
  // before the clock is moved on.
  pumpUntil(frame, [&] { return recorder->events.size() >= 3; });
  clock.ticks = 1200;  // second press 200 ms later, 2 pixels away: a double click
  sendButton(d, w, Button1, 12, 22, true, 0);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  pumpUntil(frame, [&] { return recorder->events.size() >= 5; });
  clock.ticks = 1300;  // a third press starts a new pair
  sendButton(d, w, Button1, 12, 22, true, 0);
  sendButton(d, w, Button1, 12, 22, false, Button1Mask);
  clock.ticks = 5000;
  // Mod4 arrives as kApple, just as Mod1 arrived as kAlt above. X numbers the middle button 2 and
  // the right one 3.
  sendButton(d, w, Button3, 5, 5, true, Mod4Mask);
  sendButton(d, w, Button3, 5, 5, false, Button3Mask);
  sendButton(d, w, Button2, 5, 5, true, 0);
  sendButton(d, w, Button2, 5, 5, false, Button2Mask);
  // Buttons 4 and 5 become vertical steps of 1 and -1, buttons 6 and 7 horizontal ones. Each press
  // records one line and its release none, so the four pairs add four events.
  for (unsigned b : {4u, 5u, 6u, 7u}) {
    sendButton(d, w, b, 50, 40, true, 0);
    sendButton(d, w, b, 50, 40, false, 0);
  }
  // Five events were there before; three clicks add six and the wheel four, which makes 15.
  pumpUntil(frame, [&] { return recorder->events.size() >= 15; });
  // Keys go to the focus view, so the recorder must have the focus before the first key is sent.
  frame.setFocusView(recorder);
  sendKey(d, w, XK_Return, 0);
  sendKey(d, w, XK_a, ShiftMask);
  sendKey(d, w, XK_Tab, 0);
  pumpUntil(frame, [&] { return recorder->events.size() >= 18; });
  // The marker counts as event 19 and the exit as event 20. A key recorded late would land behind
  // the marker and fail the comparison.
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
  // The request is expected to raise a flag and nothing more; the window stays open until its
  // owner destroys the frame.
  testsupport::requestClose(server.display(), w);
  pumpUntil(frame, [x11] { return x11->closeRequested(); });
  EXPECT_TRUE(x11->closeRequested());
  XCloseDisplay(d);
}

TEST(GuiX11, FrameOpensInsideAGivenParentWindow) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  Display* host = XOpenDisplay(server.display().c_str());
  ASSERT_NE(host, nullptr);
  const Window hostWindow =
      XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 300, 200, 0, 0, WhitePixel(host, 0));
  XMapWindow(host, hostWindow);
  // The parent window is created on this connection but used from the frame's. The sync makes sure
  // that the server knows the window before its id is handed over.
  XSync(host, False);

  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  parent.x11ParentWindow = hostWindow;
  {
    // The frame must go before the host window, because destroying an X window destroys its
    // children too.
    CFrame frame(CRect(0, 0, 120, 90), &parent, nullptr);
    auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
    ASSERT_NE(x11, nullptr);
    Window root = 0, parentOfFrame = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host, x11->windowId(), &root, &parentOfFrame, &children, &count));
    // The child list is allocated by Xlib and has to be freed by the caller; it is null when the
    // window has no children.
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
    // Asked once more because the wait may have run out of time without telling.
    ASSERT_TRUE(XGetWindowAttributes(host, x11->windowId(), &attributes));
    EXPECT_EQ(attributes.width, 150);
    EXPECT_EQ(attributes.height, 100);
  }
  XDestroyWindow(host, hostWindow);
  XCloseDisplay(host);
}

namespace {

using testsupport::InputStep;

// Opens the demo's menu, goes down to "More", into its submenu, one wheel step down to "Magenta" and
// chooses it with Return; then opens the text edit, erases two characters, types "ab1" and Return. The
// points come from the pop-up as the kit lays it out.
std::vector<InputStep> menuAndTextScript() {
  using namespace testsupport;
  const CPoint menu((kitdemo::kMenu.left + kitdemo::kMenu.right) / 2,
                    (kitdemo::kMenu.top + kitdemo::kMenu.bottom) / 2);
  // This harness exists just to measure: it opens the menu, asks the pop-up where its entries lie
  // and is then dropped. The script is played later on fresh frames.
  KitHarness probe(kitdemo::kWidth, kitdemo::kHeight);
  kitdemo::buildScene(probe.frame());
  probe.click(menu.h, menu.v);
  COptionMenuPopup* popup = probe.popup();
  EXPECT_NE(popup, nullptr);
  // ASSERT macros cannot be used in a function that returns a value, so failure is passed on as an
  // empty script, which the caller rejects.
  if (popup == nullptr) return {};
  const CRect more = popup->getEntryRect(0, 3);
  const CPoint onMore((more.left + more.right) / 2, (more.top + more.bottom) / 2);
  // The submenu has to be open before the position of an entry on level 1 can be asked for.
  EXPECT_TRUE(popup->openSubmenu(0, 3));
  const CRect cyan = popup->getEntryRect(1, 0);
  const CPoint onCyan((cyan.left + cyan.right) / 2, (cyan.top + cyan.bottom) / 2);
  const CPoint text((kitdemo::kTextEdit.left + kitdemo::kTextEdit.right) / 2,
                    (kitdemo::kTextEdit.top + kitdemo::kTextEdit.bottom) / 2);
  // The pointer rests on the submenu's entry 0 when the wheel turns by -1. That moves the choice
  // to entry 1, which is the 1 in the "5=1" of the summary expected later.
  std::vector<InputStep> script = {
      moveTo(menu.h, menu.v, 0),     press(menu.h, menu.v),         release(menu.h, menu.v),
      moveTo(onMore.h, onMore.v, 0), moveTo(onCyan.h, onCyan.v, 0), turn(onCyan.h, onCyan.v, -1.f),
      keyStroke(0, kVKeyReturn),     moveTo(text.h, text.v, 0),     press(text.h, text.v),
      release(text.h, text.v),       keyStroke(0, kVKeyBack),       keyStroke(0, kVKeyBack),
  };
  for (const InputStep& step : typing("ab1")) script.push_back(step);
  script.push_back(keyStroke(0, kVKeyReturn));
  return script;
}

}  // namespace

TEST(GuiX11, ServerMadeInputWorksThePopUpAndTheTextEditAsTheHeadlessScriptDoes) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  const std::vector<InputStep> script = menuAndTextScript();
  ASSERT_FALSE(script.empty());

  // The headless run, in the harness.
  testsupport::KitHarness headless(kitdemo::kWidth, kitdemo::kHeight);
  kitdemo::buildScene(headless.frame(), &headless.listener());
  headless.pump();
  headless.play(script);
  headless.pump();
  EXPECT_EQ(headless.listener().summary(),
            "begin 3 5=1 end 3 begin 4 end 4 4=0");  // the submenu reports its choice; the edit its text
  EXPECT_TRUE(headless.gesturesBalanced());
  // With no focus view and no modal view left, both the pop-up and the text edit have closed.
  EXPECT_EQ(headless.frame().getFocusView(), nullptr);
  EXPECT_EQ(headless.frame().getModalView(), nullptr);

  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  testsupport::XTestInput xtest(server.display());
  if (!xtest.valid()) GTEST_SKIP() << "the X server has no XTest extension";
  // Listener and editor are declared outside the inner scope, so they outlive the frame that
  // reports to them.
  testsupport::RecordingListener listener;
  testsupport::RecordingEditor editor;
  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  {
    CFrame frame(CRect(0, 0, kitdemo::kWidth, kitdemo::kHeight), &parent, &editor);
    auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
    ASSERT_NE(x11, nullptr);
    kitdemo::buildScene(frame, &listener);
    pumpUntil(frame, [x11] { return x11->isExposed(); });
    ASSERT_TRUE(x11->isExposed());
    // The harness's fake clock times double clicks: presses a second apart are never one.
    xtest.play(script, *x11, [&headless] { headless.services().ticks += 1000; });
    frame.idle();

    // The same script must give the same notifications in the same order, whether it is played
    // into the harness or through the server.
    EXPECT_EQ(listener.summary(), headless.listener().summary());
    EXPECT_TRUE(editor.gestures.balanced()) << editor.gestures.describeUnbalanced();
    EXPECT_EQ(differingPixels(frame, headless, kitdemo::kWidth, kitdemo::kHeight), 0);
    // The demo's swatch shows the submenu's choice, the text edit the typed text.
    EXPECT_EQ(frame.getPixel(kitdemo::kSwatch.left + 5, kitdemo::kSwatch.top + 5), 0xFFFF00FFu);
    // The comparison above reads the frame's own pixels; this one reads the window from the
    // server, so it also covers the way to the screen.
    const std::vector<uint32_t> shot =
        testsupport::windowPixels(server.display(), x11->windowId(), kitdemo::kWidth, kitdemo::kHeight);
    ASSERT_EQ(shot.size(), std::size_t(kitdemo::kWidth) * kitdemo::kHeight);
    EXPECT_EQ(differingPixels(shot, headless, kitdemo::kWidth, kitdemo::kHeight), 0);
  }
}

TEST(GuiX11, TheSystemFileChooserDrawsItsPromptAndWaitsInANestedLoopForTheServersInput) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  testsupport::XTestInput xtest(server.display());
  if (!xtest.valid()) GTEST_SKIP() << "the X server has no XTest extension";
  ScopedFileChooser system(nullptr);  // the system's chooser, as an editor in a real window has it
  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  CFrame frame(CRect(0, 0, 300, 200), &parent, nullptr);
  auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
  ASSERT_NE(x11, nullptr);
  pumpUntil(frame, [x11] { return x11->isExposed(); });
  // Computed from the same rectangle as the frame, so the test knows where the prompt will appear.
  const FilePromptLayout layout = filePromptLayout(CRect(0, 0, 300, 200));
  // The id is copied so that the other thread can work with a plain number and leave the window
  // object to the main thread.
  const unsigned long id = x11->windowId();
  std::atomic<bool> seen{false};
  // Another thread plays the user: it waits for the prompt on the screen, then types through the server.
  std::thread user([&] {
    // Looks for about five seconds at least. If the prompt is never seen the keys are still sent,
    // and the failure shows later in the check of seen.
    for (int i = 0; i < 500 && !seen; ++i) {
      const std::vector<uint32_t> shot = testsupport::windowPixels(server.display(), id, 300, 200);
      // The size is tested first, so a failed or short capture never reaches the indexing. The
      // probed point lies three pixels inside the box's lower left corner.
      seen = shot.size() == 300u * 200u &&
             shot[std::size_t(layout.box.bottom - 3) * 300 + std::size_t(layout.box.left + 3)] == 0xFFE6E6E6u;
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Home puts the caret in front of the suggested "start", so typing "/x/" gives "/x/start".
    // Return then accepts it.
    std::vector<testsupport::InputStep> steps = {
        testsupport::moveTo(layout.box.left + 3, layout.box.top + 3, 0),
        testsupport::keyStroke(0, kVKeyHome)};
    for (const testsupport::InputStep& s : testsupport::typing("/x/")) steps.push_back(s);
    steps.push_back(testsupport::keyStroke(0, kVKeyReturn));
    xtest.play(steps, id);
  });
  CFileSelect request;
  request.command = kFileLoad;
  request.title = "Select preset file";
  request.initialPath = "start";
  // The call does not return until the prompt is closed, so the typing thread has to be running
  // already. Meanwhile its nested loop handles the frame's events on this thread.
  const int32_t result = CFileSelector(&frame).run(&request);
  // The thread uses locals of this test by reference, so it must end before they go and before its
  // results are checked.
  user.join();
  EXPECT_TRUE(seen);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(request.returnPath, "/x/start");
  EXPECT_EQ(frame.getModalView(), nullptr);
  EXPECT_EQ(frame.getFocusView(), nullptr);
}
