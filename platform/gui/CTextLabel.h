#pragma once
// Controls that show one line of text: `CTextControl` (text, font, colours, alignment, style and the
// drawing they share) and `CTextLabel`, the plain label. Texts hold at most kMaxTextLength bytes. User-
// interface thread only.
#include <string>

#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/TextEditing.h"

namespace VSTGUI {

// Style bits of the text-showing controls (text labels, text edits, option menus).
enum CTextStyle : int32_t {
  kNoFrame = 1 << 5,       // no one-pixel frame around the control
  kNoTextStyle = 1 << 11,  // the text is not drawn
  kNoDrawStyle = 1 << 12,  // nothing is drawn (the control still takes the mouse and keys)
};

class CTextControl : public CControl {
 public:
  CTextControl(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
               CBitmap* background, int32_t style);
  CTextControl(const CTextControl& other) = default;

  // The text is cut to kMaxTextLength bytes (never inside a character); null clears it.
  virtual void setText(const char* text);
  const char* getText() const { return text_.c_str(); }
  // Copies the text with its NUL into a buffer of at least kMaxTextLength + 1 bytes.
  void getText(char* buffer) const;

  void setFont(CFont font) { setChanged(font_, font); }
  CFont getFont() const { return font_; }
  void setFontColor(const CColor& color) { setChanged(fontColor_, color); }
  CColor getFontColor() const { return fontColor_; }
  void setBackColor(const CColor& color) { setChanged(backColor_, color); }
  CColor getBackColor() const { return backColor_; }
  void setFrameColor(const CColor& color) { setChanged(frameColor_, color); }
  CColor getFrameColor() const { return frameColor_; }
  void setHoriAlign(CHoriTxtAlign align) { setChanged(align_, align); }
  CHoriTxtAlign getHoriAlign() const { return align_; }
  void setStyle(int32_t style) { setChanged(style_, style); }
  int32_t getStyle() const { return style_; }

  // Background bitmap (from the background offset), else the back colour unless transparent; then the
  // text and the frame as the style asks.
  void draw(CDrawContext* context) override;
  void setBackOffset(const CPoint& offset) { setChanged(backOffset_, offset); }
  const CPoint& getBackOffset() const { return backOffset_; }

  bool isTypeOf(const char* type) const override;

  // The gestures begun on this control are counted, so that a field or pop-up that closes can end the
  // edit its opener began (and only that).
  void beginEdit() override;
  void endEdit() override;

 protected:
  // Draws a text in the control's font, colour and alignment inside a rectangle (the caller's clip).
  void drawText(CDrawContext* context, const char* text, const CRect& rect) const;
  // The whole drawing with a given bitmap (null: the back colour) and text.
  void drawWith(CDrawContext* context, CBitmap* bitmap, const char* text);
  // Ends every gesture begun and not yet ended.
  void endOpenEdits();

  std::string text_;

 private:
  template <typename T>
  void setChanged(T& field, const T& value) {
    if (field == value) return;
    field = value;
    setDirty(true);
  }

  CFont font_ = kNormalFontSmall;
  CColor fontColor_ = kBlackCColor;
  CColor backColor_ = kWhiteCColor;
  CColor frameColor_ = kBlackCColor;
  CHoriTxtAlign align_ = kCenterText;
  int32_t style_ = 0;
  CPoint backOffset_;
  // A copy starts with no gesture of its own.
  struct EditCount {
    EditCount() = default;
    EditCount(const EditCount&) {}
    EditCount& operator=(const EditCount&) { return *this; }
    int32_t n = 0;
  } openEdits_;
};

class CTextLabel : public CTextControl {
 public:
  CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CTextLabel(*this); }
};

}  // namespace VSTGUI
