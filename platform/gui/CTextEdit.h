#pragma once
// A text control the user can type into. Taking the frame's focus opens a field that the kit draws over the
// control, in the control's font, colours and alignment (by default the standard font, centred, black on
// white). Return, or a click anywhere else, closes the field through looseFocus: the typed text becomes the
// control's text, whether Return ended it is recorded, the gesture begun by whoever opened the field is
// ended, and the listener hears of a changed text. Escape drops what was typed. At most kMaxTextLength
// bytes. User-interface thread only.
#include "platform/gui/CTextLabel.h"

namespace VSTGUI {

class CTextEditField;

class CTextEdit : public CTextControl {
 public:
  CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
            CBitmap* background = nullptr, int32_t style = 0);
  // A copy is closed, whatever the original is doing.
  CTextEdit(const CTextEdit& other);
  ~CTextEdit() override;

  // A left click on a closed field begins the edit and takes the focus (which opens the field); a click on
  // an open field is taken and changes nothing. Handled without moves or mouse-up.
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  // While open: editing keys change the typed text, Return and Enter close the field, Escape drops it;
  // Tab is left to the host (-1). Closed: -1.
  int32_t onKeyDown(CKeyCode& key) override;
  // Opens the field; called directly, it first makes the control the frame's focus view.
  void takeFocus() override;
  // While this control is still the frame's focus view, only the frame's focus is cleared (which comes
  // back here); otherwise the field closes as described above.
  void looseFocus() override;

  bool isEditing() const { return field_ != nullptr; }
  // The text typed so far while open, else the control's text.
  const char* getEditingText() const;
  // Whether the last closing came from Return (or Enter).
  bool wasReturnPressed() const { return returnPressed_; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CTextEdit(*this); }

 private:
  friend class CTextEditField;
  void closeField(bool quiet);

  CTextEditField* field_ = nullptr;
  CFrame* fieldFrame_ = nullptr;
  TextEditBuffer typing_;
  bool returnPressed_ = false;
  bool endingWithReturn_ = false;
  bool dropping_ = false;
  bool destroying_ = false;
};

}  // namespace VSTGUI
