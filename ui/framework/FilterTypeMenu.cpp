/*
 * Rebuilds an option menu from one fixed table, whose order decides the index that a choice
 * reports. With subtypes, the leading entries get a submenu filled from the name list of their
 * band kind.
 */
#include "ui/framework/FilterTypeMenu.h"

#include <iterator>

#include "dsp/SubtypeNames.h"

using VSTGUI::COptionMenu;
using VSTGUI::CRect;

namespace {

struct TypeEntry {
  const char* text;
  int bandType;  // the filter model's band kind, which picks the subtype list
};

// The position is the type index and the number is the band kind, and they differ: Peak is entry 0
// but kind 3. Notch must stay last, since the entries with submenus are counted from the front.
constexpr TypeEntry kTypeEntries[] = {
    {"Peak", 3}, {"HPF", 1}, {"Low Shelf", 2}, {"High Shelf", 5}, {"LPF", 6}, {"Notch", 4},
};
constexpr int kEntriesWithSubtypes = 5;

}  // namespace

void fillFilterTypeMenu(COptionMenu* menu, bool withSubtypes, VSTGUI::CControlListener* listener) {
  if (menu == nullptr) return;
  menu->removeAllEntry();
  for (int i = 0; i < int(std::size(kTypeEntries)); ++i) {
    const TypeEntry& entry = kTypeEntries[i];
    if (!withSubtypes || i >= kEntriesWithSubtypes) {
      menu->addEntry(entry.text);
      continue;
    }
    auto* submenu = new COptionMenu(CRect(), listener, i, nullptr, nullptr, 0);
    int count = 0;
    const char* const* names = subtypeNamesForBandType(entry.bandType, &count);
    for (int k = 0; k < count; ++k) submenu->addEntry(names[k]);
    menu->addEntry(submenu, entry.text);
    submenu->forget();  // the menu keeps its own reference
  }
}
