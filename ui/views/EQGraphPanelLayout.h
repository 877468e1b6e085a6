#pragma once
// The band detail panel's arithmetic, away from the view: where its nine boxes go around a band's handle
// (the Type1 ring of boxes with its fitting into the plot, the Type2 column), which box holds a point, which
// band parameter a box edits, and the short texts the panel shows. The graph lays out, draws and hit-tests
// with these.
//
// Pure functions; any thread.
#include <array>
#include <cstdint>

#include "platform/gui/GuiTypes.h"

// The nine panel regions, by index.
enum BandPanelRegion : int32_t {
  kPanelTab = 0,
  kPanelGroups = 1,
  kPanelType = 2,
  kPanelDelete = 3,
  kPanelFrequency = 4,
  kPanelGain = 5,  // the slope for a band with a slope control
  kPanelQ = 6,
  kPanelExtra = 7,
  kPanelSubtype = 8,
  kPanelRegionCount = 9,
};

// The "Tooltips" choices: the panel's look.
enum BandPanelMode : int32_t {
  kPanelNone = 0,
  kPanelType1 = 1,
  kPanelType2 = 2,
};

using BandPanelRegions = std::array<VSTGUI::CRect, kPanelRegionCount>;

struct BandPanelInput {
  double x = 0, y = 0;            // the band's handle in plot pixels
  uint32_t controls = 0;          // the band's BandControlFlags
  int32_t mode = kPanelNone;      // the "Tooltips" value
  bool subtypeBox = false;        // "Tooltip for Subtype"
  int32_t width = 1, height = 1;  // the plot
};

// The regions for a band's handle; all empty (zero) for a mode other than Type1 and Type2.
BandPanelRegions layoutBandPanelRegions(const BandPanelInput& in);
// The last region that holds the point (left and top inclusive, right and bottom exclusive), -1 for none.
int32_t panelRegionIndexAt(const BandPanelRegions& regions, int32_t x, int32_t y);
// The band field (kBandState ... kBandSlope) a region edits; the gain region edits Slope for a band with a
// slope control. -1 outside 0..8.
int32_t panelRegionField(int32_t region, uint32_t controls);
// "Peak", "HPF", "LSh", "HSh", "LPF", "Ntch" for the Type values 1 to 6; null for any other.
const char* bandTypeAbbreviation(int32_t type);
// The name of a band's subtype (Type and Subtype values, Subtype 1-based) from its type's table, "-" when
// the type has no table or the subtype lies outside it.
const char* panelSubtypeName(int32_t type, int32_t subtype);
