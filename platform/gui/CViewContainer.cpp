/*
 * Keeps child views in a doubly linked list that is drawn from first to last and searched for the
 * mouse from last to first. Drawing, hit testing and input come in with parent coordinates and are
 * shifted by the container's top-left corner before they reach a child, while redraw requests are
 * shifted the other way. A mouse-down that a child fully handles is remembered in mouseDownView,
 * which then steers the moves and the mouse-up. Insertion goes through insertNode and removal
 * through removeView, which keep the links, attachment, capture and references in step.
 */
#include "platform/gui/CViewContainer.h"

#include <cstring>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

namespace VSTGUI {

namespace {

// The children at the moment an event starts, each kept alive for the length of the event, so that a
// handler may add or remove views without breaking the walk.
class ChildSnapshot {
 public:
  explicit ChildSnapshot(const CCView* first) {
    for (const CCView* n = first; n != nullptr; n = n->next) {
      n->view->remember();
      views_.push_back(n->view);
    }
  }
  ~ChildSnapshot() {
    for (CView* v : views_) v->forget();
  }
  // A copy would forget each view a second time without having remembered it.
  ChildSnapshot(const ChildSnapshot&) = delete;
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  const std::vector<CView*>& views() const { return views_; }

 private:
  std::vector<CView*> views_;
};

// The two results that let the view below try. Handled-without-moves counts as taken, so it ends
// the walk in onMouseDown.
bool isNotTaken(CMouseEventResult r) { return r == kMouseEventNotHandled || r == kMouseEventNotImplemented; }

}  // namespace

CViewContainer::CViewContainer(const CRect& rect, CFrame* frame, CBitmap* bitmap) : CView(rect) {
  parentFrame = frame;
  setBackground(bitmap);
}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor(other.backgroundColor), backgroundOffset(other.backgroundOffset) {
  parentFrame = other.parentFrame;
  for (const CCView* n = other.firstNode; n != nullptr; n = n->next)
    if (CView* copy = n->view->newCopy()) addView(copy);
}

CViewContainer::~CViewContainer() { removeAll(true); }

// Links the view in below `before`, or on top when that is null. Ownership passes only on success:
// after false the caller still holds its reference. The isChild test is needed besides isAttached,
// because children of a container that is itself detached are not attached yet.
bool CViewContainer::insertNode(CView* view, CCView* before) {
  if (view == nullptr || view == this || view->isAttached() || isChild(view)) return false;
  auto* node = new CCView{view, nullptr, nullptr};
  if (before == nullptr) {
    node->previous = lastNode;
    if (lastNode != nullptr) lastNode->next = node;
    lastNode = node;
    if (firstNode == nullptr) firstNode = node;
  } else {
    node->next = before;
    node->previous = before->previous;
    if (before->previous != nullptr)
      before->previous->next = node;
    else
      firstNode = node;
    before->previous = node;
  }
  // In a detached container this waits until attached() passes the call on to the children.
  if (attachedFlag) view->attached(this);
  invalidRect(view->getViewSize());
  return true;
}

bool CViewContainer::addView(CView* view) { return insertNode(view, nullptr); }

bool CViewContainer::addView(CView* view, const CRect& area, bool enabled) {
  if (!insertNode(view, nullptr)) return false;
  view->setMouseableArea(area);
  view->setMouseEnabled(enabled);
  return true;
}

bool CViewContainer::addView(CView* view, CView* before) {
  CCView* node = firstNode;
  while (node != nullptr && node->view != before) node = node->next;
  return insertNode(view, node);
}

// With withForget false the container's reference goes back to the caller instead of being
// dropped.
bool CViewContainer::removeView(CView* view, bool withForget) {
  CCView* node = firstNode;
  while (node != nullptr && node->view != view) node = node->next;
  if (node == nullptr) return false;
  // The frame lets go of focus, hover and modal state inside the view while it is still attached.
  if (attachedFlag && parentFrame != nullptr) parentFrame->onViewRemoved(view);
  if (mouseDownView == view) mouseDownView = nullptr;
  if (node->previous != nullptr)
    node->previous->next = node->next;
  else
    firstNode = node->next;
  if (node->next != nullptr)
    node->next->previous = node->previous;
  else
    lastNode = node->previous;
  delete node;
  // The rectangle has to be read before forget(), which may destroy the view.
  invalidRect(view->getViewSize());
  if (view->isAttached()) view->removed(this);
  if (withForget) view->forget();
  return true;
}

bool CViewContainer::removeAll(bool withForget) {
  while (lastNode != nullptr) removeView(lastNode->view, withForget);
  mouseDownView = nullptr;
  return true;
}

bool CViewContainer::isChild(CView* view, bool deep) const {
  for (const CCView* n = firstNode; n != nullptr; n = n->next) {
    if (n->view == view) return true;
    if (deep)
      if (auto* c = dynamic_cast<const CViewContainer*>(n->view); c != nullptr && c->isChild(view, true))
        return true;
  }
  return false;
}

int32_t CViewContainer::getNbViews() const {
  int32_t count = 0;
  for (const CCView* n = firstNode; n != nullptr; n = n->next) ++count;
  return count;
}

CView* CViewContainer::getView(int32_t index) const {
  if (index < 0) return nullptr;
  for (const CCView* n = firstNode; n != nullptr; n = n->next, --index)
    if (index == 0) return n->view;
  return nullptr;
}

// Unlike onMouseDown, this also finds children whose mouse is disabled. With the container's
// corner at (10, 20), the point (15, 30) is tested as (5, 10). A child container that holds the
// point but has no matching child of its own is itself the answer.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
  const CPoint local(where.h - size.left, where.v - size.top);
  for (const CCView* n = lastNode; n != nullptr; n = n->previous) {
    CView* v = n->view;
    if (!v->isVisible() || !v->hitTest(local)) continue;
    if (deep)
      if (auto* c = dynamic_cast<CViewContainer*>(v))
        if (CView* inner = c->getViewAt(local, true)) return inner;
    return v;
  }
  return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color) {
  backgroundColor = color;
  setDirty(true);
}

// The clip keeps the work to the part being refreshed, although the bitmap or colour is laid out
// over the whole container.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
  const CRect whole(0, 0, size.width(), size.height());
  context->pushClipRect(updateRect);
  if (background != nullptr) {
    background->draw(context, whole, backgroundOffset);
  } else if (!transparencyEnabled) {
    const CColor saved = context->getFillColor();
    context->setFillColor(backgroundColor);
    context->fillRect(whole);
    context->setFillColor(saved);
  }
  context->popClipRect();
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, size); }

// The clip is pushed in parent coordinates before the offset moves, and popped after the offset is
// restored. For a container at (10, 10, 110, 60) and an update of (0, 0, 50, 50), the area is (10,
// 10, 50, 50) and the local part (0, 0, 40, 40). A child is drawn only where it overlaps that
// part.
void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  CRect area = updateRect;
  area.bound(size);
  if (area.isEmpty()) return;
  context->pushClipRect(area);
  const CPoint saved = context->getOffset();
  context->setOffset(CPoint(saved.h + size.left, saved.v + size.top));
  CRect local = area;
  local.offset(-size.left, -size.top);
  drawBackgroundRect(context, local);
  for (CCView* n = firstNode; n != nullptr;) {
    CCView* next = n->next;
    CView* v = n->view;
    CRect part = v->getViewSize();
    part.bound(local);
    if (v->isVisible() && !part.isEmpty()) {
      context->pushClipRect(part);
      v->drawRect(context, part);
      context->popClipRect();
    }
    n = next;
  }
  context->setOffset(saved);
  context->popClipRect();
  // The qualified call clears just the container's own flag, and children keep theirs.
  CView::setDirty(false);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
  const CPoint local(where.h - size.left, where.v - size.top);
  ChildSnapshot children(firstNode);
  const auto& views = children.views();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CView* v = *it;
    // An earlier handler may have removed this child. The snapshot keeps it alive, but it must no
    // longer get events.
    if (!isChild(v) || !v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    // Each child gets a fresh copy, since a handler can change the point it is given.
    CPoint p = local;
    const CMouseEventResult result = v->onMouseDown(p, buttons);
    if (isNotTaken(result)) continue;
    // Only a full "handled" captures, and only if the handler did not remove the view from this
    // container.
    if (result == kMouseEventHandled && isChild(v)) mouseDownView = v;
    return result;
  }
  return kMouseEventNotHandled;
}

// No hit test is made, so a drag that ends outside the child still reaches it. The capture is
// cleared before the call, and the extra reference keeps the child alive even if its handler
// removes it.
CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
  CView* v = mouseDownView;
  if (v == nullptr) return kMouseEventNotHandled;
  mouseDownView = nullptr;
  v->remember();
  CPoint p(where.h - size.left, where.v - size.top);
  const CMouseEventResult result = v->onMouseUp(p, buttons);
  v->forget();
  return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  CView* v = mouseDownView;
  if (v == nullptr) return kMouseEventNotHandled;
  v->remember();
  CPoint p(where.h - size.left, where.v - size.top);
  const CMouseEventResult result = v->onMouseMoved(p, buttons);
  // A child that declines a move loses the capture, unless the handler has already changed it to
  // another view.
  if (isNotTaken(result) && mouseDownView == v) mouseDownView = nullptr;
  v->forget();
  return result;
}

// The plain form goes to the axis form, the reverse of CView. That cannot loop, because the axis
// form below calls only the children.
bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons) {
  const CPoint local(where.h - size.left, where.v - size.top);
  ChildSnapshot children(firstNode);
  const auto& views = children.views();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CView* v = *it;
    if (!isChild(v) || !v->isVisible() || !v->getMouseEnabled() || !v->hitTest(local, buttons)) continue;
    if (v->onWheel(local, axis, distance, buttons)) return true;
  }
  return false;
}

bool CViewContainer::isDirty() const {
  if (CView::isDirty()) return true;
  for (const CCView* n = firstNode; n != nullptr; n = n->next)
    if (n->view->isVisible() && n->view->isDirty()) return true;
  return false;
}

// Clears only the own flag, then asks for the full rectangle, which is already in parent
// coordinates.
void CViewContainer::invalid() {
  CView::setDirty(false);
  invalidateInParent(size);
}

// With the container at (10, 20, 110, 70), a request for (90, 40, 120, 60) becomes (100, 60, 130,
// 80) and is cut to (100, 60, 110, 70). A request wholly outside the container is dropped.
void CViewContainer::invalidRect(const CRect& rect) {
  CRect r = rect;
  r.offset(size.left, size.top);
  r.bound(size);
  if (!r.isEmpty()) invalidateInParent(r);
}

// The children are not moved here. They are told after the new size is set, so they can read it
// from the container.
void CViewContainer::setViewSize(const CRect& rect, bool invalidate) {
  CView::setViewSize(rect, invalidate);
  for (CCView* n = firstNode; n != nullptr; n = n->next) n->view->parentSizeChanged();
}

void CViewContainer::parentSizeChanged() {
  for (CCView* n = firstNode; n != nullptr; n = n->next) n->view->parentSizeChanged();
}

bool CViewContainer::attached(CView* parent) {
  if (!CView::attached(parent)) return false;
  for (CCView* n = firstNode; n != nullptr; n = n->next) n->view->attached(this);
  return true;
}

// The children go first, while the container still has its parent and frame.
bool CViewContainer::removed(CView* parent) {
  if (!attachedFlag) return false;
  for (CCView* n = firstNode; n != nullptr; n = n->next) n->view->removed(this);
  mouseDownView = nullptr;
  return CView::removed(parent);
}

bool CViewContainer::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CViewContainer") == 0) || CView::isTypeOf(type);
}

CView* CViewContainer::newCopy() const { return new CViewContainer(*this); }

void CViewContainer::invalidateDirtyViews() {
  for (CCView* n = firstNode; n != nullptr;) {
    CCView* next = n->next;
    CView* v = n->view;
    if (v->isVisible()) {
      if (auto* c = dynamic_cast<CViewContainer*>(v)) {
        // The qualified call tests the container's own flag. The virtual isDirty() also answers
        // for children, so one dirty child would repaint the whole container.
        if (c->CView::isDirty()) c->invalid();
        c->invalidateDirtyViews();
      } else if (v->isDirty()) {
        v->invalid();
      }
    }
    n = next;
  }
}

}  // namespace VSTGUI
