#pragma once
// A view with a value: tag, value range, default, wheel increment and edit gestures that reach the editor
// through the frame. Edits are reported to a listener.
#include <cstdint>

#include "platform/gui/CView.h"

namespace VSTGUI {

class CControl;

// Orientation and direction bits of the controls that have them (sliders, rockers, meters). Left and
// bottom are where the value 0 lies unless kRight or kTop says otherwise.
enum CControlStyle : int32_t {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kLeft = 1 << 2,
  kRight = 1 << 3,
  kTop = 1 << 4,
  kBottom = 1 << 5,
};

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  virtual void valueChanged(CControl* control) = 0;
  // A click with modifiers offered to the listener first; nonzero means the listener took it.
  virtual int32_t controlModifierClicked(CControl* control, CButtonState buttons);
  virtual void controlBeginEdit(CControl* control);
  virtual void controlEndEdit(CControl* control);
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);
  CControl(const CControl& other);
  ~CControl() override;

  void draw(CDrawContext* context) override;
  // A control is also dirty while its value differs from the value it last showed.
  void setDirty(bool state = true) override;
  bool isDirty() const override;

  virtual void setValue(float value) { this->value = value; }
  virtual float getValue() const { return value; }
  virtual void setMin(float v) { vmin = v; }
  virtual float getMin() const { return vmin; }
  virtual void setMax(float v) { vmax = v; }
  virtual float getMax() const { return vmax; }
  virtual void setOldValue(float v) { oldValue = v; }
  virtual float getOldValue() const { return oldValue; }
  virtual void setDefaultValue(float v) { defaultValue = v; }
  virtual float getDefaultValue() const { return defaultValue; }
  virtual void setTag(int32_t t) { tag = t; }
  virtual int32_t getTag() const { return tag; }
  virtual void setListener(CControlListener* l) { listener = l; }
  virtual CControlListener* getListener() const { return listener; }
  virtual void setWheelInc(float increment) { wheelInc = increment; }
  virtual float getWheelInc() const { return wheelInc; }

  // Keeps the value inside min..max; NaN becomes the minimum.
  virtual void bounceValue();
  // Control + left (exactly) resets the value to the default inside an edit gesture and tells the
  // listener; answers whether it did.
  virtual bool checkDefaultValue(CButtonState buttons);
  // The edit gesture around a change: the editor (through the frame) and the listener hear of both ends.
  // A control taken out of the tree with gestures open ends them while it can still reach the frame (a
  // button whose report switches the page away would otherwise leave the host's edit open for good); an
  // endEdit of the same gesture arriving afterwards, on the detached control, does nothing.
  virtual void beginEdit();
  virtual void endEdit();
  bool removed(CView* parent) override;

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  // A value from the user's hand: kept inside the range (NaN as the minimum), stored through setValue (so
  // derived controls follow it) and told to the listener when it changed. Answers whether it changed.
  bool setValueFromUser(float newValue);
  // One wheel turn: the value moves by distance x wheel increment; a turn that changes it is one edit
  // gesture of its own (begin, change, end).
  void wheelStep(float distance);
  // A press-to-release edit: the press begins the gesture and marks the control as tracking the mouse;
  // the release ends it once (false when no press was being tracked).
  void beginTracking();
  bool endTracking();

  bool tracking = false;

  CControlListener* listener = nullptr;
  int32_t tag = 0;
  float value = 0.f;
  float oldValue = 1.f;
  float defaultValue = 0.5f;
  float vmin = 0.f;
  float vmax = 1.f;
  float wheelInc = 0.1f;

 private:
  int32_t openEdits_ = 0;
};

}  // namespace VSTGUI
