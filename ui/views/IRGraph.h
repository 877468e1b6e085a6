#pragma once
// The impulse-response graph on the FIR page of the setup window: the impulse response the filter bank
// designed for one channel (white) with the window that shaped it (magenta), over a grid of nine level
// rows, linear or in dB. A zoom bar along the bottom edge chooses the part of the response shown; a menu
// in the top-left corner picks the channel and one in the top-right corner the scale.
//
// It composes its picture in layers: the grid layer (rebuilt only while the grid is stale), the plot layer
// (the grid plus the curves, rebuilt once per invalidation) and the zoom-bar layer; a draw without stale
// layers is two blits and the corner boxes. The curves come from the effect's read side: each rebuild
// copies the channel's impulse and the window curve under the effect's lock into storage the graph keeps
// (grown only when the kernel grows), so no pointer into the bank is ever held. A kernel being designed
// meanwhile may show its old or its new values.
//
// The two menus are attached to the graph's parent without being its children, and pop up where the
// corner box was clicked; an open one is closed when the graph leaves the view tree.
//
// User-interface thread only.
#include <cstdint>
#include <memory>

#include "core/Plug.h"
#include "platform/gui/COptionMenu.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/ControlBase.h"
#include "ui/views/IRGraphScale.h"

class CDIB;

class IRGraph : public nControl, public nControlMouse, public VSTGUI::CControlListener {
 public:
  // The corner boxes' side and the scale menu's entries.
  static constexpr int32_t kCornerBox = 12;
  static constexpr int32_t kScaleCount = 5;
  // Extra rows of the grid and plot layers below the view.
  static constexpr int32_t kLayerExtraRows = 6;

  // `font` and `font2` are the bitmap-strip fonts' strips (the bitmap cache's; either may be null); the
  // effect may be null (nothing is plotted and the channel menu stays empty).
  IRGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
          CDIB* font, CDIB* font2);
  // Takes over the settings; the menus, fonts and layers are its own.
  IRGraph(const IRGraph& other);
  ~IRGraph() override;
  IRGraph& operator=(const IRGraph&) = delete;

  // Kit operations.
  void draw(VSTGUI::CDrawContext* context) override;
  // Every setDirty from the editor leads here: the plot is rebuilt at the next draw.
  void invalid() override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  // The menus join the same parent, and leave it (closed) with the graph.
  bool attached(VSTGUI::CView* parent) override;
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new IRGraph(*this); }

  // From its menus: a channel, or a scale ("Linear", then 80 to 200 dB).
  void valueChanged(VSTGUI::CControl* control) override;

  virtual void setChannel(int32_t channel);
  virtual void setGridDirty(bool dirty);

  // Fills the triangle pointing down whose corners lie `size` from (x, y) at -30, 90 and 210 degrees,
  // truncated to whole pixels, in the context's fill colour.
  static void drawCornerArrow(VSTGUI::CDrawContext* context, double x, double y, double size);

  // Drawing steps, each into its own layer.
  void drawGrid();
  void drawImpulse();
  void drawZoomBar();

  // Reading back, for the editor and the tests.
  Plug* getEffect() const { return effect; }
  int32_t getChannel() const { return channel; }
  bool isGridDirty() const { return gridStale; }
  bool areLayersDirty() const { return layersStale; }
  int32_t getPlotWidth() const { return plotWidth; }
  int32_t getPlotHeight() const { return plotHeight; }
  bool isLogScale() const { return logScale; }
  double getDbRange() const { return dbRange; }
  IRZoom getZoom() const { return {zoomStart, zoomEnd}; }
  int32_t getDragMode() const { return dragMode; }
  VSTGUI::CPoint getLastMouse() const { return lastMouse; }
  VSTGUI::COptionMenu* getChannelMenu() const { return channelMenu; }
  VSTGUI::COptionMenu* getScaleMenu() const { return scaleMenu; }
  const BitmapFont& getLabelFont() const { return *labelFont; }
  CDIB* getGridLayer() const { return gridLayer.get(); }
  CDIB* getPlotLayer() const { return plotLayer.get(); }
  CDIB* getZoomBarLayer() const { return zoomBarLayer.get(); }
  // What the last plot rebuild copied from the effect.
  const Plug::ImpulseCopy& getImpulseCopy() const { return impulseCopy; }

 protected:
  void makeMenus();
  // Refills the channel menu with the effect's channel names.
  void fillChannelMenu();
  // Pops `menu` up at a point of the graph's parent.
  void popUp(VSTGUI::COptionMenu* menu, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

  VSTGUI::COptionMenu* channelMenu = nullptr;  // one reference each (the kit's reference counting)
  VSTGUI::COptionMenu* scaleMenu = nullptr;
  Plug* effect;
  bool gridStale = true;
  bool layersStale = true;
  int32_t plotWidth = 1;
  int32_t plotHeight = 1;
  bool logScale = true;
  double dbRange = 120.0;
  double zoomStart = 0.0;
  double zoomEnd = 1.0;
  int32_t dragMode = kIRDragNone;
  int32_t channel = 0;
  int32_t gridRows = kIRGridRows;
  std::unique_ptr<BitmapFont> labelFont;
  std::unique_ptr<BitmapFont> secondFont;
  VSTGUI::CPoint lastMouse{0, 0};
  OwnedDIB gridLayer;
  OwnedDIB plotLayer;
  OwnedDIB zoomBarLayer;
  // The last copy of the channel's impulse and the window curve, kept for the next rebuild.
  Plug::ImpulseCopy impulseCopy;
};
