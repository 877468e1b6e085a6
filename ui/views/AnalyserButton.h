#pragma once
// The small button that switches the analyser on and off and, on a right click, offers the menus of the
// primary signal, the display type and (for the "Analyser" type) the secondary signal. A left click
// toggles it with inside/outside tracking, reported under its own tag; a menu choice sets the graph and is
// reported under the notify tag (kGUIAnalyserUpdated) so the editor stores it. A null effect or graph is
// fine: the menus then offer this instance's channels only, or the choice changes nothing.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/COptionMenu.h"

class EQGraph;
class Plug;

class nAnalyserButton : public VSTGUI::COptionMenu, public VSTGUI::CControlListener {
 public:
  // The menus' kinds: the source menus' tags are kind + 256 x (instance + 1) for another instance's.
  static constexpr int32_t kPrimaryMenu = 1;
  static constexpr int32_t kTypeMenu = 2;
  static constexpr int32_t kSecondaryMenu = 3;

  nAnalyserButton(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                  VSTGUI::CBitmap* background, Plug* effect);

  // The upper image while off, the one a control height lower while on.
  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // A plain control value; the menu's own entry handling is not used.
  void setValue(float value) override { CControl::setValue(value); }
  // A choice in one of its own menus.
  void valueChanged(VSTGUI::CControl* control) override;

  // Fills the button's own entries with the three submenus and pops them up.
  VSTGUI::CMouseEventResult openMenus(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  // A new source menu of that kind, reporting to `menuListener`: this instance's channels, their "(pre)"
  // forms and, after a separator, one submenu per other instance. The caller owns the reference.
  VSTGUI::COptionMenu* buildSourceMenu(VSTGUI::CControlListener* menuListener, int32_t kind);

  // The graph whose analyser the button drives (given after the layout is built).
  void setGraph(EQGraph* linked) { graph = linked; }
  EQGraph* getGraph() const { return graph; }
  Plug* getEffect() const { return effect; }
  int32_t getNotifyTag() const { return notifyTag; }

 protected:
  // Marks the current source in a source menu (nothing for -1).
  void markSource(VSTGUI::COptionMenu* menu, int32_t code);

  float valueAtMouseDown = 0.f;
  int32_t notifyTag;
  EQGraph* graph = nullptr;
  Plug* effect;
};
