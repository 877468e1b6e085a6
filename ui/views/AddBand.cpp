#include "ui/views/AddBand.h"

#include "core/Parameters.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CControl.h"

using namespace VSTGUI;

int32_t addBand(CControl* control, CControlListener* listener, Plug* effect, int32_t type, float gainDb,
                float frequencyHz, float q) {
  if (control == nullptr || listener == nullptr || effect == nullptr) return -1;
  int32_t band = -1;
  for (int32_t b = 0; b < kMaxBands && band < 0; ++b)
    if (effect->getParameterValue(bandParam(b, kBandState)) == 0.0f) band = b;
  if (band < 0) return -1;

  const auto send = [&](int32_t tag, float value) {
    control->setTag(tag);
    control->beginEdit();
    control->setValue(value);
    listener->valueChanged(control);
    control->endEdit();
  };
  const auto normalised = [&](int32_t field, float units) {
    return effect->valueToNormalised(bandParam(band, field), units);
  };
  const auto byDefault = [&](int32_t field) { return effect->getParameterDefault(bandParam(band, field)); };

  const int32_t savedTag = control->getTag();
  // The editor makes the Groups value of a control that is not a group menu the full value, and turns the
  // Type and Subtype indices into their parameter values.
  send(bandParam(band, kBandGroups), -1.0f);
  send(bandParam(band, kBandType), float(type - 1));
  send(bandParam(band, kBandSubtype), 0.0f);
  send(bandParam(band, kBandGain), normalised(kBandGain, gainDb));
  send(bandParam(band, kBandFrequency), normalised(kBandFrequency, frequencyHz));
  send(bandParam(band, kBandQ), normalised(kBandQ, q));
  send(bandParam(band, kBandShift), byDefault(kBandShift));
  send(bandParam(band, kBandSlope), byDefault(kBandSlope));
  send(bandParam(band, kBandPhase), 1.0f);
  // The band's new frequency becomes the value its frequency resets to.
  send(kGUIReloadFreqDefault, float(band));
  send(bandParam(band, kBandState), 1.0f);
  control->setTag(savedTag);
  return band;
}
