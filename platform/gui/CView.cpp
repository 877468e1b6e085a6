/*
 * Supplies the default behaviour of a view: its rectangle, a counted background bitmap, a dirty
 * flag and its links to parent and frame. attached and removed set and clear those links, which
 * repaint requests and coordinate conversion then follow upwards. Input handlers decline by
 * default, so a derived view overrides just what it handles.
 */
#include "platform/gui/CView.h"

#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

namespace VSTGUI {

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect) {}

// The parent links and the attached flag are not taken from the original, so a copy has to be
// attached on its own.
CView::CView(const CView& other)
    : CReferenceCounter(other),
      size(other.size),
      mouseableArea(other.mouseableArea),
      background(other.background),
      dirty(other.dirty),
      mouseEnabled(other.mouseEnabled),
      transparencyEnabled(other.transparencyEnabled),
      visible(other.visible) {
  // Both views now share the bitmap and each destructor gives up one reference, so the copy needs
  // its own.
  if (background != nullptr) background->remember();
}

CView::~CView() {
  if (background != nullptr) background->forget();
}

void CView::draw(CDrawContext* context) {
  if (background != nullptr) background->draw(context, size);
  setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const CButtonState& buttons) {
  // Only the vertical axis reaches the simpler overload, so a view overriding that one never sees
  // horizontal scrolling as vertical.
  return axis == kMouseWheelAxisY ? onWheel(where, distance, buttons) : false;
}

int32_t CView::onKeyDown(CKeyCode&) { return -1; }
int32_t CView::onKeyUp(CKeyCode&) { return -1; }

void CView::setDirty(bool state) { dirty = state; }
bool CView::isDirty() const { return dirty; }

void CView::invalid() {
  // The repaint is requested directly on the next line, so the pending mark is dropped.
  setDirty(false);
  invalidRect(size);
}

void CView::invalidRect(const CRect& rect) { invalidateInParent(rect); }

void CView::invalidateInParent(const CRect& rect) const {
  // Without a parent the request is simply dropped. Going through the virtual invalidRect lets
  // each ancestor handle it in its own way.
  if (attachedFlag && parentView != nullptr) parentView->invalidRect(rect);
}

void CView::setViewSize(const CRect& rect, bool invalidate) {
  const CRect old = size;
  size = rect;
  if (invalidate) {
    // The place the view leaves must be repainted as well as the one it takes.
    if (old != rect) invalidateInParent(old);
    setDirty(true);
  }
}

// Hits are tested against mouseableArea, which setViewSize does not move along with size.
bool CView::hitTest(const CPoint& where, const CButtonState&) { return mouseableArea.pointInside(where); }

void CView::setVisible(bool state) {
  if (visible == state) return;
  visible = state;
  // Needed for hiding too: the parent has to repaint what lies beneath, since the view no longer
  // covers it.
  invalidateInParent(size);
  if (state) setDirty(true);
}

bool CView::attached(CView* parent) {
  // A view has one parent at a time; moving it requires removed first. The frame is read from the
  // parent once, at this moment.
  if (attachedFlag || parent == nullptr) return false;
  parentView = parent;
  parentFrame = parent->getFrame();
  attachedFlag = true;
  return true;
}

bool CView::removed(CView*) {
  if (!attachedFlag) return false;
  parentView = nullptr;
  parentFrame = nullptr;
  attachedFlag = false;
  return true;
}

VSTGUIEditorInterface* CView::getEditor() const {
  return parentFrame != nullptr ? parentFrame->getEditor() : nullptr;
}

CPoint& CView::localToFrame(CPoint& point) const {
  // Starts at the parent because size is already in the parent's coordinates. A point (5, 5) in a
  // parent placed at (10, 20) becomes (15, 25), plus the offsets of further ancestors. The
  // caller's point is changed in place.
  for (const CView* a = parentView; a != nullptr; a = a->parentView) point.offset(a->size.left, a->size.top);
  return point;
}

CPoint& CView::frameToLocal(CPoint& point) const {
  for (const CView* a = parentView; a != nullptr; a = a->parentView)
    point.offset(-a->size.left, -a->size.top);
  return point;
}

CRect CView::getFrameRect() const {
  CPoint origin = size.getTopLeft();
  localToFrame(origin);
  return CRect(origin, size.getSize());
}

void CView::setBackground(CBitmap* bitmap) {
  if (bitmap == background) return;
  // The new bitmap is held before the old one is released; the reference is kept until the next
  // change or the destructor.
  if (bitmap != nullptr) bitmap->remember();
  if (background != nullptr) background->forget();
  background = bitmap;
  setDirty(true);
}

bool CView::isTypeOf(const char* type) const { return type != nullptr && std::strcmp(type, "CView") == 0; }

CView* CView::newCopy() const { return new CView(*this); }

}  // namespace VSTGUI
