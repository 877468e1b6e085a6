#pragma once
// A view holding child views, drawn in order (the last added on top) and hit from the top down. The
// children's rectangles are in the container's own coordinates (its top-left corner is their origin).
#include <cstdint>

#include "platform/gui/CView.h"

namespace VSTGUI {

// One node of a container's child list.
struct CCView {
  CView* view = nullptr;
  CCView* next = nullptr;
  CCView* previous = nullptr;
};

class CViewContainer : public CView {
 public:
  CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
  // Copies the settings and a copy (newCopy) of every child.
  CViewContainer(const CViewContainer& other);
  // Removes every child, dropping the container's reference to each.
  ~CViewContainer() override;

  // The container takes over the caller's reference. Answers false for null or a view that has a parent.
  virtual bool addView(CView* view);
  virtual bool addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
  // Inserts below `before` (on top when `before` is not a child).
  virtual bool addView(CView* view, CView* before);
  virtual bool removeView(CView* view, bool withForget = true);
  virtual bool removeAll(bool withForget = true);
  virtual bool isChild(CView* view, bool deep = false) const;
  virtual int32_t getNbViews() const;
  virtual CView* getView(int32_t index) const;
  // The top-most visible child whose mouse area holds the point (in this container's parent coordinates);
  // with `deep`, the search goes on inside child containers.
  virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
  CCView* getFirstChildNode() const { return firstNode; }

  virtual void setBackgroundColor(const CColor& color);
  CColor getBackgroundColor() const { return backgroundColor; }
  virtual void setBackgroundOffset(const CPoint& offset) { backgroundOffset = offset; }
  const CPoint& getBackgroundOffset() const { return backgroundOffset; }
  // Draws the background of a part given in the container's own coordinates (the context's offset is
  // already at the container's origin): the bitmap, or the colour unless the container is transparent.
  virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  bool isDirty() const override;
  void invalid() override;
  // Takes a rectangle in the container's own coordinates.
  void invalidRect(const CRect& rect) override;
  void setViewSize(const CRect& rect, bool invalidate = true) override;
  void parentSizeChanged() override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

  // The child that took the last mouse-down and gets the moves and the mouse-up, or null.
  CView* getMouseDownView() const { return mouseDownView; }
  void setMouseDownView(CView* view) { mouseDownView = view; }

  // Calls invalid() on every visible dirty view below this container (a dirty container redraws whole).
  void invalidateDirtyViews();

 protected:
  CCView* firstNode = nullptr;
  CCView* lastNode = nullptr;
  CColor backgroundColor = kBlackCColor;
  CPoint backgroundOffset;
  CView* mouseDownView = nullptr;

 private:
  bool insertNode(CView* view, CCView* before);
};

}  // namespace VSTGUI
