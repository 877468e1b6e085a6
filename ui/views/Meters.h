#pragma once
// The level meters: nVU, the two-bar meter of the master group, and nMicroMeter, the thin one-bar meter
// of the channel groups. STAND-INS: until the meters' own issue lands they keep the mode and levels they
// are given (a level above its peak becomes the peak, held until five wall-clock seconds later), show no
// peak text and draw a labelled box.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "platform/gui/CControl.h"

class CDIB;

class nVU : public VSTGUI::CControl {
 public:
  static constexpr int64_t kHoldSeconds = 5;

  nVU(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new nVU(*this); }

  void setMeterMode(int32_t mode);
  void setLevels(float a, float b, int32_t count);
  void setChannelCount(int32_t count) { channelCount = count; }
  int32_t getChannelCount() const { return channelCount; }
  // The held peaks as text for the readout; empty here.
  const char* getPeakText();

  // What the stand-in was given.
  int32_t getMeterMode() const { return meterMode; }
  float getLevelA() const { return levelA; }
  float getLevelB() const { return levelB; }
  float getPeakA() const { return peakA; }
  float getPeakB() const { return peakB; }
  int64_t getHoldUntil() const { return holdUntil; }

 protected:
  const char* label = "nVU";
  int32_t channelCount = 2;
  float levelA = 0.f;
  float levelB = 0.f;
  float peakA = 0.f;
  float peakB = 0.f;
  int32_t meterMode = 0;
  int64_t holdUntil;
  std::string peakText;
  CDIB* fontStrip;  // not owned
};

class nMicroMeter : public nVU {
 public:
  nMicroMeter(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip);

  VSTGUI::CView* newCopy() const override { return new nMicroMeter(*this); }
  // The one level, as the editor's channel meters deliver it.
  void setValue(float v) override;
};
