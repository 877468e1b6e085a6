#include "ui/views/IRGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/CDIB.h"

using namespace VSTGUI;

namespace {

constexpr const char* kScaleNames[IRGraph::kScaleCount] = {"Linear", "80dB", "120dB", "160dB", "200dB"};
// The grid's background byte, its lines' grey and the zoom bar's accent (red, green, blue).
constexpr uint8_t kGridBackground = 20;
constexpr int32_t kGridGrey = 128;
constexpr int32_t kAccent[3] = {87, 133, 166};

void forgetMenu(COptionMenu*& menu) {
  if (menu != nullptr) menu->forget();
  menu = nullptr;
}

// Closes an open pop-up (ending the gesture its opening began) and takes the menu out of the tree.
void detachMenu(COptionMenu* menu, CView* parent) {
  if (menu == nullptr) return;
  if (menu->isOpen()) menu->looseFocus();
  menu->removed(parent);
}

}  // namespace

IRGraph::IRGraph(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect, CDIB* font,
                 CDIB* font2)
    : nControl(size, listener, tag),
      effect(effect),
      labelFont(std::make_unique<BitmapFont>(font)),
      secondFont(std::make_unique<BitmapFont>(font2)) {
  makeMenus();
  setViewSize(size, true);
}

IRGraph::IRGraph(const IRGraph& other)
    : nControl(other),
      nControlMouse(other),
      CControlListener(other),
      effect(other.effect),
      logScale(other.logScale),
      dbRange(other.dbRange),
      zoomStart(other.zoomStart),
      zoomEnd(other.zoomEnd),
      channel(other.channel),
      gridRows(other.gridRows),
      labelFont(std::make_unique<BitmapFont>(other.labelFont->getStrip())),
      secondFont(std::make_unique<BitmapFont>(other.secondFont->getStrip())) {
  // The copy is detached: its menus are closed and not in any tree, and it is not dragging.
  makeMenus();
  setViewSize(size, false);
}

IRGraph::~IRGraph() {
  forgetMenu(scaleMenu);
  forgetMenu(channelMenu);
}

void IRGraph::makeMenus() {
  const CRect anchor(0, 0, 1, 1);
  channelMenu = new COptionMenu(anchor, this, -1);
  scaleMenu = new COptionMenu(anchor, this, -1);
  for (const char* name : kScaleNames) scaleMenu->addEntry(name);
}

void IRGraph::fillChannelMenu() {
  channelMenu->removeAllEntry();
  if (effect == nullptr) return;
  const int32_t count = effect->getNumChannels();
  for (int32_t c = 0; c < count; ++c) {
    const char* name = effect->getChannelName(c);
    channelMenu->addEntry(name != nullptr ? name : "");
  }
}

// Kit operations

void IRGraph::invalid() {
  layersStale = true;
  setDirty(false);
  invalidRect(size);
}

void IRGraph::setViewSize(const CRect& rect, bool invalidate) {
  nControl::setViewSize(rect, invalidate);
  bounds = rect;
  width = rect.width();
  height = rect.height();
  // The graph composes in its own layers; the base's bitmaps would only sit unused.
  canvas.reset();
  backdrop.reset();
  rowBytes = 0;
  // Under one pixel there are no layers, and drawing shows nothing.
  const bool drawable = width >= 1 && height >= 1;
  gridLayer = drawable ? makeWorkSurface(width, height + kLayerExtraRows) : nullptr;
  plotLayer = drawable ? makeWorkSurface(width, height + kLayerExtraRows) : nullptr;
  zoomBarLayer = drawable ? makeWorkSurface(width, kIRZoomBarHeight) : nullptr;
  plotWidth = std::max(1, width);
  plotHeight = irPlotHeightOf(height);
  gridStale = true;
}

bool IRGraph::attached(CView* parent) {
  if (!nControl::attached(parent)) return false;
  channelMenu->attached(parent);
  scaleMenu->attached(parent);
  return true;
}

bool IRGraph::removed(CView* parent) {
  detachMenu(scaleMenu, parent);
  detachMenu(channelMenu, parent);
  dragMode = kIRDragNone;
  return nControl::removed(parent);
}

bool IRGraph::isTypeOf(const char* type) const {
  return type != nullptr && (std::strcmp(type, "IRGraph") == 0 || std::strcmp(type, "CControl") == 0 ||
                             std::strcmp(type, "CView") == 0);
}

void IRGraph::valueChanged(CControl* control) {
  if (control == nullptr) return;
  if (control == channelMenu) {
    setChannel(int32_t(control->getValue()));
  } else if (control == scaleMenu) {
    const int32_t c = std::clamp(int32_t(control->getValue()), 0, kScaleCount - 1);
    logScale = c != 0;
    if (c != 0) dbRange = 40.0 * c + 40.0;
    setGridDirty(true);
  }
}

void IRGraph::setChannel(int32_t shown) {
  channel = shown;
  setDirty(true);
}

void IRGraph::setGridDirty(bool dirty) {
  gridStale = dirty;
  if (dirty) setDirty(true);
}

// The mouse (points relative to the graph's left and top edges)

CMouseEventResult IRGraph::onMouseDown(CPoint& where, const CButtonState& buttons) {
  const CCoord x = where.h - size.left;
  const CCoord y = where.v - size.top;
  if (y < kCornerBox && x < kCornerBox) {
    fillChannelMenu();
    popUp(channelMenu, where, buttons);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (y < kCornerBox && x >= width - kCornerBox) {
    popUp(scaleMenu, where, buttons);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if (y < plotHeight) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  if ((buttons & (kRButton | kControl)) != 0) {
    zoomStart = 0.0;
    zoomEnd = 1.0;
    gridStale = true;
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  dragMode = irZoomBarHit(x, {zoomStart, zoomEnd}, irTrackOf(plotWidth));
  if (dragMode == kIRDragNone) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  onMouseMoved(where, buttons);
  return kMouseEventHandled;
}

CMouseEventResult IRGraph::onMouseMoved(CPoint& where, const CButtonState&) {
  lastMouse = CPoint(where.h - size.left, where.v - size.top);
  if (dragMode == kIRDragNone) return kMouseEventHandled;
  const IRZoom zoom =
      irDragZoom(IRDragMode(dragMode), lastMouse.h, {zoomStart, zoomEnd}, irTrackOf(plotWidth));
  zoomStart = zoom.start;
  zoomEnd = zoom.end;
  gridStale = true;
  setDirty(true);
  return kMouseEventHandled;
}

CMouseEventResult IRGraph::onMouseUp(CPoint&, const CButtonState&) {
  dragMode = kIRDragNone;
  return kMouseEventHandled;
}

void IRGraph::popUp(COptionMenu* menu, const CPoint& where, const CButtonState& buttons) {
  // A graph outside the view tree has no frame to show a pop-up in.
  if (menu == nullptr || !menu->isAttached()) return;
  menu->setViewSize(CRect(where.h, where.v, where.h + 1, where.v + 1), false);
  CPoint at = where;
  menu->onMouseDown(at, buttons);
}

// Drawing

void IRGraph::drawCornerArrow(CDrawContext* context, double x, double y, double size) {
  if (context == nullptr) return;
  constexpr double kDegree = std::numbers::pi / 180.0;
  CPoint corners[3];
  const double angles[3] = {-30.0, 90.0, 210.0};
  for (int k = 0; k < 3; ++k)
    corners[k] = CPoint(CCoord(x + size * std::cos(angles[k] * kDegree)),
                        CCoord(y + size * std::sin(angles[k] * kDegree)));
  context->drawPolygon(corners, 3, kDrawFilled);
}

void IRGraph::draw(CDrawContext* context) {
  if (context == nullptr) return;
  if (gridLayer != nullptr && plotLayer != nullptr && zoomBarLayer != nullptr) {
    if (layersStale || gridStale) {
      layersStale = false;
      if (gridStale) {
        drawGrid();
        gridStale = false;
      }
      std::memcpy(plotLayer->pixels(), gridLayer->pixels(),
                  std::size_t(gridLayer->stride()) * std::size_t(gridLayer->height()));
      drawImpulse();
      drawZoomBar();
    }
    plotLayer->draw(context, size, CPoint(0, 0));
  }

  context->setLineWidth(1);
  context->setFillColor(kBlackCColor);
  context->setFrameColor(kWhiteCColor);
  const CRect left(size.left, size.top, size.left + kCornerBox, size.top + kCornerBox);
  const CRect right(size.right - kCornerBox, size.top, size.right, size.top + kCornerBox);
  context->drawRect(left, kDrawFilledAndStroked);
  context->drawRect(right, kDrawFilledAndStroked);
  context->setFillColor(kWhiteCColor);
  drawCornerArrow(context, size.left + 6.5, size.top + 5.5, 4.0);
  drawCornerArrow(context, size.right - kCornerBox + 6.5, size.top + 5.5, 4.0);

  if (zoomBarLayer != nullptr)
    zoomBarLayer->draw(
        context,
        CRect(size.left, std::max(size.top, size.bottom - kIRZoomBarHeight), size.right, size.bottom),
        CPoint(0, 0));
  setDirty(false);
}

void IRGraph::drawGrid() {
  CDIB* layer = gridLayer.get();
  if (layer == nullptr) return;
  const int32_t h = plotHeight, w = plotWidth;
  std::memset(layer->pixels(), kGridBackground, std::size_t(layer->stride()) * std::size_t(layer->height()));
  for (int32_t i = 0; i < gridRows; ++i) {
    const int32_t y = irGridRowY(i, h);
    layer->drawThickHorizontalLine(0.0f, float(w), float(y), 0.5f, kGridGrey, kGridGrey, kGridGrey, 0.5f);
    if (i == gridRows - 1) continue;
    char text[16];
    irGridLabel(text, sizeof text, i, logScale, dbRange);
    const int32_t x = w - labelFont->getStringWidth(text) - 4;
    labelFont->drawString(*layer, x, irGridLabelTop(y, h), text, 0xFFFFFF, 1.0f);
  }
  layer->drawThickHorizontalLine(0.0f, float(w), float(h / 2), 1.0f, kGridGrey, kGridGrey, kGridGrey, 0.5f);
}

void IRGraph::drawImpulse() {
  CDIB* layer = plotLayer.get();
  if (layer == nullptr || effect == nullptr) return;
  // Nothing while the convolution stage is off (the recursive modes without compensation).
  if (!effect->getImpulseCopy(channel, impulseCopy) || impulseCopy.length <= 0) return;
  const int32_t length = impulseCopy.length;
  const double* r = impulseCopy.impulse.data();
  const double* window = impulseCopy.window.data();
  const IRZoom zoom{zoomStart, zoomEnd};
  // A column whose value is not finite draws nothing, and the next one starts from its own height.
  double previousImpulse = NAN, previousWindow = NAN;
  for (int32_t i = 0; i < plotWidth; ++i) {
    const IRSampleRange range = irColumnSamples(i, plotWidth, zoom, length);
    const double yImpulse = irRowOfValue(irLargestPair(r, length, range), logScale, dbRange, plotHeight);
    const double yWindow =
        irRowOfValue(irLargestSample(window, length, range), logScale, dbRange, plotHeight);
    const float x0 = float(i) - 0.5f, x1 = float(i) + 0.5f;
    layer->drawThickLine(x0, float(std::isfinite(previousImpulse) ? previousImpulse : yImpulse), x1,
                         float(yImpulse), 1.0f, 255, 255, 255, 1.0f);
    layer->drawThickLine(x0, float(std::isfinite(previousWindow) ? previousWindow : yWindow), x1,
                         float(yWindow), 1.0f, 255, 0, 255, 1.0f);
    previousImpulse = yImpulse;
    previousWindow = yWindow;
  }
}

void IRGraph::drawZoomBar() {
  CDIB* layer = zoomBarLayer.get();
  if (layer == nullptr) return;
  std::memset(layer->pixels(), 0, std::size_t(layer->stride()) * std::size_t(layer->height()));
  const float w = float(layer->width()), bottom = float(kIRZoomBarHeight);
  layer->drawThickHorizontalLine(0.0f, w, 0.5f, 1.0f, kGridGrey, kGridGrey, kGridGrey, 1.0f);
  layer->drawThickHorizontalLine(0.0f, w, bottom - 0.5f, 1.0f, kGridGrey, kGridGrey, kGridGrey, 1.0f);
  layer->drawThickVerticalLine(0.5f, 0.0f, bottom, 1.0f, kGridGrey, kGridGrey, kGridGrey, 1.0f);
  layer->drawThickVerticalLine(w - 0.5f, 0.0f, bottom, 1.0f, kGridGrey, kGridGrey, kGridGrey, 1.0f);
  const int32_t track = irTrackOf(plotWidth);
  const float a = float(std::floor(track * zoomStart) + 5.5);
  const float b = float(std::floor(track * zoomEnd) + 5.5);
  for (int32_t l = 0; l <= 8; ++l) {
    const float half = float(l) / 2.0f;
    layer->drawThickVerticalLine(a + float(l), 5.5f + half, 13.5f - half, 1.0f, kAccent[0], kAccent[1],
                                 kAccent[2], 1.0f);
    layer->drawThickVerticalLine(b + float(l), 9.5f - half, 9.5f + half, 1.0f, kAccent[0], kAccent[1],
                                 kAccent[2], 1.0f);
  }
  layer->drawThickHorizontalLine(a + 7.5f, b + 0.5f, 9.5f, 1.0f, kAccent[0], kAccent[1], kAccent[2], 1.0f);
}
