#pragma once
// Pages: containers that show themselves only while their value equals their page number, so several pages
// under one tag switch like the faces of one control (setup pages, preset bank pages, processing-mode
// pages). The kinds add a child that follows the page's size (nPageR), clicks through empty areas
// (nClickThruPage), a movable dialog with a tiled background (nDraggablePageTiled), a highlight that
// follows a band (nHighlightSheet) and a fading veil (nFaded). The scroll box is in ScrollBox.h.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "ui/framework/Containers.h"

class nPage : public CGViewContainer, public iControl {
 public:
  // Shown at first only when `pageNumber` is 0.
  nPage(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t tag,
        int32_t pageNumber);
  ~nPage() override;

  // The kit's size queries (the iControl face answers the construction size).
  using CGViewContainer::getViewSize;

  // Stores the value and shows the page exactly when the value equals the page number.
  void setValue(float v) override;
  void setDirty(bool state = true) override;
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  void setMouseableArea(const VSTGUI::CRect& rect) override;
  void setBackground(VSTGUI::CBitmap* bitmap) override;

  int32_t getPageNumber() const { return pageNumber; }

 protected:
  int32_t pageNumber;
};

// A page whose first child takes the page's width and height (keeping its own left and top), for its size
// and for its mouse area.
class nPageR : public nPage {
 public:
  nPageR(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t tag,
         int32_t pageNumber);

  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  void setMouseableArea(const VSTGUI::CRect& rect) override;
};

// A page hit only where one of its children is, so clicks on its empty area reach the views below.
class nClickThruPage : public nPage {
 public:
  nClickThruPage(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background, int32_t tag,
                 int32_t pageNumber);

  bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons = -1) override;
};

// A dialog page dragged by its empty area and kept at least 100 pixels inside the frame. Its background
// bitmap is stretched to the page's height by repeating its middle: the top 50 rows, the middle rows
// repeated, the last 50 rows.
class nDraggablePageTiled : public nPage {
 public:
  nDraggablePageTiled(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, VSTGUI::CBitmap* background,
                      int32_t tag, int32_t pageNumber);

  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;

  bool isDragging() const { return dragging; }

 protected:
  bool dragging = false;
  VSTGUI::CPoint lastMousePos{0, 0};
};

// A sheet whose background is column `num` (one sheet wide) of the highlight image while its value equals
// its band, and otherwise the snapshot of what lay behind it when it was attached (also when there is no
// highlight image). Never hides.
class nHighlightSheet : public nPage {
 public:
  nHighlightSheet(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, int32_t tag, VSTGUI::CBitmap* highlight,
                  int32_t band, int32_t num);
  ~nHighlightSheet() override;

  bool attached(VSTGUI::CView* parent) override;
  // The kit's answer, or the first child when no child lies under the point.
  VSTGUI::CView* getViewAt(const VSTGUI::CPoint& where, bool deep = false) const override;
  void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  // Stores the value, dirty only when it changed.
  void setValue(float v) override;

  bool isHighlighted() const;
  VSTGUI::CBitmap* getHighlightImage() const;
  // The column of the highlight image the sheet shows.
  int32_t getColumn() const { return num; }
  CDIB* getSnapshot() const { return snapshot.get(); }

 protected:
  int32_t num;
  int32_t band;
  OwnedDIB snapshot;
  VSTGUI::CBitmap* highlightBitmap;  // not owned
};

// A page whose background is a white veil of opacity 58/255 at the top, fading to nothing 19 rows above
// its bottom; the veil is rebuilt at every size change.
class nFaded : public nPage {
 public:
  nFaded(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, int32_t tag);
  ~nFaded() override;

  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

  CDIB* getFadeBitmap() const { return fadeBitmap.get(); }

 protected:
  OwnedDIB fadeBitmap;
};
