/*
 * Lets the editor treat pages as kit controls, and provides containers that can be hidden or show
 * a copy of their backdrop. The wrapper passes calls through to a page it does not own. In
 * CGViewContainer one hidden flag gates drawing, mouse, wheel and hit testing before the kit's
 * code runs. A press goes through the kit, which remembers the child that took it; moves and the
 * release then go straight to that child. nCGViewContainer fills its own bitmap on attachment,
 * before its children attach.
 */
#include "ui/framework/Containers.h"

#include <cstring>

#include "platform/gui/CBitmap.h"

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CDrawContext;
using VSTGUI::CFrame;
using VSTGUI::CMouseEventResult;
using VSTGUI::CMouseWheelAxis;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;
using VSTGUI::CViewContainer;

// iControlWrapper

iControlWrapper::iControlWrapper(iControl* wrapped)
    : CControl(wrapped != nullptr ? wrapped->getViewSize() : CRect(), nullptr, 0, nullptr),
      wrapped(wrapped) {}

void iControlWrapper::setDirty(bool state) {
  if (wrapped != nullptr) wrapped->setDirty(state);
}

void iControlWrapper::setMouseableArea(const CRect& rect) {
  if (wrapped != nullptr) wrapped->setMouseableArea(rect);
}

// The kit base is not called, so the wrapper's own rectangle keeps its construction size while the
// page receives the new one.
void iControlWrapper::setViewSize(const CRect& rect, bool invalidate) {
  if (wrapped != nullptr) wrapped->setViewSize(rect, invalidate);
}

void iControlWrapper::setBackground(CBitmap* bitmap) {
  if (wrapped != nullptr) wrapped->setBackground(bitmap);
}

bool iControlWrapper::isTypeOf(const char* type) const {
  if (type == nullptr) return false;
  return std::strcmp(type, "iControlWrapper") == 0 || std::strcmp(type, "CControl") == 0 ||
         std::strcmp(type, "CView") == 0;
}

// The copy points at the same page, so the page must outlive both wrappers.
CView* iControlWrapper::newCopy() const { return new iControlWrapper(wrapped); }

void iControlWrapper::setValue(float v) {
  if (wrapped != nullptr) wrapped->setValue(v);
}

float iControlWrapper::getValue() const { return wrapped != nullptr ? wrapped->getValue() : 0.f; }

// The base was built with tag 0; the page's own tag is what callers get here. Without a page the
// answer is 0.
int32_t iControlWrapper::getTag() const { return wrapped != nullptr ? wrapped->getTag() : 0; }

// CGViewContainer

CGViewContainer::CGViewContainer(const CRect& size, CFrame* frame, CBitmap* background, bool hide)
    : CViewContainer(size, frame, background), hidden(hide) {
  visible = !hidden;
}

CGViewContainer::~CGViewContainer() { removeAll(true); }

void CGViewContainer::setHidden(bool state) {
  hidden = state;
  setVisible(!hidden);
  setDirty(true);
}

void CGViewContainer::draw(CDrawContext* context) {
  if (hidden) return;
  // Passes the whole container as the update area, straight to the kit's drawRect.
  CViewContainer::drawRect(context, size);
}

void CGViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (hidden) return;
  CViewContainer::drawRect(context, updateRect);
}

CMouseEventResult CGViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (hidden) return VSTGUI::kMouseEventNotHandled;
  return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (hidden) return VSTGUI::kMouseEventNotHandled;
  return forwardMouseUp(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (hidden) return VSTGUI::kMouseEventNotHandled;
  return forwardMouseMoved(where, buttons);
}

CMouseEventResult CGViewContainer::forwardMouseUp(CPoint& where, const CButtonState& buttons) {
  CView* child = getMouseDownView();
  if (child == nullptr) return VSTGUI::kMouseEventNotHandled;
  // Children work in coordinates relative to this container: with its corner at (100, 50), a point
  // at (130, 70) reaches the child as (30, 20).
  CPoint local(where.h - size.left, where.v - size.top);
  // Forgotten before the call, so anything the child triggers during its release already finds no
  // remembered child. The child's own answer is dropped.
  setMouseDownView(nullptr);
  // The child may remove itself (or be removed) while it handles the event.
  child->remember();
  child->onMouseUp(local, buttons);
  child->forget();
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CGViewContainer::forwardMouseMoved(CPoint& where, const CButtonState& buttons) {
  CView* child = getMouseDownView();
  if (child == nullptr) return VSTGUI::kMouseEventNotHandled;
  CPoint local(where.h - size.left, where.v - size.top);
  child->remember();
  const CMouseEventResult result = child->onMouseMoved(local, buttons);
  child->forget();
  if (result == VSTGUI::kMouseEventHandled) return VSTGUI::kMouseEventHandled;
  // The child's handler may have changed the remembered view, so it is cleared only if it is still
  // this child. The pointer is just compared here, since the child may be gone after forget().
  if (getMouseDownView() == child) setMouseDownView(nullptr);
  return VSTGUI::kMouseEventNotHandled;
}

bool CGViewContainer::hitTest(const CPoint& where, const CButtonState&) {
  if (hidden) return false;
  // With left 10 and right 50, x = 50 still hits and 51 does not.
  return where.h >= mouseableArea.left && where.h <= mouseableArea.right && where.v >= mouseableArea.top &&
         where.v <= mouseableArea.bottom;
}

bool CGViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (hidden) return false;
  // Goes through the virtual axis overload, so a subclass overriding that one also receives these
  // turns.
  return onWheel(where, VSTGUI::kMouseWheelAxisY, distance, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) {
  if (hidden) return false;
  return CViewContainer::onWheel(where, axis, distance, buttons);
}

// nCGViewContainer

nCGViewContainer::nCGViewContainer(const CRect& size, CFrame* frame, bool hide)
    : CGViewContainer(size, frame, nullptr, hide),
      ownBackground(makeWorkSurface(size.width(), size.height())) {
  // Set here because the member does not exist yet when the base is constructed with a null
  // background.
  setBackground(ownBackground.get());
}

nCGViewContainer::~nCGViewContainer() {
  // The kit lets go of the bitmap first; the owner's reference (the member) goes last.
  setBackground(nullptr);
}

bool nCGViewContainer::attached(CView* parent) {
  // Calls CView's version rather than the container's, which would attach the children before the
  // snapshot is taken. The loop below therefore has to attach them itself. On failure neither
  // happens.
  if (!CView::attached(parent)) return false;
  copyFromAncestorBackground(this, ownBackground.get(), kAnyBackground);
  for (VSTGUI::CCView* n = getFirstChildNode(); n != nullptr; n = n->next) n->view->attached(this);
  return true;
}
