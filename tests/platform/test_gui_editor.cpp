// The kit's editor base: registration with the effect, the frame's edit gestures reaching the host as
// begin and end edit, knob mode, keys, the host's wheel and idle without re-entry.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/CControl.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffectX.h"

using namespace VSTGUI;

namespace {

struct Call {
  std::int32_t opcode, index;
};
std::vector<Call> hostCalls;

std::intptr_t recordingHost(EffectRecord*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*,
                            float) {
  hostCalls.push_back({opcode, index});
  return 1;
}

class Effect : public AudioEffectX {
 public:
  Effect() : AudioEffectX(recordingHost, 1, 4) {}
};

// A view that counts draws, asks the editor for idle while drawing, and keeps keys and wheel turns.
class Knob : public CControl {
 public:
  Knob(const CRect& r, int32_t tag, AEffGUIEditor* editor) : CControl(r, nullptr, tag), editor_(editor) {}
  void draw(CDrawContext*) override {
    ++draws;
    editor_->doIdleStuff();  // a view busy in a loop of its own lets the editor idle: no re-entry
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
    beginEdit();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override {
    endEdit();
    return kMouseEventHandled;
  }
  int32_t onKeyDown(CKeyCode& key) override {
    keys.push_back(key.virt);
    return 1;
  }
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override {
    wheelAt = where;
    wheelDistance = distance;
    wheelButtons = buttons;
    return true;
  }
  int draws = 0;
  std::vector<uint8_t> keys;
  CPoint wheelAt;
  float wheelDistance = 0;
  CButtonState wheelButtons = 0;

 private:
  AEffGUIEditor* editor_;
};

class Editor : public AEffGUIEditor {
 public:
  explicit Editor(AudioEffect* effect) : AEffGUIEditor(effect) {
    rect.right = 200;
    rect.bottom = 100;
  }
  ~Editor() override { close(); }
  bool open(void* parent) override {
    AEffGUIEditor::open(parent);
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parent, this);
    knob = new Knob(CRect(10, 10, 50, 50), 3, this);
    frame->addView(knob);
    return true;
  }
  void close() override {
    delete frame;
    frame = nullptr;
    knob = nullptr;
    AEffGUIEditor::close();
  }
  Knob* knob = nullptr;
};

}  // namespace

TEST(GuiEditor, RegistersWithItsEffectAndAnswersItsRectangle) {
  Effect effect;
  auto* editor = new Editor(&effect);
  EXPECT_EQ(effect.getEditor(), editor);
  EXPECT_NE(effect.getEffectRecord()->flags & kEffectFlagHasEditor, 0);
  EditorRect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->right, 200);
  EXPECT_EQ(r->bottom, 100);
  EXPECT_FALSE(editor->getRect(nullptr));
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_FALSE(editor->isOpen());
  EXPECT_TRUE(editor->open(nullptr));
  EXPECT_TRUE(editor->isOpen());
  ASSERT_NE(editor->getFrame(), nullptr);
  EXPECT_EQ(editor->getFrame()->getEditor(), editor);
  editor->close();
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_FALSE(editor->isOpen());
}

TEST(GuiEditor, ControlGesturesReachTheHostAsBeginAndEndEdit) {
  Effect effect;
  auto* editor = new Editor(&effect);
  editor->open(nullptr);
  hostCalls.clear();
  HeadlessWindow* window = HeadlessWindow::of(editor->getFrame());
  window->mouseDown(20, 20);
  window->mouseUp(20, 20);
  ASSERT_EQ(hostCalls.size(), 2u);
  EXPECT_EQ(hostCalls[0].opcode, kHostBeginEdit);
  EXPECT_EQ(hostCalls[0].index, 3);
  EXPECT_EQ(hostCalls[1].opcode, kHostEndEdit);
  EXPECT_EQ(hostCalls[1].index, 3);
}

TEST(GuiEditor, KnobModeKeysWheelAndIdle) {
  Effect effect;
  auto* editor = new Editor(&effect);
  EXPECT_TRUE(editor->setKnobMode(kLinearMode));
  EXPECT_EQ(editor->getKnobMode(), kLinearMode);
  EXPECT_FALSE(editor->setKnobMode(7));
  EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);

  EditorKeyCode key;
  key.virt = kVKeyReturn;
  EXPECT_FALSE(editor->onKeyDown(key));  // no frame yet
  EXPECT_FALSE(editor->onWheel(1.f));
  editor->idle();

  editor->open(nullptr);
  Knob* knob = editor->knob;
  EXPECT_FALSE(editor->onKeyDown(key));  // no focus view
  editor->getFrame()->setFocusView(knob);
  EXPECT_TRUE(editor->onKeyDown(key));
  EXPECT_EQ(knob->keys, std::vector<uint8_t>{kVKeyReturn});

  // The host's wheel lands where the pointer was last seen, with the buttons held there.
  HeadlessWindow::of(editor->getFrame())->mouseMove(30, 40, kShift);
  EXPECT_TRUE(editor->onWheel(-2.f));
  EXPECT_EQ(knob->wheelAt, CPoint(30, 40));
  EXPECT_FLOAT_EQ(knob->wheelDistance, -2.f);
  EXPECT_EQ(knob->wheelButtons, kShift);

  // Idle draws the dirty knob once; its own call for idle while drawing does not recurse.
  editor->idle();
  EXPECT_EQ(knob->draws, 1);
  knob->setDirty();
  editor->idle();
  EXPECT_EQ(knob->draws, 2);
  editor->draw(nullptr);
  EXPECT_EQ(knob->draws, 3);
  EditorRect part;
  part.left = 150;
  part.right = 160;
  part.bottom = 10;
  editor->draw(&part);  // a part away from the knob
  EXPECT_EQ(knob->draws, 3);
}
