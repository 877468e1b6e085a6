#pragma once
// The meter widgets of the meter section:
// - nVU, the master group's two-bar meter: a bar edge at 1 - (L / 8)^(1/k) of its height (k by scale),
//   an unlit and a lit picture of the scale composed once and cut at each bar's edge, peak lines held five
//   wall-clock seconds, until a click, or not at all;
// - nMicroMeter, the thin one-bar meter of the channel groups and the small master group;
// - meterText, the peak readout under a meter (frozen while the left button holds it);
// - meterFader, the kit slider of a channel's level or the output gain.
// Levels are linear amplitudes (1.0 = 0 dB). Whatever the audio hands over (NaN, an infinity, a base
// effect's -1) counts as 0 when it is NaN or negative and as the top (8) when it is +infinity, so nothing
// that is not a finite level reaches the meter law or an integer.
//
// User-interface thread only: the editor's idle copies the effect's meter followers in. Drawing allocates
// only when the scale's pictures are made again (a new size or mode).
#include <cstdint>
#include <memory>

#include "platform/gui/CControl.h"
#include "platform/gui/CSlider.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/OwnedBitmap.h"

class BitmapFont;
class CDIB;

// ----- the meter law, its scales and texts (pure) -----

// The top of the meter law: level 8 (about +18 dB) reaches the top of the meter.
inline constexpr float kMeterTopLevel = 8.0f;
// The seconds a peak is held after its last rise in the five-second mode.
inline constexpr int64_t kMeterHoldSeconds = 5;
// Scale ticks in dB (before the label offset); "-inf" stands at the bottom.
inline constexpr int32_t kMeterTicks[] = {18, 9, 0, -12, -36, -60, -96};
inline constexpr uint32_t kMeterOffByte = 24;
inline constexpr int32_t kMeterLabelColour = 0x616161;
inline constexpr int32_t kMeterSegmentOffColour = 0x3A3A3A;

// A level the law can take: NaN and negatives 0, +infinity the top.
float meterLevel(float level);
// The meter-law exponent k and the label offset in dB of a scale (its two bits).
double meterLawExponent(int32_t scale);
int32_t meterScaleOffset(int32_t scale);
// The row of a bar's top edge in a meter of `height` rows: integer part of
// (1 - (level / 8)^(1/k)) x (height - 3) + 3, held to 0..height.
int32_t meterBarTop(float level, double k, int32_t height);
// The peak line's row below the meter's top: max(integer part of (1 - (peak / 8)^(1/k)) x (height - 3), 0)
// + 3 (the same in floating point for the thin meter, see nMicroMeter).
int32_t meterPeakRow(float peak, double k, int32_t height);
double meterPeakRowExact(float peak, double k, int32_t height);
// The row of a tick's label: floor((1 - 10^((tick - 18) / (20 k))) x (height - 7)).
int32_t meterTickRow(int32_t tick, double k, int32_t height);
// The hue of the lit segment line in row y: (y - 3) x 180 / (height - 6), the divisor at least 1.
double meterSegmentHue(int32_t y, int32_t height);
// One peak's text with the label offset: "-inf" for 0, else "%.1f" of 20 log10(peak) + offset, or "%.0f"
// when that is longer than 5 characters. Writes at most `size` bytes.
void meterPeakText(char* out, int32_t size, float peak, int32_t scaleOffset);
// A readout's text: "-" below 0.000001, else "%.1f" of 20 log10(level).
void meterReadoutText(char* out, int32_t size, float level);

// ----- nVU -----

class nVU : public VSTGUI::CControl {
 public:
  nVU(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip);
  // A copy has its own pictures and font.
  nVU(const nVU& other);
  ~nVU() override;

  void draw(VSTGUI::CDrawContext* context) override;
  // A left click drops the peaks to the current levels; any press is handled without moves.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;
  bool attached(VSTGUI::CView* parent) override;
  void parentSizeChanged() override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nVU(*this); }

  // The scale (bits 0-1) and hold mode (bits 2-3) of the meter mode word; other bits are ignored.
  void setMeterMode(int32_t mode);
  // New levels; a level above its peak becomes the peak at once and the hold starts again.
  void setLevels(float a, float b, int32_t count);
  void setChannelCount(int32_t count) { channelCount = count; }
  int32_t getChannelCount() const { return channelCount; }
  // The held peaks as text: one for a mono meter, else both joined by two blanks.
  const char* getPeakText();

  int32_t getMeterMode() const { return meterMode; }
  int32_t getScaleOffset() const { return scaleOffset; }
  int32_t getHoldMode() const { return holdMode; }
  float getLevelA() const { return levelA; }
  float getLevelB() const { return levelB; }
  float getPeakA() const { return peakA; }
  float getPeakB() const { return peakB; }
  int64_t getHoldUntil() const { return holdUntil; }
  bool isScaleDirty() const { return scaleDirty; }
  bool isBackgroundStale() const { return backgroundStale; }
  // The composed pictures (null until drawn, and for a meter without area).
  const CDIB* getOffLayer() const { return offLayer.get(); }
  const CDIB* getLitLayer() const { return litLayer.get(); }

 protected:
  // Makes both pictures of the scale afresh when needed; `thin`: right-aligned labels and segment lines
  // at the left edge only. Answers whether there are pictures to draw from.
  bool drawScale(bool thin);
  // Peaks back to the levels once the hold is over (never while held until clicked).
  void expireHold();
  double lawExponent() const { return meterLawExponent(meterMode); }
  // Rows [0, edge) of a column range from the unlit picture, the rest from the lit one.
  void drawBar(VSTGUI::CDrawContext* context, int32_t x0, int32_t x1, float level);

  int32_t channelCount = 2;
  float levelA = 0.f;
  float levelB = 0.f;
  float peakA = 0.f;
  float peakB = 0.f;
  int32_t meterMode = 0;
  int32_t scaleOffset = 0;
  int32_t holdMode = 0;
  int64_t holdUntil = 0;
  bool scaleDirty = true;
  bool backgroundStale = true;
  char peakText[33] = {};
  OwnedDIB offLayer;
  OwnedDIB litLayer;
  std::unique_ptr<BitmapFont> textFont;
};

// ----- nMicroMeter -----

// One bar over the full width from the first level, labels at the right, segment lines at the left edge,
// one peak line. Starts in mode 0 (FS, five-second hold) with one channel.
class nMicroMeter : public nVU {
 public:
  nMicroMeter(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip);

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CView* newCopy() const override { return new nMicroMeter(*this); }
  // The one level, as the editor's channel meters deliver it; a rise becomes the peak.
  void setValue(float v) override;
};

// ----- meterText -----

class meterText : public VSTGUI::CControl {
 public:
  // `fontStrip` is not owned; the background is the text-sized block of `source` at `point` (what of it
  // lies inside `source`; the rest stays clear).
  meterText(const VSTGUI::CRect& size, int32_t tag, CDIB* fontStrip, const CDIB* source,
            const VSTGUI::CPoint& point);
  meterText(const meterText& other);
  ~meterText() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new meterText(*this); }
  // Ignored while frozen; else the text of the level and the value |v| (what is not a level counts as 0).
  void setValue(float v) override;

  const char* getText() const { return text; }
  bool isFrozen() const { return frozen; }

 protected:
  CDIB* fontStrip;
  OwnedDIB background;
  OwnedDIB canvas;
  std::unique_ptr<BitmapFont> textFont;
  bool frozen = false;
  char text[21] = {};
};

// ----- meterFader -----

// What a fader press leaves to the kit slider: -1 for a reset (a double-click, or left with the reset
// modifier), else the left bit, Shift for the fine modifier (alone without left) and Alt for the alternate.
int32_t meterFaderPressButtons(VSTGUI::CButtonState buttons);
// What a fader move leaves to the kit slider: the left bit, Shift with the fine and Alt with the alternate
// modifier.
int32_t meterFaderMoveButtons(VSTGUI::CButtonState buttons);

class meterFader : public VSTGUI::CSlider, public CHighlightControl {
 public:
  // A vertical kit slider (style 66) whose handle travels the rectangle's height less its own, without
  // free click and with a fine-drag factor of 10.
  meterFader(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             VSTGUI::CBitmap* handle);
  ~meterFader() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
};
