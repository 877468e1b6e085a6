#pragma once
// The house palette: charcoal panels, recessed near-black wells, one steel-blue accent. The greys and
// blues the editor draws in code (frames 58,58,58; accent 87,133,166; labels 166,166,166) are the same.
#include "Image.h"

namespace skins {

inline const Colour kBackdrop = rgb(20, 21, 23);
inline const Colour kPanel = rgb(36, 38, 41);
inline const Colour kPanelLight = rgb(46, 48, 52);
inline const Colour kPanelDark = rgb(28, 29, 32);
inline const Colour kEdge = rgb(58, 58, 58);
inline const Colour kEdgeDark = rgb(14, 15, 16);
inline const Colour kWell = rgb(13, 14, 15);
inline const Colour kAccent = rgb(87, 133, 166);
inline const Colour kAccentLight = rgb(135, 167, 191);
inline const Colour kLabel = rgb(166, 166, 166);
inline const Colour kDimLabel = rgb(96, 98, 102);
inline const Colour kSheen = rgb(255, 255, 255, 0.07f);

// The title bars' vertical profile (25 rows): the editor's top bar and the wizard's share it.
inline Colour titleBarColour(int row) {
  Colour c = mix(rgb(50, 52, 57), rgb(29, 30, 33), row / 24.0f);
  if (row == 0) c = mix(c, rgb(255, 255, 255), 0.08f);
  if (row == 24) c = rgb(12, 12, 14);
  return c;
}

// Fills the whole image with one colour (opaque unless the colour says otherwise).
inline void fillAll(Image& img, Colour c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = Pixel{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

}  // namespace skins
