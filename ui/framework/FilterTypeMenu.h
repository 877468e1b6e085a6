#pragma once
// Fills an option menu with the band types in the order of the band's Type parameter (Peak, HPF, Low
// Shelf, High Shelf, LPF, Notch), so the chosen entry's index is the 0-based type. With subtypes, each of
// the first five entries opens a submenu tagged with the entry's index whose entries are that type's
// subtype names (entry index = 0-based subtype); Notch stays a plain entry. Every menu that picks a
// filter type fills itself here, so the order is the same everywhere. User-interface thread only.
#include "platform/gui/COptionMenu.h"

// Removes the menu's entries first; the submenus tell `listener` of a choice and belong to the menu.
void fillFilterTypeMenu(VSTGUI::COptionMenu* menu, bool withSubtypes, VSTGUI::CControlListener* listener);
