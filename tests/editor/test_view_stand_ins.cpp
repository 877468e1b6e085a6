// The views' stand-ins as the editor meets them: their kit type answers, what each setter the editor calls
// reads back, and no trouble from a null effect, an empty band order or drawing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TagEnumeration.h"
#include "support/KitHarness.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/EQGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/RoutingMatrix.h"

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

// The box is 100 by 50 and lies inside the 200 by 100 harness each case gets. The points passed in
// the graph case, (12, 34) and (20, 20), fall inside it, so moving or shrinking it changes what
// those calls mean.
const CRect kBox(10, 10, 110, 60);

// One row of the table. The names in is and isNot are strings put to isTypeOf, which need not
// match the C++ class, so a row states both what the view claims to be and what it must deny.
struct StandInCase {
  const char* name;
  std::function<CView*(KitHarness&)> make;
  std::vector<const char*> is;
  std::vector<const char*> isNot;
  // Calls the setters the editor uses and checks what reads back.
  std::function<void(CView*)> setAndReadBack;
};

// View appears only in the return type, so the caller has to name it. The cast checks the real C++
// class, which the isTypeOf strings cannot prove.
template <class View>
View& as(CView* view) {
  auto* typed = dynamic_cast<View*>(view);
  EXPECT_NE(typed, nullptr);
  return *typed;
}

// Building the table makes no view. Each make runs later against the harness of its own case,
// whose listener it takes.
std::vector<StandInCase> standIns() {
  return {
      {"EQGraph",
       [](KitHarness& kit) {
         return new EQGraph(kBox, kGUIEQGraph, &kit.listener(), nullptr, nullptr, nullptr);
       },
       {"EQGraph", "CControl", "CView"},
       {"nControl", "PhaseGraph", "CViewContainer"},
       [](CView* view) {
         EQGraph& g = as<EQGraph>(view);
         nKeyboard keyboard(kBox, nullptr, kGUIKeyboard, nullptr, 700, 32, nullptr);
         g.setAnalyserOn(true);
         g.setAnalyserDecay(0.25);
         g.setAnalyserType(4);
         // This comes to 515, which is read back below before dropVanishedSources resets it to -1.
         g.setPrimarySource(256 * 2 + 3);
         g.setSecondarySource(-1);
         g.setDisplayFlags(0x100005u);
         g.setEditFlags(0x30u);
         // Taken modulo 6, index 7 becomes 1. The 6 read back is therefore the range held for that
         // index and not the index itself, which could be 5 at most.
         g.setRangeIndex(7);
         g.setGroupA(3);
         g.setGroupB(-1);
         g.setKeyboard(&keyboard);
         g.setZoomBarMargin(true);
         g.setGridDirty(false);
         // The top and bottom bits are both set, so a mask cut short or passed through a narrower
         // type would not read back equal.
         g.setSelectionMask(0x80000001u);
         EXPECT_EQ(g.trackHover(CPoint(12, 34), kLButton | kShift), 1);
         g.fillGroupMenu();
         EXPECT_EQ(g.getPanelParameterAt(20, 20), -1);
         EXPECT_TRUE(g.isAnalyserOn());
         EXPECT_EQ(g.getAnalyserDecay(), 0.25);
         EXPECT_EQ(g.getAnalyserType(), 4);
         EXPECT_EQ(g.getPrimarySource(), 515);
         EXPECT_EQ(g.getSecondarySource(), -1);
         EXPECT_EQ(g.getDisplayFlags(), 0x100005u);
         EXPECT_EQ(g.getEditFlags(), 0x30u);
         EXPECT_EQ(g.getFixedRange(), 6);  // index 7 is taken modulo 6
         EXPECT_EQ(g.getGroupA(), 3);
         EXPECT_EQ(g.getGroupB(), -1);
         EXPECT_EQ(g.getKeyboard(), &keyboard);
         EXPECT_TRUE(g.hasZoomBarMargin());
         EXPECT_FALSE(g.isGridDirty());
         EXPECT_EQ(g.getSelectionMask(), 0x80000001u);
         EXPECT_EQ(g.getHoverPoint(), CPoint(12, 34));
         EXPECT_EQ(g.getHoverButtons(), kLButton | kShift);
         EXPECT_EQ(g.fillGroupMenuCalls(), 1);
         // No second other instance: the primary source is forgotten, and no secondary is live.
         EXPECT_FALSE(g.dropVanishedSources());
         // The order matters here: the primary source was still 515 until the drop just above, so
         // this reading can only come from that call.
         EXPECT_EQ(g.getPrimarySource(), -1);
         EXPECT_EQ(g.dropVanishedSourcesCalls(), 1);
         // The keyboard is a local of this lambda while the graph lives on in the harness, so the
         // pointer is cleared before the keyboard goes.
         g.setKeyboard(nullptr);
       }},
      {"nKeyboard",
       [](KitHarness& kit) {
         return new nKeyboard(kBox, &kit.listener(), kGUIKeyboard, nullptr, 700, 32, nullptr);
       },
       {"nKeyboard", "CControl", "CView"},
       {"Keyboard"},
       [](CView* view) {
         nKeyboard& k = as<nKeyboard>(view);
         // Read before setRange, this is the upper limit the constructor leaves.
         EXPECT_EQ(k.getRangeHigh(), 22050.0);
         k.setSelectionMask(0xFFFFFFFFu);
         k.setRange(40.0, 8000.0);
         EXPECT_EQ(k.getSelectionMask(), 0xFFFFFFFFu);
         EXPECT_EQ(k.getRangeLow(), 40.0);
         EXPECT_EQ(k.getRangeHigh(), 8000.0);
       }},
      {"nAnalyserButton",
       [](KitHarness& kit) {
         return new nAnalyserButton(kBox, &kit.listener(), kGUIAnalyser, nullptr, nullptr);
       },
       {"COptionMenu", "CControl", "CView"},
       {"nAnalyserButton"},
       [](CView* view) {
         // The button answers to COptionMenu and not to its own name, so this cast is what shows
         // that the right class was built.
         nAnalyserButton& b = as<nAnalyserButton>(view);
         EQGraph graph(kBox, kGUIEQGraph, nullptr, nullptr, nullptr, nullptr);
         EXPECT_EQ(b.getGraph(), nullptr);
         EXPECT_EQ(b.getNotifyTag(), kGUIAnalyserUpdated);
         b.setGraph(&graph);
         b.setValue(1.0f);
         EXPECT_EQ(b.getGraph(), &graph);
         EXPECT_EQ(b.getValue(), 1.0f);
         // The graph is local too, so the button must let go of it before the lambda returns.
         b.setGraph(nullptr);
       }},
      {"RoutingMatrix",
       [](KitHarness& kit) { return new RoutingMatrix(kBox, &kit.listener(), 0, nullptr, nullptr); },
       {"RoutingMatrix", "CControl", "CView"},
       {"CViewContainer"},
       [](CView* view) { EXPECT_EQ(as<RoutingMatrix>(view).getChannelCount(), 0); }},
  };
}

TEST(ViewStandIns, AnswerTheirKitTypesReadBackTheirSettersAndDrawWithoutAnEffect) {
  for (const StandInCase& c : standIns()) {
    SCOPED_TRACE(c.name);
    // A new harness for each case keeps the views and state of one row from reaching the next.
    KitHarness kit(200, 100);
    CView* view = kit.add(c.make(kit));
    for (const char* type : c.is) EXPECT_TRUE(view->isTypeOf(type)) << type;
    for (const char* type : c.isNot) EXPECT_FALSE(view->isTypeOf(type)) << type;
    c.setAndReadBack(view);
    // These draw for real (tests/views).
    if (std::string(c.name) == "EQGraph" || std::string(c.name) == "nKeyboard" ||
        std::string(c.name) == "RoutingMatrix" || std::string(c.name) == "nAnalyserButton")
      continue;
    // A labelled box: the frame's grey edge at the view's corner.
    kit.frame().invalid();
    kit.pump();
    EXPECT_EQ(kit.pixel(kBox.left, kBox.top), testsupport::opaque(0x808088)) << c.name;
    EXPECT_EQ(kit.pixel(kBox.left + 2, kBox.top + 2), testsupport::opaque(0x28282C)) << c.name;
  }
}

}  // namespace
