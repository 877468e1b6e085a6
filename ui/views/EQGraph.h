#pragma once
// The frequency-response graph: the editor's main view. It shows the response over a logarithmic
// frequency axis with a zoom bar below it, zooms and pans with the wheel, and edits the hovered (or lowest
// selected) band's Q, slope, frequency or gain with the wheel inside one open edit gesture. It reads every
// band value from the effect when it needs it and keeps no band parameters of its own beyond the snapshots
// of a drag.
//
// It composes its picture in layers: the background (all zero), the grid layer (background plus the
// frequency and dB grid, rebuilt only while the grid is dirty), the composite layer (grid plus curves and
// the rest, rebuilt once per invalidation) and the zoom-bar layer; a draw without dirty layers is one blit.
// The curves are each band's analog prototype evaluated per column (ui/views/EQGraphCurves.cpp), the mouse
// editing and the marquee live in EQGraphMouse.cpp, the band detail panel and the readout lines in
// EQGraphPanel.cpp, the spectrum analyser and its sources in EQGraphAnalyser.cpp.
//
// User-interface thread only. Band values are read from the effect once per use, without a lock; the bands'
// prototypes, frequencies and parallel membership come through the effect's read side (getBandShape),
// copied under its lock, so the graph keeps no filter pointer.
#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Sections.h"
#include "platform/gui/COptionMenu.h"
#include "ui/framework/ControlBase.h"
#include "ui/views/EQGraphCurves.h"
#include "ui/views/EQGraphScale.h"

class BitmapFont;
class CDIB;
class CEQText;
class Plug;
class nGroupMenu;
class nKeyboard;

// One analyser source: instance x 256 + item, -1 for none.
using AnalyserSourceCode = int32_t;

// The bits of the display and edit words the graph reads (GraphDisplayFlags, GraphEditFlags).
namespace graphflags {
inline constexpr uint32_t kInvertedQ = 1u << 12;         // display
inline constexpr int32_t kBackgroundShift = 18;          // display, two bits
inline constexpr uint32_t kScrollbar = 1u << 20;         // display
inline constexpr uint32_t kSwapAltRight = 1u << 24;      // display
inline constexpr uint32_t kFilterDragsQ = 1u << 27;      // display
inline constexpr uint32_t kMousewheelZoomOff = 1u << 5;  // edit
inline constexpr uint32_t kWheelCtrlGain = 1u << 10;     // edit
inline constexpr uint32_t kTypeMenuSubtypes = 1u << 13;  // edit
inline constexpr uint32_t kSubtypeInPanel = 1u << 14;    // edit
inline constexpr int32_t kBackgroundFadeShift = 19;      // edit, two bits
}  // namespace graphflags

// The fixed half ranges of the "Range" preference, by index.
inline constexpr std::array<int32_t, 6> kGraphRanges{3, 6, 12, 18, 24, 36};

class EQGraph : public nControl, public nControlMouse, public VSTGUI::CControlListener {
 public:
  static constexpr int32_t kBandCount = 32;
  static constexpr int32_t kSelectedBandTagBase = 700;
  static constexpr int32_t kValueBoxWidth = 70;
  static constexpr int32_t kValueBoxHeight = 18;
  // Extra rows of the layers below the view.
  static constexpr int32_t kLayerExtraRows = 6;

  // `font` and `font2` are the bitmap-strip fonts' strips (the bitmap cache's; either may be null).
  EQGraph(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
          CDIB* font, CDIB* font2);
  // Takes over every value; the caches are copied, the fonts shared, the layers and embedded controls
  // made afresh.
  EQGraph(const EQGraph& other);
  ~EQGraph() override;

  // Kit operations.
  void draw(VSTGUI::CDrawContext* context) override;
  void invalid() override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
  // The vertical axis is the plain wheel; the horizontal one pans (not handled while the wheel zoom is
  // disabled).
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  // Edits the hovered or lowest selected band, else zooms about the pointer (pans with Control).
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
  // The embedded value box and menus join the same parent every time.
  bool attached(VSTGUI::CView* parent) override;
  // Ends an open wheel edit while the frame is still there.
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new EQGraph(*this); }

  // The embedded type menu's choice: Type, then Subtype of the band the menu was opened for.
  void valueChanged(VSTGUI::CControl* control) override;
  // Stored, and passed on to the value box.
  void setHideMouse(bool state) override;

  virtual void fillGroupMenu();
  virtual void openGroupMenu(int32_t band, const VSTGUI::CRect& rect);
  // The band whose handle lies within sqrt(maxDistanceSquared) of the point, or -1; refreshes the maximum
  // frequency first.
  virtual int32_t findHandleAt(const VSTGUI::CPoint& where, bool keepSelection, double maxDistanceSquared);
  // The band parameter under a point of the detail panel, or -1.
  virtual int32_t getPanelParameterAt(int32_t x, int32_t y);
  // Fixed range {3, 6, 12, 18, 24, 36} dB at index mod 6 (a negative index counts from the end).
  virtual void setRangeIndex(int32_t index);
  virtual void setGroupA(int32_t group);
  virtual void setGroupB(int32_t group);
  virtual int32_t getGroupA() const { return groupA; }
  virtual int32_t getGroupB() const { return groupB; }
  virtual void beginBandDrag(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  virtual void endBandDrag(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  virtual void setSelectionMask(uint32_t mask);
  // Stored unless dragging; a band outside -1..31 is ignored.
  virtual void setHoverBand(int32_t band);
  virtual int32_t getHoverBand() const { return hoverBand; }
  // Band 0..31 only: its selected flag, and 1 or 0 sent under 700 + band.
  virtual void selectBand(int32_t band, bool on);
  virtual bool isBandSelected(int32_t band) const;
  virtual void setAnalyserOn(bool on);
  virtual bool isAnalyserOn() const { return analyserOn; }
  virtual void setAnalyserDecay(double decay);
  // Stores the word; "Swap Alt/Right" exchanges the secondary-button and alternate masks; sizes again.
  virtual void setDisplayFlags(uint32_t flags);
  // Stores the word and refills the type menu with or without subtypes.
  virtual void setEditFlags(uint32_t flags);
  // Reports `value` under `tag` through the listener as this control, then takes its own back.
  virtual void sendValue(int32_t tag, float value);
  virtual void setGridDirty(bool dirty);
  // Keeps the zoom inside 10 Hz..maximum and at least an octave wide; the keyboard follows.
  virtual void clampZoom();
  // Forgets (code -1) each source whose instance has left the process; answers whether the secondary
  // source is still live.
  virtual bool dropVanishedSources();
  virtual void setKeyboard(nKeyboard* keyboard);
  virtual void setPrimarySource(AnalyserSourceCode code);
  virtual void setSecondarySource(AnalyserSourceCode code);
  virtual AnalyserSourceCode getPrimarySource() const { return primarySource; }
  virtual AnalyserSourceCode getSecondarySource() const { return secondarySource; }
  virtual void setAnalyserType(int32_t type);
  virtual int32_t getAnalyserType() const { return analyserType; }
  virtual void setZoomBarMargin(bool margin);

  // Drawing steps, each into the layer given.
  void drawGrid(CDIB* layer);
  // The band fills and outlines, the group totals (which also fill the readout caches) and the handles.
  void drawCurves(CDIB* layer);
  void drawZoomBar(CDIB* layer);
  // Where a band's handle sits (x, y) and the point of its curve at its frequency (curveX, curveY; either
  // may be null), in plot pixels. Off the graph's state and the effect's read side; nothing is drawn.
  void getHandlePosition(int32_t band, double& x, double& y, double* curveX = nullptr,
                         double* curveY = nullptr);
  // The curve pass's readout caches, one value per column: the group-A total in dB, and the row of the
  // total drawn last (group A's, or group B's when only B is shown).
  const std::vector<double>& getGraphTotalCache() const { return graphTotalCache; }
  const std::vector<double>& getTotalCurveCache() const { return totalCurveCache; }
  // The half range the plot needs: the fixed range, grown in 6 dB steps with the largest shown gain.
  float autoRange();
  // The marquee's rectangle (draw step 9; EQGraphMouse.cpp).
  void drawMarquee(CDIB* layer);
  // The spectrum behind the curves (draw step 5; EQGraphAnalyser.cpp).
  void drawAnalyser(CDIB* layer);
  // Fills the two display arrays from the sources (drawAnalyser does this each frame unless frozen).
  void computeSpectrum();
  // The level a source (0 primary, 1 secondary) shows at a plot column, in dB on the analyser's scale
  // (top - (1 - display) x range); the bottom of the scale for a column outside the plot. The readout's
  // "Analyser:" line and its cursor level read this.
  double analyserLevelAt(int32_t source, int32_t column) const;
  // The two display arrays (one value 0..1 per column, 1 = top), the spectrograph's history (256 rows of
  // columns, row r at r x columns) and the row written last; the analyser's range and top in dB.
  const std::vector<double>& getPrimaryDisplay() const { return analyserLevels1; }
  const std::vector<double>& getSecondaryDisplay() const { return analyserLevels2; }
  const std::vector<double>& getSpectrographHistory() const { return spectrographHistory; }
  int32_t getSpectrogramRow() const { return spectrogramRow; }
  double getAnalyserRange() const { return analyserRange; }
  double getAnalyserTop() const { return analyserTop; }
  Plug* getPrimaryInstance() const { return primaryInstance; }
  Plug* getSecondaryInstance() const { return secondaryInstance; }
  // The band detail panel (EQGraphPanel.cpp): its nine regions laid out for a band (cleared for band -1 or a
  // hidden band), drawn with the panel opacity, the last region holding a point (-1 for none), and a press
  // in that region (the panel's menus and value box become the mouse owner).
  void layoutBandPanel(int32_t band);
  void drawBandPanel(CDIB* layer);
  int32_t panelRegionAt(const VSTGUI::CPoint& where) const;
  VSTGUI::CMouseEventResult panelMouseDown(int32_t region, VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons);
  virtual void fillSubtypeMenu(int32_t band);
  // The readout lines (draw step 7; EQGraphPanel.cpp): the mode is (analyser on ? 3 : 2) AND "Readout".
  int32_t readoutMode() const;
  void drawReadout(CDIB* layer, int32_t mode);
  // The panel as last laid out and the readout lines as last drawn (0 cursor, 1 graph, 2 analyser; empty
  // when that line was not drawn), for the tests.
  const VSTGUI::CRect& getPanelRegion(int32_t region) const;
  int32_t getPanelMode() const { return panelMode; }
  int32_t getPanelBand() const { return panelBand; }
  VSTGUI::CPoint getPanelAnchor() const { return panelAnchor; }
  int32_t getPanelColour() const { return panelColour; }
  float getPanelOpacity() const { return panelOpacity; }
  VSTGUI::CControl* getMouseOwner() const { return mouseOwner; }
  const char* getReadoutLine(int32_t line) const;

  // Follows the mouse from the editor's idle (frame coordinates): the hovered band and its panel, the
  // panel's fade and one-second grace period; a button-less move away from where the wheel last turned
  // ends an open wheel edit. Answers 1.
  int32_t trackHover(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);

  // Reading back, for the editor and the tests.
  Plug* getEffect() const { return effect; }
  ZoomRange getZoom() const { return {zoomLow, zoomHigh}; }
  void setZoom(const ZoomRange& zoom);
  float getMaximumFrequency() const { return maximumFrequency; }
  int32_t getFixedRange() const { return fixedRange; }
  float getRange() const { return range; }
  int32_t getPlotWidth() const { return plotWidth; }
  int32_t getPlotHeight() const { return plotHeight; }
  int32_t getDbGridLines() const { return dbGridLines; }
  uint32_t getSelectionMask() const;
  double getAnalyserDecay() const { return analyserDecay; }
  uint32_t getDisplayFlags() const { return displayFlags; }
  uint32_t getEditFlags() const { return editFlags; }
  bool isGridDirty() const { return gridDirty; }
  bool areLayersDirty() const { return layersDirty; }
  nKeyboard* getKeyboard() const { return keyboard; }
  bool hasZoomBarMargin() const { return zoomBarMargin; }
  int32_t getSecondaryButtonMask() const { return secondaryButtonMask; }
  int32_t getAlternateMask() const { return alternateMask; }
  bool isWheelEditOpen() const { return wheelEditOpen; }
  int32_t getWheelParameter() const { return wheelParameter; }
  bool isTypeMenuWithSubtypes() const { return typeMenuWithSubtypes; }
  bool isSubtypeInPanel() const { return subtypeInPanel; }
  bool isHideMouse() const { return hideMouse; }
  CEQText* getValueBox() const { return valueBox; }
  VSTGUI::COptionMenu* getTypeMenu() const { return typeMenu; }
  VSTGUI::COptionMenu* getSubtypeMenu() const { return subtypeMenu; }
  nGroupMenu* getGroupMenu() const { return groupMenu; }
  CDIB* getCompositeLayer() const { return composite.get(); }
  CDIB* getGridLayer() const { return canvas.get(); }
  CDIB* getZoomBarLayer() const { return zoomBarLayer.get(); }
  VSTGUI::CPoint getHoverPoint() const { return hoverPoint; }
  VSTGUI::CButtonState getHoverButtons() const { return hoverButtons; }
  int32_t trackHoverCalls() const { return hoverCalls; }
  int32_t fillGroupMenuCalls() const { return groupMenuFills; }
  int32_t dropVanishedSourcesCalls() const { return sourceDrops; }

 protected:
  bool scrollbarShown() const { return (displayFlags & graphflags::kScrollbar) != 0; }
  // Half the effect's sample rate; a new maximum sets zoom high and the zoom limits apply again.
  void refreshMaximumFrequency();
  // The zoom limits and the keyboard, without marking anything.
  void applyZoomLimits();
  // A band's value in units, 0 without an effect.
  float bandValue(int32_t band, int32_t field) const;
  bool isBandShown(int32_t band) const;
  // The plain wheel's edit of the hovered band.
  void wheelEdit(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, float distance);
  void endWheelEdit();
  // The handles over the curves (the last step of drawCurves).
  void drawHandles(CDIB* layer);
  // drawCurves over kept bands: the recorded blends replayed, the recorded totals restored.
  void replayCurves(CDIB& layer, std::size_t columns);
  // The record's runs row by row (at the end of a pass that recorded), for the replay.
  void buildRowRuns(int32_t rows, std::size_t columns);
  void makeEmbeddedControls(CDIB* fontStrip);
  void fillGroupMenuEntries();
  void fillTypeMenu();

  // State, in the order the graph is specified with (the analyser's working values belong to it).
  Plug* effect;
  std::vector<double> totalCurveCache;
  nKeyboard* keyboard = nullptr;
  std::array<float, kBandCount> gainSnapshot{};
  bool dragging = false;
  bool fine = false;
  bool layersDirty = true;
  int32_t dragButtons = 0;
  int32_t bandCount = kBandCount;
  int32_t fixedRange = 3;
  int32_t groupA = 0;
  int32_t groupB = -1;
  bool analyserOn = false;
  bool gridDirty = true;
  bool typeMenuWithSubtypes = true;
  bool subtypeInPanel = true;
  float range = 3.0f;
  int32_t plotWidth = 1;
  int32_t plotHeight = 1;
  int32_t layerStride = 0;
  std::vector<double> fftTwiddleTable;
  std::vector<int32_t> fftIndexTable;
  double zoomLow = 10.0;
  double zoomHigh = 22050.0;
  int32_t zoomBarDrag = 0;
  std::vector<double> analyserLevels1;
  std::vector<double> analyserLevels2;
  std::vector<double> graphTotalCache;
  float analyserWorking = 0.0f;
  bool analyserFrozen = false;
  double analyserDecay = 0.8;
  float maximumFrequency = 22050.0f;
  float previousMaximumFrequency = 22050.0f;
  double analyserRange = 96.0;
  double analyserTop = 0.0;
  double fineAnchorX = 0.0;
  double fineAnchorY = 0.0;
  int32_t panelMode = 1;
  int32_t dbGridLines = 0;
  int32_t grabOffset = 0;
  std::shared_ptr<const BitmapFont> font1;
  std::shared_ptr<const BitmapFont> font2;
  float dragStartHandleX = 0.0f;
  float dragStartHandleY = 0.0f;
  int32_t ownTag;
  int32_t selectedBandTagBase = kSelectedBandTagBase;
  uint32_t displayFlags = 0;
  uint32_t editFlags = 0;
  bool marquee = false;
  VSTGUI::CPoint marqueeStart{0, 0};
  VSTGUI::CPoint marqueeEnd{0, 0};
  int32_t horizontalDragParameter = -1;
  int32_t verticalDragParameter = -1;
  int32_t wheelParameter = -1;
  AnalyserSourceCode primarySource = 0;
  AnalyserSourceCode secondarySource = 1;
  std::array<int32_t, kBandCount> selected{};
  std::array<int32_t, kBandCount> typeSnapshot{};
  int64_t lastInteractionTime = 0;
  int32_t dragStartButtons = 0;
  bool movedSinceMouseDown = false;
  // Embedded controls, one reference each (the kit's reference counting).
  CEQText* valueBox = nullptr;
  VSTGUI::COptionMenu* typeMenu = nullptr;
  VSTGUI::COptionMenu* subtypeMenu = nullptr;
  nGroupMenu* groupMenu = nullptr;
  std::array<VSTGUI::CRect, 9> panelRegions{};
  VSTGUI::CControl* mouseOwner = nullptr;
  int32_t secondaryButtonMask = 0x88;
  int32_t alternateMask;
  bool wheelEditOpen = false;
  float panelOpacity = 0.0f;
  bool zoomBarMargin = false;
  std::vector<double> spectrographHistory;
  int32_t hoverBand = -1;
  int32_t panelBand = -1;
  double lastDragX = 0.0;
  double lastDragY = 0.0;
  bool alternateDrag = false;
  float dragStartGain = 0.0f;
  float gainScale = 1.0f;
  VSTGUI::CPoint panelAnchor{0, 0};
  int32_t panelAnchorBand = -1;
  int32_t panelColour = 0;
  VSTGUI::CPoint lastMousePosition{0, 0};
  OwnedDIB composite;
  OwnedDIB zoomBarLayer;
  int32_t analyserType = 0;
  // Where the last wheel edit step happened (frame coordinates).
  VSTGUI::CPoint wheelPoint{0, 0};
  // The curve pass's scratch, refilled at every draw, so the pass allocates nothing.
  struct CurveBand {
    int32_t red = 0, green = 0, blue = 0;
    AnalogPrototype prototype = AnalogPrototype::unity();
    bool inA = false, inB = false, parallel = false;
    double previousA = 0.0, previousB = 0.0;
  };
  std::array<CurveBand, kBandCount> curveBands{};
  // The curve pass's walk down one column (EQGraphCurves.cpp): per layer row, the bands whose whole fill
  // rows start or end there and those with a partial fill row or outline weight there; the rows where any
  // of these change; the column's outline weights. Sized with the layer at its first pass, zero between
  // columns.
  struct CurveWalk {
    std::vector<uint32_t> enter, leave, special;
    std::vector<uint64_t> events;
    std::vector<int32_t> outlineWeights;
  };
  CurveWalk curveWalk;
  // The curve pass's cache across frames (EQGraphCurves.cpp): per band, its response at every column, and
  // what its drawing hands the walk at every column (the fill's rows and weights, the outline's weights in
  // the order the segment gives them, with an end index per column). A band's responses hold while its
  // prototype is the same bit for bit; its drawing also while its colour, fill opacity and "Filled" are;
  // everything holds while the layer size, plot size, columns, range and zoom are. Sized at the first pass
  // and on a change of size; the outline entries grow only in a pass that recomputes a band.
  struct CurveCacheBand {
    bool responsesValid = false, drawingValid = false;
    AnalogPrototype prototype = AnalogPrototype::unity();
    int32_t red = -1, green = -1, blue = -1;
    float fillOpacity = 0.0f;
    bool filled = false;
    std::vector<CurveOutlineEntry> outline;
  };
  struct CurveCache {
    bool valid = false;
    int32_t layerRows = 0, layerColumns = 0, plotWidth = 0, plotHeight = 0;
    std::size_t columns = 0;
    double twiceRange = 0.0, zoomLow = 0.0, zoomHigh = 0.0;
    std::array<CurveCacheBand, kBandCount> bands{};
    // Column by column, 32 bands to a column.
    std::vector<std::complex<double>> responses;
    std::vector<CurveFill> fills;
    std::vector<int32_t> outlineEnds;  // the band's outline entries up to and including the column
  };
  CurveCache curveCache;
  // Every blend a pass made, column by column in the order it made them (the outline parts left of the
  // column, the walk down it, the total lines), with the per-column totals it found: a pass over the same
  // kept bands, lists, groups and modes replays it instead of walking. Recorded by every pass that draws
  // nothing by drawThickLine itself; sized by the passes that record, so a replay allocates nothing.
  struct CurveProgram {
    bool valid = false;
    std::array<int32_t, kBandCount> listA{}, listB{};
    int32_t countA = 0, countB = 0;
    uint32_t parallel = 0;  // per band
    bool bandsDrawn = false, totalsDrawn = false, groupASet = false, groupBSet = false;
    std::array<uint32_t, kBandCount> slotColour{};  // the drawn bands' colours, red in the low byte
    std::array<int32_t, kBandCount> slotWhole{};    // and their fills' weight on a whole row
    std::vector<uint32_t> ops;
    std::vector<std::size_t> columnEnds;
    std::vector<double> totalLevels, totalRows;
    // The runs again, row by row: each row's spans of columns under one mask, left to right (a walk's
    // run is the first blend of every pixel it covers, so the runs may go before everything else).
    struct RowRun {
      int32_t first, end;
      uint32_t mask;
    };
    std::vector<RowRun> rowRuns;
    std::vector<uint32_t> rowRunStarts;  // per layer row, and one past the last
    std::vector<int32_t> rowRunColumn;   // building them: the column of each row's last span,
    std::vector<uint32_t> rowRunMask;    // its mask,
    std::vector<uint32_t> rowRunFill;    // and where the row's next span goes
  };
  CurveProgram curveProgram;
  // Each band's handle (its line to the curve and its disc) as the thick primitives blended it, kept while
  // its place, line, size, colour and opacity and the layer's size are the same, compared exactly.
  struct HandleDrawing {
    bool valid = false;
    double x = 0.0, y = 0.0, lineTo = 0.0, radius = 0.0;
    bool line = false;
    int32_t red = 0, green = 0, blue = 0, layerWidth = 0, layerHeight = 0;
    float opacity = 0.0f;
    std::vector<CDIB::Blend> blends;
  };
  std::array<HandleDrawing, kBandCount> handleDrawings;

  // Mouse editing's own working state (EQGraphMouse.cpp).
  // The gestures beginBandDrag opened (H, then V when it differs), so endBandDrag closes only those.
  std::array<int32_t, 2> openDragGestures{-1, -1};
  int32_t openDragGestureCount = 0;
  // The point and buttons of the last press or move the graph was given: a move that repeats them (window
  // systems send such moves around clicks) is no movement.
  VSTGUI::CPoint lastEventPoint{0, 0};
  VSTGUI::CButtonState lastEventButtons = 0;
  // One step of a zoom-bar drag and of a handle drag at a point; a new band at a point of the plot.
  VSTGUI::CMouseEventResult zoomBarMove(const VSTGUI::CPoint& where);
  VSTGUI::CMouseEventResult handleDragMove(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
  void addBandAt(const VSTGUI::CPoint& where);
  // Writes one value under `parameter` inside its own beginEdit / endEdit, reported to the listener.
  void writeClickValue(int32_t parameter, float normalised);
  // Bypass toggles of the bands `which` marks (3 - State, from the States read before the first write).
  void toggleBypass(const std::array<bool, kBandCount>& which);
  bool embeddedControlHasMouse() const;
  // A band that is not off and is shown has a handle (x, y in the parent's coordinates, like the size).
  bool shownHandle(int32_t band, double& x, double& y);

  // The band panel's and readouts' own working state (EQGraphPanel.cpp).
  uint32_t panelControls = 0;  // the panel band's BandControlFlags at its last layout
  std::array<std::array<char, 48>, 3> readoutLines{};

  // The analyser's own working state (EQGraphAnalyser.cpp).
  // The instance each source reads (this one for codes up to 255); null for none, for an instance number
  // past the list and for a listed instance that is not an equaliser.
  Plug* primaryInstance = effect;
  Plug* secondaryInstance = effect;
  // The spectrograph's row written last, and the opacity the drawing uses (reset each frame).
  uint8_t spectrogramRow = 0;
  float analyserOpacity = 1.0f;
  // computeSpectrum's scratch, made at first use: one frame of samples (then its transform), the
  // normalised level of each bin, the peak-held columns before smoothing, and the per-bin tilt offsets
  // for the tilt and bin width they were made for.
  std::vector<double> analyserFrame;
  std::vector<double> analyserBinLevels;
  std::vector<double> analyserUnsmoothed;
  std::vector<float> analyserTiltOffsets;
  double analyserTiltFor = 0.0;
  double analyserBinHzFor = 0.0;
  // The drawing's scratch, one entry per column: the spans filled row by row, their colours, and each
  // column's hue as the factors of its red, green and blue (three per column).
  std::vector<float> analyserSpanTops;
  std::vector<float> analyserSpanBottoms;
  std::vector<int32_t> analyserSpanColours;
  std::vector<double> analyserHueFactors;
  // The spectrograph's colours beside its history (the same rows and stride): a row's colours are made
  // when the row is written, and every row's again when the column hues change (saturation, zoom, width,
  // sample rate). Sizing the graph clears the history; a row's colours stand while its history row still
  // holds, at the row's check column, the value they were made from (-1: the row was all 0, and black).
  std::vector<int32_t> spectrographColours;
  std::vector<double> spectrographColoursHues;  // the hue factors the colours were made with
  std::array<int32_t, 256> spectrographCheckColumn{};
  std::array<double, 256> spectrographCheckValue{};
  // Sizes the drawing's scratch and fills the hue factors for the columns.
  void prepareColumnScratch(int32_t columns, double saturation);
  // Makes the colours of spectrograph history row `row` for the first `columns` columns.
  void colourSpectrographRow(std::size_t row, int32_t columns);
  // One source's spectrum into its display array.
  void computeSourceSpectrum(AnalyserSourceCode code, Plug*& instance, std::vector<double>& display);
  // One frame of a source's samples into analyserFrame (zeros for none); forgets a vanished instance.
  void readSourceSamples(AnalyserSourceCode code, Plug*& instance);
  void drawAnalyserCurves(CDIB* layer, int32_t columns, int32_t h);
  void drawOctaveBars(CDIB* layer, int32_t columns, int32_t h, int32_t perOctave, double saturation);
  void drawSpectrograph(CDIB* layer, int32_t columns, int32_t h);
  void drawAnalyserLabels(CDIB* layer, int32_t h);

  // What the editor's idle and menus were seen to ask, for the tests of its callers.
  VSTGUI::CPoint hoverPoint{0, 0};
  VSTGUI::CButtonState hoverButtons = 0;
  int32_t hoverCalls = 0;
  int32_t groupMenuFills = 0;
  int32_t sourceDrops = 0;
};
