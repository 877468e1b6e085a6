/*
 * Shows a value as bitmap-font text and lets the user change it by drag, wheel, reset or typed
 * entry. The text is fetched from the editor by tag in setValue, so a changed value has to reach
 * the listener before the text is fetched again. Drawing builds background and text on a private
 * canvas, then shows the part inside the clip. Typed entry spans two calls: onMouseDown saves the
 * old text and opens the box, and looseFocus commits the entry or restores that text.
 */
#include "ui/framework/CEQText.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/Pages.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

// A surface of the field's size; with `alpha` the kit blends it by its per-pixel alpha.
OwnedDIB makeSurface(int32_t width, int32_t height, bool alpha) {
  // A surface that got no pixels becomes null here, and hasPixels lets later code skip it.
  OwnedDIB dib(new CDIB(width, height, alpha ? 1 : 0));
  if (dib->pixels() == nullptr) dib.reset();
  return dib;
}

bool hasPixels(const CDIB* dib) { return dib != nullptr && dib->pixels() != nullptr; }

// Display texts are written into a buffer far larger than any effect writes; only 255 characters count.
constexpr std::size_t kDisplayBuffer = 1024;

}  // namespace

// Copies pixels as they are, without blending, after clipping the block to both bitmaps. Strides
// are in bytes, coordinates in pixels. Source and destination memory must not overlap, since rows
// go through memcpy.
void copyPixelBlock(CDIB* destination, int32_t destX, int32_t destY, const uint8_t* sourcePixels,
                    int32_t sourceStride, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                    int32_t sourceY, int32_t width, int32_t height) {
  if (!hasPixels(destination) || sourcePixels == nullptr) return;
  // The clipping runs in 64 bits so that sums of extreme 32-bit coordinates cannot overflow.
  int64_t sx = sourceX, sy = sourceY, dx = destX, dy = destY, w = width, h = height;
  // A negative source start moves the destination by the same amount: sx = -5, dx = 0, w = 20
  // becomes sx = 0, dx = 5, w = 15. The destination is then clipped the same way in return.
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  // The starts are no longer cut below zero after this point; only the far edges remain, and a
  // start beyond an edge makes the extent negative, which the next test rejects.
  w = std::min({w, int64_t(sourceWidth) - sx, int64_t(destination->width()) - dx});
  h = std::min({h, int64_t(sourceHeight) - sy, int64_t(destination->height()) - dy});
  if (w <= 0 || h <= 0) return;
  for (int64_t r = 0; r < h; ++r)
    std::memcpy(destination->pixelAt(int32_t(dx), int32_t(dy + r)),
                sourcePixels + (sy + r) * int64_t(sourceStride) + sx * 4, std::size_t(w) * 4);
}

// ----- the creators' settings -----

CEQTextSettings CEQTextSettings::layoutText(int32_t band) {
  CEQTextSettings s;
  s.hoverBase = kBandHoverBase;
  s.band = band;
  s.displayMode = kDisplayNumberUnit;
  return s;
}

CEQTextSettings CEQTextSettings::layoutTextG(int32_t band) {
  CEQTextSettings s;
  s.band = band;
  s.displayMode = kDisplayNumberUnit;
  // The constructor still runs with the number-and-unit mode and so sets the font's space width to
  // 0; the switch to plain text comes afterwards and leaves that width in place.
  s.displayModeAfter = kDisplayText;
  s.textColour = 0x999999;
  s.fontNumber = 0;
  return s;
}

CEQTextSettings CEQTextSettings::textDisplay() {
  CEQTextSettings s;
  // Without an editor setValue leaves the text alone, so it is whatever setText was last given.
  s.usesEditor = false;
  s.mouseEnabled = false;
  s.textColour = 0xC0C0C0;
  s.fontNumber = 0;
  return s;
}

CEQTextSettings CEQTextSettings::bandStrip(int32_t band) {
  CEQTextSettings s = layoutText(band);
  s.fontNumber = 102;
  return s;
}

CEQTextSettings CEQTextSettings::graphValueBox() {
  CEQTextSettings s;
  s.displayMode = kDisplayNumberUnit;
  s.fontNumber = 0;
  return s;
}

CEQTextSettings CEQTextSettings::sliderLabel() {
  CEQTextSettings s;
  s.displayMode = kDisplayBoxed;
  s.showStyle = kShowHiddenNow | kShowOnHover;
  s.fontNumber = 0;
  return s;
}

CEQTextSettings CEQTextSettings::presetName() {
  CEQTextSettings s;
  s.usesEditor = false;
  // With no editor to take the typed name, the listener call after the entry is what announces it.
  s.notifyOnEdit = true;
  s.editWithoutNumber = true;
  s.shortenToFit = true;
  s.textColour = 0xC0C0C0;
  s.fontNumber = 0;
  return s;
}

CEQTextSettings CEQTextSettings::meterValue(bool largeMasterGroup, bool smallMasterGroup) {
  CEQTextSettings s;
  s.displayMode = largeMasterGroup ? kDisplayNumberUnit : kDisplayText;
  s.numberOnly = smallMasterGroup;
  s.shortenToFit = smallMasterGroup;
  return s;
}

// ----- CEQText -----

CEQText::CEQText(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip,
                 VGEditor* editor, int32_t hoverBase, int32_t band, int32_t displayMode, bool notifyOnEdit,
                 CDIB* givenBackground)
    : CTextEdit(size, nullptr, tag),
      editor(editor),
      textFont(std::make_unique<BitmapFont>(fontStrip)),
      listener(listener),
      width(size.width()),
      height(size.height()),
      displayMode(displayMode),
      ownTag(tag),
      hoverTag(hoverBase != 0 ? hoverBase + band : 0),
      band(band),
      notifyOnEdit(notifyOnEdit),
      ownsBackground(givenBackground == nullptr) {
  // Depends on the mode given at construction; applySettings may change the mode later but does
  // not touch the font.
  if (displayMode == kDisplayNumberUnit || displayMode == kDisplayBoxed) textFont->setSpaceWidth(0);
  // Fetches the first text, so a given editor must already be able to answer for this tag while
  // the field is being constructed.
  setValue(value);
  setDirty(true);
  if (ownsBackground) {
    ownBackground = makeSurface(width, height, false);
    background = ownBackground.get();
  } else {
    background = givenBackground;
  }
  // Over a given background the canvas is blended by its alpha; over the field's own copy of the
  // ancestor's pixels it is drawn opaquely.
  canvas = makeSurface(width, height, !ownsBackground);
  rowBytes = canvas != nullptr ? canvas->stride() : 0;
  highlightBackground = makeSurface(width, height, false);
}

CEQText::CEQText(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip,
                 VGEditor* editor, const CEQTextSettings& settings, CDIB* givenBackground)
    : CEQText(size, listener, tag, fontStrip, settings.usesEditor ? editor : nullptr, settings.hoverBase,
              settings.band, settings.displayMode, settings.notifyOnEdit, givenBackground) {
  // Runs after the delegated constructor, so these settings override what that one left, including
  // the display mode when displayModeAfter is not negative.
  applySettings(settings);
}

CEQText::CEQText(const CEQText& other)
    : CTextEdit(other),
      CHighlightControl(other),
      nControlMouse(other),
      nTintable(other),
      editor(other.editor),
      textFont(std::make_unique<BitmapFont>(*other.textFont)),
      listener(other.listener),
      width(other.width),
      height(other.height),
      rowBytes(other.rowBytes),
      canvas(makeSurface(other.width, other.height, !other.ownsBackground)),
      background(other.ownsBackground ? nullptr : other.background),
      highlightBackground(makeSurface(other.width, other.height, false)),
      displayMode(other.displayMode),
      textColour(other.textColour),
      ownTag(other.ownTag),
      hoverTag(other.hoverTag),
      band(other.band),
      asNote(other.asNote),
      backgroundStale(true),
      notifyOnEdit(other.notifyOnEdit),
      ownsBackground(other.ownsBackground),
      editWithoutNumber(other.editWithoutNumber),
      shortenToFit(other.shortenToFit),
      numberOnly(other.numberOnly),
      sourceOffset(other.sourceOffset),
      showStyle(other.showStyle) {
  // The copy has hidden no cursor of its own.
  cursorHidden = false;
  // The copy needs a surface of its own: sharing the original's would leave a dangling pointer
  // once the original is destroyed. It starts blank, and the stale flag has the first draw look
  // for the ancestor's pixels. A given background, not being owned, is shared.
  if (ownsBackground) {
    ownBackground = makeSurface(width, height, false);
    background = ownBackground.get();
  }
}

CEQText::~CEQText() {
  // A field taken down in the middle of a drag gives the cursor back.
  setCursorVisible(true, false);
}

void CEQText::applySettings(const CEQTextSettings& settings) {
  if (settings.displayModeAfter >= 0) displayMode = settings.displayModeAfter;
  textColour = settings.textColour;
  setMouseEnabled(settings.mouseEnabled);
  numberOnly = settings.numberOnly;
  shortenToFit = settings.shortenToFit;
  editWithoutNumber = settings.editWithoutNumber;
  showStyle = settings.showStyle;
  setDirty(true);
}

void CEQText::setValue(float v) {
  CTextEdit::setValue(v);
  if (editor == nullptr) return;
  char text[kDisplayBuffer] = {};
  // The editor is asked by tag and is not passed v, so the text reflects the parameter as the
  // editor holds it at this moment.
  editor->getParameterDisplay(tag, text, asNote);
  // Cuts the text to the length that the entry buffers of kValueTextMaxLength + 1 can hold.
  text[kValueTextMaxLength] = '\0';
  setText(text);
}

void CEQText::setTag(int32_t t) {
  CTextEdit::setTag(t);
  // reportHover restores the tag from ownTag; without this line the first hover would bring the
  // old tag back.
  ownTag = t;
}

// The kit base was constructed with a null listener; the one given to the field is kept in its own
// member and answered here.
CControlListener* CEQText::getListener() const { return listener; }

void CEQText::setActive(bool state) {
  if (state == active) return;
  active = state;
  setDirty(true);
}

// Only marks the background; the pixels are copied at the next draw.
void CEQText::parentSizeChanged() { backgroundStale = true; }

bool CEQText::attached(CView* parent) {
  if (!CTextEdit::attached(parent)) return false;
  backgroundStale = true;
  sheet = dynamic_cast<nHighlightSheet*>(parent);
  if (sheet != nullptr) {
    // The rows the sheet shows behind the field while highlighted: the field's own area of the sheet's
    // column of the highlight image.
    if (CBitmap* image = sheet->getHighlightImage()) {
      // The image holds the sheet's pictures side by side, one sheet width apart: a sheet 200 wide
      // at column 2 with the field at left 30 reads from x = 430. The product is taken in 64 bits
      // and used only if it fits 32.
      const int64_t column = int64_t(sheet->getViewSize().width()) * sheet->getColumn();
      const int64_t x = column + size.left;
      if (x >= INT32_MIN && x <= INT32_MAX)
        copyPixelBlock(highlightBackground.get(), 0, 0, image->getBits(), image->getStride(),
                       image->getWidth(), image->getHeight(), int32_t(x), size.top, width, height);
    }
  }
  return true;
}

// Writes to whatever surface background points to, so with a given background the caller's bitmap
// itself changes. The point is the top-left corner of the area read from the source.
void CEQText::copyBackground(const CDIB* source, const CPoint& point) {
  if (!hasPixels(source)) return;
  copyPixelBlock(background, 0, 0, source->pixels(), source->stride(), source->width(), source->height(),
                 point.h, point.v, width, height);
}

void CEQText::placement(ValueTextPlacement& out) const {
  ValueTextInput in;
  in.text = getText();
  in.displayMode = displayMode;
  in.asNote = asNote;
  in.numberOnly = numberOnly;
  in.shortenToFit = shortenToFit;
  in.width = width;
  in.height = height;
  in.textColour = textColour;
  in.colours =
      valueTextColours(sheet != nullptr, sheet != nullptr && sheet->isHighlighted(), tintEnabled, active);
  placeValueText(in, *textFont, out);
}

// Rebuilds the whole canvas, since it still holds the text of the previous draw. The caller must
// have checked that the canvas has pixels.
void CEQText::composeCanvas() {
  const CDIB* source = sheet != nullptr && sheet->isHighlighted() ? highlightBackground.get()
                                                                  : static_cast<const CDIB*>(background);
  // A background of another size covers only part of the field; the rest stays clear.
  if (!hasPixels(source) || source->width() != width || source->height() != height)
    std::memset(canvas->pixels(), 0, std::size_t(rowBytes) * std::size_t(height));
  if (hasPixels(source))
    copyPixelBlock(canvas.get(), 0, 0, source->pixels(), source->stride(), source->width(), source->height(),
                   0, 0, width, height);
}

void CEQText::draw(CDrawContext* context) {
  if (backgroundStale) {
    if (ownsBackground) copyFromAncestorBackground(this, background, kDibSectionBackground);
    backgroundStale = false;
  }
  // While the entry box is open the kit draws the field, and the canvas is left untouched.
  if (isEditing()) {
    CTextEdit::draw(context);
    setDirty(false);
    return;
  }
  if (hasPixels(canvas.get())) {
    composeCanvas();
    if (!hidden()) {
      ValueTextPlacement place;
      placement(place);
      if (place.boxed) {
        // A boxed field discards the composed background: all bytes go to 0 before the frame and
        // the text are drawn.
        std::memset(canvas->pixels(), 0, std::size_t(rowBytes) * std::size_t(height));
        canvas->drawLine(0, 0, width - 1, 0, kValueBoxFrameColour);
        canvas->drawLine(0, height - 1, width - 1, height - 1, kValueBoxFrameColour);
        canvas->drawLine(0, 0, 0, height - 1, kValueBoxFrameColour);
        canvas->drawLine(width - 1, 0, width - 1, height - 1, kValueBoxFrameColour);
      }
      for (int32_t i = 0; i < place.count; ++i)
        textFont->drawString(*canvas, place.runs[i].x, place.y, place.runs[i].text, place.runs[i].colour,
                             1.0f);
      // Only the part inside the clip is drawn, and the source point moves along with it: a field
      // at left 100 clipped to start at 110 reads the canvas from column 10, plus sourceOffset.
      CRect visible = size;
      visible.bound(context->getClipRect());
      if (!visible.isEmpty())
        canvas->draw(
            context, visible,
            CPoint(sourceOffset.h + visible.left - size.left, sourceOffset.v + visible.top - size.top));
    }
  }
  // Drawn last so that it lies over the text.
  if (!hidden()) drawHighlight(context, size);
  setDirty(false);
}

void CEQText::reportHover(bool on) {
  // A hover tag of 0 means no hover reports; the constructor sets it when the hover base is 0,
  // whatever the band.
  if (hoverTag == 0 || listener == nullptr) return;
  // The tag and value are switched in place: neither the shown text nor the field's own tag follows.
  const float kept = value;
  tag = hoverTag;
  value = on ? 1.0f : 0.0f;
  listener->valueChanged(this);
  tag = ownTag;
  value = kept;
}

void CEQText::reportChange() {
  // A gesture is opened only for a real change, so a wheel turn that leaves the control unchanged
  // adds no empty edit.
  if (!isDirty() || listener == nullptr) return;
  beginEdit();
  listener->valueChanged(this);
  endEdit();
}

void CEQText::resetToDefault() {
  beginEdit();
  setValue(getDefaultValue());
  if (isDirty() && listener != nullptr) listener->valueChanged(this);
  endEdit();
}

CMouseEventResult CEQText::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (hidden()) return kMouseEventNotHandled;
  if (buttons & kApple) return kMouseEventNotImplemented;
  constexpr CButtonState kNoteToggle = kLButton | kShift | kControl;
  // All three bits must be set. The test stands before the reset and drag tests, which could
  // otherwise claim the same press.
  if ((buttons & kNoteToggle) == kNoteToggle) {
    asNote = !asNote;
    // The value is unchanged; storing it again fetches the text in the new notation.
    setValue(value);
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if ((buttons & kLButton) && (ModifierMasks::alternateHeld(buttons) || ModifierMasks::resetHeld(buttons))) {
    resetToDefault();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if ((buttons & kDoubleClick) && (parentFrame == nullptr || parentFrame->getFocusView() != this)) {
    beginEdit();
    char shown[kDisplayBuffer] = {};
    if (editor != nullptr)
      editor->getParameterDisplay(tag, shown, false);
    else
      getText(shown);
    shown[kValueTextMaxLength] = '\0';
    char entry[kValueTextMaxLength + 1];
    entryText(shown, editWithoutNumber, numberOnly, entry);
    // Saved before the entry text replaces it, because looseFocus restores it when the entry is
    // abandoned.
    textBeforeEntry_ = getText();
    setText(entry);
    if (parentFrame != nullptr) parentFrame->setFocusView(this);
    // A box that could not open leaves neither a gesture nor a changed text behind.
    if (!isEditing()) {
      setText(textBeforeEntry_.c_str());
      endOpenEdits();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (!dragButtons(buttons)) return kMouseEventNotHandled;
  // Must be set before onMouseMoved is called below, which measures from it; otherwise the first
  // step would jump by the distance from the previous drag's last point.
  dragLastY = where.v;
  beginEdit();
  setCursorVisible(false, true);
  onMouseEntered(where, buttons);
  if (ModifierMasks::fineHeld(buttons) || (buttons & kRButton)) return kMouseEventHandled;
  onMouseMoved(where, buttons);
  return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!dragButtons(buttons)) return kMouseEventHandled;
  // Each move counts from the one before, not from the press: going from 120 to 117 gives -3, and
  // the next move starts at 117.
  const int32_t dy = where.v - dragLastY;
  dragLastY = where.v;
  value = dragStepValue(value, dy, ModifierMasks::fineHeld(buttons) || (buttons & kRButton));
  bounceValue();
  // The listener comes first, because setValue then reads the text back from the editor; in the
  // other order the field could show the previous step's text.
  if (isDirty() && listener != nullptr) listener->valueChanged(this);
  setValue(value);
  return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseUp(CPoint& where, const CButtonState& buttons) {
  onMouseExited(where, buttons);
  endEdit();
  setCursorVisible(true, true);
  return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseEntered(CPoint&, const CButtonState&) {
  if ((showStyle & kShowOnHover) && (showStyle & kShowHiddenNow)) {
    showStyle &= ~kShowHiddenNow;
    setDirty(true);
  }
  reportHover(true);
  return kMouseEventHandled;
}

CMouseEventResult CEQText::onMouseExited(CPoint&, const CButtonState& buttons) {
  // While a button is down the field stays visible, so a drag that leaves its area does not hide
  // it.
  if ((showStyle & kShowOnHover) && !(buttons & (kLButton | kMButton | kRButton)) &&
      !(showStyle & kShowHiddenNow)) {
    showStyle |= kShowHiddenNow;
    setDirty(true);
  }
  reportHover(false);
  return kMouseEventHandled;
}

bool CEQText::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  // A hidden field refuses the wheel, so the turn stays available to other views.
  if (hidden() || !getMouseEnabled() || !insideEdgesInclusive(size, where)) return false;
  value = wheelStepValue(value, distance, wheelInc, ModifierMasks::fineHeld(buttons));
  bounceValue();
  reportChange();
  setValue(value);
  return true;
}

void CEQText::looseFocus() {
  setCursorVisible(true, true);
  // While this is still the frame's focus view, only the focus is cleared, which comes back here.
  if (parentFrame != nullptr && parentFrame->getFocusView() == this) {
    parentFrame->setFocusView(nullptr);
    return;
  }
  // Read before the base call, which is where the box closes; afterwards there would be no telling
  // whether an entry had been open.
  const bool wasEditing = isEditing();
  CTextEdit::looseFocus();
  if (!wasEditing || isEditing()) return;
  // Leaving the box by anything but Return abandons the entry. The saved text serves fields
  // without an editor; with one, setValue fetches it afresh.
  if (!wasReturnPressed()) {
    setText(textBeforeEntry_.c_str());
    setValue(value);
    setDirty(true);
    return;
  }
  beginEdit();
  char typed[kValueTextMaxLength + 1];
  entryText(getText(), false, numberOnly, typed);
  if (editor != nullptr) {
    editor->setParameterText(tag, typed, asNote);
    // The value is read back, not derived from the typed text, so the field shows what the editor
    // made of the entry.
    setValue(editor->getParameter(tag));
  } else {
    setText(typed);
  }
  // Not tied to isDirty: an entry in a field without an editor changes the text but not the value.
  if (notifyOnEdit && listener != nullptr) listener->valueChanged(this);
  endEdit();
}

bool CEQText::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CEQText") == 0) || CTextEdit::isTypeOf(type);
}

CView* CEQText::newCopy() const { return new CEQText(*this); }
