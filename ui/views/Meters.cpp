#include "ui/views/Meters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/PlatformServices.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/BitmapFont.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/MeterMode.h"
#include "ui/framework/ModifierMasks.h"

using namespace VSTGUI;

namespace {

int64_t now() { return platformServices().getWallClockSeconds(); }

// The fraction of the meter above a level's edge: 1 - (level / 8)^(1/k).
double lawFraction(float level, double k) {
  return 1.0 - std::pow(double(meterLevel(level)) * 0.125, 1.0 / k);
}

int32_t truncated(double x, int32_t low, int32_t high) {
  // Held first, so the conversion never sees a value outside the integers.
  return int32_t(std::clamp(x, double(low), double(high)));
}

// A meter's pictures: width x (height + 2), alpha flag off; none without area.
OwnedDIB makeLayer(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  return makeWorkSurface(width, height + 2);
}

void copyLayer(CDIB& destination, const CDIB& source) {
  std::memcpy(destination.pixels(), source.pixels(),
              std::size_t(source.stride()) * std::size_t(source.height()));
}

}  // namespace

// ----- the meter law -----

float meterLevel(float level) {
  if (std::isnan(level) || level < 0.f) return 0.f;
  if (std::isinf(level)) return kMeterTopLevel;
  return level;
}

double meterLawExponent(int32_t scale) {
  static constexpr double k[] = {7.0, 6.75, 7.2, 6.9};
  return k[MeterMode::scale(scale)];
}

int32_t meterScaleOffset(int32_t scale) {
  static constexpr int32_t offset[] = {0, 12, 14, 20};
  return offset[MeterMode::scale(scale)];
}

int32_t meterBarTop(float level, double k, int32_t height) {
  if (height <= 0) return 0;
  return truncated(lawFraction(level, k) * (height - 3) + 3, 0, height);
}

double meterPeakRowExact(float peak, double k, int32_t height) {
  return std::max(lawFraction(peak, k) * (height - 3), 0.0) + 3;
}

int32_t meterPeakRow(float peak, double k, int32_t height) {
  return truncated(std::max(lawFraction(peak, k) * (height - 3), 0.0), 0, std::max(height, 0)) + 3;
}

int32_t meterTickRow(int32_t tick, double k, int32_t height) {
  return int32_t(std::floor((1.0 - std::pow(10.0, (tick - 18) / (20.0 * k))) * (height - 7)));
}

double meterSegmentHue(int32_t y, int32_t height) { return (y - 3) * 180.0 / std::max(1, height - 6); }

void meterPeakText(char* out, int32_t size, float peak, int32_t scaleOffset) {
  const float p = meterLevel(peak);
  if (p == 0.f) {
    std::snprintf(out, std::size_t(size), "-inf");
    return;
  }
  const double db = 20.0 * std::log10(double(p)) + scaleOffset;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", db);
  if (std::strlen(text) > 5) std::snprintf(text, sizeof text, "%.0f", db);
  std::snprintf(out, std::size_t(size), "%s", text);
}

void meterReadoutText(char* out, int32_t size, float level) {
  const float v = meterLevel(level);
  if (v < 0.000001f)
    std::snprintf(out, std::size_t(size), "-");
  else
    std::snprintf(out, std::size_t(size), "%.1f", 20.0 * std::log10(double(v)));
}

// ----- nVU -----

nVU::nVU(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip)
    : CControl(size, listener, tag, nullptr),
      holdUntil(now()),
      textFont(std::make_unique<BitmapFont>(fontStrip)) {
  setDirty(true);
}

nVU::nVU(const nVU& other)
    : CControl(other),
      channelCount(other.channelCount),
      levelA(other.levelA),
      levelB(other.levelB),
      peakA(other.peakA),
      peakB(other.peakB),
      meterMode(other.meterMode),
      scaleOffset(other.scaleOffset),
      holdMode(other.holdMode),
      holdUntil(other.holdUntil),
      textFont(std::make_unique<BitmapFont>(other.textFont->getStrip())) {
  std::memcpy(peakText, other.peakText, sizeof peakText);
}

nVU::~nVU() = default;

bool nVU::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "nVU") == 0) || CControl::isTypeOf(type);
}

void nVU::setMeterMode(int32_t mode) {
  meterMode = mode;
  holdMode = MeterMode::hold(mode);
  scaleOffset = meterScaleOffset(mode);
  scaleDirty = true;
  setDirty(true);
}

void nVU::setLevels(float a, float b, int32_t count) {
  levelA = meterLevel(a);
  levelB = meterLevel(b);
  channelCount = count;
  if (levelA > peakA) {
    peakA = levelA;
    holdUntil = now() + kMeterHoldSeconds;
  }
  if (levelB > peakB) {
    peakB = levelB;
    holdUntil = now() + kMeterHoldSeconds;
  }
  setDirty(true);
}

const char* nVU::getPeakText() {
  char a[16], b[16];
  meterPeakText(a, sizeof a, peakA, scaleOffset);
  meterPeakText(b, sizeof b, peakB, scaleOffset);
  if (channelCount == 1)
    std::snprintf(peakText, sizeof peakText, "%s", a);
  else
    std::snprintf(peakText, sizeof peakText, "%s  %s", a, b);
  return peakText;
}

bool nVU::drawScale(bool thin) {
  const int32_t w = size.getWidth(), h = size.getHeight();
  if (!scaleDirty && offLayer && offLayer->width() == w && offLayer->height() == h + 2) return true;
  scaleDirty = false;
  offLayer = makeLayer(w, h);
  litLayer = makeLayer(w, h);
  if (!offLayer || !litLayer) {
    offLayer.reset();
    litLayer.reset();
    return false;
  }
  std::memset(offLayer->pixels(), kMeterOffByte,
              std::size_t(offLayer->stride()) * std::size_t(offLayer->height()));
  const double k = lawExponent();
  char label[16];
  auto place = [&](const char* text, int32_t y) {
    const int32_t textWidth = textFont->getStringWidth(text);
    const int32_t x = thin ? w - textWidth - 1 : (w - textWidth) / 2;
    textFont->drawString(*offLayer, x, y, text, kMeterLabelColour, 1.0f);
  };
  if (textFont->getGlyphCount() > 0) {
    for (int32_t tick : kMeterTicks) {
      std::snprintf(label, sizeof label, "%.0f", double(scaleOffset + tick));
      place(label, meterTickRow(tick, k, h));
    }
    place("-inf", h - 7);
  }
  copyLayer(*litLayer, *offLayer);
  if (h > 5) {
    for (int32_t y = 3; y < h - 2; y += 2) {
      const int32_t lit = hsvToRgb(meterSegmentHue(y, h), 1.0, 1.0);
      offLayer->drawLine(0, y, thin ? 4 : 14, y, kMeterSegmentOffColour);
      litLayer->drawLine(0, y, thin ? 4 : 14, y, lit);
      if (!thin) {
        offLayer->drawLine(w - 15, y, w - 1, y, kMeterSegmentOffColour);
        litLayer->drawLine(w - 15, y, w - 1, y, lit);
      }
    }
  }
  return true;
}

void nVU::expireHold() {
  if (holdMode == MeterMode::kHoldUntilClicked) return;
  if (now() > holdUntil) {
    peakA = levelA;
    peakB = levelB;
  }
}

void nVU::drawBar(CDrawContext* context, int32_t x0, int32_t x1, float level) {
  const int32_t h = size.getHeight();
  const int32_t edge = meterBarTop(level, lawExponent(), h);
  if (x1 <= x0) return;
  if (edge > 0)
    offLayer->draw(context, CRect(size.left + x0, size.top, size.left + x1, size.top + edge), CPoint(x0, 0));
  if (edge < h)
    litLayer->draw(context, CRect(size.left + x0, size.top + edge, size.left + x1, size.bottom),
                   CPoint(x0, edge));
}

void nVU::draw(CDrawContext* context) {
  setDirty(false);
  if (!drawScale(false)) return;
  expireHold();
  if (channelCount == 1) {
    levelB = levelA;
    peakB = peakA;
  }
  const int32_t w = size.getWidth(), h = size.getHeight();
  drawBar(context, 0, w / 2, levelA);
  drawBar(context, w / 2, w, levelB);
  if (holdMode == MeterMode::kHoldOff) return;
  context->setFrameColor(CColor(255, 0, 0, 128));
  const double k = lawExponent();
  const CCoord ya = size.top + meterPeakRow(peakA, k, h);
  const CCoord yb = size.top + meterPeakRow(peakB, k, h);
  context->drawLine(CPoint(size.left, ya), CPoint(size.left + 14, ya));
  context->drawLine(CPoint(size.left + w - 15, yb), CPoint(size.left + w - 1, yb));
}

CMouseEventResult nVU::onMouseDown(CPoint&, const CButtonState& buttons) {
  if (buttons & kLButton) {
    peakA = levelA;
    peakB = levelB;
    setDirty(true);
  }
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nVU::setViewSize(const CRect& rect, bool invalid) {
  CControl::setViewSize(rect, invalid);
  scaleDirty = true;
  backgroundStale = true;
}

bool nVU::attached(CView* parent) {
  const bool done = CControl::attached(parent);
  scaleDirty = true;
  backgroundStale = true;
  return done;
}

void nVU::parentSizeChanged() { backgroundStale = true; }

// ----- nMicroMeter -----

nMicroMeter::nMicroMeter(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip)
    : nVU(size, listener, tag, fontStrip) {
  channelCount = 1;
}

void nMicroMeter::draw(CDrawContext* context) {
  setDirty(false);
  if (!drawScale(true)) return;
  expireHold();
  const int32_t w = size.getWidth(), h = size.getHeight();
  drawBar(context, 0, w, levelA);
  if (holdMode == MeterMode::kHoldOff) return;
  context->setFrameColor(CColor(255, 0, 0, 128));
  const double y = size.top + meterPeakRowExact(peakA, lawExponent(), h);
  const CCoord row = truncated(y, size.top, size.top + h + 3);
  context->drawLine(CPoint(size.left, row), CPoint(size.left + 4, row));
}

void nMicroMeter::setValue(float v) {
  const float level = meterLevel(v);
  CControl::setValue(level);
  levelA = level;
  if (level > peakA) {
    peakA = level;
    holdUntil = now() + kMeterHoldSeconds;
  }
}

// ----- meterText -----

meterText::meterText(const CRect& size, int32_t tag, CDIB* fontStrip, const CDIB* source, const CPoint& point)
    : CControl(size, nullptr, tag, nullptr),
      fontStrip(fontStrip),
      background(makeWorkSurface(size.getWidth(), size.getHeight())),
      canvas(makeWorkSurface(size.getWidth(), size.getHeight() + 1)),
      textFont(std::make_unique<BitmapFont>(fontStrip)) {
  if (background && source != nullptr && source->pixels() != nullptr)
    copyPixelBlock(background.get(), 0, 0, source->pixels(), source->stride(), source->width(),
                   source->height(), point.h, point.v, size.getWidth(), size.getHeight());
  setValue(0.f);
}

meterText::meterText(const meterText& other)
    : CControl(other),
      fontStrip(other.fontStrip),
      background(makeWorkSurface(other.size.getWidth(), other.size.getHeight())),
      canvas(makeWorkSurface(other.size.getWidth(), other.size.getHeight() + 1)),
      textFont(std::make_unique<BitmapFont>(other.fontStrip)),
      frozen(other.frozen) {
  if (background && other.background) copyLayer(*background, *other.background);
  std::memcpy(text, other.text, sizeof text);
}

meterText::~meterText() = default;

void meterText::setValue(float v) {
  if (frozen) return;
  const float level = meterLevel(v);
  meterReadoutText(text, sizeof text, level);
  CControl::setValue(level);
  setDirty(true);
}

void meterText::draw(CDrawContext* context) {
  setDirty(false);
  if (!canvas || !background) return;
  const int32_t w = size.getWidth(), h = size.getHeight();
  copyPixelBlock(canvas.get(), 0, 0, background->pixels(), background->stride(), w, h, 0, 0, w, h);
  textFont->drawString(*canvas, (w - textFont->getStringWidth(text)) / 2, (h - 7) / 2, text, 0xFFFFFF, 1.0f);
  canvas->draw(context, size);
}

CMouseEventResult meterText::onMouseDown(CPoint&, const CButtonState& buttons) {
  frozen = (buttons & kLButton) != 0;
  return kMouseEventHandled;
}

CMouseEventResult meterText::onMouseUp(CPoint&, const CButtonState&) {
  frozen = false;
  return kMouseEventHandled;
}

CMouseEventResult meterText::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventHandled; }

bool meterText::isTypeOf(const char* type) const {
  return (type != nullptr && std::strcmp(type, "meterText") == 0) || CControl::isTypeOf(type);
}

// ----- meterFader -----

int32_t meterFaderPressButtons(CButtonState buttons) {
  const bool left = (buttons & kLButton) != 0;
  if ((buttons & kDoubleClick) || (left && ModifierMasks::resetHeld(buttons))) return -1;
  int32_t out = left ? kLButton : 0;
  if (ModifierMasks::fineHeld(buttons)) out |= kShift;
  if (ModifierMasks::alternateHeld(buttons)) out |= kAlt;
  return out;
}

int32_t meterFaderMoveButtons(CButtonState buttons) {
  int32_t out = buttons & kLButton;
  if (ModifierMasks::fineHeld(buttons)) out |= kShift;
  if (ModifierMasks::alternateHeld(buttons)) out |= kAlt;
  return out;
}

meterFader::meterFader(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* handle)
    : CSlider(size, listener, tag, CPoint(0, 0),
              std::max<CCoord>(0, size.getHeight() - (handle != nullptr ? handle->getHeight() : 0)), handle,
              nullptr, CPoint(0, 0), kVertical | 64) {
  setZoomFactor(10.f);
  setFreeClick(false);
}

meterFader::~meterFader() = default;

void meterFader::draw(CDrawContext* context) {
  CSlider::draw(context);
  drawHighlight(context, size);
}

CMouseEventResult meterFader::onMouseDown(CPoint& where, const CButtonState& buttons) {
  const int32_t forKit = meterFaderPressButtons(buttons);
  if (forKit < 0) {
    checkDefaultValue(kControl | kLButton);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  return CSlider::onMouseDown(where, CButtonState(forKit));
}

CMouseEventResult meterFader::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  return CSlider::onMouseMoved(where, CButtonState(meterFaderMoveButtons(buttons)));
}
