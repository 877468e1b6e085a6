#pragma once
// The small button that switches the analyser and offers its source and display menus. STAND-IN: until
// the analyser's issue lands it keeps its value and the graph the editor links to it, opens no menus and
// draws a labelled box. A null effect or graph is fine.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/COptionMenu.h"

class EQGraph;
class Plug;

class nAnalyserButton : public VSTGUI::COptionMenu, public VSTGUI::CControlListener {
 public:
  nAnalyserButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                  VSTGUI::CBitmap* background, Plug* effect);

  void draw(VSTGUI::CDrawContext* context) override;
  // A plain control value; the menu's own entry handling is not used.
  void setValue(float value) override { CControl::setValue(value); }
  // A choice in one of its own menus.
  void valueChanged(VSTGUI::CControl* control) override;

  // The graph whose analyser the button drives (given after the layout is built).
  void setGraph(EQGraph* linked) { graph = linked; }
  EQGraph* getGraph() const { return graph; }
  Plug* getEffect() const { return effect; }
  int32_t getNotifyTag() const { return notifyTag; }

 protected:
  float valueAtMouseDown = 0.f;
  int32_t notifyTag;
  EQGraph* graph = nullptr;
  Plug* effect;
};
