#include "ui/views/EQGraphPanelLayout.h"

#include <algorithm>
#include <cmath>

#include "core/Parameters.h"
#include "core/PlugDsp.h"
#include "dsp/EQ.h"
#include "dsp/SubtypeNames.h"

using VSTGUI::CRect;

namespace {

constexpr std::array<int32_t, 5> kTopRow{kPanelTab, kPanelGroups, kPanelType, kPanelDelete, kPanelSubtype};
constexpr std::array<int32_t, 3> kValueRow{kPanelGain, kPanelQ, kPanelExtra};

// Every corner is truncated towards zero, as the panel's positions are specified.
CRect corners(double left, double top, double right, double bottom) {
  return CRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
}

bool isEmptyRegion(const CRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

void shift(CRect& r, int32_t dx, int32_t dy) {
  if (isEmptyRegion(r)) return;
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

void shiftTopRow(BandPanelRegions& regions, int32_t dx, int32_t dy) {
  for (int32_t i : kTopRow) shift(regions[std::size_t(i)], dx, dy);
}

// The gain, Q and extra boxes' outer edges, over the boxes the band has, kept to the plot.
int32_t rightmostValueEdge(const BandPanelRegions& regions) {
  int32_t edge = 0;
  for (int32_t i : kValueRow)
    if (!isEmptyRegion(regions[std::size_t(i)])) edge = std::max(edge, regions[std::size_t(i)].right);
  return edge;
}
int32_t leftmostValueEdge(const BandPanelRegions& regions, int32_t width) {
  int32_t edge = width;
  for (int32_t i : kValueRow)
    if (!isEmptyRegion(regions[std::size_t(i)])) edge = std::min(edge, regions[std::size_t(i)].left);
  return edge;
}

void layoutType1(const BandPanelInput& in, double cx, double cy, bool gain, BandPanelRegions& r) {
  const double top = cy + 28, bottom = cy + 46;
  if (in.subtypeBox) {
    r[kPanelTab] = corners(cx - 123, top, cx - 105, bottom);
    r[kPanelGroups] = corners(cx - 105, top, cx - 35, bottom);
    r[kPanelType] = corners(cx - 35, top, cx + 35, bottom);
    r[kPanelSubtype] = corners(cx + 35, top, cx + 105, bottom);
    r[kPanelDelete] = corners(cx + 105, top, cx + 123, bottom);
  } else {
    r[kPanelTab] = corners(cx - 95, top, cx - 70, bottom);
    r[kPanelGroups] = corners(cx - 70, top, cx, bottom);
    r[kPanelType] = corners(cx, top, cx + 70, bottom);
    r[kPanelDelete] = corners(cx + 70, top, cx + 95, bottom);
  }
  const bool q = (in.controls & kBandControlQ) != 0;
  if (in.controls & kBandControlFrequency) r[kPanelFrequency] = corners(cx - 35, cy - 43, cx + 35, cy - 25);
  if (gain) r[kPanelGain] = corners(cx - 95, cy - 9, cx - 25, cy + 9);
  if (q) r[kPanelQ] = corners(cx + 25, cy - 9, cx + 95, cy + 9);
  if (in.controls & kBandControlExtra)
    r[kPanelExtra] =
        q ? corners(cx + 105, cy - 9, cx + 175, cy + 9) : corners(cx + 25, cy - 9, cx + 95, cy + 9);

  // Left edge.
  for (int32_t i = 0; i < kPanelRegionCount; ++i) {
    CRect& box = r[std::size_t(i)];
    if (box.left >= 0) continue;
    if (i == kPanelTab) {
      shiftTopRow(r, -box.left, 0);
    } else if (i <= kPanelFrequency) {
      shift(box, -box.left, 0);
    } else {
      shift(box, rightmostValueEdge(r) + 10 - box.left, 0);
    }
  }
  // Right edge.
  for (int32_t i = kPanelExtra; i >= 0; --i) {
    CRect& box = r[std::size_t(i)];
    if (box.right <= in.width) continue;
    if (i >= kPanelGain) {
      if (gain)
        shift(box, leftmostValueEdge(r, in.width) - 10 - box.right, 0);
      else
        box = corners(cx - 95, cy - 9, cx - 25, cy + 9);
    } else if (i == kPanelDelete) {
      shiftTopRow(r, in.width - box.right, 0);
    } else {
      shift(box, in.width - box.right, 0);
    }
  }
  // Top and bottom.
  for (int32_t i = 0; i < kPanelRegionCount; ++i) {
    CRect& box = r[std::size_t(i)];
    if (box.top < 0) shift(box, 0, (i == kPanelFrequency ? r[kPanelTab].bottom + 10 : 0) - box.top);
    if (box.bottom <= in.height) continue;
    const CRect& frequency = r[kPanelFrequency];
    if (i == kPanelTab && !isEmptyRegion(frequency))
      shiftTopRow(r, 0, frequency.top - 10 - box.bottom);
    else if (i == kPanelTab)
      shiftTopRow(r, 0, in.height - box.bottom);
    else
      shift(box, 0, in.height - box.bottom);
  }
}

void layoutType2(const BandPanelInput& in, double cx, double cy, bool gain, BandPanelRegions& r) {
  const bool frequency = (in.controls & kBandControlFrequency) != 0, q = (in.controls & kBandControlQ) != 0,
             extra = (in.controls & kBandControlExtra) != 0;
  const int32_t rows =
      1 + int32_t(frequency) + int32_t(gain) + int32_t(q) + int32_t(extra) + int32_t(in.subtypeBox);
  const double blockHeight = 16.0 * rows + 16.0;
  // On a plot too narrow for the column its left edge stays in view.
  double c = cx;
  if (c + 55 >= in.width - 2) c = in.width - 57;
  if (c < 55) c = 55;
  const double above = cy - 14 - blockHeight;
  double start = cy < in.height / 2.0 ? above : cy;
  if (start < 0) start = cy;
  if (start + 14 + blockHeight > in.height) start = above;

  double top = start + 14;
  r[kPanelTab] = corners(c - 55, top, c - 40, top + 16);
  r[kPanelGroups] = corners(c - 40, top, c, top + 16);
  r[kPanelType] = corners(c, top, c + 40, top + 16);
  r[kPanelDelete] = corners(c + 40, top, c + 55, top + 16);
  const std::array<std::pair<int32_t, bool>, 5> column{{{kPanelSubtype, in.subtypeBox},
                                                        {kPanelFrequency, frequency},
                                                        {kPanelGain, gain},
                                                        {kPanelQ, q},
                                                        {kPanelExtra, extra}}};
  for (const auto& [region, present] : column) {
    if (!present) continue;
    top += 16;
    r[std::size_t(region)] = corners(c - 55, top, c + 55, top + 16);
  }
}

}  // namespace

BandPanelRegions layoutBandPanelRegions(const BandPanelInput& in) {
  BandPanelRegions regions{};
  if (in.mode != kPanelType1 && in.mode != kPanelType2) return regions;
  if (!std::isfinite(in.x) || !std::isfinite(in.y)) return regions;
  const double cx = std::trunc(in.x) + 0.5, cy = std::trunc(in.y) + 0.5;
  // A slope control takes the gain box's place.
  const bool gain = (in.controls & (kBandControlGain | kBandControlSlope)) != 0;
  if (in.mode == kPanelType1)
    layoutType1(in, cx, cy, gain, regions);
  else
    layoutType2(in, cx, cy, gain, regions);
  return regions;
}

int32_t panelRegionIndexAt(const BandPanelRegions& regions, int32_t x, int32_t y) {
  for (int32_t i = kPanelRegionCount - 1; i >= 0; --i)
    if (regions[std::size_t(i)].pointInside(VSTGUI::CPoint(x, y))) return i;
  return -1;
}

int32_t panelRegionField(int32_t region, uint32_t controls) {
  switch (region) {
    case kPanelTab:
    case kPanelDelete:
      return kBandState;
    case kPanelGroups:
      return kBandGroups;
    case kPanelType:
      return kBandType;
    case kPanelFrequency:
      return kBandFrequency;
    case kPanelGain:
      return (controls & kBandControlSlope) != 0 ? kBandSlope : kBandGain;
    case kPanelQ:
      return kBandQ;
    case kPanelExtra:
      return kBandShift;
    case kPanelSubtype:
      return kBandSubtype;
    default:
      return -1;
  }
}

const char* bandTypeAbbreviation(int32_t type) {
  static constexpr const char* kNames[6] = {"Peak", "HPF", "LSh", "HSh", "LPF", "Ntch"};
  return type >= 1 && type <= 6 ? kNames[type - 1] : nullptr;
}

const char* panelSubtypeName(int32_t type, int32_t subtype) {
  int count = 0;
  const char* const* names = subtypeNamesForBandType(mapBandType(type, false), &count);
  const int32_t index = subtype - 1;
  return names != nullptr && index >= 0 && index < count ? names[index] : "-";
}
