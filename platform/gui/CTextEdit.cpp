#include "platform/gui/CTextEdit.h"

#include <cstring>

#include "platform/gui/CFrame.h"
#include "platform/gui/KitFont.h"

namespace VSTGUI {

// The open field: a view on top of the frame over the control's place, showing the typed text and the
// caret. It lives in the frame's child list while open and takes the clicks that land on it.
class CTextEditField : public CView {
 public:
  CTextEditField(const CRect& rect, CTextEdit* owner) : CView(rect), owner_(owner) {}

  void draw(CDrawContext* context) override {
    setDirty(false);
    if (owner_ == nullptr) return;
    context->setFillColor(owner_->getBackColor());
    context->fillRect(size);
    context->setFrameColor(owner_->getFontColor());
    context->drawRect(size);
    CRect inner = size;
    inner.inset(2, 1);
    if (inner.isEmpty()) return;
    const std::string& text = owner_->typing_.text();
    const float px = static_cast<float>(fontPixelSize(owner_->getFont()));
    const KitFont& font = KitFont::standard();
    const CCoord width = font.measure(text.c_str(), px);
    const CCoord caretOffset = font.measure(text.substr(0, owner_->typing_.caret()).c_str(), px);
    CCoord x = inner.left;
    if (width <= inner.width()) {
      if (owner_->getHoriAlign() == kCenterText)
        x = inner.left + (inner.width() - width) / 2;
      else if (owner_->getHoriAlign() == kRightText)
        x = inner.right - width;
    } else if (caretOffset >= inner.width()) {
      // A text wider than the field scrolls so that the caret stays in view.
      x = inner.right - 1 - caretOffset;
    }
    context->pushClipRect(inner);
    context->setFont(owner_->getFont());
    context->setFontColor(owner_->getFontColor());
    context->drawString(text.c_str(), CRect(x, inner.top, x + width, inner.bottom), false, kLeftText);
    const CCoord caretX = x + caretOffset;
    const CCoord ascent = font.ascent(px), descent = font.descent(px);
    const CCoord top = inner.top + (inner.height() - (ascent + descent)) / 2;
    context->setFrameColor(owner_->getFontColor());
    context->drawLine(CPoint(caretX, top), CPoint(caretX, top + ascent + descent));
    context->popClipRect();
  }

  CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override {
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }

  bool isTypeOf(const char* type) const override {
    return (type != nullptr && std::strcmp(type, "CTextEditField") == 0) || CView::isTypeOf(type);
  }

  CTextEdit* owner_;
};

CTextEdit::CTextEdit(const CRect& rect, CControlListener* l, int32_t t, const char* text, CBitmap* bitmap,
                     int32_t style)
    : CTextControl(rect, l, t, text, bitmap, style) {}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextControl(other), returnPressed_(other.returnPressed_) {}

CTextEdit::~CTextEdit() {
  destroying_ = true;
  if (field_ != nullptr) {
    if (fieldFrame_ != nullptr && fieldFrame_->getFocusView() == this)
      fieldFrame_->setFocusView(nullptr);
    else
      closeField(true);
  }
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  if (isEditing()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  beginEdit();
  takeFocus();
  // A field that could not open leaves no gesture behind.
  if (!isEditing()) endOpenEdits();
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t CTextEdit::onKeyDown(CKeyCode& key) {
  if (!isEditing()) return -1;
  switch (key.virt) {
    case kVKeyTab:
      return -1;
    case kVKeyReturn:
    case kVKeyEnter:
      endingWithReturn_ = true;
      looseFocus();
      return 1;
    case kVKeyEscape:
      dropping_ = true;
      looseFocus();
      return 1;
    default:
      if (typing_.applyKey(key)) field_->setDirty(true);
      return 1;
  }
}

const char* CTextEdit::getEditingText() const { return isEditing() ? typing_.text().c_str() : text_.c_str(); }

void CTextEdit::takeFocus() {
  if (isEditing() || parentFrame == nullptr) return;
  // Called directly by an owner: the field opens as the frame's focus view, like every open field.
  if (parentFrame->getFocusView() != this) {
    parentFrame->setFocusView(this);
    return;
  }
  typing_ = TextEditBuffer(text_.c_str());
  endingWithReturn_ = false;
  dropping_ = false;
  auto* field = new CTextEditField(getFrameRect(), this);
  // The frame takes one reference into its child list; this control keeps one of its own, so a frame
  // that throws its views away meanwhile never leaves it pointing at nothing.
  field->remember();
  if (!parentFrame->addView(field)) {
    field->forget();
    field->forget();
    return;
  }
  field_ = field;
  fieldFrame_ = parentFrame;
}

void CTextEdit::looseFocus() {
  if (parentFrame != nullptr && parentFrame->getFocusView() == this) {
    parentFrame->setFocusView(nullptr);
    return;
  }
  if (fieldFrame_ != nullptr && fieldFrame_ != parentFrame && fieldFrame_->getFocusView() == this) {
    fieldFrame_->setFocusView(nullptr);
    return;
  }
  closeField(destroying_);
}

void CTextEdit::closeField(bool quiet) {
  if (field_ == nullptr) return;
  CTextEditField* field = field_;
  field_ = nullptr;
  field->owner_ = nullptr;
  if (fieldFrame_ != nullptr) fieldFrame_->removeView(field, true);
  field->forget();
  fieldFrame_ = nullptr;
  bool changed = false;
  if (dropping_) {
    returnPressed_ = false;
  } else {
    returnPressed_ = endingWithReturn_;
    changed = typing_.text() != text_;
    text_ = typing_.text();
  }
  endingWithReturn_ = false;
  dropping_ = false;
  setDirty(true);
  endOpenEdits();
  if (changed && !quiet && listener != nullptr) listener->valueChanged(this);
}

bool CTextEdit::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CTextEdit") == 0) || CTextControl::isTypeOf(type);
}

}  // namespace VSTGUI
