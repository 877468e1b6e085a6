// The setup window's list and the global preferences page through a real X11 window under a private Xvfb:
// one script of row clicks, choice clicks, a bar drag, wheel turns and "Save", made by the server itself
// through XTest, leaves the same listener log, the same settings and the same pixels as the script played
// headlessly, and the window's screenshot equals them.
#include <gtest/gtest.h>

#include <vector>

#include "core/GlobalSettings.h"
#include "core/TagEnumeration.h"
#include "platform/gui/X11Window.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/editor/Preferences.h"
#include "ui/editor/SetupWindow.h"
#include "ui/framework/ResourceCache.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

constexpr CCoord kWidth = 660, kHeight = 370;

void buildPanel(CFrame& frame, CControlListener* listener, Plug* effect) {
  frame.setBackgroundColor({40, 60, 80, 255});
  frame.addView(new SetupWindow(CRect(10, 10, 160, 356), kGUISetupPage, listener, getFont("FUTURAB")));
  frame.addView(
      new Preferences(CRect(170, 10, 652, 355), listener, kGUIPrefsChange, effect, getFont("FUTURAB")));
}

// Rows of the page from its top (10): "Solo Mode" at 224, "A/B Toggle" at 268, "Clip threshold" at 24.
std::vector<InputStep> script() {
  return {
      moveTo(60, 10 + 110, 0),        press(60, 10 + 110),        release(60, 10 + 110),  // "Global Prefs"
      moveTo(60, 10 + 330, 0),        press(60, 10 + 330),        release(60, 10 + 330),  // "Setup Wizard..."
      moveTo(170 + 230, 10 + 235, 0), press(170 + 230, 10 + 235), release(170 + 230, 10 + 235),  // Mute
      moveTo(170 + 300, 10 + 279, 0), press(170 + 300, 10 + 279), release(170 + 300, 10 + 279),  // Nonempty
      moveTo(170 + 160, 10 + 35, 0),  press(170 + 160, 10 + 35),  release(170 + 160, 10 + 35),   // 0dB
      moveTo(170 + 160, 10 + 80, 0),  press(170 + 160, 10 + 80),  release(170 + 160, 10 + 80),   // a heading
      moveTo(645, 10 + 40, 0),        press(645, 10 + 40),        moveTo(645, 10 + 200, kLButton),
      release(645, 10 + 200),         turn(400, 150, 1.f),        turn(400, 150, -2.f),
      moveTo(170 + 200, 355 - 20, 0), press(170 + 200, 355 - 20), release(170 + 200, 355 - 20),  // Save
  };
}

std::vector<int> settingsNow() {
  GlobalSettings& settings = globalSettings();
  std::vector<int> values;
  for (int n = 0; n < settings.count(); ++n) values.push_back(settings.get(settings.nameAt(n)));
  return values;
}

void restore(const std::vector<int>& values) {
  GlobalSettings& settings = globalSettings();
  for (int n = 0; n < settings.count(); ++n)
    settings.set(settings.nameAt(n), values[static_cast<std::size_t>(n)]);
}

TEST(SetupX11, ServerMadeInputDrivesTheListAndThePageAsTheHeadlessScriptDoes) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  EditorHarness harness;
  Plug& effect = harness.addEffect(2);
  const std::vector<int> start = settingsNow();

  KitHarness& headless = harness.viewFrame(kWidth, kHeight);
  buildPanel(headless.frame(), &headless.listener(), &effect);
  headless.pump();
  headless.play(script());
  headless.pump();
  const std::string wizard = std::to_string(kGUIWizardOpen) + "=1";
  const std::string prefs = std::to_string(kGUIPrefsChange) + "=0";
  EXPECT_EQ(headless.listener().summary(),
            std::to_string(kGUISetupPage) + "=3 " + wizard + " " + prefs + " " + prefs + " " + prefs);
  const std::vector<int> after = settingsNow();
  EXPECT_NE(after, start);

  restore(start);
  PrivateXServer server("800x600x24");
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
  buildPanel(frame, &listener, &effect);
  idleUntil(frame, [x11] { return x11->isExposed(); });
  ASSERT_TRUE(x11->isExposed());
  xtest.play(script(), *x11, [&headless] { headless.services().ticks += 1000; });
  frame.idle();

  EXPECT_EQ(listener.summary(), headless.listener().summary());
  EXPECT_EQ(settingsNow(), after);
  EXPECT_EQ(differingPixels(frame, headless, kWidth, kHeight), 0);
  const std::vector<uint32_t> shot = windowPixels(server.display(), x11->windowId(), kWidth, kHeight);
  ASSERT_EQ(shot.size(), std::size_t(kWidth) * kHeight);
  EXPECT_EQ(differingPixels(shot, headless, kWidth, kHeight), 0);
  headless.writePng("setup-x11/panel.png");
}

}  // namespace
