// Draws the editor's skin images at build time: halvorstine-skins FONT OUTDIR writes OUTDIR/<number>.png
// for every skin. It links nothing of the project, since the resource table is built from its output.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Skins.h"

namespace skins {

std::vector<Skin> allSkins() {
  std::vector<Skin> list;
  addFontStrips(list);
  addBandSkins(list);
  addMeterSkins(list);
  addWizardSkins(list);
  addTopBarSkins(list);
  addLayoutSkins(list);
  return list;
}

}  // namespace skins

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: halvorstine-skins FONT OUTDIR\n");
    return 2;
  }
  skins::Font font(argv[1]);
  if (!font.ok()) {
    std::fprintf(stderr, "halvorstine-skins: cannot use the font %s\n", argv[1]);
    return 1;
  }
  std::filesystem::create_directories(argv[2]);
  for (const skins::Skin& skin : skins::allSkins()) {
    skins::Image img(skin.width, skin.height);
    skin.draw(img, font);
    if (img.width() != skin.width || img.height() != skin.height) {
      std::fprintf(stderr, "halvorstine-skins: skin %d drew %dx%d instead of %dx%d\n", skin.number,
                   img.width(), img.height(), skin.width, skin.height);
      return 1;
    }
    std::string path = std::string(argv[2]) + "/" + std::to_string(skin.number) + ".png";
    if (!img.writePng(path, skin.alpha)) {
      std::fprintf(stderr, "halvorstine-skins: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
