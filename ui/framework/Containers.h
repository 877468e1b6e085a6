#pragma once
// The framework's own view containers and the two small interfaces the editor base treats them through:
// iCGinterface hands out a container's children so the editor can register them; iControl is the
// control-like face of a page (tag, value, size, background), so a page switches by a tag value like any
// control, and iControlWrapper lets the editor keep such a face in its list of kit controls.
//
// CGViewContainer can be hidden: hidden, it draws nothing, takes no mouse and no wheel, and is never hit.
// nCGViewContainer shows a snapshot of what lies behind it as its background.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/OwnedBitmap.h"

// A container whose children the editor registers.
class iCGinterface {
 public:
  virtual ~iCGinterface() = default;
  // The head of the container's child list (null without children).
  virtual VSTGUI::CCView* getChildList() = 0;
};

// The control-like face of a page. The size it answers is the one it was built with; later size changes
// do not update it.
class iControl {
 public:
  iControl(int32_t tag, const VSTGUI::CRect& viewSize) : tag(tag), viewSize(viewSize) {}
  virtual ~iControl() = default;

  virtual int32_t getTag() const { return tag; }
  virtual float getValue() const { return value; }
  virtual void setValue(float v) { value = v; }
  virtual void setDirty(bool) {}
  virtual void setViewSize(const VSTGUI::CRect&, bool = true) {}
  virtual void setMouseableArea(const VSTGUI::CRect&) {}
  virtual void setBackground(VSTGUI::CBitmap*) {}
  virtual VSTGUI::CRect getViewSize() const { return viewSize; }

 protected:
  int32_t tag;
  float value = 0.f;
  VSTGUI::CRect viewSize;
};

// A kit control standing for an iControl (not owned) in the editor's list of controls: it has the
// iControl's construction size, no listener, tag 0 and no bitmap, and forwards the operations below to
// the iControl.
class iControlWrapper : public VSTGUI::CControl {
 public:
  explicit iControlWrapper(iControl* wrapped);

  void setDirty(bool state = true) override;
  void setMouseableArea(const VSTGUI::CRect& rect) override;
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  void setBackground(VSTGUI::CBitmap* bitmap) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;
  void setValue(float value) override;
  float getValue() const override;
  int32_t getTag() const override;

  iControl* getWrapped() const { return wrapped; }

 private:
  iControl* wrapped;
};

class CGViewContainer : public VSTGUI::CViewContainer, public iCGinterface {
 public:
  CGViewContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background = nullptr,
                  bool hide = false);
  // Removes and releases every child.
  ~CGViewContainer() override;

  void draw(VSTGUI::CDrawContext* context) override;
  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  // The kit's: the child that takes the click is remembered and gets the moves and the mouse-up.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // Inside the mouse area with its right and bottom edges counted as inside.
  bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;

  VSTGUI::CCView* getChildList() override { return getFirstChildNode(); }

  // Hides or shows the container (and so everything in it) and marks it for redrawing.
  virtual void setHidden(bool state);
  bool isHidden() const { return hidden; }

 protected:
  // Hands the mouse-up to the remembered child (in this container's coordinates) and forgets the child:
  // handled, or not handled when no child is remembered.
  VSTGUI::CMouseEventResult forwardMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  // Hands a move to the remembered child; a child that does not answer handled is forgotten, and the
  // answer is then not handled.
  VSTGUI::CMouseEventResult forwardMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

  bool hidden;
};

// A container that shows exactly what lies behind it: when attached, it copies its rectangle of the nearest
// ancestor's CDIB background into a bitmap of its own, which is its background.
class nCGViewContainer : public CGViewContainer {
 public:
  nCGViewContainer(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, bool hide = false);
  ~nCGViewContainer() override;

  // Takes the snapshot before the children attach, so children that copy their own backdrop from this
  // container see it filled.
  bool attached(VSTGUI::CView* parent) override;

  CDIB* getOwnBackground() const { return ownBackground.get(); }

 protected:
  OwnedDIB ownBackground;
};
