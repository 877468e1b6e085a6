/*
 * Keeps a control's text, paints it in layers and counts the edit gestures begun on it. A changed
 * text marks the control dirty, and drawWith paints background, text and frame in that order
 * before clearing the mark. The gesture count lets endOpenEdits close whatever beginEdit left
 * open.
 */
#include "platform/gui/CTextLabel.h"

#include <cstring>

#include "platform/gui/CBitmap.h"

namespace VSTGUI {

CTextControl::CTextControl(const CRect& rect, CControlListener* l, int32_t t, const char* text,
                           CBitmap* bitmap, int32_t style)
    : CControl(rect, l, t, bitmap), text_(cutText(text)), style_(style) {}

void CTextControl::setText(const char* text) {
  std::string cut = cutText(text);
  // Compared after cutting, so a new text that differs only beyond the length limit causes no
  // redraw.
  if (cut == text_) return;
  text_ = std::move(cut);
  setDirty(true);
}

void CTextControl::getText(char* buffer) const {
  if (buffer == nullptr) return;
  std::memcpy(buffer, text_.c_str(), text_.size() + 1);
}

void CTextControl::drawText(CDrawContext* context, const char* text, const CRect& rect) const {
  context->setFont(font_);
  context->setFontColor(fontColor_);
  CRect inner = rect;
  // A left or right aligned text keeps clear of the frame.
  if (align_ != kCenterText) inner.inset(2, 0);
  context->drawString(text, inner, false, align_);
}

void CTextControl::draw(CDrawContext* context) { drawWith(context, background, text_.c_str()); }

void CTextControl::drawWith(CDrawContext* context, CBitmap* bitmap, const char* text) {
  if (!(style_ & kNoDrawStyle)) {
    if (bitmap != nullptr) {
      // A bitmap is drawn whatever the transparency setting, which only decides whether the back
      // colour is filled in its absence.
      bitmap->draw(context, size, backOffset_);
    } else if (!transparencyEnabled) {
      context->setFillColor(backColor_);
      context->fillRect(size);
    }
    if (!(style_ & kNoTextStyle)) drawText(context, text, size);
    if (!(style_ & kNoFrame)) {
      context->setFrameColor(frameColor_);
      context->drawRect(size);
    }
  }
  // Cleared even when kNoDrawStyle skipped all painting, or the control would stay dirty.
  setDirty(false);
}

void CTextControl::beginEdit() {
  ++openEdits_.n;
  CControl::beginEdit();
}

void CTextControl::endEdit() {
  // An unmatched end is still forwarded but cannot push the count below zero, which would hide a
  // later begin.
  if (openEdits_.n > 0) --openEdits_.n;
  CControl::endEdit();
}

// The loop finishes because endEdit lowers the count; an override must keep calling this class's
// version.
void CTextControl::endOpenEdits() {
  while (openEdits_.n > 0) endEdit();
}

bool CTextControl::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CTextControl") == 0) || CControl::isTypeOf(type);
}

CTextLabel::CTextLabel(const CRect& rect, const char* text, CBitmap* bitmap, int32_t style)
    : CTextControl(rect, nullptr, 0, text, bitmap, style) {}

bool CTextLabel::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CTextLabel") == 0) || CTextControl::isTypeOf(type);
}

}  // namespace VSTGUI
