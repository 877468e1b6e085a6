#include "Skins.h"

namespace skins {

// The small strip serves graph labels and value readouts, the large one the band strips. Both are light
// on black: the editor reads a glyph's ink from its colour channels and tints it when drawing.
void addFontStrips(std::vector<Skin>& list) {
  list.push_back({101, 476, 9, false,
                  [](Image& img, const Font& font) { img = renderStrip(font, 476, 9, 7, 7, 5, 2); }});
  list.push_back({102, 621, 11, false,
                  [](Image& img, const Font& font) { img = renderStrip(font, 621, 11, 9, 8, 6, 3); }});
}

}  // namespace skins
