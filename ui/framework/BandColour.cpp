#include "ui/framework/BandColour.h"

#include <algorithm>
#include <cmath>

#include "core/AuWrappableInterface.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffect.h"

namespace {

double unit(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

struct Rgb {
  double red, green, blue;
};

Rgb sectorRgb(double hue, double saturation, double value) {
  const HsvFactors k = hsvFactors(hue, saturation);
  const double v = unit(value);
  return {v * k.red, v * k.green, v * k.blue};
}

}  // namespace

HsvFactors hsvFactors(double hue, double saturation) {
  const double h = std::isfinite(hue) ? hue : 0.0;
  const double s = unit(saturation);
  if (s == 0.0) return {1.0, 1.0, 1.0};
  const double sector = std::floor(h / 60.0);
  const double f = h / 60.0 - sector;
  const double p = 1.0 - s;
  const double q = 1.0 - f * s;
  const double t = 1.0 - (1.0 - f) * s;
  // Hues outside 0..360 fall into the last case, as the sector formula has it.
  const int i = sector >= 0.0 && sector < 6.0 ? int(sector) : 5;
  switch (i) {
    case 0:
      return {1.0, t, p};
    case 1:
      return {q, 1.0, p};
    case 2:
      return {p, 1.0, t};
    case 3:
      return {p, q, 1.0};
    case 4:
      return {t, p, 1.0};
    default:
      return {1.0, p, q};
  }
}

int32_t hsvToRgb(double hue, double saturation, double value) {
  const Rgb c = sectorRgb(hue, saturation, value);
  return int32_t(c.red * 255.0) | int32_t(c.green * 255.0) << 8 | int32_t(c.blue * 255.0) << 16;
}

void hsvToRgbComponents(float& red, float& green, float& blue, double hue, double saturation, double value) {
  const Rgb c = sectorRgb(hue, saturation, value);
  red = float(c.red);
  green = float(c.green);
  blue = float(c.blue);
}

EditorViewHooks* editorViewHooks(AudioEffect* effect) {
  if (effect == nullptr) return nullptr;
  return dynamic_cast<EditorViewHooks*>(effect->getEditor());
}

int32_t bandColourOfEffect(AudioEffect* effect, int32_t band) {
  EditorViewHooks* hooks = editorViewHooks(effect);
  return hooks != nullptr ? hooks->bandColour(band) : 0;
}

float parameterDefaultOfEffect(AudioEffect* effect, int32_t index) {
  if (EditorViewHooks* hooks = editorViewHooks(effect)) return hooks->getParameterDefault(index);
  auto* wrappable = dynamic_cast<AuWrappableInterface*>(effect);
  return wrappable != nullptr ? wrappable->getParameterDefault(index) : 0.0f;
}
