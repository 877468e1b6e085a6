/*
 * Keeps the levels a meter is given together with the highest value seen on each bar, and draws
 * itself as a labelled box. A level that beats its peak also pushes the shared hold deadline
 * forward.
 */
#include "ui/views/Meters.h"

#include <cstring>

#include "platform/gui/PlatformServices.h"
#include "ui/views/StandInBox.h"

using namespace VSTGUI;

nVU::nVU(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip)
    : CControl(size, listener, tag),
      holdUntil(platformServices().getWallClockSeconds()),
      fontStrip(fontStrip) {
  setDirty(true);
}

void nVU::draw(CDrawContext* context) {
  drawStandInBox(context, size, label);
  setDirty(false);
}

bool nVU::isTypeOf(const char* type) const {
  return std::strcmp(type, "nVU") == 0 || CControl::isTypeOf(type);
}

void nVU::setMeterMode(int32_t mode) {
  meterMode = mode;
  setDirty(true);
}

void nVU::setLevels(float a, float b, int32_t count) {
  levelA = a;
  levelB = b;
  channelCount = count;
  // One clock reading serves both bars, so they get the same deadline.
  const int64_t now = platformServices().getWallClockSeconds();
  // Strictly greater: after 0.5, another 0.5 or a 0.3 changes neither peak nor deadline.
  if (a > peakA) {
    peakA = a;
    holdUntil = now + kHoldSeconds;
  }
  if (b > peakB) {
    peakB = b;
    holdUntil = now + kHoldSeconds;
  }
  setDirty(true);
}

const char* nVU::getPeakText() { return peakText.c_str(); }

nMicroMeter::nMicroMeter(const CRect& size, CControlListener* listener, int32_t tag, CDIB* fontStrip)
    : nVU(size, listener, tag, fontStrip) {
  label = "nMicroMeter";
  channelCount = 1;
}

void nMicroMeter::setValue(float v) {
  CControl::setValue(v);
  levelA = v;
  if (v > peakA) {
    peakA = v;
    holdUntil = platformServices().getWallClockSeconds() + kHoldSeconds;
  }
}
