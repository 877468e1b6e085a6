#pragma once
// A text field that shows its value: the value is turned into text by a conversion function (two decimals
// unless set) and drawn as the text controls draw (background bitmap or back colour, text in the font,
// colour and alignment, frame; CTextStyle bits leave parts out). It takes no mouse and no keys; code sets
// its value.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CTextLabel.h"

namespace VSTGUI {

// Writes the text of a value into `text` (room for kMaxTextLength + 1 bytes).
using CParamDisplayValueToStringProc = void (*)(float value, char* text, void* userData);

class CParamDisplay : public CTextControl {
 public:
  explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
  CParamDisplay(const CParamDisplay& other) = default;

  // Null restores the two-decimal text.
  void setStringConvert(CParamDisplayValueToStringProc convert, void* userData = nullptr);
  // The text the current value shows.
  std::string valueText() const;

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CParamDisplay(*this); }

 private:
  CParamDisplayValueToStringProc convert_ = nullptr;
  void* userData_ = nullptr;
};

}  // namespace VSTGUI
