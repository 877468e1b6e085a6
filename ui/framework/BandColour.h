#pragma once
// Colours from hue, saturation and value for the views: the band colours and the meters' segment ramp.
//
// Pure arithmetic; any thread.
#include <algorithm>
#include <cmath>
#include <cstdint>

// The 0x00BBGGRR colour of a hue in degrees (sectors of 60 from red at 0), saturation and value in 0..1:
// each component times 255, truncated. A hue that is not finite counts as 0, and saturation and value are
// held to 0..1, so no NaN or infinity ever reaches an integer.
int32_t hsvToRgb(double hue, double saturation, double value);
// A hue and saturation as the factor of each component: the colour at value v has the components
// v x factor (v held to 0..1), so many values of one hue cost a multiplication each. hsvToRgb with the
// factors gives exactly what it gives with the hue and saturation.
struct HsvFactors {
  double red = 1.0, green = 1.0, blue = 1.0;
};
HsvFactors hsvFactors(double hue, double saturation);
inline int32_t hsvToRgb(const HsvFactors& factors, double value) {
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  return int32_t(v * factors.red * 255.0) | int32_t(v * factors.green * 255.0) << 8 |
         int32_t(v * factors.blue * 255.0) << 16;
}
// The same colour as three components 0..1, before the scaling to bytes.
void hsvToRgbComponents(float& red, float& green, float& blue, double hue, double saturation, double value);

class AudioEffect;

// What the views ask of the editor they sit in without linking against it: a band's colour and the
// normalised value a control resets to. The editor implements it; views find it through the effect's
// editor (editorViewHooks), and a view harness supplies a fake.
//
// Threads: the editor's user-interface thread.
class EditorViewHooks {
 public:
  virtual ~EditorViewHooks() = default;
  // The 0x00BBGGRR colour of band 0..31.
  virtual int32_t bandColour(int32_t band) = 0;
  // The normalised value a control of parameter `index` resets to.
  virtual float getParameterDefault(int32_t index) = 0;
};

// The effect's editor as view hooks; null without an effect, without an editor, or when the editor has
// none.
EditorViewHooks* editorViewHooks(AudioEffect* effect);
// A band's colour through the effect's editor; 0 without one.
int32_t bandColourOfEffect(AudioEffect* effect, int32_t band);
// A parameter's reset value through the effect's editor; without one, the definition's default.
float parameterDefaultOfEffect(AudioEffect* effect, int32_t index);
