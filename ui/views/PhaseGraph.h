#pragma once
// The phase graph of one channel group, on the DSP page of the setup window: each band's phase response
// in its colour, the whole equaliser's in white, over the response graph's zoomable logarithmic frequency
// axis with a degree grid, a readout line and a zoom bar below the plot. While the impulse-response mode
// keeps each band's own amount of analog phase ("Free"), the editor makes it editable: every band has a
// handle whose height sets its Phase (-100 % at the top, +100 % at the bottom), hovering a handle selects
// its band, a drag edits it inside one gesture, a double-click (or the reset modifier) puts it back to 0 %,
// and a marquee over empty plot selects the handles inside it.
//
// It composes its picture in layers: the background (all zero), the grid layer (background plus the
// frequency and degree grid, rebuilt only while the grid is dirty), the curve layer (grid plus curves,
// readout, handles and marquee, rebuilt once per invalidation) and the zoom-bar layer; any other draw only
// blits them.
//
// User-interface thread only. Band values are read from the effect when they are needed; the bands'
// prototypes, frequencies and parallel membership come through the effect's read side (getBandShape),
// copied under its lock once per draw, so the graph keeps no filter pointer.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Sections.h"
#include "ui/framework/ControlBase.h"
#include "ui/views/EQGraphScale.h"

class BitmapFont;
class CDIB;
class Plug;

class PhaseGraph : public nControl, public nControlMouse {
 public:
  static constexpr int32_t kBandCount = 32;
  static constexpr int32_t kSelectedBandTagBase = 700;
  // Extra rows of the curve layer below the view.
  static constexpr int32_t kLayerExtraRows = 6;
  // Every handle search takes a handle within 10 px.
  static constexpr double kHandleDistanceSquared = 100.0;

  // `font` and `font2` are the bitmap-strip fonts' strips (the bitmap cache's; either may be null); the
  // effect may be null (no band is shown).
  PhaseGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
             CDIB* font, CDIB* font2);
  // Takes over every setting and the selection; the fonts are shared, the layers made afresh; the copy
  // is not dragging and has no gesture open.
  PhaseGraph(const PhaseGraph& other);
  ~PhaseGraph() override;
  PhaseGraph& operator=(const PhaseGraph&) = delete;

  // Kit operations.
  void draw(VSTGUI::CDrawContext* context) override;
  // Every setDirty leads here: the curves are rebuilt at the next draw.
  void invalid() override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  // The wheel is swallowed: handled, and nothing changes.
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  void setViewSize(const VSTGUI::CRect& rect, bool redraw = true) override;
  // Ends a handle drag still open (its gesture, the hidden cursor) while the frame is still there.
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new PhaseGraph(*this); }

  // The band whose handle lies within sqrt(maxDistanceSquared) of the point (parent coordinates), or -1;
  // follows a new half sample rate first. Unless keepSelection, a new result is hovered and selected and
  // the band hovered before is deselected.
  virtual int32_t findHandleAt(const VSTGUI::CPoint& where, bool keepSelection, double maxDistanceSquared);
  // The channel group shown, 0..7; any other value shows no band.
  virtual void setGroup(int32_t group);
  // The Phase parameter of the band last hovered while it is selected, else -1.
  virtual int32_t getHoveredParameter();
  virtual void beginHandleDrag(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  virtual void endHandleDrag();
  virtual void setSelectionMask(uint32_t mask);
  // Stored unless dragging; a band outside -1..31 is ignored.
  virtual void setHoverBand(int32_t band);
  virtual int32_t getHoverBand() const { return hoverBand; }
  // Band 0..31 only: its selected flag, and 1 or 0 sent under 700 + band.
  virtual void selectBand(int32_t band, bool on);
  virtual bool isBandSelected(int32_t band) const;
  virtual void setGridDirty(bool dirty);
  // Keeps the zoom inside 10 Hz..maximum and at least an octave wide.
  virtual void clampZoom();
  virtual void setPhaseEditable(bool editable);
  // Reports `value` under `tag` through the listener as this control, then takes its own back.
  virtual void sendValue(int32_t tag, float value);

  // Follows the mouse (frame coordinates) from the editor's idle and from button-less moves: hovering a
  // handle selects its band, leaving it deselects it. Nothing while dragging or outside the view.
  // Answers 1.
  int32_t trackHover(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  // Where a band's handle sits in plot pixels: x at its filter's frequency on the zoomed axis (0..width -
  // 1), y at its Phase (0..plot height).
  void getHandlePosition(int32_t band, double& x, double& y);

  // Drawing steps, each into the layer given.
  void drawGrid(CDIB* layer);
  // The band curves, the white total (which fills phaseAtColumn) and, while editable, the handles.
  void drawCurves(CDIB* layer);
  // The two readout texts at the mouse's column.
  void drawReadout(CDIB* layer);

  // Reading back, for the editor and the tests.
  Plug* getEffect() const { return effect; }
  int32_t getGroup() const { return group; }
  uint32_t getSelectionMask() const;
  bool isPhaseEditable() const { return phaseEditable; }
  bool isDragging() const { return dragging; }
  bool isMarqueeActive() const { return marquee; }
  ZoomRange getZoom() const { return {zoomLow, zoomHigh}; }
  // Sets the zoom, then clampZoom.
  void setZoom(const ZoomRange& zoom);
  float getMaximumFrequency() const { return maxFrequency; }
  int32_t getPlotWidth() const { return width; }
  int32_t getPlotHeight() const { return plotHeight; }
  int32_t getLastBand() const { return lastBand; }
  int32_t getDragParameter() const { return dragParameter; }
  bool isGridDirty() const { return gridDirty; }
  bool areLayersDirty() const { return layersDirty; }
  // The total phase of every column in turns, (-0.5, 0.5], as the last curve pass left it.
  const std::vector<double>& getPhaseAtColumn() const { return phaseAtColumn; }
  // The readout lines the last draw wrote ("" when the mouse column lay outside the plot).
  const char* getCursorReadout() const { return cursorReadout.data(); }
  const char* getGraphReadout() const { return graphReadout.data(); }
  CDIB* getGridLayer() const { return canvas.get(); }
  CDIB* getCurveLayer() const { return curveLayer.get(); }
  CDIB* getZoomBarLayer() const { return zoomBarLayer.get(); }
  int32_t trackHoverCalls() const { return hoverCalls; }

 protected:
  // A band's value in units, 0 without an effect.
  float bandValue(int32_t band, int32_t field) const;
  // State not 0 and a member of the shown group.
  bool hasHandle(int32_t band) const;
  bool isInShownGroup(int32_t band) const;
  // Half the effect's sample rate, or 0 when the effect has none worth the name.
  float halfSampleRate() const;
  // When the half sample rate differs from the one last seen, zoom high follows it and the zoom limits
  // apply again (over the new half rate).
  void followHalfRate();
  // Applies one move of a handle drag to the dragged band's Phase.
  VSTGUI::CMouseEventResult dragHandleTo(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  void drawMarquee(CDIB* layer);
  void drawHandles(CDIB* layer);

  // State, in the order the graph is specified with.
  Plug* effect;
  bool dragging = false;
  bool phaseEditable = true;
  bool keepSelection = false;
  bool layersDirty = true;
  bool gridDirty = true;
  int32_t dragButtons = 0;
  int32_t bandCount = kBandCount;
  int32_t group = 0;
  int32_t plotHeight = 1;
  double zoomLow = kGraphLowestFrequency;
  double zoomHigh = 22050.0;
  int32_t zoomDrag = kZoomBarGrabNone;
  std::vector<double> phaseAtColumn;
  float maxFrequency = 22050.0f;
  float lastMaxFrequency = 0.0f;
  int32_t gridRows = 7;
  int32_t grabOffset = 0;
  std::shared_ptr<const BitmapFont> font1;
  std::shared_ptr<const BitmapFont> font2;
  float pressHandleX = 0.0f;
  float pressHandleY = 0.0f;
  int32_t ownTag;
  uint32_t displayFlags = 0;
  bool marquee = false;
  float marqueeStartX = 0.0f, marqueeStartY = 0.0f;
  float marqueeEndX = 0.0f, marqueeEndY = 0.0f;
  int32_t dragParameter = -1;
  std::array<int32_t, kBandCount> selected{};
  bool moved = false;
  int32_t secondaryButtonMask = 0;
  int32_t hoverBand = -1;
  int32_t lastX = 0, lastY = 0;
  int32_t lastBand = -1;
  // No position seen yet: outside every plot, so no readout is drawn.
  int32_t mouseX = -1, mouseY = -1;
  OwnedDIB curveLayer;
  OwnedDIB zoomBarLayer;

  // Whether the handle drag's gesture on dragParameter is open at the frame.
  bool dragGestureOpen = false;
  // The curve pass's scratch, refilled at every draw, so the pass allocates nothing.
  struct CurveBand {
    int32_t red = 0, green = 0, blue = 0;
    AnalogPrototype prototype = AnalogPrototype::unity();
    bool contributes = false, parallel = false;
    double phaseAmount = 0.0;
    double previous = 0.0;
  };
  std::array<CurveBand, kBandCount> curveBands{};
  std::array<char, 48> cursorReadout{};
  std::array<char, 48> graphReadout{};
  int32_t hoverCalls = 0;
};
