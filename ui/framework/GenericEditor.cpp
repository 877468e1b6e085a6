// The generic editor: a grid of name, dial and value text for every parameter, and its three controls.
#include <cstring>
#include <string>

#include "platform/gui/CFrame.h"
#include "platform/vst/AudioEffect.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/GenericControls.h"
#include "ui/framework/GenericDrawing.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

// A font strip or bitmap that has pixels to draw with.
bool drawable(const CDIB* bitmap) { return bitmap != nullptr && bitmap->pixels() != nullptr; }

// Both bitmaps must have pixels and hold at least stride * height bytes; the callers test for
// pixels first. The copy also wipes the picture drawn before.
void copyBackdrop(CDIB* work, const CDIB* backdrop, int32_t stride, int32_t height) {
  std::memcpy(work->pixels(), backdrop->pixels(), std::size_t(stride) * std::size_t(height));
}

}  // namespace

// Lays out one column of three views per parameter, 50 pixels apart and twelve to a row, with the
// parameter's index as the tag of all three. Without an effect the count is 0, so neither loop
// runs and the effect is never dereferenced.
bool VGEditor::openGeneric(void* parentWindow, int32_t fontNumber) {
  CGFrame* generic = createFrame(parentWindow);
  const int32_t count = effect != nullptr ? effect->getEffectRecord()->numParams : 0;
  CRect name(10, 10, 50, 20), dial(10, 20, 50, 60), text(10, 70, 50, 80);
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && i % 12 == 0) {
      // By now the rectangles have moved twelve steps, so name.left is 610 and the offset of 10 -
      // 610 brings it back to 10. Going down 100 puts the second row's names at 110.
      const int32_t down = 100;
      name.offset(10 - name.left, down);
      dial.offset(10 - dial.left, down);
      text.offset(10 - text.left, down);
    }
    auto* nameView = new CParamName(name, this, i, getBitmap(fontNumber), this);
    auto* dialView = new CLineDial(dial, this, i);
    auto* textView = new CText(text, this, i, getBitmap(fontNumber), this);
    generic->addView(nameView);
    generic->addView(dialView);
    generic->addView(textView);
    // The value the parameter has when the editor opens becomes the default of both the dial and
    // the text.
    const float current = effect->getParameter(i);
    dialView->setDefaultValue(current);
    textView->setDefaultValue(current);
    name.offset(50, 0);
    dial.offset(50, 0);
    text.offset(50, 0);
  }
  afterBuild();
  // The values are sent once all views exist and afterBuild has run, so no parameter is set on a
  // half-built grid.
  for (int32_t i = 0; i < count; ++i) setParameter(i, effect->getParameter(i));
  return true;
}

// ----- CParamName -----

CParamName::CParamName(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip,
                       VGEditor* editor)
    : nControl(size, listener, tag), editor(editor), font(std::make_unique<BitmapFont>(fontStrip)) {
  if (editor != nullptr) {
    // The effect writes at most a short name; the buffer is kept terminated whatever it writes.
    char buffer[1024] = {};
    editor->getParameterName(tag, buffer);
    // Cuts the text at 255 characters, so the 256 bytes copied next end in a zero. Without an
    // editor the name stays empty.
    buffer[sizeof(name) - 1] = '\0';
    std::memcpy(name, buffer, sizeof(name));
  }
}

// The font object has a single owner, so the copy builds another over the same strip. The name is
// copied as it stands, including any shortening by an earlier draw.
CParamName::CParamName(const CParamName& other)
    : nControl(other),
      CHighlightControl(other),
      editor(other.editor),
      font(std::make_unique<BitmapFont>(other.font->getStrip())) {
  std::memcpy(name, other.name, sizeof(name));
}

CParamName::~CParamName() = default;

void CParamName::draw(CDrawContext* context) {
  if (drawable(font->getStrip()) && drawable(canvas.get()) && drawable(backdrop.get())) {
    copyBackdrop(canvas.get(), backdrop.get(), rowBytes, height);
    std::string fitted = name;
    fitTextToWidth(fitted, *font, width);
    // Fitting only removes characters, so the result and its terminator always fit in the array.
    // Later draws start from this shortened name.
    std::memcpy(name, fitted.c_str(), fitted.size() + 1);
    drawCentredText(*canvas, *font, name, width, height);
    canvas->draw(context, size, CPoint(0, 0));
  }
  // The frame comes after the blit, which would otherwise cover it, and is drawn even when there
  // was no font or bitmap for the picture.
  drawHighlight(context, size);
  setDirty(false);
}

bool CParamName::isTypeOf(const char* type) const {
  return std::strcmp(type, "CParamName") == 0 || std::strcmp(type, "CControl") == 0 ||
         std::strcmp(type, "CView") == 0;
}

CView* CParamName::newCopy() const { return new CParamName(*this); }

// ----- the surfaces -----

ControlSurfaces::ControlSurfaces(const CRect& size)
    : bounds(size),
      width(size.width()),
      height(size.height()),
      stride(4 * width),
      work(makeWorkSurface(width, height)),
      backdrop(makeWorkSurface(width, height)) {}

// Must succeed before anything is drawn into the work bitmap. The stride is four bytes per pixel,
// so a surface 40 wide and 10 high copies 160 * 10 bytes.
bool ControlSurfaces::begin() {
  if (!drawable(work.get()) || !drawable(backdrop.get())) return false;
  copyBackdrop(work.get(), backdrop.get(), stride, height);
  return true;
}

// ----- CLineDial -----

CLineDial::CLineDial(const CRect& size, CControlListener* listener, int32_t tag)
    : CKnob(size, listener, tag, nullptr, nullptr, CPoint(0, 0)), surfaces(size) {}

CLineDial::CLineDial(const CLineDial& other)
    : CKnob(other), CHighlightControl(other), surfaces(other.surfaces) {}

CLineDial::~CLineDial() = default;

void CLineDial::draw(CDrawContext* context) {
  // Each picture starts from the clean backdrop; otherwise the additive dots of the ring would
  // grow brighter with every redraw.
  if (surfaces.begin()) {
    drawLineDialPicture(*surfaces.work, size, getValue());
    surfaces.work->draw(context, size, CPoint(0, 0));
  }
  drawHighlight(context, size);
  setDirty(false);
}

bool CLineDial::isTypeOf(const char* type) const {
  return std::strcmp(type, "CLineDial") == 0 || std::strcmp(type, "CKnob") == 0 ||
         std::strcmp(type, "CControl") == 0 || std::strcmp(type, "CView") == 0;
}

CView* CLineDial::newCopy() const { return new CLineDial(*this); }

// ----- CText -----

CText::CText(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip, VGEditor* editor)
    : CTextEdit(size, nullptr, tag),
      editor(editor),
      font(std::make_unique<BitmapFont>(fontStrip)),
      reportTo(listener),
      surfaces(size) {
  // The kit's text field was given no listener; the real one is kept in reportTo, and looseFocus
  // tells it once a typed text has been applied.
  refreshText();
}

CText::CText(const CText& other)
    : CTextEdit(other),
      CHighlightControl(other),
      editor(other.editor),
      font(std::make_unique<BitmapFont>(other.font->getStrip())),
      reportTo(other.reportTo),
      surfaces(other.surfaces) {}

CText::~CText() = default;

// Takes the text from the editor's display of this parameter, cut to the kit's maximum length.
// Without an editor the present text stays.
void CText::refreshText() {
  if (editor == nullptr) return;
  char buffer[1024] = {};
  editor->getParameterDisplay(tag, buffer);
  buffer[kMaxTextLength] = '\0';
  setText(buffer);
}

// The number goes to the base class, but the text shown is the editor's wording for the parameter
// and is not made from newValue.
void CText::setValue(float newValue) {
  CTextEdit::setValue(newValue);
  refreshText();
}

void CText::draw(CDrawContext* context) {
  if (isEditing()) {
    CTextEdit::draw(context);
  } else if (drawable(font->getStrip()) && surfaces.begin()) {
    // Fits a local copy, so unlike the parameter's name the stored text keeps its full length for
    // editing.
    std::string fitted = getText();
    fitTextToWidth(fitted, *font, surfaces.width);
    drawCentredText(*surfaces.work, *font, fitted.c_str(), surfaces.width, surfaces.height);
    surfaces.work->draw(context, size, CPoint(0, 0));
  }
  drawHighlight(context, size);
  setDirty(false);
}

CMouseEventResult CText::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (parentFrame == nullptr || parentFrame->getFocusView() == this) return kMouseEventNotHandled;
  beginEdit();
  // The text is brought up to date before the focus moves here, so editing starts from the
  // parameter's present display.
  refreshText();
  parentFrame->setFocusView(this);
  // A field that could not open leaves no gesture behind.
  if (!isEditing()) endOpenEdits();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Runs in two passes: the first clears the frame's focus and returns, and the call that follows
// from this closes the field and deals with the typed text.
void CText::looseFocus() {
  // While this is still the frame's focus view, only the focus is cleared, which comes back here.
  if (parentFrame != nullptr && parentFrame->getFocusView() == this) {
    parentFrame->setFocusView(nullptr);
    return;
  }
  // Read before the base class closes the field, since afterwards it could no longer be told
  // whether an edit had just ended.
  const bool wasEditing = isEditing();
  CTextEdit::looseFocus();
  if (!wasEditing || isEditing()) return;
  if (wasReturnPressed()) {
    if (editor != nullptr) {
      editor->setParameterText(tag, getText());
      // An editor that applies the effect's values later must not have the old value reported over
      // the typed one.
      CTextEdit::setValue(editor->getParameter(tag));
    }
    if (reportTo != nullptr) reportTo->valueChanged(this);
  } else {
    // Ended without Return, so the typed text is dropped: setting the unchanged value again
    // fetches the parameter's display text.
    setValue(getValue());
    setDirty(true);
  }
}

bool CText::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CText") == 0) || CTextEdit::isTypeOf(type);
}

CView* CText::newCopy() const { return new CText(*this); }
