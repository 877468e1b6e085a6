#pragma once
// A view with a value: tag, value range, default, wheel increment and edit gestures that reach the editor
// through the frame. Edits are reported to a listener.
#include <cstdint>

#include "platform/gui/CView.h"

namespace VSTGUI {

class CControl;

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

  // Keeps the value inside min..max.
  virtual void bounceValue();
  // Control + left (exactly) resets the value to the default inside an edit gesture and tells the
  // listener; answers whether it did.
  virtual bool checkDefaultValue(CButtonState buttons);
  // The edit gesture around a change: the editor (through the frame) and the listener hear of both ends.
  virtual void beginEdit();
  virtual void endEdit();

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override;

 protected:
  CControlListener* listener = nullptr;
  int32_t tag = 0;
  float value = 0.f;
  float oldValue = 1.f;
  float defaultValue = 0.5f;
  float vmin = 0.f;
  float vmax = 1.f;
  float wheelInc = 0.1f;
};

}  // namespace VSTGUI
