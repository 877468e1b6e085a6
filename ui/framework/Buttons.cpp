#include "ui/framework/Buttons.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "ui/framework/TextDrawing.h"

using VSTGUI::CBitmap;
using VSTGUI::CButtonState;
using VSTGUI::CControlListener;
using VSTGUI::CCoord;
using VSTGUI::CDrawContext;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

bool named(const char* type, const char* name) { return type != nullptr && std::strcmp(type, name) == 0; }

// Inside with every edge counted in.
bool insideInclusive(const CRect& r, const CPoint& p) {
  return p.h >= r.left && p.h <= r.right && p.v >= r.top && p.v <= r.bottom;
}

}  // namespace

// ---- nPageSelect ------------------------------------------------------------------------------------

nPageSelect::nPageSelect(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

void nPageSelect::draw(CDrawContext*) { setDirty(false); }

CMouseEventResult nPageSelect::onMouseDown(CPoint& where, const CButtonState& buttons) {
  savedValue = value;
  return onMouseMoved(where, buttons);
}

CMouseEventResult nPageSelect::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & VSTGUI::kLButton)) return VSTGUI::kMouseEventNotHandled;
  value = size.pointInside(where) ? float(selectValue) : savedValue;
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseUp(CPoint&, const CButtonState&) {
  if (listener != nullptr) listener->valueChanged(this);
  return VSTGUI::kMouseEventHandled;
}

bool nPageSelect::isTypeOf(const char* type) const {
  return named(type, "nPageSelect") || CControl::isTypeOf(type);
}

// ---- nTiled / nTiledV -------------------------------------------------------------------------------

nTiled::nTiled(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

void nTiled::draw(CDrawContext* context) {
  const CCoord w = background != nullptr ? background->getWidth() : 0;
  if (w > 0)
    for (int64_t x = size.left; x < size.right; x += w)
      background->draw(context, CRect(CCoord(x), size.top, CCoord(x + w), size.bottom));
  setDirty(false);
}

CMouseEventResult nTiled::onMouseDown(CPoint&, const CButtonState&) {
  return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nTiled::isTypeOf(const char* type) const { return named(type, "nTiled") || CControl::isTypeOf(type); }

void nTiledV::draw(CDrawContext* context) {
  const CCoord h = background != nullptr ? background->getHeight() : 0;
  if (h > 0)
    for (int64_t y = size.top; y < size.bottom; y += h)
      background->draw(
          context, CRect(size.left, CCoord(y), size.right, CCoord(std::min<int64_t>(y + h, size.bottom))));
  setDirty(false);
}

// ---- SpecialArrows ----------------------------------------------------------------------------------

SpecialArrows::SpecialArrows(const CRect& size, CControlListener* listener, int32_t tag,
                             CCoord heightOfOneImage, CBitmap* background)
    : CKickButton(size, listener, tag, heightOfOneImage, background, CPoint(0, 0)) {}

void SpecialArrows::draw(CDrawContext* context) {
  if (background != nullptr) {
    const CCoord left = size.left + 1, top = size.top + 5;
    const CRect dest(left, top, CCoord(int64_t(left) + background->getWidth()),
                     CCoord(int64_t(top) + heightOfOneImage));
    background->draw(context, dest, CPoint(0, value == 0.f ? 0 : heightOfOneImage));
  }
  setDirty(false);
}

CMouseEventResult SpecialArrows::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & VSTGUI::kLButton)) return VSTGUI::kMouseEventNotHandled;
  value = 0.f;
  return CKickButton::onMouseDown(where, buttons);
}

// ---- CMovieButton3 / CMovieButton4 ------------------------------------------------------------------

CMovieButton3::CMovieButton3(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CMovieButton(size, listener, tag, size.height(), background, CPoint(0, 0)) {}

CMouseEventResult CMovieButton3::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons & VSTGUI::kApple) return VSTGUI::kMouseEventNotImplemented;
  return CMovieButton::onMouseDown(where, buttons);
}

CMouseEventResult CMovieButton4::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (buttons & VSTGUI::kApple) return VSTGUI::kMouseEventNotImplemented;
  if (!(buttons & VSTGUI::kLButton)) return VSTGUI::kMouseEventNotHandled;
  beginEdit();
  value = value == 0.f ? 1.f : 0.f;
  if (listener != nullptr) listener->valueChanged(this);
  endEdit();
  return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CMovieButton4::onMouseUp(CPoint&, const CButtonState&) {
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CMovieButton4::onMouseMoved(CPoint&, const CButtonState&) {
  return VSTGUI::kMouseEventHandled;
}

// ---- nDarken ----------------------------------------------------------------------------------------

nDarken::nDarken(const CRect& size, int32_t tag, CControlListener* listener)
    : CControl(size, listener, tag, nullptr) {
  setTransparency(true);
  setVisible(false);
}

void nDarken::setValue(float v) {
  value = v;
  setVisible(v != 0.f);
}

bool nDarken::hitTest(const CPoint& where, const CButtonState&) {
  return value != 0.f && insideInclusive(size, where);
}

CMouseEventResult nDarken::onMouseDown(CPoint&, const CButtonState&) {
  setValue(0.f);
  if (listener != nullptr) listener->valueChanged(this);
  return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nDarken::draw(CDrawContext* context) {
  if (value != 0.f) {
    const VSTGUI::CColor saved = context->getFillColor();
    context->setFillColor(VSTGUI::MakeCColor(0, 0, 0, 0x99));
    context->fillRect(size);
    context->setFillColor(saved);
  }
  setDirty(false);
}

bool nDarken::isTypeOf(const char* type) const { return named(type, "nDarken") || CControl::isTypeOf(type); }

// ---- nTextDisplay -----------------------------------------------------------------------------------

nTextDisplay::nTextDisplay(const CRect& size, int32_t tag, const char* text, const stbtt_fontinfo* font,
                           float fontSize, bool centreH, bool centreV, int32_t colour)
    : CControl(size, nullptr, tag, nullptr),
      text(text != nullptr ? text : ""),
      textFont(font),
      fontSize(fontSize),
      centreH(centreH),
      centreV(centreV),
      colour(colour) {
  setTransparency(true);
  setMouseEnabled(false);
  setMouseableArea(CRect());
}

void nTextDisplay::setText(const char* newText) {
  text = newText != nullptr ? newText : "";
  setDirty(true);
}

CRect textDisplayLineRect(const CRect& size, int32_t line) {
  const int64_t top = int64_t(size.top) + 25 * int64_t(line);
  return CRect(size.left, CCoord(top), size.right, CCoord(top + 25));
}

void nTextDisplay::draw(CDrawContext* context) {
  if (textFont != nullptr && !text.empty()) {
    std::size_t start = 0;
    for (int32_t line = 0; start <= text.size(); ++line) {
      std::size_t end = text.find('\\', start);
      if (end == std::string::npos) end = text.size();
      const std::string piece = text.substr(start, end - start);
      drawText(context, textDisplayLineRect(size, line), textFont, piece.c_str(), fontSize, centreH, centreV,
               colour);
      start = end + 1;
    }
  }
  setDirty(false);
}

bool nTextDisplay::isTypeOf(const char* type) const {
  return named(type, "nTextDisplay") || CControl::isTypeOf(type);
}
