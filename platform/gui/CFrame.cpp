/*
 * Runs the top-level view: it routes window input to child views and paints changed areas into its
 * own pixel surface. The platform entry points record the mouse state, pass events to the handlers
 * and refresh the hover view unless a view holds the mouse. Focus, modal and hover views are plain
 * pointers shared by these paths, so onViewRemoved must clear them when a view leaves. Changes
 * collect as rectangles in invalidRects_, which idle draws and presents. Handlers can change this
 * state while they run, so it is updated before a callback and read again afterwards.
 */
#include "platform/gui/CFrame.h"

#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/FrameWindows.h"
#include "platform/gui/MouseHook.h"

namespace VSTGUI {

namespace {

// A view counts as inside itself. A null view or a null ancestor gives false, so callers can pass
// unset pointers.
bool isInside(const CView* view, const CView* ancestor) {
  for (const CView* v = view; v != nullptr; v = v->getParentView())
    if (v == ancestor) return true;
  return false;
}

// The deepest view under a point (in the container's own coordinates) that would take the mouse; a
// container without such a child is the target itself.
CView* hoverIn(const CViewContainer* container, const CPoint& local, CButtonState buttons) {
  // The search runs from the last child backwards, so where siblings overlap the later one wins.
  const CCView* last = container->getFirstChildNode();
  while (last != nullptr && last->next != nullptr) last = last->next;
  for (const CCView* n = last; n != nullptr; n = n->previous) {
    CView* v = n->view;
    if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    if (auto* c = dynamic_cast<const CViewContainer*>(v)) {
      // Children are tested in their container's coordinates: a point at 50 in a container whose
      // left is 30 becomes 20.
      const CPoint inner(local.h - v->getViewSize().left, local.v - v->getViewSize().top);
      if (CView* deeper = hoverIn(c, inner, buttons)) return deeper;
    }
    return v;
  }
  return nullptr;
}

}  // namespace

CFrame::CFrame(const CRect& rect, void* systemWindow, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, rect.width(), rect.height()), nullptr),
      editor_(editor),
      systemWindow_(systemWindow) {
  // The frame is the root, so it is its own parent frame and counts as attached before any child
  // is added.
  parentFrame = this;
  attachedFlag = true;
  // A frame too large to hold is kept at no size at all rather than half-allocated.
  if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxPictureSide ||
      size.height() > kMaxPictureSide)
    size = CRect();
  mouseableArea = size;
  surface_.assign(std::size_t(size.width()) * size.height() * 4, 0);
  // The window is created after size and surface are set, because it receives this frame and may
  // use both.
  window_ = createPlatformWindow(this, static_cast<const PlatformParent*>(systemWindow));
  windowHandle_ = window_->handle();
  reportFrameWindowCreated(*this, windowHandle_);
  // Marks the whole frame dirty, so the first idle paints all of it.
  CView::setDirty(true);
}

CFrame::~CFrame() {
  // First of all: nothing may route input to a frame that is going away.
  reportFrameWindowDestroying(*this, windowHandle_);
  // Focus and modal view are released while the children still exist, because looseFocus is called
  // on the focus view. Taking the modal view out first also keeps it away from removeAll(true).
  // The window goes last, so it is still there for whatever these steps trigger.
  setFocusView(nullptr);
  if (modalView_ != nullptr) setModalView(nullptr);
  removeAll(true);
  window_.reset();
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
  CView* modal = modalView_;
  const bool modalHit =
      modal != nullptr && modal->isVisible() && modal->getMouseEnabled() && modal->hitTest(where, buttons);
  // A modal view opened by the focus view (a menu's pop-up) is part of it: a click there is the modal
  // view's to handle, and must not close what it belongs to first.
  const bool onFocusOwnModal = modalHit && !isInside(focusView_, modal);
  if (focusView_ != nullptr && !onFocusOwnModal && !focusView_->getFrameRect().pointInside(where))
    setFocusView(nullptr);
  // Read again because losing focus can run code that closes or replaces the modal view.
  modal = modalView_;
  if (modal != nullptr) {
    // While a modal view is open, a press outside it goes nowhere, so views behind it cannot
    // react.
    if (!modal->isVisible() || !modal->getMouseEnabled() || !modal->hitTest(where, buttons))
      return kMouseEventNotHandled;
    CPoint p = where;
    const CMouseEventResult result = modal->onMouseDown(p, buttons);
    // The modal view captures the mouse only if it is still the modal one; its handler may have
    // closed it, and mouseDownView would then point to a removed view.
    if (result == kMouseEventHandled && modalView_ == modal) mouseDownView = modal;
    return result;
  }
  return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const CButtonState& buttons) {
  return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  // Without a view holding the mouse, an open modal view follows the pointer (a pop-up's highlight).
  if (!captureActive() && modalView_ != nullptr) {
    CView* modal = modalView_;
    if (!modal->isVisible() || !modal->getMouseEnabled() || !modal->hitTest(where, buttons))
      return kMouseEventNotHandled;
    // The extra reference keeps the view alive until its handler returns, even if the handler
    // closes it.
    modal->remember();
    CPoint p = where;
    const CMouseEventResult result = modal->onMouseMoved(p, buttons);
    modal->forget();
    return result;
  }
  return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons) {
  // While a view holds the mouse (a drag), the wheel is not delivered.
  if (captureActive()) return false;
  // An open modal view gets the wheel wherever the pointer is, with no hit test.
  if (modalView_ != nullptr) return modalView_->onWheel(where, axis, distance, buttons);
  return CViewContainer::onWheel(where, axis, distance, buttons);
}

// The focus view is asked first, and -1 means it did not use the key. The modal view is asked
// next, and -1 from here tells the caller that nobody used it.
int32_t CFrame::onKeyDown(CKeyCode& key) {
  if (focusView_ != nullptr) {
    const int32_t result = focusView_->onKeyDown(key);
    if (result != -1) return result;
  }
  if (modalView_ != nullptr) return modalView_->onKeyDown(key);
  return -1;
}

int32_t CFrame::onKeyUp(CKeyCode& key) {
  if (focusView_ != nullptr) {
    const int32_t result = focusView_->onKeyUp(key);
    if (result != -1) return result;
  }
  if (modalView_ != nullptr) return modalView_->onKeyUp(key);
  return -1;
}

bool CFrame::captureActive() const { return mouseDownView != nullptr; }

// With a modal view open the result is that view, something inside it or null, so views behind it
// do not light up.
CView* CFrame::findHoverTarget(const CPoint& where) const {
  if (modalView_ != nullptr) {
    CView* modal = modalView_;
    if (!modal->isVisible() || !modal->getMouseEnabled() || !modal->hitTest(where, mouseButtons_))
      return nullptr;
    if (auto* c = dynamic_cast<const CViewContainer*>(modal)) {
      const CPoint inner(where.h - modal->getViewSize().left, where.v - modal->getViewSize().top);
      if (CView* deeper = hoverIn(c, inner, mouseButtons_)) return deeper;
    }
    return modal;
  }
  return hoverIn(this, where, mouseButtons_);
}

void CFrame::updateHover(const CPoint& where, CButtonState buttons) {
  CView* target = findHoverTarget(where);
  if (target == hoverView_) return;
  CView* old = hoverView_;
  // Stored before the callbacks, so that a nested call sees the new target and does not send the
  // exit twice.
  hoverView_ = target;
  if (old != nullptr) {
    old->remember();
    CPoint p = where;
    old->frameToLocal(p);
    old->onMouseExited(p, buttons);
    old->forget();
  }
  // The exit handler may have removed the target or moved the hover on; the entry is sent only if
  // the target is still current.
  if (target != nullptr && hoverView_ == target) {
    target->remember();
    CPoint p = where;
    target->frameToLocal(p);
    target->onMouseEntered(p, buttons);
    target->forget();
  }
}

CMouseEventResult CFrame::platformMouseDown(const CPoint& where, CButtonState buttons) {
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  // Hover is brought up to date before the press, so a view is entered before it is clicked. Moves
  // and releases do it afterwards, when a finished drag no longer blocks it.
  if (!captureActive()) updateHover(where, buttons);
  CPoint p = where;
  return onMouseDown(p, buttons);
}

CMouseEventResult CFrame::platformMouseMoved(const CPoint& where, CButtonState buttons) {
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  CPoint p = where;
  const CMouseEventResult result = onMouseMoved(p, buttons);
  if (!captureActive()) updateHover(where, buttons);
  return result;
}

CMouseEventResult CFrame::platformMouseUp(const CPoint& where, CButtonState buttons) {
  mouseLocation_ = where;
  mouseButtons_ = buttons;
  CPoint p = where;
  const CMouseEventResult result = onMouseUp(p, buttons);
  // The released buttons and the double-click flag are cleared while the other bits, such as
  // modifiers, stay for later hover tests.
  mouseButtons_ = buttons & ~(kLButton | kMButton | kRButton | kDoubleClick);
  if (!captureActive()) updateHover(where, mouseButtons_);
  return result;
}

bool CFrame::platformWheel(const CPoint& where, CMouseWheelAxis axis, float distance, CButtonState buttons) {
  mouseLocation_ = where;
  return onWheel(where, axis, distance, buttons);
}

bool CFrame::platformWheelMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kWindowMessageMouseWheel && message != kWindowMessageMouseHWheel) return false;
  const int32_t steps = wheelStepsOf(wheelDeltaOf(wParam));
  // A delta that amounts to no step is reported as not handled.
  if (steps == 0) return false;
  CPoint where = unpackScreenPoint(lParam);
  // The message carries a screen position, so the window's origin is subtracted: (500, 300) with
  // origin (400, 250) becomes (100, 50).
  const CPoint origin = window_ != nullptr ? window_->screenOrigin() : CPoint();
  where.offset(-origin.h, -origin.v);
  const CMouseWheelAxis axis = message == kWindowMessageMouseWheel ? kMouseWheelAxisY : kMouseWheelAxisX;
  return platformWheel(where, axis, float(steps), keyboardModifiers());
}

void CFrame::platformActivate(bool active) { reportFrameWindowActivated(*this, windowHandle_, active); }

void CFrame::platformMouseExited() {
  // During a drag the hover view is kept, since the view holding the mouse still receives the
  // moves.
  if (captureActive() || hoverView_ == nullptr) return;
  CView* old = hoverView_;
  hoverView_ = nullptr;
  old->remember();
  // Leaving the window supplies no position, so the last known one is used.
  CPoint p = mouseLocation_;
  old->frameToLocal(p);
  old->onMouseExited(p, mouseButtons_);
  old->forget();
}

int32_t CFrame::platformKeyDown(const CKeyCode& key) {
  CKeyCode k = key;
  return onKeyDown(k);
}

int32_t CFrame::platformKeyUp(const CKeyCode& key) {
  CKeyCode k = key;
  return onKeyUp(k);
}

void CFrame::beginEdit(int32_t index) {
  if (editor_ != nullptr) editor_->beginEdit(index);
}

void CFrame::endEdit(int32_t index) {
  if (editor_ != nullptr) editor_->endEdit(index);
}

bool CFrame::setFocusView(CView* view) {
  if (view == focusView_) return true;
  CView* old = focusView_;
  // The new focus is stored before the old view is told, so looseFocus may itself change the
  // focus. takeFocus is then called only if that did not happen.
  focusView_ = view;
  if (old != nullptr) old->looseFocus();
  if (view != nullptr && focusView_ == view) view->takeFocus();
  return true;
}

bool CFrame::setModalView(CView* view) {
  // Modal views do not stack: a second one is refused until the first is closed with null.
  if (view != nullptr && modalView_ != nullptr) return false;
  if (modalView_ != nullptr) {
    CView* old = modalView_;
    // Cleared before the removal, so that onViewRemoved no longer finds it as the modal view.
    modalView_ = nullptr;
    removeView(old, false);
  }
  if (view != nullptr) {
    if (!addView(view)) return false;
    modalView_ = view;
  }
  return true;
}

bool CFrame::setSize(CCoord width, CCoord height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  if (width == size.width() && height == size.height()) return true;
  size = CRect(0, 0, width, height);
  mouseableArea = size;
  surface_.assign(std::size_t(width) * height * 4, 0);
  if (window_ != nullptr) window_->setSize(width, height);
  // Pending rectangles belong to the old size and are dropped. The full repaint is requested last,
  // after the children have adapted.
  invalidRects_.clear();
  for (CCView* n = firstNode; n != nullptr; n = n->next) n->view->parentSizeChanged();
  invalid();
  return true;
}

void CFrame::setViewSize(const CRect& rect, bool) { setSize(rect.width(), rect.height()); }

bool CFrame::getSize(CRect* rect) const {
  if (rect == nullptr) return false;
  *rect = size;
  return true;
}

void CFrame::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.bound(size);
  if (r.isEmpty()) return;
  // Overlapping requests are merged so that no pixel is painted twice in one idle.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = invalidRects_.begin(); it != invalidRects_.end(); ++it)
      if (it->rectOverlap(r)) {
        r.unite(*it);
        invalidRects_.erase(it);
        merged = true;
        break;
      }
  }
  invalidRects_.push_back(r);
}

void CFrame::invalid() {
  // The whole frame is about to be queued, so the flag is cleared; otherwise the next idle would
  // queue it again.
  CView::setDirty(false);
  invalidRect(size);
}

void CFrame::setDirty(bool state) { CView::setDirty(state); }

void CFrame::drawRegion(const CRect& rect) {
  // A frame of no size has no pixels to draw into.
  if (surface_.empty()) return;
  CDrawContext context(surface_.data(), size.width(), size.height(), getSurfaceStride());
  context.setClipRect(rect);
  drawRect(&context, rect);
}

void CFrame::idle() {
  // Events pumped below can call idle again; the guard turns such a call into a no-op.
  if (insideIdle_) return;
  insideIdle_ = true;
  // Events come before painting, so the changes they cause appear in this same pass.
  if (window_ != nullptr) window_->pumpEvents();
  if (CView::isDirty()) invalid();
  invalidateDirtyViews();
  std::vector<CRect> rects;
  // The list is taken over before drawing, so that requests made by drawing code wait for the next
  // idle and do not disturb this loop.
  rects.swap(invalidRects_);
  for (const CRect& r : rects) {
    drawRegion(r);
    if (window_ != nullptr) window_->present(r);
  }
  if (!rects.empty() && window_ != nullptr) window_->frameDrawn();
  insideIdle_ = false;
}

// Lifts the guard for one pass, so code that waits inside an idle can still receive events and
// repaint. The former value is put back, which keeps the outer idle protected.
void CFrame::nestedIdle() {
  const bool outer = insideIdle_;
  insideIdle_ = false;
  idle();
  insideIdle_ = outer;
}

void CFrame::drawAll() {
  // Dirty views are collected first and their rectangles then thrown away, since the whole frame
  // is drawn at once.
  invalidateDirtyViews();
  invalidRects_.clear();
  CView::setDirty(false);
  drawRegion(size);
  if (window_ != nullptr) {
    window_->present(size);
    window_->frameDrawn();
  }
}

uint32_t CFrame::getPixel(CCoord x, CCoord y) const {
  // The check also covers a frame of no size, whose surface is empty.
  if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) return 0;
  const uint8_t* p = surface_.data() + std::size_t(y) * getSurfaceStride() + 4 * std::size_t(x);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

bool CFrame::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CFrame") == 0) || CViewContainer::isTypeOf(type);
}

// Removing a container also drops references to views nested in it. Focus goes through
// setFocusView so that the view hears of the loss, while hover and modal are just cleared without
// a callback.
void CFrame::onViewRemoved(CView* view) {
  if (isInside(hoverView_, view)) hoverView_ = nullptr;
  if (isInside(modalView_, view)) modalView_ = nullptr;
  if (isInside(focusView_, view)) setFocusView(nullptr);
}

}  // namespace VSTGUI
