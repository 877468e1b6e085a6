/*
 * Paints a filter-type key and turns mouse input into parameter edits. Left presses, moves and
 * releases are forwarded to a companion bypass button created on attachment, whose value in turn
 * decides the tint drawn here. Menu choices and hovers are reported by temporarily changing this
 * control's own tag and value around a call to stripListener, so a listener has to read both
 * during that call.
 */
#include "ui/framework/TypeButton.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "ui/framework/FilterTypeMenu.h"
#include "ui/framework/TextDrawing.h"

using VSTGUI::CButtonState;
using VSTGUI::CControl;
using VSTGUI::CControlListener;
using VSTGUI::CDrawContext;
using VSTGUI::CMouseEventResult;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

constexpr int32_t kTypeCount = 6;
constexpr CButtonState kMenuButtons = VSTGUI::kControl | VSTGUI::kRButton | VSTGUI::kApple;
constexpr int32_t kInactiveGrey = 0x808080;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr float kBypassOn = 1.f;
constexpr float kBypassOff = 0.5f;

}  // namespace

int32_t typeIconIndex(float value) {
  // NaN would pass both range tests below and reach the integer cast, where it is undefined.
  if (std::isnan(value)) return 0;
  // The taper stores the sixths in single precision (Notch as 0.8333333): the guard keeps them whole.
  const double index = std::floor(double(value) * kTypeCount + 0.00001);
  // The limits are applied while the index is still a double, so a huge value cannot overflow the
  // cast.
  if (index < 0) return 0;
  if (index > kTypeCount - 1) return kTypeCount - 1;
  return int32_t(index);
}

// ---- CBypassButton ----------------------------------------------------------------------------------

CBypassButton::CBypassButton(const CRect& size, CControlListener* listener, int32_t tag)
    : CMovieButton(size, listener, tag, 0, nullptr, CPoint(0, 0)) {}

// Only clears the dirty flag; CTypeButton::draw shows the state through its tint.
void CBypassButton::draw(CDrawContext*) { setDirty(false); }

CMouseEventResult CBypassButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & VSTGUI::kLButton)) return VSTGUI::kMouseEventNotHandled;
  // The value before the press is kept for the whole gesture, since onMouseMoved derives both the
  // toggled and the restored state from it.
  pressValue = value;
  beginTracking();
  // Treating the press as a first move shows and reports the toggle at once.
  return onMouseMoved(where, buttons);
}

CMouseEventResult CBypassButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!tracking || !(buttons & VSTGUI::kLButton)) return VSTGUI::kMouseEventHandled;
  // A starting value of 0 counts as on, so it toggles to 0.5. Starting from 1 also gives 0.5, and
  // other values give 1.
  const float from = pressValue == 0.f ? kBypassOn : pressValue;
  const float target = from == kBypassOn ? kBypassOff : kBypassOn;
  const bool inside =
      where.h >= size.left && where.h <= size.right && where.v >= size.top && where.v <= size.bottom;
  const float before = value;
  // Leaving the button restores the exact starting value and re-entering toggles again. The value
  // is set before the listener is told, because the listener receives the control itself.
  value = inside ? target : pressValue;
  if (value != before && listener != nullptr) listener->valueChanged(this);
  if (value != before) setDirty(true);
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CBypassButton::onMouseUp(CPoint&, const CButtonState&) {
  // The last move has already reported the value, so the release just ends the gesture.
  endTracking();
  return VSTGUI::kMouseEventHandled;
}

// ---- CTypeButton ------------------------------------------------------------------------------------

CTypeButton::CTypeButton(const CRect& size, CControlListener* listener, int32_t typeTag, int32_t subtypeTag,
                         int32_t stateTag, CDIB* iconStrip, CDIB* shape, AudioEffect*, bool ownMenuListener,
                         int32_t hoverTag)
    : COptionMenu(size, listener, typeTag, nullptr, nullptr, 0),
      width(size.width()),
      height(size.height()),
      stateTag(stateTag),
      hoverTag(hoverTag),
      subtypeTag(subtypeTag),
      iconStrip(iconStrip),
      shape(shape),
      stripListener(listener) {
  canvas.reset(new CDIB(width, height, 1));
  // Without pixels the canvas is dropped, and draw then paints only the highlight.
  if (canvas->pixels() == nullptr) canvas.reset();
  if (canvas != nullptr) rowBytes = canvas->stride();
  // The button takes over the listener role so that menu choices arrive in valueChanged;
  // stripListener still holds the listener passed in.
  if (ownMenuListener) setListener(this);
  fillFilterTypeMenu(this, ownMenuListener,
                     ownMenuListener ? static_cast<CControlListener*>(this) : listener);
}

CTypeButton::~CTypeButton() {
  if (bypassButton != nullptr) bypassButton->forget();
}

void CTypeButton::setColour(int32_t c) {
  const int32_t muted = mutedColour(c);
  // The muted forms are compared, so two band colours that mute alike cause no redraw. A muted
  // colour is never negative, so the initial -1 lets the first call through.
  if (muted == colour) return;
  colour = muted;
  setDirty(true);
}

void CTypeButton::draw(CDrawContext* context) {
  if (canvas != nullptr) {
    // The canvas is reused between draws, so the previous picture has to be wiped before tinting
    // over it.
    std::memset(canvas->pixels(), 0, std::size_t(rowBytes) * std::size_t(height));
    // The threshold lies between bypassed (0.5) and on (1). Before attachment there is no bypass
    // button and the key is drawn as on.
    const bool bypassed = bypassButton != nullptr && bypassButton->getValue() < 0.6666667f;
    const int32_t shapeTint = bypassed ? kInactiveGrey : colour;
    const int32_t iconTint = bypassed ? kInactiveGrey : kWhite;
    if (shape != nullptr)
      shape->blitTinted(canvas.get(), CRect(0, 0, width, height), CPoint(0, 0), shapeTint);
    if (iconStrip != nullptr)
      iconStrip->blitTinted(canvas.get(), CRect(0, 3, width, height),
                            CPoint(typeIconSourceX(typeIconIndex(value)), 0), iconTint);
    canvas->draw(context, size);
  }
  drawHighlight(context, size);
  setDirty(false);
}

CMouseEventResult CTypeButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (bypassButton == nullptr) return VSTGUI::kMouseEventNotHandled;
  if (buttons & kMenuButtons) return COptionMenu::onMouseDown(where, buttons);
  // Remembers that this press went to the bypass button, so the release after a menu click is not
  // passed on to it.
  pressed = true;
  return bypassButton->onMouseDown(where, buttons);
}

CMouseEventResult CTypeButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if ((buttons & kMenuButtons) || bypassButton == nullptr) return VSTGUI::kMouseEventHandled;
  return bypassButton->onMouseMoved(where, buttons);
}

CMouseEventResult CTypeButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
  if (!pressed || bypassButton == nullptr) return VSTGUI::kMouseEventHandled;
  pressed = false;
  return bypassButton->onMouseUp(where, buttons);
}

void CTypeButton::hoverReport(float hoverValue) {
  // A hover tag of 0 switches hover reports off.
  if (hoverTag == 0) return;
  const float kept = value;
  const int32_t ownTag = tag;
  tag = hoverTag;
  value = hoverValue;
  // Goes to stripListener, as the control's own listener may be this button, whose valueChanged
  // would take the hover for a menu choice.
  if (stripListener != nullptr) stripListener->valueChanged(this);
  tag = ownTag;
  value = kept;
}

CMouseEventResult CTypeButton::onMouseEntered(CPoint&, const CButtonState&) {
  hoverReport(1.f);
  return VSTGUI::kMouseEventHandled;
}

CMouseEventResult CTypeButton::onMouseExited(CPoint&, const CButtonState&) {
  hoverReport(0.f);
  return VSTGUI::kMouseEventHandled;
}

bool CTypeButton::attached(CView* parent) {
  if (!COptionMenu::attached(parent)) return false;
  auto* container = dynamic_cast<VSTGUI::CViewContainer*>(parent);
  // Attaching again keeps the existing bypass button. A parent that is not a container gets none,
  // and left clicks then go unhandled.
  if (bypassButton == nullptr && container != nullptr) {
    bypassButton = new CBypassButton(size, stripListener, stateTag);
    // This extra reference keeps the pointer valid until the destructor forgets it, even if the
    // parent lets go first.
    bypassButton->remember();
    bypassButton->setTransparency(true);
    // The two buttons cover the same rectangle, so the bypass button is closed to the mouse and
    // the type button decides which clicks it gets.
    bypassButton->setMouseEnabled(false);
    bypassButton->setMouseableArea(CRect());
    container->addView(bypassButton);
  }
  return true;
}

void CTypeButton::valueChanged(CControl* menu) {
  if (menu == nullptr) return;
  const int32_t typeTag = tag;
  if (stripListener != nullptr) {
    beginEdit();
    // The numbers are sent raw, not scaled to 0..1: entry 3 of the submenu tagged 2 arrives as 2.0
    // under the type tag, then 3.0 under the subtype tag.
    value = float(menu->getTag());
    stripListener->valueChanged(this);
    endEdit();
    // The tag changes only between the two edits, so that each begins and ends under the same tag.
    tag = subtypeTag;
    beginEdit();
    value = std::trunc(menu->getValue());
    stripListener->valueChanged(this);
    endEdit();
  }
  setDirty(true);
  // Restores the type tag, which later edits and the next menu choice rely on.
  tag = typeTag;
}
