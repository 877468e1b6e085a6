#include "ui/framework/Pages.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CDrawContext;
using VSTGUI::CFrame;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::CView;
using VSTGUI::CViewContainer;

// nPage

nPage::nPage(const CRect& size, CFrame* frame, CBitmap* background, int32_t tag, int32_t pageNumber)
    : CGViewContainer(size, frame, background, pageNumber != 0),
      iControl(tag, size),
      pageNumber(pageNumber) {}

nPage::~nPage() = default;

void nPage::setValue(float v) {
  value = v;
  // Exact: a value between two page numbers shows none of the pages.
  setHidden(v != static_cast<float>(pageNumber));
  setDirty(true);
}

void nPage::setDirty(bool state) { CGViewContainer::setDirty(state); }

void nPage::setViewSize(const CRect& rect, bool invalidate) {
  CGViewContainer::setViewSize(rect, invalidate);
}

void nPage::setMouseableArea(const CRect& rect) { CGViewContainer::setMouseableArea(rect); }

void nPage::setBackground(CBitmap* bitmap) {
  // The kit keeps the new bitmap before it lets go of the old one, so setting the same bitmap again never
  // frees it.
  CGViewContainer::setBackground(bitmap);
  setDirty(true);
}

// nPageR

nPageR::nPageR(const CRect& size, CFrame* frame, CBitmap* background, int32_t tag, int32_t pageNumber)
    : nPage(size, frame, background, tag, pageNumber) {
  setTransparency(true);
}

void nPageR::setViewSize(const CRect& rect, bool invalidate) {
  nPage::setViewSize(rect, invalidate);
  if (CView* child = getView(0)) {
    const CRect own = child->getViewSize();
    child->setViewSize(CRect(own.left, own.top, own.left + rect.width(), own.top + rect.height()), true);
  }
}

void nPageR::setMouseableArea(const CRect& rect) {
  nPage::setMouseableArea(rect);
  if (CView* child = getView(0)) {
    const CRect own = child->getMouseableArea();
    child->setMouseableArea(CRect(own.left, own.top, own.left + rect.width(), own.top + rect.height()));
  }
}

// nClickThruPage

nClickThruPage::nClickThruPage(const CRect& size, CFrame* frame, CBitmap* background, int32_t tag,
                               int32_t pageNumber)
    : nPage(size, frame, background, tag, pageNumber) {
  setTransparency(true);
}

bool nClickThruPage::hitTest(const CPoint& where, const CButtonState&) {
  return CViewContainer::getViewAt(where, false) != nullptr;
}

// nDraggablePageTiled

namespace {

constexpr int32_t kDragMargin = 100;  // pixels of a dragged page that stay inside the frame
constexpr int32_t kTileEdge = 50;     // rows of the background drawn once at the top and at the bottom

bool isTaken(CMouseEventResult r) {
  return r != VSTGUI::kMouseEventNotHandled && r != VSTGUI::kMouseEventNotImplemented;
}

}  // namespace

nDraggablePageTiled::nDraggablePageTiled(const CRect& size, CFrame* frame, CBitmap* background, int32_t tag,
                                         int32_t pageNumber)
    : nPage(size, frame, background, tag, pageNumber) {}

CMouseEventResult nDraggablePageTiled::onMouseDown(CPoint& where, const CButtonState& buttons) {
  // A drag that a hide cut short (no mouse-up arrived) never carries over into this click.
  dragging = false;
  if (hidden) return VSTGUI::kMouseEventNotHandled;
  const CMouseEventResult result = nPage::onMouseDown(where, buttons);
  if (isTaken(result)) return result;
  dragging = true;
  lastMousePos = where;
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (hidden) {
    dragging = false;
    return VSTGUI::kMouseEventNotHandled;
  }
  if (!dragging) return nPage::onMouseMoved(where, buttons);
  const VSTGUI::CCoord dx = where.h - lastMousePos.h, dy = where.v - lastMousePos.v;
  lastMousePos = where;
  CRect rect = size;
  rect.offset(dx, dy);
  CFrame* frame = getFrame();
  CRect frameSize;
  if (frame != nullptr && frame->getSize(frameSize)) {
    const VSTGUI::CCoord w = frameSize.width(), h = frameSize.height();
    if (rect.left > w - kDragMargin) rect.moveTo(w - kDragMargin, rect.top);
    if (rect.right < kDragMargin) rect.moveTo(kDragMargin - rect.width(), rect.top);
    if (rect.top > h - kDragMargin) rect.moveTo(rect.left, h - kDragMargin);
    if (rect.top < 0) rect.moveTo(rect.left, 0);
  }
  setViewSize(rect, true);
  setMouseableArea(rect);
  if (frame != nullptr) frame->invalid();
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult nDraggablePageTiled::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (dragging) {
    dragging = false;
    if (!hidden) return VSTGUI::kMouseEventHandled;
  }
  return nPage::onMouseUp(where, buttons);
}

void nDraggablePageTiled::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
  if (background == nullptr) {
    CViewContainer::drawBackgroundRect(context, updateRect);
    return;
  }
  const int32_t w = background->getWidth(), h = background->getHeight();
  const int32_t m = size.height();
  if (w <= 0 || h <= 0 || m <= 0) return;
  context->pushClipRect(updateRect);
  if (h <= 2 * kTileEdge) {
    // Too short to have a middle: shown once from its top.
    background->draw(context, CRect(0, 0, w, m), CPoint(0, 0));
  } else {
    background->draw(context, CRect(0, 0, w, kTileEdge), CPoint(0, 0));
    const int32_t piece = h - 2 * kTileEdge;
    for (int32_t y = kTileEdge; y < m - kTileEdge; y += piece) {
      const int32_t rows = std::min(piece, m - kTileEdge - y);
      background->draw(context, CRect(0, y, w, y + rows), CPoint(0, kTileEdge));
    }
    background->draw(context, CRect(0, m - kTileEdge, w, m), CPoint(0, h - kTileEdge));
  }
  context->popClipRect();
}

// nHighlightSheet

nHighlightSheet::nHighlightSheet(const CRect& size, CFrame* frame, int32_t tag, CBitmap* highlight,
                                 int32_t band, int32_t num)
    : nPage(size, frame, nullptr, tag, 0),
      num(num),
      band(band),
      snapshot(makeWorkSurface(size.width(), size.height())),
      highlightBitmap(highlight) {}

nHighlightSheet::~nHighlightSheet() = default;

bool nHighlightSheet::attached(CView* parent) {
  if (!nPage::attached(parent)) return false;
  copyFromAncestorBackground(this, snapshot.get(), kAnyBackground);
  return true;
}

CView* nHighlightSheet::getViewAt(const CPoint& where, bool deep) const {
  if (CView* view = nPage::getViewAt(where, deep)) return view;
  return getView(0);
}

void nHighlightSheet::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
  const CRect whole(0, 0, size.width(), size.height());
  context->pushClipRect(updateRect);
  if (isHighlighted() && highlightBitmap != nullptr) {
    // Column `num` of the image, one sheet wide; a column past the image's edge shows nothing.
    const int64_t sourceX = int64_t(size.width()) * num;
    if (sourceX >= 0 && sourceX < highlightBitmap->getWidth())
      highlightBitmap->draw(context, whole, CPoint(static_cast<VSTGUI::CCoord>(sourceX), 0));
  } else if (snapshot != nullptr) {
    snapshot->draw(context, whole, CPoint(0, 0));
  }
  context->popClipRect();
}

void nHighlightSheet::setValue(float v) {
  if (v == value) return;
  value = v;
  setDirty(true);
}

bool nHighlightSheet::isHighlighted() const { return value == static_cast<float>(band); }

CBitmap* nHighlightSheet::getHighlightImage() const { return highlightBitmap; }

// nFaded

namespace {

constexpr int32_t kFadeClearRows = 19;  // rows at the bottom the veil never reaches
constexpr int32_t kFadeTop = 58;        // the veil's byte value in its first row

}  // namespace

nFaded::nFaded(const CRect& size, CFrame* frame, int32_t tag) : nPage(size, frame, nullptr, tag, 0) {
  setViewSize(size, true);
}

nFaded::~nFaded() {
  // The kit lets go of the veil first; the owner's reference (the member) goes last.
  setBackground(nullptr);
}

void nFaded::setViewSize(const CRect& rect, bool invalidate) {
  nPage::setViewSize(rect, invalidate);
  // Blended with its premultiplied alpha, not copied: every byte of a row, alpha included, is the same
  // value, which makes a white veil over what lies beneath (copied opaquely it would be a grey box that
  // hides the meters and strips under it).
  OwnedDIB veil(new CDIB(rect.width(), rect.height(), 1));
  if (veil->pixels() == nullptr) veil.reset();
  const int32_t n = rect.height() - kFadeClearRows;
  if (veil != nullptr && n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      const auto byte = static_cast<uint8_t>(int64_t(n - i) * kFadeTop / n);
      std::fill_n(veil->pixelAt(0, i), veil->stride(), byte);
    }
  }
  // The new veil is the background before the old one is dropped, so the kit never shows freed pixels.
  setBackground(veil.get());
  fadeBitmap = std::move(veil);
}
