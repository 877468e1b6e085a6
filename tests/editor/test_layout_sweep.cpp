// A sweep over the embedded layout: every registered control of the equaliser's editor is clicked (menus
// answered with a choice, text fields typed into), and after each the host has no edit gesture left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;
using testsupport::EditorHarness;

namespace {

CPoint centreOf(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Clicks the control in its own parent's space: a double click opens a text field, which is then typed
// into; a menu that opens gets its second entry (or its first), so that its value changes.
void clickControl(EditorHarness& harness, CControl* control) {
  CPoint where = centreOf(control->getViewSize());
  const bool text = dynamic_cast<CTextEdit*>(control) != nullptr;
  const CButtonState buttons = text ? CButtonState(kLButton | kDoubleClick) : CButtonState(kLButton);
  const CMouseEventResult result = control->onMouseDown(where, buttons);
  if (text && harness.frame().getFocusView() == control) {
    harness.kit().typeThenReturn("1k");
    return;
  }
  if (harness.kit().popup() != nullptr) {
    if (!harness.kit().choose({1}) && !harness.kit().choose({0})) harness.kit().cancelMenu();
    return;
  }
  if (result == kMouseEventHandled) {
    where = centreOf(control->getViewSize());
    control->onMouseUp(where, kLButton);
  }
}

void sweep(EditorHarness& harness) {
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  const int32_t count = ed->getControlCount();
  ASSERT_GT(count, 20) << "the embedded layout registers its controls";
  for (int32_t i = 0; i < count && i < ed->getControlCount(); ++i) {
    CControl* control = ed->getControl(i);
    if (control == nullptr) continue;
    const int32_t tag = control->getTag();
    SCOPED_TRACE(testing::Message() << "control " << i << ", tag " << tag);
    clickControl(harness, control);
    harness.pump(10);
    // Back to the recursive processing: designing impulse responses for every later click is slow.
    if (harness.effect().getParameterValue(kMode) != 0.0f) harness.effect().setParameter(kMode, 0.0f);
    EXPECT_TRUE(harness.host().gesturesBalanced());
    // Each control is judged alone.
    harness.host().calls.clear();
  }
}

TEST(LayoutSweep, EveryControlClickedLeavesNoOpenHostGesture) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  harness.pump(40);
  sweep(harness);
  // Once more with the setup panel open, whose pages then show.
  PlugEd* ed = harness.plugEd();
  if (!ed->setupOpen) {
    ed->setupOpen = true;
    ed->updateControls(kGUISetup, 1.0f);
  }
  harness.pump(40);
  sweep(harness);
}

TEST(LayoutSweep, SurroundChannelsToo) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect(6);
  ASSERT_TRUE(harness.open());
  harness.pump(40);
  sweep(harness);
}

}  // namespace
