#pragma once
// The impulse-response graph. STAND-IN: until the graph's own issue lands it keeps the channel and the
// grid flag and draws a labelled box; a null effect is fine.
//
// User-interface thread only.
#include <cstdint>

#include "ui/framework/ControlBase.h"

class CDIB;
class Plug;

class IRGraph : public nControl, public nControlMouse, public VSTGUI::CControlListener {
 public:
  IRGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
          CDIB* font, CDIB* font2);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new IRGraph(*this); }
  // Its channel and scale menus.
  void valueChanged(VSTGUI::CControl* control) override;

  virtual void setChannel(int32_t channel);
  virtual void setGridDirty(bool dirty);

  // What the stand-in was given.
  Plug* getEffect() const { return effect; }
  int32_t getChannel() const { return channel; }
  bool isGridDirty() const { return gridStale; }

 protected:
  Plug* effect;
  CDIB* font;   // not owned
  CDIB* font2;  // not owned
  int32_t channel = 0;
  bool gridStale = true;
};
