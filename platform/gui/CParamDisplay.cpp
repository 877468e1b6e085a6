/*
 * Turns the value into text at draw time: draw rebuilds text_ through valueText and leaves the
 * painting to the base class, so a new conversion shows at the next draw.
 */
#include "platform/gui/CParamDisplay.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CTextControl(size, nullptr, 0, nullptr, background, style) {}

void CParamDisplay::setStringConvert(CParamDisplayValueToStringProc convert, void* userData) {
  convert_ = convert;
  userData_ = userData;
  setDirty(true);
}

std::string CParamDisplay::valueText() const {
  // Zero-filled, so a conversion that writes nothing yields an empty text instead of stray bytes.
  char text[kMaxTextLength + 1] = {};
  if (convert_ != nullptr)
    convert_(value, text, userData_);
  else
    std::snprintf(text, sizeof text, "%.2f", double(value));
  // A conversion that forgets the terminating NUL is cut at the buffer's end.
  text[kMaxTextLength] = '\0';
  return cutText(text);
}

void CParamDisplay::draw(CDrawContext* context) {
  text_ = valueText();
  CTextControl::draw(context);
}

bool CParamDisplay::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "CParamDisplay") == 0) || CTextControl::isTypeOf(type);
}

}  // namespace VSTGUI
