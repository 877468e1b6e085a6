// The view tree and the frame: mouse routing (capture, fall-through, hidden containers, hover, focus,
// modal views, wheel, keys), removal during events, dirty views and idle redraw, controls and editors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/HeadlessWindow.h"
#include "platform/gui/PlatformServices.h"

using namespace VSTGUI;

namespace {

using Log = std::vector<std::string>;

// A view that writes every event it gets into a shared log ("name:event@x,y") and answers as told.
class Probe : public CControl {
 public:
  // The log is borrowed and must outlive the probe. No listener or tag is passed, because the
  // tests look at the log alone.
  Probe(const char* name, const CRect& r, Log* log) : CControl(r), name_(name), log_(log) {}
  // The entry is written before onDown runs, so the log keeps the order even if the callback
  // changes the tree. The answer is read after it, so a callback that removes this very view
  // relies on the caller keeping the view alive until the handler returns.
  CMouseEventResult onMouseDown(CPoint& p, const CButtonState& b) override {
    note("down", p);
    lastButtons = b;
    if (onDown) onDown();
    return down;
  }
  CMouseEventResult onMouseMoved(CPoint& p, const CButtonState&) override {
    note("move", p);
    return moved;
  }
  CMouseEventResult onMouseUp(CPoint& p, const CButtonState&) override {
    note("up", p);
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseEntered(CPoint& p, const CButtonState&) override {
    note("enter", p);
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint& p, const CButtonState&) override {
    note("exit", p);
    return kMouseEventHandled;
  }
  // The distance is cut to a whole number for the log, so 2.f reads "wheel2"; the tests use whole
  // distances for that reason.
  bool onWheel(const CPoint& p, const float& distance, const CButtonState&) override {
    note("wheel" + std::to_string(static_cast<int>(distance)), p);
    return wheel;
  }
  // The character is logged as its number: 'x' appears as key120, 'q' as key113.
  int32_t onKeyDown(CKeyCode& key) override {
    log_->push_back(name_ + ":key" + std::to_string(key.character));
    return keyResult;
  }
  void takeFocus() override { log_->push_back(name_ + ":focus"); }
  // Stores what the frame reports as the focus view during the call, which lets a test check that
  // the frame switched its focus before it told the old view. Once that has happened the condition
  // below is false and the frame is not called again.
  void looseFocus() override {
    log_->push_back(name_ + ":unfocus");
    focusAtLooseFocus = getFrame() != nullptr ? getFrame()->getFocusView() : nullptr;
    // The pattern of text fields: while still the focus view, ask the frame to clear it (re-entrant).
    if (getFrame() != nullptr && getFrame()->getFocusView() == this) getFrame()->setFocusView(nullptr);
  }
  // Clearing the dirty state is part of drawing: without it the next idle would draw the view
  // again and the draw counts would be off. A fill with alpha 0 paints nothing, so a probe is
  // invisible unless a test gives it a colour.
  void draw(CDrawContext* context) override {
    ++draws;
    if (fill.alpha != 0) {
      context->setFillColor(fill);
      // size is in the parent's coordinates; the context adds the parent's offset, so a probe at
      // (5, 5) in a container at (5, 5) paints at (10, 10) of the frame.
      context->fillRect(size);
    }
    setDirty(false);
  }

  // The default answer captures the mouse, so moves and the release follow to the same view until
  // a test sets something else.
  CMouseEventResult down = kMouseEventHandled;
  CMouseEventResult moved = kMouseEventHandled;
  bool wheel = true;
  int32_t keyResult = 1;
  int draws = 0;
  CColor fill = kTransparentCColor;
  CButtonState lastButtons = 0;
  // Starts as a pointer that is neither null nor a view, so that "no focus view during looseFocus"
  // can be told from "looseFocus was not called". It is compared, not dereferenced.
  CView* focusAtLooseFocus = reinterpret_cast<CView*>(1);
  std::function<void()> onDown;

 private:
  void note(const std::string& what, const CPoint& p) {
    log_->push_back(name_ + ":" + what + "@" + std::to_string(p.h) + "," + std::to_string(p.v));
  }
  std::string name_;
  Log* log_;
};

// Frame 100 x 100 (headless):
//   a (0,0)-(60,60), b (40,40)-(100,100) above a, container c (0,60)-(50,100) above b holding d
//   (0,0)-(50,40).
struct Scene {
  // Views added later lie above earlier ones. a and b share (40,40)-(60,60), where (50, 50) tests
  // the fall-through, and b and c share (40,60)-(50,100). d is placed in c's coordinates, so the
  // frame point (10, 70) is (10, 10) for it.
  Scene() : frame(CRect(0, 0, 100, 100), nullptr, nullptr), window(HeadlessWindow::of(&frame)) {
    a = new Probe("a", CRect(0, 0, 60, 60), &log);
    b = new Probe("b", CRect(40, 40, 100, 100), &log);
    c = new CViewContainer(CRect(0, 60, 50, 100), &frame);
    d = new Probe("d", CRect(0, 0, 50, 40), &log);
    frame.addView(a);
    frame.addView(b);
    frame.addView(c);
    c->addView(d);
  }
  // Swapping empties the shared log, so a later check sees just what happened since the previous
  // call.
  Log take() {
    Log l;
    l.swap(log);
    return l;
  }
  // Declared before the frame and therefore destroyed after it: a view that is let go with the
  // frame, for instance while it has the focus, can still write its entry.
  Log log;
  CFrame frame;
  HeadlessWindow* window;
  Probe* a;
  Probe* b;
  CViewContainer* c;
  Probe* d;
};

}  // namespace

// Each case gets a fresh scene, changes one thing and presses once. With c hidden, (10, 70) hits
// nothing at all, since a ends at y = 60 and b begins at x = 40, hence the empty log. (60, 10) is
// on a's right edge, which no longer belongs to a.
TEST(GuiRouting, MouseDownGoesToTheTopMostHitViewAndFallsThroughOnNotHandled) {
  struct Case {
    const char* name;
    CPoint at;
    std::function<void(Scene&)> setup;
    Log expected;
  };
  const Case cases[] = {
      {"top view takes it", {50, 50}, [](Scene&) {}, {"b:down@50,50"}},
      {"not handled falls through",
       {50, 50},
       [](Scene& s) { s.b->down = kMouseEventNotHandled; },
       {"b:down@50,50", "a:down@50,50"}},
      {"not implemented falls through",
       {50, 50},
       [](Scene& s) { s.b->down = kMouseEventNotImplemented; },
       {"b:down@50,50", "a:down@50,50"}},
      {"handled without moves stops",
       {50, 50},
       [](Scene& s) { s.b->down = kMouseDownEventHandledButDontNeedMovedOrUpEvents; },
       {"b:down@50,50"}},
      {"invisible view is skipped", {50, 50}, [](Scene& s) { s.b->setVisible(false); }, {"a:down@50,50"}},
      {"mouse-disabled view is skipped",
       {50, 50},
       [](Scene& s) { s.b->setMouseEnabled(false); },
       {"a:down@50,50"}},
      {"empty mouse area is skipped",
       {50, 50},
       [](Scene& s) { s.b->setMouseableArea(CRect()); },
       {"a:down@50,50"}},
      {"child of a container gets local coordinates", {10, 70}, [](Scene&) {}, {"d:down@10,10"}},
      {"hidden container hides its children", {10, 70}, [](Scene& s) { s.c->setVisible(false); }, {}},
      {"right edge is outside", {60, 10}, [](Scene&) {}, {}},
      {"buttons arrive as given", {10, 10}, [](Scene&) {}, {"a:down@10,10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.setup(s);
    s.window->mouseDown(c.at.h, c.at.v, kLButton | kShift | kDoubleClick);
    Log got = s.take();
    // The press also updates the hover, so the view under the pointer may log an enter first; that
    // is tested separately and dropped here.
    std::erase_if(got, [](const std::string& e) { return e.find(":enter") != std::string::npos; });
    EXPECT_EQ(got, c.expected);
    // Where a is the first to receive the press, the modifiers and the double-click flag must have
    // come through unchanged.
    if (!c.expected.empty() && c.expected[0][0] == 'a') {
      EXPECT_EQ(s.a->lastButtons, kLButton | kShift | kDoubleClick);
    }
  }
}

// While a is captured the hover stands still, so its exit comes after the release and at the
// release point. Without a capture the same moves produce an exit and an enter but no move entry,
// and the release reaches nobody.
TEST(GuiRouting, HandledCapturesMovesAndMouseUpWhileOtherResultsDoNot) {
  // Down on a at (10, 10), moves to (90, 90) (over b) and (95, 5) (over nothing), up at (95, 5).
  struct Case {
    const char* name;
    CMouseEventResult down;
    CMouseEventResult moved;
    Log expected;
  };
  const Case cases[] = {
      {"handled captures until mouse-up, the hover follows after it",
       kMouseEventHandled,
       kMouseEventHandled,
       {"a:down@10,10", "a:move@90,90", "a:move@95,5", "a:up@95,5", "a:exit@95,5"}},
      {"a move answered not handled ends the capture",
       kMouseEventHandled,
       kMouseEventNotHandled,
       {"a:down@10,10", "a:move@90,90", "a:exit@90,90", "b:enter@90,90", "b:exit@95,5"}},
      {"handled without moves is not captured",
       kMouseDownEventHandledButDontNeedMovedOrUpEvents,
       kMouseEventHandled,
       {"a:down@10,10", "a:exit@90,90", "b:enter@90,90", "b:exit@95,5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    // Makes a the hovered view beforehand and takes the enter out of the log, so the expected
    // lists begin with the press.
    s.window->mouseMove(10, 10);
    EXPECT_EQ(s.take(), Log{"a:enter@10,10"});
    s.a->down = c.down;
    s.a->moved = c.moved;
    s.window->mouseDown(10, 10);
    s.window->mouseMove(90, 90, kLButton);
    s.window->mouseMove(95, 5, kLButton);
    s.window->mouseUp(95, 5);
    EXPECT_EQ(s.take(), c.expected);
    // An enter for a proves that neither the capture nor the hover is left over from the sequence:
    // a view still counted as hovered would not be entered again.
    s.window->mouseMove(20, 20);
    EXPECT_EQ(s.take(), Log{"a:enter@20,20"});
  }
}

// Moving within one view logs nothing. Both halves of a change carry the same pointer position,
// but in the coordinates of the view concerned: at (10, 70) b gets its exit with 10,70 and d its
// enter with 10,10.
TEST(GuiRouting, HoverEntersAndExitsTheDeepestViewUnderThePointer) {
  Scene s;
  s.window->mouseMove(10, 10);
  s.window->mouseMove(20, 20);
  s.window->mouseMove(50, 50);
  s.window->mouseMove(10, 70);
  EXPECT_EQ(s.take(),
            (Log{"a:enter@10,10", "a:exit@50,50", "b:enter@50,50", "b:exit@10,70", "d:enter@10,10"}));
  EXPECT_EQ(s.frame.getHoverView(), s.d);
  // Leaving the window brings no new position, so the exit repeats the last one, (10, 70), as d
  // sees it.
  s.window->mouseLeave();
  EXPECT_EQ(s.take(), Log{"d:exit@10,10"});
  // A hidden container's children are not hovered; the view below is.
  s.c->setVisible(false);
  s.window->mouseMove(45, 70);
  EXPECT_EQ(s.take(), Log{"b:enter@45,70"});
  // During a drag the hover stays with the captured view until the release.
  s.window->mouseDown(45, 70);
  s.window->mouseMove(10, 10, kLButton);
  EXPECT_EQ(s.take(), (Log{"b:down@45,70", "b:move@10,10"}));
  s.window->mouseUp(10, 10);
  EXPECT_EQ(s.take(), (Log{"b:up@10,10", "b:exit@10,10", "a:enter@10,10"}));
}

// The frame changes its focus view first and calls looseFocus afterwards. A view that asks for the
// focus to be cleared from inside looseFocus therefore finds it already moved, and is told once
// instead of in a loop.
TEST(GuiRouting, FocusIsClearedByAClickOutsideAndLooseFocusCannotRecurse) {
  Scene s;
  s.frame.setFocusView(s.a);
  EXPECT_EQ(s.take(), Log{"a:focus"});
  s.window->click(10, 10);  // inside the focus view: kept
  EXPECT_EQ(s.frame.getFocusView(), s.a);
  s.take();
  s.window->click(80, 80);  // outside: cleared before b sees the click
  Log got = s.take();
  // The click at (80, 80) also moves the hover from a to b; those entries are taken out so that
  // the order of unfocus and press can be checked by index.
  std::erase_if(got, [](const std::string& e) {
    return e.find("enter") != std::string::npos || e.find("exit") != std::string::npos;
  });
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "a:unfocus");
  EXPECT_EQ(got[1], "b:down@80,80");
  // Null rather than the start value shows that looseFocus ran and that the focus was already gone
  // by then.
  EXPECT_EQ(s.a->focusAtLooseFocus, nullptr);
  EXPECT_EQ(std::count(got.begin(), got.end(), "a:unfocus"), 1);
  EXPECT_EQ(s.frame.getFocusView(), nullptr);

  // Moving the focus: the old view already sees the new focus in its looseFocus.
  s.frame.setFocusView(s.a);
  s.frame.setFocusView(s.b);
  EXPECT_EQ(s.take(), (Log{"a:focus", "a:unfocus", "b:focus"}));
  EXPECT_EQ(s.a->focusAtLooseFocus, s.b);
  // A view that is removed loses the focus on the way out.
  s.frame.removeView(s.b);
  EXPECT_EQ(s.take(), Log{"b:unfocus"});
  EXPECT_EQ(s.frame.getFocusView(), nullptr);
}

// The wheel is offered from the top view down until one takes it, and the return value says
// whether one did. Points are made local as for a press: (10, 70) reaches d as (10, 10).
TEST(GuiRouting, WheelGoesToTheViewUnderThePointerAndFallsThrough) {
  struct Case {
    const char* name;
    CPoint at;
    std::function<void(Scene&)> setup;
    CMouseWheelAxis axis;
    bool taken;
    Log expected;
  };
  const Case cases[] = {
      {"top view", {50, 50}, [](Scene&) {}, kMouseWheelAxisY, true, {"b:wheel2@50,50"}},
      {"refused falls to the view below",
       {50, 50},
       [](Scene& s) { s.b->wheel = false; },
       kMouseWheelAxisY,
       true,
       {"b:wheel2@50,50", "a:wheel2@50,50"}},
      {"inside a container, local point",
       {10, 70},
       [](Scene&) {},
       kMouseWheelAxisY,
       true,
       {"d:wheel2@10,10"}},
      {"hidden container", {10, 70}, [](Scene& s) { s.c->setVisible(false); }, kMouseWheelAxisY, false, {}},
      {"horizontal axis is not the vertical handler's", {10, 10}, [](Scene&) {}, kMouseWheelAxisX, false, {}},
      {"nothing under the pointer", {90, 10}, [](Scene&) {}, kMouseWheelAxisY, false, {}},
      {"not while a view holds the mouse",
       {50, 50},
       [](Scene& s) {
         // The press is captured by a, and its entries are removed from the log; the empty list
         // then shows that b, which lies under the pointer, is not offered the wheel.
         s.window->mouseDown(10, 10);
         s.take();
       },
       kMouseWheelAxisY,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    c.setup(s);
    EXPECT_EQ(s.window->wheel(c.at.h, c.at.v, 2.f, 0, c.axis), c.taken);
    EXPECT_EQ(s.take(), c.expected);
  }
}

// A press outside the modal view is swallowed, not passed to the view below. The wheel differs: it
// goes to the modal view even at (90, 90), far outside its rectangle. Keys reach it without a
// focus view being set.
TEST(GuiRouting, ModalViewTakesMouseWheelAndKeysAlone) {
  Scene s;
  auto* modal = new Probe("m", CRect(20, 20, 40, 40), &s.log);
  ASSERT_TRUE(s.frame.setModalView(modal));
  auto* second = new Probe("n", CRect(0, 0, 1, 1), &s.log);
  EXPECT_FALSE(s.frame.setModalView(second));  // one modal view at a time
  // A refused view is not taken over, so the caller still owns it and has to release it.
  second->forget();
  s.take();
  s.window->mouseDown(80, 80);
  s.window->mouseUp(80, 80);
  EXPECT_TRUE(s.take().empty());
  s.window->click(25, 25);
  EXPECT_EQ(s.take(), (Log{"m:enter@25,25", "m:down@25,25", "m:up@25,25"}));
  s.window->wheel(90, 90, 1.f);
  EXPECT_EQ(s.take(), Log{"m:wheel1@90,90"});
  CKeyCode key;
  key.character = 'x';
  EXPECT_EQ(s.window->keyDown(key), 1);
  EXPECT_EQ(s.take(), Log{"m:key120"});
  // Clearing hands the reference back: the view leaves the frame without being released.
  modal->remember();
  ASSERT_TRUE(s.frame.setModalView(nullptr));
  EXPECT_FALSE(s.frame.isChild(modal));
  EXPECT_EQ(modal->getNbReference(), 2);
  modal->forget();
  modal->forget();
  s.window->mouseDown(80, 80);
  // The first entry may be the hover entering b, so the check looks at the last one.
  EXPECT_EQ(s.take().back(), "b:down@80,80");
}

// Without a focus view the key is not taken, which is reported as -1. With one, the frame returns
// that view's own answer; after d's refusal no other probe is asked, as the two entries show.
TEST(GuiRouting, KeysGoToTheFocusViewFirst) {
  Scene s;
  CKeyCode key;
  key.character = 'q';
  EXPECT_EQ(s.window->keyDown(key), -1);
  s.frame.setFocusView(s.d);
  s.take();
  EXPECT_EQ(s.window->keyDown(key), 1);
  s.d->keyResult = -1;
  EXPECT_EQ(s.window->keyDown(key), -1);
  EXPECT_EQ(s.take(), (Log{"d:key113", "d:key113"}));
}

TEST(GuiRouting, RemovingViewsDuringEventsIsSafe) {
  // A captured child removed mid-drag: the container forgets it; the moves and the up go nowhere.
  {
    Scene s;
    s.window->mouseDown(10, 70);
    // The capture is a chain: the frame holds the container and the container holds d. Removing d
    // has to cut the lower link, or the next move would go to a view that has left.
    EXPECT_EQ(s.c->getMouseDownView(), s.d);
    s.c->removeView(s.d);
    EXPECT_EQ(s.c->getMouseDownView(), nullptr);
    s.take();
    s.window->mouseMove(12, 72, kLButton);
    s.window->mouseUp(12, 72);
    EXPECT_TRUE(s.take().empty());
  }
  // A view that removes itself and the view below while handling its own mouse-down.
  {
    Scene s;
    // Not handled sends the search on to the view below, which is the hard case here: by the time
    // b returns, both b and the next candidate a have left the frame. The move, the release and
    // the idle afterwards check that no stale pointer to either remains.
    s.b->down = kMouseEventNotHandled;
    s.b->onDown = [&s] {
      s.frame.removeView(s.a);
      s.frame.removeView(s.b);
    };
    s.window->mouseDown(50, 50);
    // What is left is the container c.
    EXPECT_EQ(s.frame.getNbViews(), 1);
    s.window->mouseMove(51, 51, kLButton);
    s.window->mouseUp(51, 51);
    s.window->idle();
  }
  // The hovered view removed: no exit reaches it later.
  {
    Scene s;
    s.window->mouseMove(10, 10);
    s.frame.removeView(s.a);
    // The hover is dropped with the view and no exit is sent, so the next move starts from no
    // hovered view and logs a single enter.
    EXPECT_EQ(s.frame.getHoverView(), nullptr);
    s.take();
    s.window->mouseMove(90, 90);
    EXPECT_EQ(s.take(), Log{"b:enter@90,90"});
  }
}

namespace {

// Packs a colour the way getPixel returns it, alpha in the top byte. The channels are widened
// before the shift because a uint8_t is promoted to int, where an alpha of 128 or more shifted by
// 24 would reach the sign bit.
uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

}  // namespace

// The draw counts build on each other through the whole test, so a step inserted in between shifts
// the numbers that follow. Newly added views are drawn by the first idle without being marked.
TEST(GuiRedraw, IdleRedrawsOnlyDirtyViewsAndWhatOverlapsThem) {
  Log log;
  CFrame frame(CRect(0, 0, 100, 100), nullptr, nullptr);
  HeadlessWindow* window = HeadlessWindow::of(&frame);
  auto* left = new Probe("l", CRect(0, 0, 30, 30), &log);
  auto* right = new Probe("r", CRect(50, 0, 80, 30), &log);
  auto* over = new Probe("o", CRect(20, 20, 40, 40), &log);  // overlaps the left one only
  frame.addView(left);
  frame.addView(right);
  frame.addView(over);
  window->idle();
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);
  // Throws away the areas shown by the first drawing, so the next calls list the later ones alone.
  window->takePresented();

  window->idle();  // nothing dirty: nothing drawn, nothing shown
  EXPECT_EQ(left->draws + right->draws + over->draws, 3);
  EXPECT_TRUE(window->takePresented().empty());

  right->setDirty();
  window->idle();
  EXPECT_EQ(right->draws, 2);
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(over->draws, 1);
  // The area shown is exactly the dirty view's rectangle, not the whole frame.
  EXPECT_EQ(window->takePresented(), std::vector<CRect>{CRect(50, 0, 80, 30)});

  left->setDirty();
  window->idle();
  EXPECT_EQ(left->draws, 2);
  EXPECT_EQ(over->draws, 2);  // drawn again on top of the redrawn part
  EXPECT_EQ(right->draws, 2);

  // A control is dirty when its value changed since it was last drawn.
  right->setValue(0.25f);
  EXPECT_TRUE(right->isDirty());
  window->idle();
  EXPECT_EQ(right->draws, 3);
  EXPECT_FALSE(right->isDirty());

  // Invisible dirty views wait; hiding repaints the background where the view was.
  right->fill = kWhiteCColor;
  right->setDirty();
  window->idle();
  EXPECT_EQ(frame.getPixel(60, 10), argb(255, 255, 255, 255));
  right->setVisible(false);
  right->setDirty();
  window->idle();
  // Still 4: the fourth drawing was the white one above, and a hidden view is not drawn even when
  // marked dirty. The pixel turns black all the same, because hiding marks the area.
  EXPECT_EQ(right->draws, 4);
  EXPECT_EQ(frame.getPixel(60, 10), argb(255, 0, 0, 0));

  // Moving a view repaints both its old and its new place.
  left->fill = kWhiteCColor;
  left->setDirty();
  window->idle();
  left->setViewSize(CRect(0, 60, 30, 90));
  // The area that takes the mouse is kept apart from the view's rectangle and is moved along with
  // it here.
  left->setMouseableArea(CRect(0, 60, 30, 90));
  window->idle();
  EXPECT_EQ(frame.getPixel(5, 5), argb(255, 0, 0, 0));
  EXPECT_EQ(frame.getPixel(5, 65), argb(255, 255, 255, 255));
}

// A transparent view blends with whatever is on the surface, so the panel has to be painted under
// it before each redraw.
TEST(GuiRedraw, TransparentViewsGetTheirBackgroundFirstAndNeverAccumulate) {
  Log log;
  CFrame frame(CRect(0, 0, 40, 40), nullptr, nullptr);
  HeadlessWindow* window = HeadlessWindow::of(&frame);
  auto* panel = new CViewContainer(CRect(5, 5, 35, 35), &frame);
  panel->setBackgroundColor(MakeCColor(200, 0, 0));
  auto* glass = new Probe("g", CRect(5, 5, 15, 15), &log);  // in the panel: frame (10,10)-(20,20)
  glass->setTransparency(true);
  glass->fill = MakeCColor(0, 0, 255, 128);
  frame.addView(panel);
  panel->addView(glass);
  window->idle();
  // Red 200 under half blue: red (200 * 127 + 127) / 255 = 100, blue (255 * 128 + 127) / 255 = 128.
  const uint32_t expected = argb(255, 100, 0, 128);
  EXPECT_EQ(frame.getPixel(12, 12), expected);
  EXPECT_EQ(frame.getPixel(7, 7), argb(255, 200, 0, 0));
  // Were the glass drawn over its own last result, the second pass would give red (100 * 127 +
  // 127) / 255 = 50 and a stronger blue; an unchanged pixel after three more passes shows that the
  // background was restored each time.
  for (int i = 0; i < 3; ++i) {
    glass->setDirty();
    window->idle();
  }
  EXPECT_EQ(glass->draws, 4);
  EXPECT_EQ(frame.getPixel(12, 12), expected);

  // A bitmap background shows under the transparent view the same way.
  auto* skin = new CBitmap(30, 30);
  for (int i = 0; i < 30 * 30; ++i) {
    uint8_t* p = skin->getBits() + 4 * i;
    // Bytes 1 and 3 are green and alpha. The skin is opaque and covers the 30 x 30 panel, so
    // nothing of the red colour shows through; under the glass, green becomes (90 * 127 + 127) /
    // 255 = 45.
    p[0] = 0, p[1] = 90, p[2] = 0, p[3] = 255;
  }
  panel->setBackground(skin);
  skin->forget();  // the panel keeps its own reference
  EXPECT_EQ(skin->getNbReference(), 1);
  // Setting the background is enough to have the panel drawn again, and the glass on top of it is
  // redrawn as well.
  window->idle();
  EXPECT_EQ(frame.getPixel(7, 7), argb(255, 0, 90, 0));
  EXPECT_EQ(frame.getPixel(12, 12), argb(255, 0, (90 * 127 + 127) / 255, 128));
}

namespace {

// An invalid() override as graphs use it: the kit calls it for every dirty view.
class CountingInvalid : public CView {
 public:
  using CView::CView;
  // The count is all this adds; the base class still does the actual work.
  void invalid() override {
    ++invalids;
    CView::invalid();
  }
  int invalids = 0;
};

// Stands in for the plug-in's editor and keeps begin and end in order. The index it receives is
// the control's tag.
class RecordingEditor : public VSTGUIEditorInterface {
 public:
  void beginEdit(int32_t index) override { events.push_back("begin" + std::to_string(index)); }
  void endEdit(int32_t index) override { events.push_back("end" + std::to_string(index)); }
  std::vector<std::string> events;
};

// The value is written by std::to_string, which gives six decimals: 0.75 is logged as 0.750000.
class RecordingListener : public CControlListener {
 public:
  void valueChanged(CControl* control) override {
    events.push_back("changed" + std::to_string(control->getTag()) + "=" +
                     std::to_string(control->getValue()));
  }
  void controlBeginEdit(CControl*) override { events.push_back("listenerBegin"); }
  void controlEndEdit(CControl*) override { events.push_back("listenerEnd"); }
  std::vector<std::string> events;
};

}  // namespace

// A view that was just added is drawn without going through invalid(), so the count is still 0
// after the first idle. Once marked, it is invalidated by the next idle, one time, and is clean
// afterwards.
TEST(GuiRedraw, DirtyViewsAreInvalidatedThroughTheirOwnInvalid) {
  CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr);
  auto* view = new CountingInvalid(CRect(0, 0, 10, 10));
  frame.addView(view);
  frame.idle();
  EXPECT_EQ(view->invalids, 0);
  view->setDirty(true);
  frame.idle();
  EXPECT_EQ(view->invalids, 1);
  EXPECT_FALSE(view->isDirty());
}

// The reset needs exactly Control and the left button: an added Shift is refused, and a refused
// call opens no gesture.
TEST(GuiControl, EditGesturesReachTheEditorThroughTheFrameAndDefaultsNeedControlLeft) {
  RecordingEditor editor;
  RecordingListener listener;
  CFrame frame(CRect(0, 0, 50, 50), nullptr, &editor);
  auto* control = new CControl(CRect(0, 0, 10, 10), &listener, 42);
  frame.addView(control);
  control->setDefaultValue(0.75f);
  control->setValue(0.1f);

  EXPECT_FALSE(control->checkDefaultValue(kLButton));
  EXPECT_FALSE(control->checkDefaultValue(kControl | kLButton | kShift));
  EXPECT_TRUE(editor.events.empty());
  // Makes 0.1 the settled value, against which the reset to 0.75 then counts as a change and is
  // reported between begin and end.
  control->setDirty(false);
  EXPECT_TRUE(control->checkDefaultValue(kControl | kLButton));
  EXPECT_FLOAT_EQ(control->getValue(), 0.75f);
  EXPECT_EQ(editor.events, (std::vector<std::string>{"begin42", "end42"}));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"listenerBegin", "changed42=0.750000", "listenerEnd"}));

  // A second reset finds the value unchanged and tells the listener nothing new.
  control->setDirty(false);
  listener.events.clear();
  EXPECT_TRUE(control->checkDefaultValue(kControl | kLButton));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"listenerBegin", "listenerEnd"}));

  // Without a frame the gesture only reaches the listener.
  CControl loose(CRect(0, 0, 1, 1), &listener, 7);
  editor.events.clear();
  loose.beginEdit();
  loose.endEdit();
  EXPECT_TRUE(editor.events.empty());

  // bounceValue brings the value back into 0..1: 3 ends at 1 and -2 at 0.
  control->setValue(3.f);
  control->bounceValue();
  EXPECT_FLOAT_EQ(control->getValue(), 1.f);
  control->setValue(-2.f);
  control->bounceValue();
  EXPECT_FLOAT_EQ(control->getValue(), 0.f);
  control->setWheelInc(4.f);
  EXPECT_FLOAT_EQ(control->getWheelInc(), 4.f);
}

// A type name matches for the class itself and for its bases; an empty or null name matches
// nothing. A copy keeps the type and has a reference of its own, so it is released separately from
// the original.
TEST(GuiControl, TypesCopiesAndReferenceCounts) {
  struct Case {
    const char* name;
    std::function<CView*()> make;
    std::vector<const char*> is;
    std::vector<const char*> isNot;
  };
  const Case cases[] = {
      {"view", [] { return new CView(CRect(0, 0, 1, 1)); }, {"CView"}, {"CControl", "CViewContainer", ""}},
      {"control",
       [] { return new CControl(CRect(0, 0, 1, 1)); },
       {"CControl", "CView"},
       {"CViewContainer", "CKnob"}},
      {"container",
       [] { return new CViewContainer(CRect(0, 0, 1, 1), nullptr); },
       {"CViewContainer", "CView"},
       {"CControl", "CFrame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CView* v = c.make();
    for (const char* t : c.is) EXPECT_TRUE(v->isTypeOf(t)) << t;
    for (const char* t : c.isNot) EXPECT_FALSE(v->isTypeOf(t)) << t;
    EXPECT_FALSE(v->isTypeOf(nullptr));
    CView* copy = v->newCopy();
    ASSERT_NE(copy, nullptr);
    for (const char* t : c.is) EXPECT_TRUE(copy->isTypeOf(t)) << t;
    copy->forget();
    v->forget();
  }
  CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
  EXPECT_TRUE(frame.isTypeOf("CFrame"));
  EXPECT_TRUE(frame.isTypeOf("CViewContainer"));
  EXPECT_TRUE(frame.isTypeOf("CView"));
  EXPECT_EQ(frame.getFrame(), &frame);

  // A copy of an attached control is detached, keeps its settings and holds its own background reference.
  auto* skin = new CBitmap(2, 2);
  auto* control = new CControl(CRect(1, 2, 3, 4), nullptr, 9, skin);
  // One reference from creation and one held by the control; the copy below adds a third and gives
  // it back when it goes.
  EXPECT_EQ(skin->getNbReference(), 2);
  control->setValue(0.3f);
  control->setDefaultValue(0.6f);
  frame.addView(control);
  auto* copy = static_cast<CControl*>(control->newCopy());
  EXPECT_FALSE(copy->isAttached());
  EXPECT_EQ(copy->getFrame(), nullptr);
  EXPECT_EQ(copy->getTag(), 9);
  EXPECT_FLOAT_EQ(copy->getValue(), 0.3f);
  EXPECT_FLOAT_EQ(copy->getDefaultValue(), 0.6f);
  EXPECT_EQ(copy->getViewSize(), CRect(1, 2, 3, 4));
  EXPECT_EQ(skin->getNbReference(), 3);
  copy->forget();
  EXPECT_EQ(skin->getNbReference(), 2);

  // A container copy copies its children; removing without forget hands the reference back.
  auto* box = new CViewContainer(CRect(0, 0, 5, 5), &frame);
  box->addView(new CControl(CRect(0, 0, 1, 1), nullptr, 1));
  box->addView(new CControl(CRect(1, 1, 2, 2), nullptr, 2));
  auto* boxCopy = static_cast<CViewContainer*>(box->newCopy());
  EXPECT_EQ(boxCopy->getNbViews(), 2);
  // The children are copied in their order, so index 1 is again the one with tag 2.
  EXPECT_EQ(static_cast<CControl*>(boxCopy->getView(1))->getTag(), 2);
  boxCopy->forget();
  CView* first = box->getView(0);
  // The child now has two references, the container's and this one; the removal with true gives up
  // the container's and leaves 1. The second attempt returns false because the view is no longer a
  // child.
  first->remember();
  EXPECT_TRUE(box->removeView(first, true));
  EXPECT_EQ(first->getNbReference(), 1);
  EXPECT_FALSE(box->removeView(first));
  first->forget();
  box->forget();
  skin->forget();
}

TEST(GuiControl, AttachRemoveAndParentSizeReachTheWholeTree) {
  // Counts a call when the base class accepted it, so a refused second attach or remove does not
  // show up in the numbers.
  struct Tracker : CView {
    using CView::CView;
    bool attached(CView* parent) override {
      const bool r = CView::attached(parent);
      if (r) ++attaches;
      return r;
    }
    bool removed(CView* parent) override {
      const bool r = CView::removed(parent);
      if (r) ++removes;
      return r;
    }
    void parentSizeChanged() override { ++sizeChanges; }
    int attaches = 0, removes = 0, sizeChanges = 0;
  };
  CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
  auto* box = new CViewContainer(CRect(10, 10, 40, 40), &frame);
  auto* inner = new Tracker(CRect(1, 1, 5, 5));
  // Keeps the tracker alive after the box has been removed and released, so that its counters can
  // still be read; the forget at the end is its counterpart.
  inner->remember();
  box->addView(inner);
  EXPECT_EQ(inner->attaches, 0);  // the box itself is not attached yet
  // Attaching the box attaches what it already holds, which is when the inner view gets its frame.
  frame.addView(box);
  EXPECT_EQ(inner->attaches, 1);
  EXPECT_EQ(inner->getFrame(), &frame);
  EXPECT_FALSE(inner->attached(box));  // already attached
  // Local means the coordinates of the parent, not of the view's own corner: (2, 3) plus the box's
  // origin (10, 10) is (12, 13), and inner's (1, 1) is not added.
  CPoint p(2, 3);
  inner->localToFrame(p);
  EXPECT_EQ(p, CPoint(12, 13));
  inner->frameToLocal(p);
  EXPECT_EQ(p, CPoint(2, 3));
  EXPECT_EQ(inner->getFrameRect(), CRect(11, 11, 15, 15));
  // With true the search goes down into containers; with false it stops at the frame's direct
  // children. At (30, 30) the box has no child, so the box itself is the answer. isChild makes the
  // same distinction.
  EXPECT_EQ(frame.getViewAt(CPoint(12, 12), true), inner);
  EXPECT_EQ(frame.getViewAt(CPoint(12, 12), false), box);
  EXPECT_EQ(frame.getViewAt(CPoint(30, 30), true), box);
  EXPECT_TRUE(frame.isChild(inner, true));
  EXPECT_FALSE(frame.isChild(inner, false));

  box->setViewSize(CRect(10, 10, 45, 45));
  EXPECT_EQ(inner->sizeChanges, 1);
  // The frame's new size is passed on through the box, although the box itself keeps its
  // rectangle.
  frame.setSize(80, 60);
  EXPECT_EQ(inner->sizeChanges, 2);
  CRect size;
  frame.getSize(&size);
  EXPECT_EQ(size, CRect(0, 0, 80, 60));

  frame.removeView(box);
  EXPECT_EQ(inner->removes, 1);
  EXPECT_EQ(inner->getFrame(), nullptr);
  EXPECT_EQ(inner->getNbReference(), 1);
  inner->forget();
}

// A frame that is too large ends up with an empty size and a null surface, and adding, idling and
// drawing must cope with that. Its pixels read 0, fully transparent, which tells the missing
// surface from the opaque black 0xFF000000 of a real one.
TEST(GuiControl, FramesTooLargeToHoldHaveNoSurfaceAndStillWork) {
  CFrame frame(CRect(0, 0, 100000, 100000), nullptr, nullptr);
  CRect size;
  frame.getSize(&size);
  EXPECT_TRUE(size.isEmpty());
  EXPECT_EQ(frame.getSurface(), nullptr);
  frame.addView(new CControl(CRect(0, 0, 10, 10)));
  frame.idle();
  frame.drawAll();
  EXPECT_EQ(frame.getPixel(1, 1), 0u);
  // One pixel beyond the limit is refused; a size within it then gives the same frame a surface
  // after all.
  EXPECT_FALSE(frame.setSize(kMaxPictureSide + 1, 10));
  EXPECT_TRUE(frame.setSize(30, 20));
  frame.idle();
  EXPECT_EQ(frame.getPixel(1, 1), 0xFF000000u);
  // Setting the frame's view size resizes its surface too (the origin stays at 0, 0).
  frame.setViewSize(CRect(5, 5, 65, 45));
  frame.getSize(&size);
  EXPECT_EQ(size, CRect(0, 0, 60, 40));
  frame.idle();
  // (59, 39) is the last pixel of the 60 x 40 surface, since the size is 65 - 5 by 45 - 5.
  EXPECT_EQ(frame.getPixel(59, 39), 0xFF000000u);
}

TEST(GuiServices, FakeServicesStandInForCursorDesktopAndClock) {
  FakePlatformServices fake;
  {
    // The fake is in place until this scope ends; the inner braces are there so that the check
    // behind them can see that it is no longer the current one.
    ScopedPlatformServices scope(&fake);
    fake.ticks = 1234;
    EXPECT_EQ(platformServices().getTickCount(), 1234u);
    platformServices().setCursorPos(CPoint(5, 6));
    EXPECT_EQ(platformServices().getCursorPos(), CPoint(5, 6));
    // showCursor returns a running count, not a success flag: hiding takes it from 0 to -1 and
    // showing brings it back to 0, so hides and shows have to be paired.
    EXPECT_EQ(platformServices().showCursor(false), -1);
    EXPECT_FALSE(fake.cursorVisible());
    EXPECT_EQ(platformServices().showCursor(true), 0);
    EXPECT_EQ(platformServices().getDesktopSize(), CPoint(1920, 1080));
    EXPECT_EQ(fake.hides, 1);
    EXPECT_EQ(fake.shows, 1);
  }
  EXPECT_NE(&platformServices(), &fake);
  // The system services count shows and hides the same way.
  EXPECT_EQ(platformServices().showCursor(false), -1);
  EXPECT_EQ(platformServices().showCursor(true), 0);
  platformServices().setCursorPos(CPoint(3, 4));
  const uint32_t t0 = platformServices().getTickCount();
  EXPECT_GE(platformServices().getTickCount() - t0, 0u);
}
