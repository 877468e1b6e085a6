#include "ui/views/BandButton.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CViewContainer.h"

using namespace VSTGUI;

CPoint bandButtonSource(CCoord width, CCoord imageHeight, int32_t column, float value, bool alternateOn) {
  CCoord y = value != 0.0f ? 0 : imageHeight;
  if (alternateOn) y += 2 * imageHeight;
  return CPoint(width * column, y);
}

CBandButton::CBandButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t altTag,
                         int32_t column, CBitmap* bitmap)
    : CMovieButton(size, listener, tag, bitmap), num(column), altTag(altTag < 0 ? -1 : altTag) {}

CBandButton::CBandButton(const CBandButton& other)
    : CMovieButton(other), num(other.num), altTag(other.altTag) {}

CBandButton::~CBandButton() {
  if (alternate != nullptr) alternate->forget();
}

void CBandButton::draw(CDrawContext* context) {
  if (background != nullptr) {
    const bool alternateOn = alternate != nullptr && alternate->getValue() != 0.0f;
    background->draw(context, size,
                     bandButtonSource(size.width(), heightOfOneImage, num, value, alternateOn));
  }
  setDirty(false);
}

bool CBandButton::attached(CView* parent) {
  if (!CMovieButton::attached(parent)) return false;
  if (attachedBefore) return true;
  attachedBefore = true;
  auto* container = dynamic_cast<CViewContainer*>(parent);
  if (altTag < 0 || container == nullptr) return true;
  alternate = new CMovieButton(size, listener, altTag, nullptr);
  alternate->setTransparency(true);
  alternate->setMouseEnabled(false);
  alternate->remember();
  container->addView(alternate);
  return true;
}

bool CBandButton::isAlternateClick(const CButtonState& buttons) const {
  return alternate != nullptr && (buttons & (kControl | kRButton)) != 0;
}

CMouseEventResult CBandButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons & kApple) return kMouseEventNotImplemented;
  if (isAlternateClick(buttons)) {
    alternateClick = true;
    return alternate->onMouseDown(where, buttons | kLButton);
  }
  return CMovieButton::onMouseDown(where, buttons);
}

CMouseEventResult CBandButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (isAlternateClick(buttons)) return alternate->onMouseMoved(where, buttons | kLButton);
  return CMovieButton::onMouseMoved(where, buttons);
}

CMouseEventResult CBandButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (alternateClick && alternate != nullptr) {
    alternateClick = false;
    return alternate->onMouseUp(where, buttons);
  }
  alternateClick = false;
  // The movie button's release: it ends the edit the press began.
  return CMovieButton::onMouseUp(where, buttons);
}

CView* CBandButton::newCopy() const { return new CBandButton(*this); }
