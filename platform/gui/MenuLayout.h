#pragma once
// The geometry of the kit's pop-up menus, apart from any view: row heights, the size of a box of entries,
// which row a point falls on, and where a box goes so that it stays inside the frame. Pure; any thread.
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

inline constexpr CCoord kMenuRowHeight = 18;
inline constexpr CCoord kMenuSeparatorHeight = 7;
inline constexpr CCoord kMenuBorder = 1;
inline constexpr CCoord kMenuTickColumn = 16;   // left of the titles, where ticks go
inline constexpr CCoord kMenuArrowColumn = 14;  // right of the titles, where submenu arrows go
inline constexpr CCoord kMenuTextPad = 8;       // between a title and the arrow column

// One row of a box as the geometry sees it.
struct MenuRowSpec {
  bool separator = false;
  CCoord titleWidth = 0;
};

CCoord menuRowHeight(const MenuRowSpec& row);
// Width and height of a box holding the rows, at least `minWidth` wide.
CPoint menuBoxSize(const std::vector<MenuRowSpec>& rows, CCoord minWidth);
// The top of a row, relative to the box's top edge (the border included).
CCoord menuRowTop(const std::vector<MenuRowSpec>& rows, int32_t index);
// The row under a point `y` relative to the box's top edge, in a box cut to `boxHeight`: -1 on the
// border, below the last row, or on a row the cut leaves incomplete.
int32_t menuRowAt(const std::vector<MenuRowSpec>& rows, CCoord y, CCoord boxHeight);
// Where a box of `size` goes inside `area`. A root box hangs below its anchor (the menu control), or
// above it when only that fits; a submenu box (`beside`) starts at the right edge of its anchor (the parent
// row across the parent box), or ends at its left edge when only that fits. A box that still does not fit
// is moved inside the area, and a box larger than the area is cut to it.
CRect placeMenuBox(const CRect& anchor, const CPoint& size, const CRect& area, bool beside);

}  // namespace VSTGUI
