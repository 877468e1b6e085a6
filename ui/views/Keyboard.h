#pragma once
// The piano keyboard under the graph. STAND-IN: until the keyboard's own issue lands it keeps the band
// selection and the range the graph gives it and draws a labelled box; a null effect is fine.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"

class CDIB;
class Plug;

class nKeyboard : public VSTGUI::CControl {
 public:
  nKeyboard(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, Plug* effect,
            int32_t tagBase, int32_t bandCount, CDIB* fontStrip);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nKeyboard(*this); }

  virtual void setSelectionMask(uint32_t mask);
  // The visible range in Hz, as the graph's zoom gives it.
  virtual void setRange(double low, double high);

  // What the stand-in was given.
  Plug* getEffect() const { return effect; }
  uint32_t getSelectionMask() const { return selectionMask; }
  double getRangeLow() const { return low; }
  double getRangeHigh() const { return high; }

 protected:
  Plug* effect;
  int32_t tagBase;
  int32_t bandCount;
  CDIB* fontStrip;  // not owned
  uint32_t selectionMask = 0;
  double low = 10.0;
  double high;
};
