#pragma once
// The frequency-response graph with the analyser behind it. STAND-IN: until the graph's own issues land
// it keeps the configuration the editor hands it, answers the editor's queries with neutral values and
// draws a labelled box. It reads nothing from the effect, so a null effect is fine.
//
// User-interface thread only.
#include <cstdint>

#include "ui/framework/ControlBase.h"

class CDIB;
class Plug;
class nKeyboard;

// One analyser source: instance x 256 + item, -1 for none.
using AnalyserSourceCode = int32_t;

class EQGraph : public nControl, public nControlMouse, public VSTGUI::CControlListener {
 public:
  EQGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
          CDIB* font, CDIB* font2);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new EQGraph(*this); }
  // The embedded type menu's choice.
  void valueChanged(VSTGUI::CControl* control) override;

  virtual void fillGroupMenu();
  // The band parameter under a point of the detail panel; -1 (no panel yet).
  virtual int32_t getPanelParameterAt(int32_t x, int32_t y);
  virtual void setRangeIndex(int32_t index);
  virtual void setGroupA(int32_t group);
  virtual void setGroupB(int32_t group);
  virtual int32_t getGroupA() const { return groupA; }
  virtual int32_t getGroupB() const { return groupB; }
  virtual void setSelectionMask(uint32_t mask);
  virtual void setAnalyserOn(bool on);
  virtual bool isAnalyserOn() const { return analyserOn; }
  virtual void setAnalyserDecay(double decay);
  virtual void setDisplayFlags(uint32_t flags);
  virtual void setEditFlags(uint32_t flags);
  virtual void setGridDirty(bool dirty);
  // Whether the secondary source is still live; every source counts as live here.
  virtual bool dropVanishedSources();
  virtual void setKeyboard(nKeyboard* keyboard);
  virtual void setPrimarySource(AnalyserSourceCode code);
  virtual void setSecondarySource(AnalyserSourceCode code);
  virtual AnalyserSourceCode getPrimarySource() const { return primarySource; }
  virtual AnalyserSourceCode getSecondarySource() const { return secondarySource; }
  virtual void setAnalyserType(int32_t type);
  virtual int32_t getAnalyserType() const { return analyserType; }
  virtual void setZoomBarMargin(bool margin);
  // Follows the mouse from the editor's idle; answers 1.
  int32_t trackHover(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

  // What the stand-in was given, for the tests of its callers.
  Plug* getEffect() const { return effect; }
  int32_t getRangeIndex() const { return rangeIndex; }
  uint32_t getSelectionMask() const { return selectionMask; }
  double getAnalyserDecay() const { return analyserDecay; }
  uint32_t getDisplayFlags() const { return displayFlags; }
  uint32_t getEditFlags() const { return editFlags; }
  bool isGridDirty() const { return gridDirty; }
  nKeyboard* getKeyboard() const { return keyboard; }
  bool hasZoomBarMargin() const { return zoomBarMargin; }
  VSTGUI::CPoint getHoverPoint() const { return hoverPoint; }
  VSTGUI::CButtonState getHoverButtons() const { return hoverButtons; }
  int32_t trackHoverCalls() const { return hoverCalls; }
  int32_t fillGroupMenuCalls() const { return groupMenuFills; }
  int32_t dropVanishedSourcesCalls() const { return sourceDrops; }

 protected:
  Plug* effect;
  CDIB* font;   // not owned
  CDIB* font2;  // not owned
  nKeyboard* keyboard = nullptr;
  int32_t rangeIndex = 0;
  int32_t groupA = 0;
  int32_t groupB = -1;
  uint32_t selectionMask = 0;
  bool analyserOn = false;
  double analyserDecay = 0.8;
  uint32_t displayFlags = 0;
  uint32_t editFlags = 0;
  bool gridDirty = true;
  AnalyserSourceCode primarySource = 0;
  AnalyserSourceCode secondarySource = 1;
  int32_t analyserType = 0;
  bool zoomBarMargin = false;
  VSTGUI::CPoint hoverPoint{0, 0};
  VSTGUI::CButtonState hoverButtons = 0;
  int32_t hoverCalls = 0;
  int32_t groupMenuFills = 0;
  int32_t sourceDrops = 0;
};
