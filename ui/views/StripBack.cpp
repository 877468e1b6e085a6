#include "ui/views/StripBack.h"

#include <algorithm>
#include <cstring>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "ui/framework/ControlBase.h"
#include "ui/views/BandStrips.h"

using namespace VSTGUI;

bool clipSkinPiece(StripPiece& piece, const CPoint& skinSize, const CRect& bounds) {
  CRect d = piece.dest;
  CPoint s = piece.source;
  // A cut at the left or top edge moves the source with it; one at the right or bottom does not.
  if (d.left < bounds.left) s.h += bounds.left - d.left, d.left = bounds.left;
  if (d.top < bounds.top) s.v += bounds.top - d.top, d.top = bounds.top;
  d.right = std::min(d.right, bounds.right);
  d.bottom = std::min(d.bottom, bounds.bottom);
  if (s.h < 0) d.left -= s.h, s.h = 0;
  if (s.v < 0) d.top -= s.v, s.v = 0;
  d.right = std::min(d.right, d.left + (skinSize.h - s.h));
  d.bottom = std::min(d.bottom, d.top + (skinSize.v - s.v));
  if (d.isEmpty()) return false;
  piece.dest = d;
  piece.source = s;
  return true;
}

std::vector<StripPiece> stripPieces(const StripGeometry& geometry, const StripSkinSizes& sizes) {
  const CRect& r = geometry.strip;
  std::vector<StripPiece> pieces;
  if (r.isEmpty()) return pieces;
  // Full-width rows from `sourceRow` of a skin.
  auto add = [&](int32_t skin, CCoord top, CCoord bottom, CCoord sourceRow) {
    StripPiece piece{skin, CRect(r.left, top, r.right, bottom), CPoint(0, sourceRow)};
    if (clipSkinPiece(piece, sizes[skin], r)) pieces.push_back(piece);
  };
  const CCoord t2 = r.top + 2;
  add(kStripTopCap, t2, t2 + kStripCapRows, 0);

  if (!geometry.textMode) {
    // The body from the top of the bitmap, repeated when the strip is taller than it; the bottom cap lies
    // over its last two rows.
    const CCoord rows = r.height() - 8;
    if (rows > 0) {
      const CCoord step = std::min<CCoord>(kStripBodyRows, rows);
      for (CCoord done = 0; done < rows; done += step)
        add(kStripBody, r.top + 6 + done, r.top + 6 + done + step, 0);
    }
    add(kStripBottomCap, r.bottom - kStripCapRows, r.bottom, 0);
    return pieces;
  }

  // Text mode, top to bottom: the body down to the type area, the texture's top, its middle tiled down to
  // the lowest value row, its bottom, the body's own bottom rows and the lower half of the bottom cap. Each
  // part goes down from where the one above ended; a part whose row lies above that is left out.
  const CCoord last = r.bottom - 2;
  CCoord y = t2 + kStripCapRows;
  const CCoord bodyEnd = t2 + 2 + geometry.typeAreaBottom;
  if (bodyEnd > y) {
    add(kStripBody, y, bodyEnd, 0);
    y = bodyEnd;
  }
  add(kStripTexture, y, y + kStripTextureEdgeRows, 0);
  y += kStripTextureEdgeRows;
  const CCoord tilesEnd = std::min<CCoord>(t2 + 2 + geometry.lowestRowBottom, r.bottom);
  while (y < tilesEnd) {
    const CCoord n = std::min<CCoord>(kStripTextureTileRows, tilesEnd - y);
    add(kStripTexture, y, y + n, kStripTextureEdgeRows);
    y += n;
  }
  const CCoord endRows = std::min<CCoord>(kStripTextureEdgeRows, last - y);
  if (endRows > 0) {
    add(kStripTexture, y, y + endRows, kStripTextureBottomRow);
    y += endRows;
  }
  if (last > y) add(kStripBody, y, last, kStripBodyRows - (last - y));
  add(kStripBottomCap, last, r.bottom, 2);
  return pieces;
}

StripTint stripTint(const StripGeometry& geometry) {
  const CRect& r = geometry.strip;
  const CCoord t2 = r.top + 2;
  StripTint tint;
  auto add = [&](CRect rect) {
    rect.bound(r);
    if (!rect.isEmpty()) tint.rects[tint.count++] = rect;
  };
  if (!geometry.textMode) {
    add(CRect(r.left, t2, r.right, r.bottom));
    return tint;
  }
  const CCoord upperEnd = geometry.typeAreaBottom + 9;
  add(CRect(r.left + 3, t2, r.right - 3, upperEnd));
  add(CRect(r.left + 3, std::max(geometry.lowestRowBottom + 7, upperEnd), r.right - 3, r.bottom));
  add(CRect(r.left, t2, r.left + 3, r.bottom));
  add(CRect(r.right - 3, t2, r.right, r.bottom));
  return tint;
}

nStripBack::nStripBack(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* topCap,
                       CBitmap* body, CBitmap* bottomCap, CBitmap* knobBacking, CBitmap* texture,
                       int32_t messageTag, int32_t band, Plug* effect)
    : CControl(size, listener, tag, nullptr),
      skins{topCap, body, bottomCap, knobBacking, texture},
      messageTag(messageTag),
      band(band),
      effect(effect) {}

nStripBack::nStripBack(const nStripBack& other)
    : CControl(other),
      skins(other.skins),
      knobBackings(other.knobBackings),
      tintedControls(other.tintedControls),
      messageTag(other.messageTag),
      band(other.band),
      textMode(other.textMode),
      typeAreaBottom(other.typeAreaBottom),
      lowestRowBottom(other.lowestRowBottom),
      effect(other.effect) {}

nStripBack::~nStripBack() = default;

void nStripBack::addKnobBacking(const CRect& area) { knobBackings.push_back(area); }

void nStripBack::addTintedControl(nTintable* control) {
  if (control != nullptr) tintedControls.push_back(control);
}

void nStripBack::setRowGeometry(bool text, int32_t typeBottom, int32_t lowestBottom) {
  textMode = text;
  typeAreaBottom = typeBottom;
  lowestRowBottom = lowestBottom;
  setDirty(true);
}

StripGeometry nStripBack::geometry() const { return {size, textMode, typeAreaBottom, lowestRowBottom}; }

void nStripBack::draw(CDrawContext* context) {
  StripSkinSizes sizes{};
  for (int32_t i = 0; i < kStripSkinCount; ++i)
    if (skins[i] != nullptr && skins[i]->isLoaded())
      sizes[i] = CPoint(skins[i]->getWidth(), skins[i]->getHeight());
  const StripGeometry g = geometry();
  for (const StripPiece& piece : stripPieces(g, sizes))
    skins[piece.skin]->draw(context, piece.dest, piece.source);

  if (value != 0.0f) {
    const CColor saved = context->getFillColor();
    context->setFillColor(MakeCColor(255, 255, 255, kStripTintAlpha));
    const StripTint tint = stripTint(g);
    for (int32_t i = 0; i < tint.count; ++i) context->fillRect(tint.rects[i]);
    context->setFillColor(saved);
  }

  for (CRect area : knobBackings) {
    area.offset(size.left, size.top);
    StripPiece piece{kStripKnobBacking, area, CPoint(0, 0)};
    if (clipSkinPiece(piece, sizes[kStripKnobBacking], size))
      skins[kStripKnobBacking]->draw(context, piece.dest, piece.source);
  }
  setDirty(false);
}

void nStripBack::setValue(float v) {
  for (nTintable* control : tintedControls) control->setActive(v != 0.0f);
  CControl::setValue(v);
}

void nStripBack::report(int32_t reportTag, float reported) {
  CControlListener* l = getListener();
  if (l == nullptr) return;
  const int32_t ownTag = tag;
  const float kept = value;
  tag = reportTag;
  value = reported;
  l->valueChanged(this);
  tag = ownTag;
  value = kept;
}

void nStripBack::deleteBand() {
  // One gesture on the band's State; the editor turns the band off and the next rebuild drops the strip.
  const int32_t ownTag = tag;
  const float kept = value;
  tag = bandParam(band, kBandState);
  beginEdit();
  value = 0.0f;
  if (CControlListener* l = getListener()) l->valueChanged(this);
  endEdit();
  tag = ownTag;
  value = kept;
}

void nStripBack::duplicateBand() {
  if (effect == nullptr || band < 0 || band >= kMaxBands) return;
  int32_t target = -1;
  for (int32_t b = 0; b < kMaxBands && target < 0; ++b)
    if (effect->getParameter(bandParam(b, kBandState)) == 0.0f) target = b;
  if (target < 0) return;
  std::array<float, kParamsPerBand> source{};
  for (int32_t field = 0; field < kParamsPerBand; ++field)
    source[field] = effect->getParameter(bandParam(band, field));
  // State goes last: switched on first, the target band would be processed and redesigned with the values
  // left from its previous use until the other fields arrive.
  for (int32_t step = 1; step <= kParamsPerBand; ++step) {
    const int32_t field = step % kParamsPerBand;
    const int32_t index = bandParam(target, field);
    effect->beginEdit(index);
    effect->setParameterAutomated(index, source[field]);
    effect->endEdit(index);
  }
}

CMouseEventResult nStripBack::onMouseDown(CPoint&, const CButtonState& buttons) {
  const bool controlOrDouble = (buttons & (kControl | kDoubleClick)) != 0;
  if (controlOrDouble && (buttons & kAlt)) {
    deleteBand();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (controlOrDouble) {
    duplicateBand();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  report((buttons & kShift) ? kGUISelectToggle : messageTag, float(band));
  // The click changed the selection; a hover report now would undo it until the mouse moves away.
  hoverSuppressed = true;
  return kMouseEventHandled;
}

CMouseEventResult nStripBack::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) {
    scrollDrag = false;
    return kMouseEventHandled;
  }
  auto* panel = dynamic_cast<bandStrips*>(parentView);
  // A panel that hands the move back to the view holding the mouse (this one) is not sent it again.
  if (panel == nullptr || forwarding) return kMouseEventHandled;
  panel->setDragging(true);
  scrollDrag = true;
  // The panel takes points in its own parent's coordinates.
  CPoint p = where;
  p.offset(panel->getViewSize().left, panel->getViewSize().top);
  forwarding = true;
  panel->onMouseMoved(p, buttons);
  forwarding = false;
  return kMouseEventHandled;
}

CMouseEventResult nStripBack::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (!scrollDrag) return kMouseEventHandled;
  // Cleared first: a panel that hands the release back to its children must not send it here again.
  scrollDrag = false;
  if (auto* panel = dynamic_cast<bandStrips*>(parentView)) {
    CPoint p = where;
    p.offset(panel->getViewSize().left, panel->getViewSize().top);
    panel->onMouseUp(p, buttons);
  }
  return kMouseEventHandled;
}

CMouseEventResult nStripBack::onMouseEntered(CPoint&, const CButtonState&) {
  if (!hoverSuppressed) report(tag, 1.0f);
  return kMouseEventHandled;
}

CMouseEventResult nStripBack::onMouseExited(CPoint&, const CButtonState&) {
  hoverSuppressed = false;
  report(tag, 0.0f);
  return kMouseEventHandled;
}

bool nStripBack::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "nStripBack") == 0) || CControl::isTypeOf(type);
}

CView* nStripBack::newCopy() const { return new nStripBack(*this); }
