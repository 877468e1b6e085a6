/*
 * Builds, configures, zooms and paints the response graph, and turns wheel movement into band
 * edits or zoom changes. Setters store a value and usually mark the view dirty; invalid() sets
 * layersDirty and grid-affecting changes set gridDirty, and draw() looks at those two flags to
 * decide what to rebuild before blitting. Zoom changes from the wheel, setZoom() and a new sample
 * rate pass through applyZoomLimits(), so the limits and the linked keyboard stay in step. A run
 * of wheel steps on one parameter shares a single edit gesture, which endWheelEdit() must close
 * while the frame is still reachable.
 */
#include "ui/views/EQGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/PlatformServices.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/FilterTypeMenu.h"
#include "ui/framework/GraphPrimitives.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/EQGraphInternal.h"
#include "ui/views/Keyboard.h"

using namespace VSTGUI;
using namespace eqgraph;

namespace {

constexpr int32_t kFftTwiddleSize = 16384;
constexpr int32_t kFftIndexSize = 8194;
// spectrogramRow is a uint8_t, so 256 rows cover every value it can take and row x columns stays
// inside the history array.
constexpr int32_t kSpectrographRows = 256;

// Drops one reference and nulls the caller's pointer, so a second call on the same member does
// nothing.
template <class View>
void forgetView(View*& view) {
  if (view != nullptr) view->forget();
  view = nullptr;
}

}  // namespace

// Order matters here: the embedded controls must exist before the group and type menus are filled.
// The setViewSize() calls run this class's own version, because virtual calls in a constructor do
// not reach derived overrides.
EQGraph::EQGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                 CDIB* font2Strip)
    : nControl(size, listener, tag), effect(effect), ownTag(tag), alternateMask(ModifierMasks::alternate()) {
  hideMouse = true;
  fftTwiddleTable.assign(kFftTwiddleSize, 0.0);
  fftIndexTable.assign(kFftIndexSize, 0);
  // The maximum starts at zoom high's 22050 Hz; the first grid drawn at another rate widens the zoom to it.
  makeEmbeddedControls(font);
  fillGroupMenuEntries();
  setViewSize(size, true);
  font1 = std::make_shared<const BitmapFont>(font);
  font2 = std::make_shared<const BitmapFont>(font2Strip);
  selected.fill(0);
  fillTypeMenu();
  displayFlags = 0;
  secondaryButtonMask = 0x88;
  alternateMask = ModifierMasks::alternate();
  setViewSize(this->size, true);
}

// Members absent from this list take their in-class defaults, which is how drag state, open wheel
// edits, panel state and the cached curve passes start fresh in the copy.
EQGraph::EQGraph(const EQGraph& other)
    : nControl(other),
      nControlMouse(other),
      CControlListener(other),
      effect(other.effect),
      totalCurveCache(other.totalCurveCache),
      keyboard(other.keyboard),
      gainSnapshot(other.gainSnapshot),
      layersDirty(true),
      fixedRange(other.fixedRange),
      groupA(other.groupA),
      groupB(other.groupB),
      analyserOn(other.analyserOn),
      gridDirty(true),
      typeMenuWithSubtypes(other.typeMenuWithSubtypes),
      subtypeInPanel(other.subtypeInPanel),
      range(other.range),
      fftTwiddleTable(other.fftTwiddleTable),
      fftIndexTable(other.fftIndexTable),
      zoomLow(other.zoomLow),
      zoomHigh(other.zoomHigh),
      analyserDecay(other.analyserDecay),
      maximumFrequency(other.maximumFrequency),
      previousMaximumFrequency(other.previousMaximumFrequency),
      panelMode(other.panelMode),
      font1(other.font1),
      font2(other.font2),
      ownTag(other.ownTag),
      displayFlags(other.displayFlags),
      editFlags(other.editFlags),
      primarySource(other.primarySource),
      secondarySource(other.secondarySource),
      selected(other.selected),
      secondaryButtonMask(other.secondaryButtonMask),
      alternateMask(other.alternateMask),
      zoomBarMargin(other.zoomBarMargin),
      hoverBand(other.hoverBand),
      analyserType(other.analyserType) {
  // The copy is detached and has no gesture of its own open; its embedded controls are its own.
  valueBox = other.valueBox != nullptr ? static_cast<CEQText*>(other.valueBox->newCopy()) : nullptr;
  typeMenu = other.typeMenu != nullptr ? static_cast<COptionMenu*>(other.typeMenu->newCopy()) : nullptr;
  subtypeMenu =
      other.subtypeMenu != nullptr ? static_cast<COptionMenu*>(other.subtypeMenu->newCopy()) : nullptr;
  groupMenu = other.groupMenu != nullptr ? static_cast<nGroupMenu*>(other.groupMenu->newCopy()) : nullptr;
  // The type menu reports to the graph that owns it, so the copy's menu must call the copy's
  // valueChanged(), not the source's.
  if (typeMenu != nullptr) typeMenu->setListener(this);
  // Creates the copy's own layers and sizes its per-column arrays. This also resets them to zero,
  // the curve total taken from the source included, until the next curve pass fills them.
  setViewSize(size, false);
}

// Releases the single reference held on each embedded control, in the reverse of the order they
// were created.
EQGraph::~EQGraph() {
  forgetView(groupMenu);
  forgetView(subtypeMenu);
  forgetView(typeMenu);
  forgetView(valueBox);
}

void EQGraph::makeEmbeddedControls(CDIB* fontStrip) {
  // Stays null when there is no effect or when its editor is not a VGEditor; the value box is then
  // built without an editor.
  VGEditor* editor = effect != nullptr ? dynamic_cast<VGEditor*>(effect->getEditor()) : nullptr;
  const CRect box(0, 0, kValueBoxWidth, kValueBoxHeight);
  valueBox = new CEQText(box, listener, -1, fontStrip, editor, CEQTextSettings::graphValueBox());
  // This menu alone reports to the graph itself, because a type choice has to be applied to a band
  // here; the other three controls report to the outside listener.
  typeMenu = new COptionMenu(box, this, -1);
  subtypeMenu = new COptionMenu(box, listener, -1);
  groupMenu = new nGroupMenu(box, listener, -1, nullptr, nullptr, 0);
}

void EQGraph::fillTypeMenu() {
  if (typeMenu != nullptr) fillFilterTypeMenu(typeMenu, typeMenuWithSubtypes, this);
}

// Kit operations

void EQGraph::invalid() {
  // Requests the repaint directly through invalidRect(), so the dirty flag is lowered; layersDirty
  // is what makes the next draw() compose a new picture rather than blit the old one.
  layersDirty = true;
  setDirty(false);
  invalidRect(size);
}

// Rebuilds everything whose size follows the view: the layers, the plot dimensions and the
// per-column arrays. It also serves when the size is unchanged but the scrollbar bit is not, since
// that bit alters the plot height and the need for a zoom-bar layer.
void EQGraph::setViewSize(const CRect& rect, bool redraw) {
  // The kit's part repaints the place the view leaves as well as the one it takes.
  nControl::setViewSize(rect, redraw);
  bounds = rect;
  width = rect.width();
  height = rect.height();
  const int32_t layerHeight = height + kLayerExtraRows;
  // Under one pixel there are no layers, and drawing does nothing.
  const bool drawable = width >= 1 && height >= 1;
  backdrop = drawable ? makeWorkSurface(width, layerHeight) : nullptr;
  canvas = drawable ? makeWorkSurface(width, layerHeight) : nullptr;
  rowBytes = backdrop != nullptr ? backdrop->stride() : 0;
  layerStride = rowBytes;
  plotWidth = plotWidthOf(width);
  plotHeight = plotHeightOf(height, scrollbarShown());
  const std::size_t columns = std::size_t(plotWidth);
  // Each array holds one entry per plot column and restarts at zero, because values computed for
  // the former columns would no longer line up.
  totalCurveCache.assign(columns, 0.0);
  analyserLevels1.assign(columns, 0.0);
  analyserLevels2.assign(columns, 0.0);
  graphTotalCache.assign(columns, 0.0);
  spectrographHistory.assign(columns * kSpectrographRows, 0.0);
  composite = drawable ? makeWorkSurface(width, layerHeight) : nullptr;
  zoomBarLayer = drawable && scrollbarShown() ? makeWorkSurface(plotWidth, kZoomBarHeight) : nullptr;
  gridDirty = true;
  layersDirty = true;
}

bool EQGraph::attached(CView* parent) {
  if (parent == nullptr) return false;
  if (!attachedFlag) {
    parentView = parent;
    parentFrame = parent->getFrame();
    attachedFlag = true;
  }
  for (CView* embedded : {static_cast<CView*>(valueBox), static_cast<CView*>(typeMenu),
                          static_cast<CView*>(subtypeMenu), static_cast<CView*>(groupMenu)})
    if (embedded != nullptr) embedded->attached(parent);
  return true;
}

bool EQGraph::removed(CView* parent) {
  // Must come before the base class's removed(): closing the gesture needs getFrame() to still
  // find the frame.
  endWheelEdit();
  // A handle drag cut short closes its gestures and gives the cursor back.
  if (dragging) endBandDrag(CPoint(0, 0), 0);
  setCursorVisible(true, false);
  for (CView* embedded : {static_cast<CView*>(groupMenu), static_cast<CView*>(subtypeMenu),
                          static_cast<CView*>(typeMenu), static_cast<CView*>(valueBox)})
    if (embedded != nullptr) embedded->removed(parent);
  return nControl::removed(parent);
}

bool EQGraph::isTypeOf(const char* type) const {
  return std::strcmp(type, "EQGraph") == 0 || std::strcmp(type, "CControl") == 0 ||
         std::strcmp(type, "CView") == 0;
}

void EQGraph::setHideMouse(bool state) {
  nControlMouse::setHideMouse(state);
  if (valueBox != nullptr) valueBox->setHideMouse(state);
}

// Configuration

void EQGraph::fillGroupMenu() {
  // Counts calls made through this public entry; the constructor uses fillGroupMenuEntries()
  // directly, so construction leaves the count at 0.
  ++groupMenuFills;
  fillGroupMenuEntries();
}

void EQGraph::fillGroupMenuEntries() {
  if (groupMenu != nullptr) groupMenu->setChannelNames(effect);
}

void EQGraph::setRangeIndex(int32_t index) {
  const int32_t n = int32_t(kGraphRanges.size());
  // The double modulo brings a negative index back into range: -1 gives (-1 + 6) % 6 = 5, hence 36
  // dB, and 7 gives 1, hence 6 dB.
  fixedRange = kGraphRanges[std::size_t(((index % n) + n) % n)];
  gridDirty = true;
  setDirty(true);
}

void EQGraph::setGroupA(int32_t group) {
  groupA = group;
  setDirty(true);
}

void EQGraph::setGroupB(int32_t group) {
  groupB = group;
  setDirty(true);
}

// Bit b stands for band b, so a mask of 5 selects bands 0 and 2 and clears the rest. Unlike
// selectBand(), nothing is sent to the listener.
void EQGraph::setSelectionMask(uint32_t mask) {
  for (int32_t b = 0; b < kBandCount; ++b) selected[std::size_t(b)] = (mask >> b) & 1u;
  setDirty(true);
}

uint32_t EQGraph::getSelectionMask() const {
  uint32_t mask = 0;
  for (int32_t b = 0; b < kBandCount; ++b)
    if (selected[std::size_t(b)] != 0) mask |= 1u << b;
  return mask;
}

// Band -1 clears the hover. During a drag the stored band is left alone, so the band being edited
// cannot change underneath it.
void EQGraph::setHoverBand(int32_t band) {
  if (band >= -1 && band < kBandCount && !dragging) hoverBand = band;
  setDirty(true);
}

void EQGraph::selectBand(int32_t band, bool on) {
  if (band < 0 || band >= kBandCount) return;
  selected[std::size_t(band)] = on ? 1 : 0;
  sendValue(selectedBandTagBase + band, on ? 1.0f : 0.0f);
}

bool EQGraph::isBandSelected(int32_t band) const {
  return band >= 0 && band < kBandCount && selected[std::size_t(band)] != 0;
}

void EQGraph::setAnalyserOn(bool on) { analyserOn = on; }

void EQGraph::setAnalyserDecay(double decay) { analyserDecay = decay; }

void EQGraph::setDisplayFlags(uint32_t flags) {
  displayFlags = flags;
  // The two masks are exchanged as a pair; setting both in each branch means clearing the flag
  // restores the defaults whatever was set before.
  if ((flags & graphflags::kSwapAltRight) != 0) {
    secondaryButtonMask = ModifierMasks::alternate();
    alternateMask = 0x88;
  } else {
    secondaryButtonMask = 0x88;
    alternateMask = ModifierMasks::alternate();
  }
  // The scrollbar bit may have changed, so plot height, arrays and the zoom-bar layer are made
  // again even though the rectangle is the same.
  setViewSize(size, true);
}

void EQGraph::setEditFlags(uint32_t flags) {
  editFlags = flags;
  typeMenuWithSubtypes = (flags & graphflags::kTypeMenuSubtypes) != 0;
  subtypeInPanel = (flags & graphflags::kSubtypeInPanel) != 0;
  fillTypeMenu();
  setDirty(true);
}

// The listener receives the control itself and reads tag and value from it, so both are swapped
// for the duration of the call and put back afterwards. The graph's own identity and value are
// thus unaffected by the report.
void EQGraph::sendValue(int32_t tag, float newValue) {
  const int32_t savedTag = this->tag;
  const float savedValue = value;
  this->tag = tag;
  value = newValue;
  if (listener != nullptr) listener->valueChanged(this);
  this->tag = savedTag;
  value = savedValue;
}

void EQGraph::setGridDirty(bool dirty) {
  gridDirty = dirty;
  setDirty(dirty);
}

// Marks nothing dirty, so refreshMaximumFrequency() can use it in the middle of a draw.
void EQGraph::applyZoomLimits() {
  const ZoomRange zoom = limitZoom({zoomLow, zoomHigh}, maximumFrequency);
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  if (keyboard != nullptr) keyboard->setRange(zoomLow, zoomHigh);
}

void EQGraph::clampZoom() {
  applyZoomLimits();
  gridDirty = true;
  setDirty(true);
}

void EQGraph::setZoom(const ZoomRange& zoom) {
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  clampZoom();
}

void EQGraph::setKeyboard(nKeyboard* linked) { keyboard = linked; }

void EQGraph::setZoomBarMargin(bool margin) { zoomBarMargin = margin; }

void EQGraph::refreshMaximumFrequency() {
  if (effect == nullptr) return;
  const float rate = effect->getSampleRate();
  // A rate that could not hold the lowest octave is no rate: the maximum stays.
  if (!std::isfinite(rate) || rate <= 4.0f * float(kGraphLowestFrequency)) return;
  maximumFrequency = rate * 0.5f;
  // Comparing with the previous maximum keeps the user's zoom while the rate is steady. Going from
  // 44100 to 96000 Hz moves the maximum from 22050 to 48000 and opens the zoom's upper end to it.
  if (maximumFrequency != previousMaximumFrequency) {
    previousMaximumFrequency = maximumFrequency;
    zoomHigh = maximumFrequency;
    applyZoomLimits();
    gridDirty = true;
  }
}

// Band values

float EQGraph::bandValue(int32_t band, int32_t field) const {
  return effect != nullptr ? effect->getParameterValue(bandParam(band, field)) : 0.0f;
}

bool EQGraph::isBandShown(int32_t band) const {
  // A value that is not a number belongs to no group.
  const float value = bandValue(band, kBandGroups);
  // Comparing the value with itself filters out NaN, and clamping before the cast matters because
  // converting an out-of-range float to an integer is undefined.
  const int32_t groups = value == value ? int32_t(std::clamp(value, 0.0f, 255.0f)) : 0;
  const auto inGroup = [groups](int32_t group) {
    // Group 0 is the highest of eight bits and group 7 the lowest: a stored 129 (128 + 1) puts the
    // band in groups 0 and 7. The bounds check also makes a group of -1 match nothing.
    return group >= 0 && group <= 7 && (groups & (1 << (7 - group))) != 0;
  };
  return inGroup(groupA) || inGroup(groupB);
}

float EQGraph::autoRange() {
  std::array<RangeBand, kBandCount> bands{};
  int32_t count = 0;
  for (int32_t b = 0; b < kBandCount && effect != nullptr; ++b) {
    // Bands that are off or outside both shown groups must not widen the range; the remaining ones
    // are packed to the front of the array, with count as its length.
    if (bandValue(b, kBandState) == 0.0f || !isBandShown(b)) continue;
    bands[std::size_t(count++)] = {int32_t(bandValue(b, kBandType)), bandValue(b, kBandGain)};
  }
  const float scale = effect != nullptr ? effect->getParameterValue(kScale) : 0.0f;
  return autoRangeOf(float(fixedRange), scale, bands.data(), count);
}

// The wheel

bool EQGraph::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                      const CButtonState& buttons) {
  if (axis == kMouseWheelAxisY) return onWheel(where, distance, buttons);
  if ((editFlags & graphflags::kMousewheelZoomOff) != 0 || !std::isfinite(distance)) return false;
  // One step scales by 1 - 0.1 x distance, so a distance of 1 gives 0.9 and -1 gives 1.1; the
  // Control pan on the vertical wheel uses the opposite sign.
  const ZoomRange zoom = panZoom({zoomLow, zoomHigh}, 1.0 - 0.1 * distance, maximumFrequency);
  zoomLow = zoom.low;
  zoomHigh = zoom.high;
  clampZoom();
  return true;
}

bool EQGraph::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  if (!std::isfinite(distance)) return false;
  // 1, 2: the hovered band, else the lowest selected one, else a handle near the pointer.
  if (hoverBand < 0) {
    for (int32_t b = 0; b < kBandCount; ++b)
      if (selected[std::size_t(b)] != 0) {
        // The choice is stored in hoverBand, so later wheel steps keep editing this band until the
        // hover changes.
        hoverBand = b;
        break;
      }
  }
  if (hoverBand < 0) {
    const int32_t found = findHandleAt(where, false, kWheelHandleDistanceSquared);
    if (found >= 0 && found < kBandCount) hoverBand = found;
  }
  if (hoverBand >= 0) {
    wheelEdit(where, buttons, distance);
    return true;
  }
  // 3: zoom, unless the wheel zoom is disabled.
  if ((editFlags & graphflags::kMousewheelZoomOff) != 0) return false;
  hoverBand = -1;
  const ZoomRange zoom{zoomLow, zoomHigh};
  ZoomRange next;
  if ((buttons & kControl) != 0) {
    next = panZoom(zoom, 1.0 + 0.1 * distance, maximumFrequency);
  } else {
    // The anchor: the frequency under the pointer on the plot's own axis, so a step in keeps it where it
    // is; over the zoom bar, the bar's fixed scale.
    const double x = where.h - size.left;
    // Only the vertical position decides between the two scales: the bottom kZoomBarHeight rows of
    // the view belong to the bar when it is shown.
    const double y = where.v - size.top;
    const bool overZoomBar = scrollbarShown() && y >= height - kZoomBarHeight;
    const double anchor = overZoomBar ? frequencyOfZoomBarX(x, maximumFrequency, plotWidth)
                                      : frequencyOfColumn(x, zoom, plotWidth);
    next = zoomAbout(zoom, anchor, distance, maximumFrequency);
  }
  zoomLow = next.low;
  zoomHigh = next.high;
  clampZoom();
  return true;
}

// Expects hoverBand to be a valid band, which onWheel() ensures. It picks the parameter, opens or
// continues its gesture, then computes the new value and reports it.
void EQGraph::wheelEdit(const CPoint& where, const CButtonState& buttons, float distance) {
  // A copy is converted because localToFrame() changes its argument and the caller's point is
  // const.
  CPoint wheelWhere = where;
  localToFrame(wheelWhere);
  const int32_t band = hoverBand;
  if (effect != nullptr) effect->setAutoListenArmed(holds(buttons, alternateMask));
  CFrame* frame = getFrame();
  if (frame != nullptr && frame->getFocusView() != this) frame->setFocusView(this);

  const int32_t type = int32_t(bandValue(band, kBandType));
  // Q is the default target. High-pass and low-pass bands use slope unless kFilterDragsQ is set,
  // and Control overrides both with frequency or gain.
  int32_t field = kBandQ;
  if ((type == kTypeHighPass || type == kTypeLowPass) && (displayFlags & graphflags::kFilterDragsQ) == 0)
    field = kBandSlope;
  if ((buttons & kControl) != 0)
    field = (editFlags & graphflags::kWheelCtrlGain) != 0 ? kBandGain : kBandFrequency;
  const int32_t parameter = bandParam(band, field);

  movedSinceMouseDown = true;
  // Successive steps on the same parameter stay within one beginEdit/endEdit pair. A different
  // band or field first closes the old gesture, so gestures do not overlap.
  if (!wheelEditOpen || parameter != wheelParameter) {
    endWheelEdit();
    if (frame != nullptr) frame->beginEdit(parameter);
    wheelParameter = parameter;
    wheelEditOpen = true;
  }
  lastInteractionTime = platformServices().getWallClockSeconds();
  panelOpacity = 1.0f;
  wheelPoint = wheelWhere;

  // Scaled by plot height, so a step is smaller on a taller graph: at distance 1 and plotHeight
  // 300 it is 0.005 x wheelInc, or a tenth of that with the fine modifier held.
  double step =
      double(distance) * (ModifierMasks::fineHeld(buttons) ? 0.1 : 1.0) * wheelInc * 1.5 / plotHeight;
  // The sign is reversed for each field except Q under kInvertedQ.
  if (!(field == kBandQ && (displayFlags & graphflags::kInvertedQ) != 0)) step = -step;
  if (field == kBandSlope) step *= 2.0;

  // Uses getParameter(), the scale that steps are added on, whereas bandValue() reads
  // getParameterValue() in units.
  const float current = effect != nullptr ? effect->getParameter(parameter) : 0.0f;
  // The listener identifies the parameter by tag, so the graph borrows it for the first report.
  // The second report goes out under the graph's own tag, with value still holding the new band
  // value.
  tag = parameter;
  value = float(double(current) + step);
  bounceValue();
  if (listener != nullptr) listener->valueChanged(this);
  tag = ownTag;
  setDirty(true);
  if (listener != nullptr) listener->valueChanged(this);
}

void EQGraph::endWheelEdit() {
  if (!wheelEditOpen) return;
  // Cleared before endEdit(), so a call that comes back here during it finds no open gesture and
  // does not close it twice.
  wheelEditOpen = false;
  if (CFrame* frame = getFrame()) frame->endEdit(wheelParameter);
}

// Drawing

void EQGraph::draw(CDrawContext* context) {
  if (context == nullptr || backdrop == nullptr || canvas == nullptr || composite == nullptr) return;
  if (layersDirty || gridDirty) {
    layersDirty = false;
    const float r = autoRange();
    // The dB lines and labels depend on the range, so a gain change that alters it forces a new
    // grid as well.
    if (r != range) {
      range = r;
      gridDirty = true;
    }
    if (gridDirty) {
      // Copying the background over the plot rows erases the former grid. The row count is capped
      // at the layer's height to keep the copy within both surfaces, which share one size.
      const std::size_t rows = std::size_t(std::min(plotHeight, canvas->height()));
      std::memcpy(canvas->pixels(), backdrop->pixels(), std::size_t(canvas->stride()) * rows);
      // Has to precede drawGrid(), which uses the zoom this may change. If it sets gridDirty, the
      // grid drawn next already reflects that, so clearing the flag afterwards loses nothing.
      refreshMaximumFrequency();
      drawGrid(canvas.get());
      gridDirty = false;
    }
    // Starts from the finished grid each time, so curves and overlays of the previous frame vanish
    // without the grid being drawn again.
    std::memcpy(composite->pixels(), canvas->pixels(), std::size_t(canvas->stride()) * canvas->height());
    const int32_t readout = readoutMode();
    // Painting order is stacking order: the spectrum lies behind the curves, and the readout
    // follows drawCurves() because that pass fills the caches it reads.
    if (analyserOn) drawAnalyser(composite.get());
    drawCurves(composite.get());
    if (readout != 0) drawReadout(composite.get(), readout);
    if (scrollbarShown() && zoomBarLayer != nullptr) drawZoomBar(zoomBarLayer.get());
    if (marquee) drawMarquee(composite.get());
    if (panelBand >= 0 && isBandSelected(panelBand)) {
      layoutBandPanel(panelBand);
      drawBandPanel(composite.get());
    }
  }
  composite->draw(context, size, CPoint(0, 0));
  // The bar has its own layer and is blitted last, covering the bottom strip of the composite.
  if (scrollbarShown() && zoomBarLayer != nullptr)
    zoomBarLayer->draw(context, CRect(size.left, size.bottom - kZoomBarHeight, size.right, size.bottom),
                       CPoint(0, 0));
  setDirty(false);
}

void EQGraph::drawGrid(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  const int32_t fade = int32_t((editFlags >> graphflags::kBackgroundFadeShift) & 3u);
  drawFrequencyGrid(layer, font1.get(), float(zoomLow), float(zoomHigh), float(int32_t(maximumFrequency)),
                    plotWidth, plotHeight, displayFlags, fade);
  const GridShade shade = gridShade(displayFlags);
  // Lines are 6 dB apart from +range to -range: a range of 12 gives 12 / 3 + 1 = 5 lines, at 12,
  // 6, 0, -6 and -12.
  const int32_t n = int32_t(range / 3.0f) + 1;
  dbGridLines = n;
  for (int32_t i = 0; i < n; ++i) {
    // Spreads the lines from row 0 to the last plot row: with 5 lines and a plotHeight of 301 they
    // fall on 0, 75, 150, 225 and 300. The max() guards the division should there be a single
    // line.
    const int32_t y = i * (plotHeight - 1) / std::max(1, n - 1);
    layer->drawThickHorizontalLine(0.0f, float(plotWidth), float(y), 0.5f, shade.grey, shade.grey, shade.grey,
                                   shade.opacity);
    // The bottom line gets no label.
    if (i == n - 1) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%2.0fdB", double(range) - 6.0 * i);
    // Right-aligns the label by its measured width, leaving 4 pixels to the plot's edge.
    const int32_t x = plotWidth - font1->getStringWidth(text) - 4;
    // Sets the label 4 rows above its line, but no higher than row 2, so the top line's label
    // moves from -4 to 2. The next check lifts a label whose 9 rows would run past the plot's
    // bottom.
    int32_t labelY = std::max(2, y - 4);
    if (labelY + 9 >= plotHeight) labelY = plotHeight - 9;
    font1->drawString(*layer, x, labelY, text, 0xFFFFFF, 1.0f);
  }
}

void EQGraph::drawZoomBar(CDIB* layer) {
  if (layer == nullptr) return;
  layer->drawZoomBar(zoomLow, zoomHigh, maximumFrequency, plotWidth, plotHeight, displayFlags, zoomBarMargin);
}
