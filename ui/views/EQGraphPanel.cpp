// The frequency-response graph's band detail panel (its nine regions, drawing, clicks, group, type and
// subtype menus, value box) and the readout lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "dsp/SubtypeNames.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Menus.h"
#include "ui/views/EQGraph.h"
#include "ui/views/EQGraphInternal.h"
#include "ui/views/EQGraphPanelLayout.h"

using namespace VSTGUI;
using namespace eqgraph;

namespace {

// The bits of the display word the panel and readouts read.
constexpr int32_t kReadoutShift = 5;    // two bits: 0 Off, 1 Analyser, 2 Graph, 3 Both
constexpr int32_t kTooltipsShift = 21;  // two bits: the panel mode
constexpr uint32_t kCrosshairs = 1u << 23;
constexpr int32_t kSeparatorGrey = 128;
constexpr uint32_t kPanelTextColour = 0xFFFFFF;

// The values are indexes into readoutLines, so getReadoutLine(1) returns the graph's text. Keep
// them below the array's size.
enum ReadoutLine : int32_t { kCursorLine = 0, kGraphLine = 1, kAnalyserLine = 2 };

// A band value as a whole number; one that is not a number, or beyond an int, is none of the valid ones.
int32_t wholeNumber(float v) { return std::fabs(v) < 2147483648.0f ? int32_t(v) : -1; }

// A region the layout leaves out stays a default CRect, so all four edges at zero means "not
// there". Drawing and clicks both skip such a region.
bool isEmptyRegion(const CRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// A text cut from the end until it fits `limit` pixels of the font.
void cutToFit(const BitmapFont& font, std::string& text, int32_t limit) {
  while (!text.empty() && font.getStringWidth(text.c_str()) > limit) text.pop_back();
}

}  // namespace

// ---- Layout

void EQGraph::layoutBandPanel(int32_t band) {
  // Clearing before the checks means an early return leaves no region to draw or hit. The anchor,
  // colour and controls then keep the values of the last band laid out.
  panelRegions.fill(CRect());
  if (band < 0 || band >= kBandCount || !isBandShown(band)) return;
  double x = 0.0, y = 0.0;
  getHandlePosition(band, x, y);
  // The flags are kept with the regions because drawing and clicks need the same set to decide
  // which parameter a region stands for.
  panelControls = effect != nullptr ? effect->getBandControlFlags(band) : 0u;
  panelMode = int32_t((displayFlags >> kTooltipsShift) & 3u);

  BandPanelInput in;
  in.x = x;
  in.y = y;
  in.controls = panelControls;
  in.mode = panelMode;
  in.subtypeBox = subtypeInPanel;
  in.width = plotWidth;
  in.height = plotHeight;
  panelRegions = layoutBandPanelRegions(in);

  // The layout gets the exact position, but the crosshairs are drawn from this whole-pixel one.
  panelAnchor = CPoint(int32_t(x), int32_t(y));
  panelAnchorBand = band;
  panelColour = bandColourOfEffect(effect, band);
}

// An index out of range, -1 included, gets the shared empty rectangle. It is static so that the
// returned reference stays valid.
const CRect& EQGraph::getPanelRegion(int32_t region) const {
  static const CRect none;
  return region >= 0 && region < kPanelRegionCount ? panelRegions[std::size_t(region)] : none;
}

// The regions are measured from the graph's top left corner, so the view's own offset is taken off
// the point first.
int32_t EQGraph::panelRegionAt(const CPoint& where) const {
  return panelRegionIndexAt(panelRegions, where.h - size.left, where.v - size.top);
}

int32_t EQGraph::getPanelParameterAt(int32_t x, int32_t y) {
  if (panelBand < 0 || !isBandSelected(panelBand)) return -1;
  // The editor asks in the frame's coordinates.
  const CRect frameRect = getFrameRect();
  const int32_t region = panelRegionIndexAt(panelRegions, x - frameRect.left, y - frameRect.top);
  if (region < 0) return -1;
  // The field depends on the band's controls as well as on the region: drawBandPanel, for one,
  // shows either the slope or the gain in the gain region.
  return bandParam(panelBand, panelRegionField(region, panelControls));
}

// ---- Drawing

void EQGraph::drawBandPanel(CDIB* layer) {
  if (layer == nullptr || layer->pixels() == nullptr) return;
  const int32_t band = panelBand;
  if (band < 0 || band >= kBandCount || !isBandShown(band)) return;
  const float opacity = std::clamp(panelOpacity, 0.0f, 1.0f);
  const bool bypassed = bandValue(band, kBandState) == 1.0f;

  // The colour holds red in its lowest byte, then green, then blue.
  int32_t red = panelColour & 0xFF, green = (panelColour >> 8) & 0xFF, blue = (panelColour >> 16) & 0xFF;
  if (bypassed) {
    // Pulls each channel towards middle grey for a bypassed band: 0 becomes 96, 128 stays 128 and
    // 255 becomes 159. Only the crosshairs use these three values.
    red = (red + 384) / 4;
    green = (green + 384) / 4;
    blue = (blue + 384) / 4;
  }
  // The crosshairs come before the mode check below, so they appear even when the panel itself is
  // not drawn.
  if ((displayFlags & kCrosshairs) != 0) {
    const float ax = float(panelAnchor.h), ay = float(panelAnchor.v);
    const float w = float(plotWidth), h = float(plotHeight);
    // Only the parts outside the gap; a part that would run backwards is left out.
    const auto line = [&](float x1, float y1, float x2, float y2) {
      // With the anchor at x = 5, the left part would run from 0 to -4, so neither test holds and
      // nothing is drawn.
      if (x2 > x1 || y2 > y1) layer->drawThickLine(x1, y1, x2, y2, 1.0f, red, green, blue, opacity);
    };
    // The four parts stop 9 pixels short of the anchor on each side, which leaves the band's
    // handle uncovered. The added 0.5 puts the line on the middle of a pixel.
    line(0.0f, ay + 0.5f, ax - 9.0f, ay + 0.5f);
    line(ax + 9.0f, ay + 0.5f, w, ay + 0.5f);
    line(ax + 0.5f, 0.0f, ax + 0.5f, ay - 9.0f);
    line(ax + 0.5f, ay + 9.0f, ax + 0.5f, h);
  }
  const int32_t mode = panelMode;
  if (mode != kPanelType1 && mode != kPanelType2) return;
  const bool type1 = mode == kPanelType1;
  // Halves all three channels at once. The shift moves each byte's lowest bit into the byte below,
  // and the mask removes it: 0x0001FF becomes 0x0000FF and then 0x00007F.
  const int32_t fillColour = bypassed ? (panelColour >> 1) & 0x7F7F7F : panelColour;
  const auto& r = panelRegions;
  const CRect& tab = r[kPanelTab];
  const bool subtypeBox = !isEmptyRegion(r[kPanelSubtype]);

  if (!type1) {
    // The box must reach the lowest value region the band has. The loop relies on the value
    // regions starting at kPanelFrequency in the enum.
    int32_t lowest = tab.bottom;
    for (int32_t i = kPanelFrequency; i < kPanelRegionCount; ++i)
      if (!isEmptyRegion(r[std::size_t(i)])) lowest = std::max(lowest, int32_t(r[std::size_t(i)].bottom));
    // The left edge of the type region serves as the panel's horizontal centre. With the tab's top
    // at 100 and the lowest edge at 180, the vertical centre is 140 and the height 80.
    const float cx = float(r[kPanelType].left), cy = float((lowest + tab.top) / 2);
    const int32_t height = lowest - tab.top;
    layer->drawRoundedBox(opacity, cx, cy, panelColour, 55, height);
    layer->fillRoundedBar(opacity, cx, cy, fillColour, float(tab.right), float(tab.height() - 3), 55, height);
  }

  // The values, by the controls the band has.
  const int32_t halfWidth = type1 ? 35 : 55;
  // The label is placed by its centre, half a width in from the box's left edge. The effect
  // formats the text anew on each draw, so it follows the parameter.
  const auto valueLabel = [&](int32_t region, int32_t field) {
    const CRect& box = r[std::size_t(region)];
    if (isEmptyRegion(box) || effect == nullptr || font2 == nullptr) return;
    char text[kParameterTextSize] = {};
    effect->getParameterDisplayText(bandParam(band, field), text, false);
    layer->drawValueLabel(opacity, float(box.left + halfWidth), float(box.top + (type1 ? 9 : 8)), text,
                          *font2, panelColour, halfWidth, type1);
  };
  valueLabel(kPanelFrequency, kBandFrequency);
  // Slope and gain share one region; if a band had both flags, the slope would win.
  if (panelControls & kBandControlSlope)
    valueLabel(kPanelGain, kBandSlope);
  else if (panelControls & kBandControlGain)
    valueLabel(kPanelGain, kBandGain);
  if (panelControls & kBandControlQ) valueLabel(kPanelQ, kBandQ);
  if (panelControls & kBandControlExtra) valueLabel(kPanelExtra, kBandShift);

  if (type1) {
    // With a subtype box the row is longer, so its centre moves to midway between the two left
    // edges: 200 and 256 give 228.
    const float cx =
        subtypeBox ? float((r[kPanelType].left + r[kPanelSubtype].left) / 2) : float(r[kPanelType].left);
    const float cy = float(tab.top + 6);
    const int32_t half = subtypeBox ? 123 : 95;
    layer->drawRoundedBox(opacity, cx, cy, panelColour, half, 18);
    layer->fillRoundedBar(opacity, cx, cy, fillColour, float(tab.right), float(tab.height()), half, 18);
  }

  // The top row's texts, and the subtype's name.
  const BitmapFont* font = type1 ? font2.get() : font1.get();
  if (font != nullptr) {
    const auto centred = [&](int32_t region, const char* text) {
      const CRect& box = r[std::size_t(region)];
      if (text == nullptr || isEmptyRegion(box)) return;
      // Equal space is left on both sides: a box from 100 to 140 and a text 20 wide give (240 -
      // 20) / 2 = 110.
      const int32_t x = (box.left + box.right - font->getStringWidth(text)) / 2 + (type1 ? 0 : 1);
      font->drawString(*layer, x, box.top + (type1 ? 2 : 3), text, kPanelTextColour, opacity);
    };
    if (groupMenu != nullptr) {
      // Works on a copy, because the menu is placed in the parent's coordinates while the stored
      // regions must stay relative to the graph.
      CRect groups = r[kPanelGroups];
      groups.offset(size.left, size.top);
      // Nothing pops up here. The one group menu serves all bands, so it must be pointed at this
      // band before its label is read.
      openGroupMenu(band, groups);
      std::string label;
      groupMenu->getLabel(label);
      // The menu has no font of its own to cut its label with; the panel cuts it to the box in its own.
      cutToFit(*font, label, r[kPanelGroups].width() - 2);
      centred(kPanelGroups, label.c_str());
    }
    // A value that is not a number becomes -1. If no abbreviation comes back for a type, centred
    // leaves the text out.
    const int32_t type = wholeNumber(bandValue(band, kBandType));
    centred(kPanelType, bandTypeAbbreviation(type));
    centred(kPanelDelete, "X");
    if (subtypeBox)
      centred(kPanelSubtype, panelSubtypeName(type, wholeNumber(bandValue(band, kBandSubtype))));
  }

  const auto separator = [&](float x1, float y1, float x2, float y2) {
    layer->drawThickLine(x1, y1, x2, y2, 1.0f, kSeparatorGrey, kSeparatorGrey, kSeparatorGrey, opacity);
  };
  if (type1) {
    // Each region present gets a line at its left edge, so a band without a subtype box has one
    // line fewer.
    for (int32_t region : {kPanelGroups, kPanelType, kPanelDelete, kPanelSubtype}) {
      const CRect& box = r[std::size_t(region)];
      if (isEmptyRegion(box)) continue;
      separator(float(box.left) + 0.5f, float(box.top) - 2.5f, float(box.left) + 0.5f,
                float(box.bottom) - 2.5f);
    }
  } else {
    const float bottom = float(tab.bottom) - 3.5f;
    for (int32_t region : {kPanelGroups, kPanelType, kPanelDelete}) {
      const float x = float(r[std::size_t(region)].left) + 0.5f;
      separator(x, float(tab.top), x, bottom);
    }
    // The horizontal line closes the top row, from the tab's left edge to the right edge of the
    // delete box.
    separator(float(tab.left) + 0.5f, bottom, float(r[kPanelDelete].right) + 0.5f, bottom);
  }
}

// ---- Clicks

CMouseEventResult EQGraph::panelMouseDown(int32_t region, CPoint& where, const CButtonState& buttons) {
  const int32_t band = panelBand;
  if (effect == nullptr || band < 0 || band >= kBandCount || region < 0 || region >= kPanelRegionCount)
    return kMouseEventNotHandled;
  if (isEmptyRegion(panelRegions[std::size_t(region)])) return kMouseEventNotHandled;
  // The embedded controls sit in the graph's parent.
  CRect placed = panelRegions[std::size_t(region)];
  // The controls handed the click below are placed with this rectangle, while the click position
  // is passed on unchanged.
  placed.offset(size.left, size.top);
  const int32_t parameter = bandParam(band, panelRegionField(region, panelControls));

  // One write under a band parameter's tag as a gesture of its own, reported to the listener.
  const auto write = [&](float normalised) {
    writeClickValue(parameter, normalised);
    // The graph takes back its own tag, so that what it reports later is not taken for the band's
    // parameter.
    tag = ownTag;
  };
  const auto handOver = [&](CControl* control) {
    control->setViewSize(placed, false);
    control->setMouseableArea(placed);
    control->setTag(parameter);
    // The menu owns the mouse before it sees the click. The value box below differs: it becomes
    // owner only after it has accepted the click.
    mouseOwner = control;
    return control->onMouseDown(where, buttons);
  };

  switch (region) {
    case kPanelTab: {
      // State 1 is bypassed and 2 is on, so 3 - state swaps them: 1 gives 2 and 2 gives 1.
      const float state = bandValue(band, kBandState);
      // Only a band that is on or bypassed toggles; an off band is not brought back from here.
      if (state == 1.0f || state == 2.0f) write(effect->valueToNormalised(parameter, 3.0f - state));
      setDirty(true);
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    case kPanelDelete:
      write(effect->valueToNormalised(parameter, 0.0f));
      selectBand(band, false);
      // With no panel band, drawBandPanel, getPanelParameterAt and further panel clicks all stop
      // at their first checks. The local copy keeps the band's number for the calls above.
      panelBand = -1;
      setDirty(true);
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    case kPanelGroups:
      if (groupMenu == nullptr) return kMouseEventNotHandled;
      // The group menu is not passed to handOver because its check marks must also be set from the
      // parameter's value; openGroupMenu does that along with the tag and place.
      openGroupMenu(band, placed);
      mouseOwner = groupMenu;
      return groupMenu->onMouseDown(where, buttons);
    case kPanelType:
      if (typeMenu == nullptr) return kMouseEventNotHandled;
      return handOver(typeMenu);
    case kPanelSubtype:
      if (subtypeMenu == nullptr) return kMouseEventNotHandled;
      // The entries depend on the band's current type, so the list is rebuilt on each click before
      // the menu opens.
      fillSubtypeMenu(band);
      return handOver(subtypeMenu);
    default: {
      if (valueBox == nullptr) return kMouseEventNotHandled;
      // One value box serves all the value regions, so tag, value, default and place are all set
      // again before it gets the click. Otherwise it would still carry those of the region used
      // before.
      valueBox->setTag(parameter);
      valueBox->setValue(effect->getParameter(parameter));
      valueBox->setDefaultValue(parameterDefaultOfEffect(effect, parameter));
      valueBox->setViewSize(placed, false);
      valueBox->setMouseableArea(placed);
      const CMouseEventResult result = valueBox->onMouseDown(where, buttons);
      if (result == kMouseEventHandled) mouseOwner = valueBox;
      return result;
    }
  }
}

// Only prepares the menu, for both drawing and clicks. The rectangle must already be in the
// parent's coordinates.
void EQGraph::openGroupMenu(int32_t band, const CRect& rect) {
  if (groupMenu == nullptr || band < 0 || band >= kBandCount) return;
  groupMenu->setViewSize(rect, false);
  groupMenu->setMouseableArea(rect);
  const int32_t groups = bandParam(band, kBandGroups);
  groupMenu->setTag(groups);
  groupMenu->setCheckedFromValue(effect != nullptr ? effect->getParameter(groups) : 0.0f);
}

void EQGraph::fillSubtypeMenu(int32_t band) {
  if (subtypeMenu == nullptr) return;
  // Emptied before the checks, so an invalid band or type leaves an empty menu and not the names
  // of the band before.
  subtypeMenu->removeAllEntry();
  if (band < 0 || band >= kBandCount) return;
  const int32_t type = wholeNumber(bandValue(band, kBandType));
  // Notches have no subtypes; neither has a type out of range.
  if (type < 1 || type > 5) return;
  int count = 0;
  const char* const* names = subtypeNamesForBandType(mapBandType(type, false), &count);
  for (int i = 0; names != nullptr && i < count; ++i) subtypeMenu->addEntry(names[i]);
}

// ---- Readouts

int32_t EQGraph::readoutMode() const {
  // With the analyser off the mask is 2, which drops the analyser's bit: Both (3) becomes Graph
  // (2), and Analyser (1) becomes Off (0).
  return (analyserOn ? 3 : 2) & int32_t((displayFlags >> kReadoutShift) & 3u);
}

// Returns the text left by the last drawReadout, or an empty string for a line it did not write or
// an index out of range.
const char* EQGraph::getReadoutLine(int32_t line) const {
  return line >= 0 && line < int32_t(readoutLines.size()) ? readoutLines[std::size_t(line)].data() : "";
}

void EQGraph::drawReadout(CDIB* layer, int32_t mode) {
  // All lines are emptied first, so a line skipped in this pass does not keep its old text.
  for (auto& line : readoutLines) line[0] = '\0';
  if (layer == nullptr || layer->pixels() == nullptr || font1 == nullptr) return;
  // The last mouse position is kept in the frame's coordinates.
  const CRect frameRect = getFrameRect();
  const int32_t px = lastMousePosition.h - frameRect.left;
  if (px < 0 || px >= plotWidth) return;
  const double f = frequencyOfColumn(px, {zoomLow, zoomHigh}, plotWidth);
  const bool analyser = (mode & 1) != 0;

  char* cursor = readoutLines[kCursorLine].data();
  const std::size_t n = readoutLines[kCursorLine].size();
  if (analyser) {
    // The level falls evenly from analyserTop at the upper edge. With a top of 0, a range of 90
    // and a height of 300, row 100 reads -30 dB.
    const double level = analyserTop - double(lastMousePosition.v - frameRect.top) * analyserRange /
                                           double(std::max(1, plotHeight));
    std::snprintf(cursor, n, "Cursor: %.1fHz, %0.fdB", f, level);
  } else {
    std::snprintf(cursor, n, "Cursor: %.1fHz", f);
  }
  font1->drawString(*layer, 32, 4, cursor, kPanelTextColour, 1.0f);

  // The cache can be shorter than the plot is wide, so the column is checked against its size too.
  if ((mode & 2) != 0 && std::size_t(px) < graphTotalCache.size()) {
    char* graph = readoutLines[kGraphLine].data();
    std::snprintf(graph, n, "Graph: %.2f dB", graphTotalCache[std::size_t(px)]);
    font1->drawString(*layer, plotWidth - 110, 4, graph, kPanelTextColour, 1.0f);
  }
  // The analyser's two levels at the column, from its own caches and scale.
  if (analyser && std::size_t(px) < analyserLevels1.size() && std::size_t(px) < analyserLevels2.size()) {
    // A cached level of 1 is the top of the scale and 0 the bottom: with a top of 0 and a range of
    // 90, 0.5 reads -45 dB.
    const auto dB = [&](double a) { return analyserTop - (1.0 - a) * analyserRange; };
    char* levels = readoutLines[kAnalyserLine].data();
    std::snprintf(levels, n, "Analyser: %.0fdB, %.0fdB", dB(analyserLevels1[std::size_t(px)]),
                  dB(analyserLevels2[std::size_t(px)]));
    font1->drawString(*layer, (plotWidth - 80) / 2, 4, levels, kPanelTextColour, 1.0f);
  }
}
