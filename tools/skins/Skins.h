#pragma once
// Every skin image the editor loads by number, with the routine that draws it.
#include <functional>
#include <vector>

#include "Image.h"
#include "Text.h"

namespace skins {

struct Skin {
  int number;
  int width, height;
  bool alpha;  // false: written as RGB without an alpha channel
  std::function<void(Image&, const Font&)> draw;
};

// The skins of each group, appended to the list.
void addFontStrips(std::vector<Skin>& list);
void addBandSkins(std::vector<Skin>& list);
void addMeterSkins(std::vector<Skin>& list);
void addWizardSkins(std::vector<Skin>& list);
void addTopBarSkins(std::vector<Skin>& list);
void addLayoutSkins(std::vector<Skin>& list);

std::vector<Skin> allSkins();

}  // namespace skins
