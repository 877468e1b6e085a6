#pragma once
// The phase graph of one channel group. STAND-IN: until the graph's own issue lands it keeps what the
// editor hands it, hovers over nothing and draws a labelled box; a null effect is fine.
//
// User-interface thread only.
#include <cstdint>

#include "ui/framework/ControlBase.h"

class CDIB;
class Plug;

class PhaseGraph : public nControl, public nControlMouse {
 public:
  PhaseGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
             CDIB* font, CDIB* font2);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new PhaseGraph(*this); }

  virtual void setGroup(int32_t group);
  // The Phase parameter of the band under the mouse; -1 (none).
  virtual int32_t getHoveredParameter();
  virtual void setSelectionMask(uint32_t mask);
  virtual void setPhaseEditable(bool editable);
  // Follows the mouse from the editor's idle; answers 1.
  int32_t trackHover(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

  // What the stand-in was given.
  Plug* getEffect() const { return effect; }
  int32_t getGroup() const { return group; }
  uint32_t getSelectionMask() const { return selectionMask; }
  bool isPhaseEditable() const { return phaseEditable; }
  VSTGUI::CPoint getHoverPoint() const { return hoverPoint; }
  VSTGUI::CButtonState getHoverButtons() const { return hoverButtons; }
  int32_t trackHoverCalls() const { return hoverCalls; }

 protected:
  Plug* effect;
  CDIB* font;   // not owned
  CDIB* font2;  // not owned
  bool phaseEditable = true;
  int32_t group = 0;
  uint32_t selectionMask = 0;
  VSTGUI::CPoint hoverPoint{0, 0};
  VSTGUI::CButtonState hoverButtons = 0;
  int32_t hoverCalls = 0;
};
