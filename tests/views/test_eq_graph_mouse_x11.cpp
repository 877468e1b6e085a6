// The response graph's mouse editing through a real X11 window under a private Xvfb: one script of a
// handle drag, a Control-click on empty plot, a marquee and a right-click on a handle, made by the server
// itself through XTest, leaves the same writes, the same gestures and the same pixels as the script played
// headlessly, and the window's screenshot equals them.
#include <gtest/gtest.h>

#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "platform/gui/X11Window.h"
#include "support/EditorHarness.h"
#include "support/KitHarness.h"
#include "ui/framework/ResourceCache.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;
using namespace testsupport;

namespace {

constexpr CCoord kWidth = 620, kHeight = 239;
const CRect kGraph(10, 10, 610, 229);

EQGraph* buildGraph(CFrame& frame, CControlListener* listener, Plug* effect) {
  auto* graph = new EQGraph(kGraph, kGUIEQGraph, listener, effect, getBitmap(101), getBitmap(102));
  graph->setEditFlags(1u | 2u << 7);  // "New Band Types" By Freq, "Right-Click" Bypass
  frame.addView(graph);
  return graph;
}

CPoint handleOf(EQGraph& graph, int32_t band) {
  double x = 0, y = 0;
  graph.getHandlePosition(band, x, y);
  return CPoint(kGraph.left + CCoord(x + 0.5), kGraph.top + CCoord(y + 0.5));
}

std::vector<InputStep> script(CPoint a, CPoint b) {
  return {
      moveTo(a.h, a.v, 0),
      press(a.h, a.v),
      moveTo(a.h + 20, a.v - 10),
      moveTo(a.h + 40, a.v - 20),
      release(a.h + 40, a.v - 20),  // a handle drag
      moveTo(450, 60, 0),
      press(450, 60, kLButton | kControl),
      moveTo(470, 70, kLButton | kControl),
      release(470, 70, kLButton | kControl),  // a new band, dragged
      moveTo(80, 150, 0),
      press(80, 150),
      moveTo(200, 200),
      release(200, 200),  // a marquee
      moveTo(b.h, b.v, 0),
      press(b.h, b.v, kRButton),
      release(b.h, b.v, kRButton),  // a right-click bypass
  };
}

std::string writesOf(const RecordingListener& listener, const RecordingEditor& editor) {
  std::string text = listener.summary() + " |";
  for (const RecordingEditor::Call& c : editor.calls)
    text += (c.begin ? " begin " : " end ") + std::to_string(c.tag);
  return text;
}

TEST(GraphMouseX11, ServerMadeInputEditsBandsAsTheHeadlessScriptDoes) {
  if (!PrivateXServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  Plug& fx = harness.addEffect(2);
  // Two shown peaks; the listener records only, so both runs start from the same bands.
  for (int32_t b : {0, 1}) {
    fx.setParameter(bandParam(b, kBandState), 1.0f);
    fx.setParameter(bandParam(b, kBandGroups), 1.0f);
    fx.setParameter(bandParam(b, kBandType), 0.0f);
    fx.setParameter(bandParam(b, kBandGain),
                    fx.valueToNormalised(bandParam(b, kBandGain), b == 0 ? 2.0f : -1.5f));
    fx.setParameter(bandParam(b, kBandFrequency),
                    fx.valueToNormalised(bandParam(b, kBandFrequency), b == 0 ? 1000.0f : 150.0f));
  }

  KitHarness& headless = harness.viewFrame(kWidth, kHeight);
  EQGraph* graph = buildGraph(headless.frame(), &headless.listener(), &fx);
  graph->invalid();
  headless.pump();
  const std::vector<InputStep> steps = script(handleOf(*graph, 0), handleOf(*graph, 1));
  headless.play(steps);
  graph->invalid();
  headless.pump();
  const std::string expected = writesOf(headless.listener(), *headless.editor());
  EXPECT_NE(headless.listener().changes().size(), 0u);
  EXPECT_TRUE(headless.gesturesBalanced());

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
  EQGraph* real = buildGraph(frame, &listener, &fx);
  idleUntil(frame, [x11] { return x11->isExposed(); });
  ASSERT_TRUE(x11->isExposed());
  xtest.play(steps, *x11);
  real->invalid();
  frame.idle();

  EXPECT_EQ(writesOf(listener, editor), expected);
  EXPECT_TRUE(listener.gestures.balanced()) << listener.gestures.describeUnbalanced();
  EXPECT_TRUE(editor.gestures.balanced()) << editor.gestures.describeUnbalanced();
  EXPECT_EQ(real->getSelectionMask(), graph->getSelectionMask());
  EXPECT_EQ(differingPixels(frame, headless, kWidth, kHeight), 0);
  const std::vector<uint32_t> shot = windowPixels(server.display(), x11->windowId(), kWidth, kHeight);
  ASSERT_EQ(shot.size(), std::size_t(kWidth) * kHeight);
  EXPECT_EQ(differingPixels(shot, headless, kWidth, kHeight), 0);
  headless.writePng("views-x11/graph_mouse.png");
}

}  // namespace
