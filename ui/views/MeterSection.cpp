#include "ui/views/MeterSection.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/TextDrawing.h"
#include "ui/framework/VGEditor.h"
#include "ui/views/Meters.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kMaxMeterChannels = 8;
// Skin heads and feet: the large master's skin, then the thin column's.
constexpr int32_t kMasterHead = 49, kMasterFoot = 107;
constexpr int32_t kColumnHead = 46, kColumnFoot = 104;

// A rectangle of the tables; one whose edges cross is held to an empty one at its left and top.
CRect tableRect(CCoord left, CCoord top, CCoord right, CCoord bottom) {
  return CRect(left, top, std::max(left, right), std::max(top, bottom));
}

MeterControlRow control(MeterControlKind kind, const CRect& rect, int32_t tag) {
  MeterControlRow s;
  s.kind = kind;
  s.rect = rect;
  s.tag = tag;
  return s;
}

MeterControlRow button(const CRect& rect, int32_t tag, int32_t bitmap) {
  MeterControlRow s = control(MeterControlKind::kButton, rect, tag);
  s.bitmap = bitmap;
  return s;
}

MeterControlRow text(MeterControlKind kind, const CRect& rect, int32_t tag, CPoint skinPoint,
                     int32_t displayMode = 0, bool numberOnly = false) {
  MeterControlRow s = control(kind, rect, tag);
  s.skinPoint = skinPoint;
  s.displayMode = displayMode;
  s.numberOnly = numberOnly;
  return s;
}

}  // namespace

// ----- tables -----

MeterGroupRects meterGroupRects(uint32_t flags, int32_t c, int32_t h, int32_t channels) {
  MeterGroupRects groups;
  if (flags & LayoutFlags::kMasterMeters) {
    if (flags & LayoutFlags::kSmallMasterMeters) {
      groups.master = tableRect(c - kMiniMasterGroupWidth, 3, c, h - 3);
      groups.masterTag = kMiniMasterMetersTag;
    } else {
      groups.master = tableRect(c - kMasterGroupWidth, 0, c, h);
      groups.masterTag = kMasterMetersTag;
    }
  }
  if ((flags & LayoutFlags::kChannelMeters) && channels > 0) {
    groups.channelCount = std::min(channels, kMaxMeterChannels);
    groups.channels = tableRect(0, 3, kMeterColumnStep * groups.channelCount - 1, h - 3);
  }
  return groups;
}

std::vector<MeterControlRow> masterMeterControls(const CRect& group) {
  const CCoord h = group.height();
  using K = MeterControlKind;
  return {
      control(K::kFader, tableRect(13, 53, 40, h - 105), kGain),
      button(tableRect(58, h - 45, 117, h - 26), kGUIMeterPrePost, kPrePostButtonSkin),
      control(K::kVU, tableRect(51, 55, 125, h - 117), kGUIVU),
      text(K::kValueText, tableRect(6, h - 100, 46, h - 68), kGain, CPoint(6, 320), kDisplayNumberUnit),
      text(K::kReadout, tableRect(47, h - 100, 89, h - 68), kGUIMasterMeter1, CPoint(47, 320)),
      text(K::kReadout, tableRect(90, h - 100, 130, h - 68), kGUIMasterMeter2, CPoint(90, 320)),
  };
}

std::vector<MeterControlRow> miniMasterMeterControls(const CRect& group) {
  const CCoord h = group.height();
  using K = MeterControlKind;
  return {
      control(K::kFader, tableRect(3, 50, 30, h - 102), kGain),
      text(K::kValueText, tableRect(6, h - 98, 32, h - 65), kGain, CPoint(6, 316), kDisplayText, true),
      control(K::kMicroMeter, tableRect(33, 52, 60, h - 114), kGUIMasterMeter1),
      text(K::kReadout, tableRect(33, h - 98, 62, h - 65), kGUIMasterMeter1, CPoint(33, 316)),
      button(tableRect(3, h - 52, 62, h - 33), kGUIMeterPrePost, kPrePostButtonSkin),
  };
}

std::vector<MeterControlRow> channelMeterControls(const CRect& group) {
  const CCoord h = group.height(), l = group.left, t = group.top, b = group.bottom;
  using K = MeterControlKind;
  std::vector<MeterControlRow> table;
  for (int32_t i = 0, x = 0; x < group.width() && i < kMaxMeterChannels; ++i, x += kMeterColumnStep) {
    const int32_t p = kChannel1Level + 4 * i;
    table.push_back(control(K::kFader, tableRect(l + x + 3, t + 47, l + x + 30, t + h - 105), p));
    table.push_back(text(K::kValueText, tableRect(x + 3, h - 98, x + 32, h - 65), p, CPoint(3, 316)));
    table.push_back(control(K::kMicroMeter, tableRect(l + x + 33, t + 49, l + x + 60, t + h - 117),
                            kGUIChannel1Meter + i));
    table.push_back(
        text(K::kReadout, tableRect(x + 33, h - 98, x + 62, h - 65), kGUIChannel1Meter + i, CPoint(33, 316)));
    table.push_back(button(tableRect(l + x + 3, b - 55, l + x + 31, b - 36), p + 2, kMuteButtonSkin));
    table.push_back(button(tableRect(l + x + 35, b - 55, l + x + 63, b - 36), p + 3, kSoloButtonSkin));
    table.push_back(button(tableRect(l + x + 19, b - 28, l + x + 47, b - 9), p + 1, kPolarityButtonSkin));
    if (i & 1)
      table.push_back(button(tableRect(l + x - 13, b - 28, l + x + 12, b - 9), kGUIChannel12Link + i / 2,
                             kLinkButtonSkin));
  }
  return table;
}

std::vector<MeterSkinPiece> meterSkinColumn(int32_t left, int32_t top, int32_t bottom, int32_t width,
                                            int32_t head, int32_t foot) {
  std::vector<MeterSkinPiece> pieces;
  const int32_t right = left + width;
  pieces.push_back({tableRect(left, top, right, std::min(top + head, bottom)), 0});
  for (int32_t y = top + head; y < bottom - foot; y += kMeterSkinTileRows)
    pieces.push_back({CRect(left, y, right, std::min(y + kMeterSkinTileRows, bottom - foot)), head});
  pieces.push_back({tableRect(left, std::max(bottom - foot, top), right, bottom),
                    head + kMeterSkinTileRows + std::max(0, top - (bottom - foot))});
  return pieces;
}

void drawMeterLabel(CDrawContext* context, const char* label, int32_t x, int32_t y,
                    const stbtt_fontinfo* font, int32_t size, bool centred) {
  // An empty rectangle at the point: centring in it moves the text up and left by half its size,
  // truncated toward zero.
  drawText(context, CRect(x, y, x, y), font, label, static_cast<float>(size), centred, centred,
           kMeterGroupLabelColour);
}

// ----- the groups -----

masterMeters::masterMeters(const CRect& size, CFrame* frame, int32_t tag, int32_t skinNumber, Plug* effect,
                           VGEditor* editor)
    : nPage(size, frame, nullptr, tag, 0),
      skin(getBitmap(skinNumber)),
      trackStrip(getBitmap(kMeterTrackStrip)),
      effect(effect),
      editor(editor),
      listener(editor),
      labelFont(getFont("FUTURAB")) {
  setTransparency(true);
}

masterMeters::~masterMeters() = default;

void masterMeters::buildFromTable(const std::vector<MeterControlRow>& table) {
  removeAll(true);
  CDIB* const font = getBitmap(kMeterValueFont);
  for (const MeterControlRow& row : table) {
    CView* view = nullptr;
    switch (row.kind) {
      case MeterControlKind::kFader:
        view = new meterFader(row.rect, listener, row.tag, getBitmap(kMeterFaderHandle));
        break;
      case MeterControlKind::kValueText: {
        auto* field =
            new CEQText(row.rect, listener, row.tag, font, editor,
                        CEQTextSettings::meterValue(row.displayMode == kDisplayNumberUnit, row.numberOnly));
        field->copyBackground(skin, row.skinPoint);
        view = field;
        break;
      }
      case MeterControlKind::kVU:
        view = new nVU(row.rect, listener, row.tag, font);
        break;
      case MeterControlKind::kMicroMeter:
        view = new nMicroMeter(row.rect, listener, row.tag, font);
        break;
      case MeterControlKind::kReadout: {
        auto* readout = new meterText(row.rect, row.tag, font, skin, row.skinPoint);
        readout->setListener(listener);
        view = readout;
        break;
      }
      case MeterControlKind::kButton:
        view = new CMovieButton3(row.rect, listener, row.tag, getBitmap(row.bitmap));
        break;
    }
    addView(view);
  }
}

void masterMeters::buildControls() { buildFromTable(masterMeterControls(size)); }

void masterMeters::drawColumn(CDrawContext* context, int32_t left, int32_t width, int32_t head, int32_t foot,
                              int32_t trackX, int32_t trackTop, int32_t trackBottomGap) {
  const int32_t top = static_cast<int32_t>(size.top), bottom = static_cast<int32_t>(size.bottom);
  if (skin != nullptr)
    for (const MeterSkinPiece& piece : meterSkinColumn(left, top, bottom, width, head, foot))
      if (!piece.dest.isEmpty()) skin->draw(context, piece.dest, CPoint(0, piece.sourceTop));
  const CRect track = tableRect(left + trackX, top + trackTop, left + trackX + 6, bottom - trackBottomGap);
  if (trackStrip != nullptr && !track.isEmpty()) trackStrip->draw(context, track, CPoint(0, 0));
}

bool masterMeters::pushGroupClip(CDrawContext* context, const CRect& updateRect) {
  if (isHidden()) return false;
  CRect area = updateRect;
  area.bound(size);
  if (area.isEmpty()) return false;
  context->pushClipRect(area);
  return true;
}

void masterMeters::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!pushGroupClip(context, updateRect)) return;
  const int32_t l = static_cast<int32_t>(size.left), t = static_cast<int32_t>(size.top),
                b = static_cast<int32_t>(size.bottom);
  drawColumn(context, l, kMasterGroupWidth, kMasterHead, kMasterFoot, 24, 58, 116);
  drawMeterLabel(context, "GAIN", l + 14, t + 18, labelFont, kMeterLabelSize, false);
  drawMeterLabel(context, "VU METER", l + 61, t + 18, labelFont, kMeterLabelSize, false);
  drawMeterLabel(context, "LISTEN :", l + 8, b - 43, labelFont, kMeterLabelSize, false);
  context->popClipRect();
  nPage::drawRect(context, updateRect);
}

miniMasterMeters::miniMasterMeters(const CRect& size, CFrame* frame, Plug* effect, VGEditor* editor)
    : masterMeters(size, frame, kMiniMasterMetersTag, kMeterColumnSkin, effect, editor) {}

void miniMasterMeters::buildControls() { buildFromTable(miniMasterMeterControls(size)); }

void miniMasterMeters::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!pushGroupClip(context, updateRect)) return;
  const int32_t l = static_cast<int32_t>(size.left), t = static_cast<int32_t>(size.top);
  drawColumn(context, l, kMiniMasterGroupWidth - 1, kColumnHead, kColumnFoot, 14, 55, 113);
  drawMeterLabel(context, "GAIN", l + 4, t + 15, labelFont, kMeterLabelSize, false);
  drawMeterLabel(context, "VU", l + 41, t + 15, labelFont, kMeterLabelSize, false);
  context->popClipRect();
  nPage::drawRect(context, updateRect);
}

groupMeters::groupMeters(const CRect& size, CFrame* frame, Plug* effect, VGEditor* editor)
    : masterMeters(size, frame, kGroupMetersTag, kMeterColumnSkin, effect, editor) {}

void groupMeters::buildControls() { buildFromTable(channelMeterControls(size)); }

void groupMeters::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!pushGroupClip(context, updateRect)) return;
  const int32_t l = static_cast<int32_t>(size.left), t = static_cast<int32_t>(size.top);
  const int32_t columnWidth = kMeterColumnStep - 1;
  for (int32_t i = 0, x = 0; x < size.width() && i < kMaxMeterChannels; ++i, x += kMeterColumnStep) {
    drawColumn(context, l + x, columnWidth, kColumnHead, kColumnFoot, 14, 55, 113);
    const char* name = effect != nullptr ? effect->getChannelName(i) : nullptr;
    if (name == nullptr) continue;
    std::string capitals(name);
    for (char& ch : capitals) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A name wider than its column is cut at the column's edges.
    CRect column(l + x, size.top, l + x + columnWidth, size.bottom);
    column.bound(context->getClipRect());
    context->pushClipRect(column);
    drawMeterLabel(context, capitals.c_str(), l + x + 33, t + 20, labelFont, kMeterLabelSize, true);
    context->popClipRect();
  }
  context->popClipRect();
  nPage::drawRect(context, updateRect);
}

// ----- the section -----

meterSection::meterSection(const CRect& size, CFrame* frame, Plug* effect, VGEditor* editor,
                           uint32_t layoutFlags)
    : nPage(size, frame, nullptr, kGUIMeterSection, 0),
      effect(effect),
      editor(editor),
      layoutFlags(layoutFlags) {
  setTransparency(true);
}

int32_t meterSectionWidth(uint32_t flags, int32_t channels) {
  using namespace LayoutFlags;
  const bool master = flags & kMasterMeters;
  const bool small = flags & kSmallMasterMeters;
  const int32_t overlap = master && !small ? -3 : 0;
  const int32_t channelPart = (flags & kChannelMeters) ? channels * 66 + overlap : (small ? 0 : -3);
  return master ? channelPart + (small ? 66 : 133) : channelPart;
}

int32_t meterSection::getWidth() {
  return meterSectionWidth(layoutFlags, effect != nullptr ? effect->getNumChannels() : 0);
}

void meterSection::rebuild() {
  // An open text edit in the old controls must not outlive them.
  if (CFrame* frame = getFrame(); frame != nullptr && frame->getFocusView() != nullptr)
    frame->setFocusView(nullptr);

  // The editor forgets the old controls while the section shows none, then they go.
  auto* notice = new COnOffButton(size, nullptr, kGUIMeterSection);
  notice->setValue(0.0f);
  CCView* const first = firstNode;
  CCView* const last = lastNode;
  firstNode = lastNode = nullptr;
  if (editor != nullptr) editor->valueChanged(notice);
  firstNode = first;
  lastNode = last;
  mouseDownView = nullptr;
  removeAll(true);

  // With no meters the width is negative: the section stays an empty rectangle at its right edge.
  const int32_t width = getWidth();
  CRect placed = size;
  placed.left = width > 0 ? placed.right - width : placed.right;
  setViewSize(placed);
  setMouseableArea(placed);

  const int32_t channels = effect != nullptr ? std::clamp(effect->getNumChannels(), 1, kMaxMeterChannels) : 0;
  const MeterGroupRects groups =
      meterGroupRects(layoutFlags, width, static_cast<int32_t>(placed.height()), channels);
  CFrame* const frame = getFrame();
  if (groups.masterTag == kMiniMasterMetersTag) {
    auto* mini = new miniMasterMeters(groups.master, frame, effect, editor);
    addView(mini);
    mini->buildControls();
  } else if (groups.masterTag == kMasterMetersTag) {
    auto* large = new masterMeters(groups.master, frame, kMasterMetersTag, kMasterMeterSkin, effect, editor);
    addView(large);
    large->buildControls();
  }
  if (groups.channelCount > 0) {
    auto* channelGroup = new groupMeters(groups.channels, frame, effect, editor);
    addView(channelGroup);
    channelGroup->buildControls();
  }

  if (editor != nullptr) editor->valueChanged(notice);
  notice->forget();
  invalid();
}
