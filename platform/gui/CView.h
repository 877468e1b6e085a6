#pragma once
// The base of everything shown in a frame. A view's rectangle is in its parent's coordinates, and the mouse
// points it receives arrive in those same coordinates.
#include <cstdint>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class VSTGUIEditorInterface;

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  // A copy is detached: no parent, no frame, its own reference to the background.
  CView(const CView& other);
  CView& operator=(const CView&) = delete;
  ~CView() override;

  // Drawing. drawRect is what a container calls with the part to refresh (the context clipped to it).
  virtual void draw(CDrawContext* context);
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);

  // Mouse. Handled captures the moves and the mouse-up; not handled or not implemented let the view below
  // try; handled-without-moves takes the click alone.
  virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
  virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
  // The wheel (distance in steps, positive up). The form with an axis hands the vertical axis to the
  // form without one.
  virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
  virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons);
  // Keys: 1 handled, -1 not handled.
  virtual int32_t onKeyDown(CKeyCode& key);
  virtual int32_t onKeyUp(CKeyCode& key);

  // Redraw bookkeeping: a dirty view is redrawn at the frame's next idle, through invalid().
  virtual void setDirty(bool state = true);
  virtual bool isDirty() const;
  virtual void invalid();
  // Asks for a redraw of a rectangle given in this view's parent coordinates.
  virtual void invalidRect(const CRect& rect);

  // Size and mouse area (both in the parent's coordinates; changing the size leaves the mouse area alone).
  virtual void setViewSize(const CRect& rect, bool invalidate = true);
  CRect& getViewSize(CRect& rect) const {
    rect = size;
    return rect;
  }
  const CRect& getViewSize() const { return size; }
  CCoord getWidth() const { return size.width(); }
  CCoord getHeight() const { return size.height(); }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  CRect& getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
  }
  const CRect& getMouseableArea() const { return mouseableArea; }
  virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);
  virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
  bool getMouseEnabled() const { return mouseEnabled; }
  virtual void setVisible(bool state);
  bool isVisible() const { return visible; }
  virtual void setTransparency(bool state) { transparencyEnabled = state; }
  bool getTransparency() const { return transparencyEnabled; }

  // The tree. attached answers false when the view already has a parent.
  virtual bool attached(CView* parent);
  virtual bool removed(CView* parent);
  bool isAttached() const { return attachedFlag; }
  virtual void parentSizeChanged() {}
  CView* getParentView() const { return parentView; }
  CFrame* getFrame() const { return parentFrame; }
  VSTGUIEditorInterface* getEditor() const;
  // Converts a point between this view's parent coordinates and the frame's.
  CPoint& localToFrame(CPoint& point) const;
  CPoint& frameToLocal(CPoint& point) const;
  // This view's rectangle in frame coordinates.
  CRect getFrameRect() const;

  virtual void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background; }

  // Called by the frame when the view gains or loses the keyboard focus.
  virtual void takeFocus() {}
  virtual void looseFocus() {}

  // Class identity through the whole chain of bases, and a detached copy.
  virtual bool isTypeOf(const char* type) const;
  virtual CView* newCopy() const;

 protected:
  // Asks the parent to repaint a rectangle given in the parent's coordinates.
  void invalidateInParent(const CRect& rect) const;

  CRect size;
  CRect mouseableArea;
  CFrame* parentFrame = nullptr;
  CView* parentView = nullptr;
  CBitmap* background = nullptr;
  bool dirty = false;
  bool mouseEnabled = true;
  bool transparencyEnabled = false;
  bool visible = true;
  bool attachedFlag = false;
};

}  // namespace VSTGUI
