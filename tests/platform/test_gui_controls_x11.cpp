// The standard controls through a real X11 window under a private Xvfb: one script of presses, drags
// (with Shift held), releases outside and wheel turns, made by the server itself through XTest, leaves the
// same listener log, the same balanced gestures and the same pixels as the script played headlessly.
#include <gtest/gtest.h>

#include "platform/gui/CButtons.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/CSwitches.h"
#include "platform/gui/X11Window.h"
#include "support/KitHarness.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

constexpr CCoord kWidth = 200, kHeight = 120;

// A knob, a slider, a kick button, a switch and a movie button, each drawn from flat-coloured strips.
void buildControls(CFrame& frame, CControlListener* listener) {
  frame.addView(new CKnob(CRect(10, 10, 50, 50), listener, 1, nullptr, nullptr));
  CBitmap* handle = makeStripBitmap(10, 20, {0xC08040});
  CBitmap* track = makeStripBitmap(100, 20, {0x303030});
  frame.addView(new CHorizontalSlider(CRect(60, 10, 160, 30), listener, 2, CPoint(0, 0), 90, handle, track));
  CBitmap* twoImages = makeStripBitmap(40, 20, {0x202060, 0xE0E0FF});
  frame.addView(new CKickButton(CRect(60, 40, 100, 60), listener, 3, twoImages));
  frame.addView(new CMovieButton(CRect(10, 60, 50, 80), listener, 5, twoImages));
  CBitmap* fourImages = makeStripBitmap(20, 20, {0x400000, 0x004000, 0x000040, 0x404040});
  frame.addView(new CVerticalSwitch(CRect(170, 10, 190, 90), listener, 4, 4, 20, 4, fourImages));
  for (CBitmap* b : {handle, track, twoImages, fourImages}) b->forget();
}

std::vector<InputStep> script() {
  const CButtonState fine = kLButton | kShift;
  return {
      moveTo(30, 30, 0),
      press(30, 30),
      moveTo(30, 20, kLButton),
      moveTo(30, 10, kLButton),
      release(30, 10),
      moveTo(110, 20, 0),
      press(110, 20),
      moveTo(140, 20, kLButton),
      release(140, 20),
      moveTo(145, 20, 0),
      press(145, 20, fine),
      moveTo(155, 20, fine),
      release(155, 20, fine),
      moveTo(80, 50, 0),
      press(80, 50),
      moveTo(120, 70, kLButton),
      moveTo(80, 50, kLButton),
      release(80, 50),
      moveTo(180, 15, 0),
      press(180, 15),
      moveTo(180, 85, kLButton),
      release(180, 85),
      moveTo(30, 70, 0),
      press(30, 70),
      moveTo(100, 100, kLButton),
      release(100, 100),
      turn(30, 30, 1.f),
      turn(110, 20, -1.f),
  };
}

}  // namespace

TEST(GuiControlsX11, ServerMadeInputDrivesTheControlsAsTheHeadlessScriptDoes) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";

  KitHarness headless(kWidth, kHeight);
  buildControls(headless.frame(), &headless.listener());
  headless.pump();
  headless.play(script());
  headless.pump();
  EXPECT_EQ(headless.listener().summary(),
            "begin 1 1=0.05 1=0.1 end 1 begin 2 2=0.5 2=0.833333 end 2 begin 2 2=0.844444 end 2 "
            "begin 3 3=1 3=0 3=1 3=0 end 3 begin 4 4=1 end 4 begin 5 5=1 5=0 end 5 "
            "begin 1 1=0.2 end 1 begin 2 2=0.744444 end 2");
  EXPECT_TRUE(headless.gesturesBalanced());

  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "could not start Xvfb";
  XTestInput xtest(server.display());
  if (!xtest.valid()) GTEST_SKIP() << "the X server has no XTest extension";
  RecordingListener listener;
  RecordingEditor editor;
  PlatformParent parent;
  parent.kind = PlatformParent::kX11;
  parent.x11Display = server.display().c_str();
  CFrame frame(CRect(0, 0, kWidth, kHeight), &parent, &editor);
  auto* x11 = dynamic_cast<X11Window*>(frame.getPlatformWindow());
  ASSERT_NE(x11, nullptr);
  buildControls(frame, &listener);
  idleUntil(frame, [x11] { return x11->isExposed(); });
  ASSERT_TRUE(x11->isExposed());
  // The harness's fake clock times double clicks: presses a second apart are never one.
  xtest.play(script(), *x11, [&headless] { headless.services().ticks += 1000; });
  frame.idle();

  EXPECT_EQ(listener.summary(), headless.listener().summary());
  EXPECT_TRUE(editor.gestures.balanced()) << editor.gestures.describeUnbalanced();
  EXPECT_EQ(differingPixels(frame, headless, kWidth, kHeight), 0);
  const std::vector<uint32_t> shot = windowPixels(server.display(), x11->windowId(), kWidth, kHeight);
  ASSERT_EQ(shot.size(), std::size_t(kWidth) * kHeight);
  EXPECT_EQ(differingPixels(shot, headless, kWidth, kHeight), 0);
}
