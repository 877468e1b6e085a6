/*
 * Draws the value-driven and animated picture controls, the splash and the segment meter. The
 * strip controls pass an image index to drawImage: the movie bitmap derives it from the value, the
 * animation steps its own. The splash control keeps one view that it lends to the frame as modal
 * view, and takes the frame's answer as the truth about whether it is open. The meter turns its
 * value into a whole number of lit segments and divides its rectangle at that point.
 */
#include "platform/gui/CDisplays.h"

#include <cmath>
#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"

namespace VSTGUI {

namespace {

bool named(const char* type, const char* name) { return type != nullptr && std::strcmp(type, name) == 0; }

float normalisedValue(float value, float vmin, float vmax) {
  // An empty or reversed range gives 0, as does a NaN in value or bounds, so the division below
  // never has a zero divisor. The result is not limited here; vuLitPixels does that.
  if (!(vmax > vmin) || std::isnan(value)) return 0.f;
  return (value - vmin) / (vmax - vmin);
}

}  // namespace

CCoord vuLitPixels(float normalised, int32_t segments, CCoord length) {
  if (segments <= 0 || length <= 0) return 0;
  const double t = std::isnan(normalised) ? 0.0 : std::clamp(double(normalised), 0.0, 1.0);
  // Adding one half before floor rounds to the nearest segment. With 10 segments over a length of
  // 100, 0.26 gives floor(3.1) = 3 lit segments and so 30 pixels.
  const auto lit = static_cast<int64_t>(std::floor(t * segments + 0.5));
  return CCoord(lit * length / segments);
}

// ---- CMovieBitmap ------------------------------------------------------------------------------------

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieBitmap(size, listener, tag, imagesIn(background, size.height()), size.height(), background,
                   offset) {}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t images,
                           CCoord imageHeight, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), IMultiBitmapControl(imageHeight, images, offset) {}

void CMovieBitmap::draw(CDrawContext* context) {
  drawImage(context, background, size, subImageIndex(value, vmin, vmax, subPixmaps));
  setDirty(false);
}

bool CMovieBitmap::isTypeOf(const char* type) const {
  return named(type, "CMovieBitmap") || CControl::isTypeOf(type);
}

// ---- CAutoAnimation ----------------------------------------------------------------------------------

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, int32_t tag,
                               CBitmap* background, const CPoint& offset)
    : CAutoAnimation(size, listener, tag, imagesIn(background, size.height()), size.height(), background,
                     offset) {}

CAutoAnimation::CAutoAnimation(const CRect& size, CControlListener* listener, int32_t tag, int32_t images,
                               CCoord imageHeight, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), IMultiBitmapControl(imageHeight, images, offset) {}

void CAutoAnimation::draw(CDrawContext* context) {
  // A stopped animation draws nothing but still clears its dirty state below.
  if (running) drawImage(context, background, size, current);
  setDirty(false);
}

CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  beginEdit();
  if (running)
    closeWindow();
  else
    openWindow();
  // Reads running after the virtual open or close call, so the value follows the state that call
  // left, and a listener asking isWindowOpened finds it in step with the value.
  setValueFromUser(running ? vmax : vmin);
  endEdit();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The current image is kept, so a restarted animation goes on where it stopped. Called directly,
// this neither changes the value nor tells the listener.
void CAutoAnimation::openWindow() {
  running = true;
  setDirty(true);
}

void CAutoAnimation::closeWindow() {
  running = false;
  setDirty(true);
}

void CAutoAnimation::nextPixmap() {
  if (subPixmaps <= 0) return;
  // Wraps after the last image: of 4 images, 3 is followed by 0.
  current = current + 1 < subPixmaps ? current + 1 : 0;
  setDirty(true);
}

void CAutoAnimation::previousPixmap() {
  if (subPixmaps <= 0) return;
  // Image 0 steps back to the last one, and so does an index beyond the strip: with 4 images, both
  // 0 and 7 lead to 3.
  current = current > 0 && current <= subPixmaps ? current - 1 : subPixmaps - 1;
  setDirty(true);
}

bool CAutoAnimation::isTypeOf(const char* type) const {
  return named(type, "CAutoAnimation") || CControl::isTypeOf(type);
}

// ---- CSplashScreen -----------------------------------------------------------------------------------

// The picture shown over the splash rectangle while the splash is open; a click on it closes it. Its one
// reference is the control's; while it is modal the frame holds it in the control's name. Should the frame
// release it after all (a removeAll with the splash open), the control learns that it is gone.
class CSplashScreen::SplashView : public CView {
 public:
  SplashView(CSplashScreen* owner, const CRect& rect) : CView(rect), owner_(owner) {}
  ~SplashView() override {
    // Clears the control's pointer so that it does not keep one to a deleted view; the next click
    // then makes a new view.
    if (owner_ != nullptr) owner_->splash = nullptr;
  }
  void detachOwner() { owner_ = nullptr; }
  void draw(CDrawContext* context) override {
    if (CBitmap* b = owner_->getBackground()) b->draw(context, size, owner_->getOffset());
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    owner_->unSplash();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }

 private:
  CSplashScreen* owner_;
};

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset) {}

// The splash pointer stays null in the copy, which makes its own view on its first click. Sharing
// the view would tie it to the wrong owner.
CSplashScreen::CSplashScreen(const CSplashScreen& other)
    : CControl(other), toDisplay(other.toDisplay), offset(other.offset) {}

CSplashScreen::~CSplashScreen() {
  if (splash == nullptr) return;
  // Detached before the reference is given up, because the view's destructor would otherwise write
  // into the control being destroyed.
  splash->detachOwner();
  splash->forget();
}

void CSplashScreen::draw(CDrawContext*) { setDirty(false); }

bool CSplashScreen::isSplashed() const {
  // Compares with the frame's modal view instead of keeping a flag, so the answer stays right when
  // the frame drops or replaces that view.
  return splash != nullptr && parentFrame != nullptr && parentFrame->getModalView() == splash;
}

void CSplashScreen::report(float newValue) {
  beginEdit();
  setValueFromUser(newValue);
  endEdit();
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  // With no frame, an empty rectangle or an open splash, the click is used up without a change or
  // a report.
  if (parentFrame == nullptr || toDisplay.isEmpty() || isSplashed())
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  // The splash rectangle is given in the parent's coordinates; the modal view lives in the frame's.
  CPoint origin = toDisplay.getTopLeft();
  localToFrame(origin);
  const CRect shown(origin, toDisplay.getSize());
  if (splash == nullptr) {
    splash = new SplashView(this, shown);
  } else {
    // The view is kept between clicks, but its place is worked out anew each time because the
    // control may have moved within the frame. The mouse area has to follow, or clicks would be
    // taken at the old place.
    splash->setViewSize(shown);
    splash->setMouseableArea(shown);
  }
  // If the frame refuses the view, the value stays unchanged and nothing is reported.
  if (!parentFrame->setModalView(splash)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  report(vmax);
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash() {
  if (!isSplashed()) return;
  // Closed before the report, so a listener already sees isSplashed as false and a nested unSplash
  // returns at once.
  parentFrame->setModalView(nullptr);
  report(vmin);
}

bool CSplashScreen::removed(CView* parent) {
  if (isSplashed()) {
    parentFrame->setModalView(nullptr);
    // Stored directly rather than through report, which keeps the removal silent. This block comes
    // before CControl::removed because isSplashed needs the frame.
    value = vmin;
  }
  return CControl::removed(parent);
}

bool CSplashScreen::isTypeOf(const char* type) const {
  return named(type, "CSplashScreen") || CControl::isTypeOf(type);
}

// ---- CVuMeter ----------------------------------------------------------------------------------------

CVuMeter::CVuMeter(const CRect& size, CBitmap* on, CBitmap* off, int32_t nbLed, int32_t style)
    : CControl(size, nullptr, 0, nullptr), nbLed(nbLed), style(style) {
  assignBitmap(onBitmap, on);
  assignBitmap(offBitmap, off);
}

CVuMeter::CVuMeter(const CVuMeter& other) : CControl(other), nbLed(other.nbLed), style(other.style) {
  // Set through assignBitmap, the same call the destructor clears them with, instead of copying
  // the bare pointers in the initialiser list.
  assignBitmap(onBitmap, other.onBitmap);
  assignBitmap(offBitmap, other.offBitmap);
}

CVuMeter::~CVuMeter() {
  assignBitmap(onBitmap, nullptr);
  assignBitmap(offBitmap, nullptr);
}

void CVuMeter::setOnBitmap(CBitmap* bitmap) {
  assignBitmap(onBitmap, bitmap);
  setDirty(true);
}

void CVuMeter::setOffBitmap(CBitmap* bitmap) {
  assignBitmap(offBitmap, bitmap);
  setDirty(true);
}

void CVuMeter::draw(CDrawContext* context) {
  // Done before the early return, so a meter without segments does not stay dirty.
  setDirty(false);
  if (nbLed <= 0) return;
  // The meter is vertical when both direction bits are set, and also when neither is.
  const bool horizontal = (style & kHorizontal) && !(style & kVertical);
  const CCoord length = horizontal ? size.width() : size.height();
  const CCoord lit = vuLitPixels(normalisedValue(value, vmin, vmax), nbLed, length);
  CRect on = size, off = size;
  if (horizontal) {
    on.right = off.left = size.left + lit;
  } else {
    // Both parts share this edge, so they meet without gap or overlap. With top 20, bottom 120 and
    // 30 lit pixels, off covers 20 to 90 and on covers 90 to 120, drawn from 70 pixels down in its
    // bitmap.
    on.top = off.bottom = size.bottom - lit;
  }
  // Each part from the same place in its bitmap as on the meter.
  if (offBitmap != nullptr && !off.isEmpty())
    offBitmap->draw(context, off, CPoint(off.left - size.left, off.top - size.top));
  // At the minimum the lit part is empty and is skipped; at the maximum the same happens to the
  // unlit part above.
  if (onBitmap != nullptr && !on.isEmpty())
    onBitmap->draw(context, on, CPoint(on.left - size.left, on.top - size.top));
}

bool CVuMeter::isTypeOf(const char* type) const {
  return named(type, "CVuMeter") || CControl::isTypeOf(type);
}

}  // namespace VSTGUI
