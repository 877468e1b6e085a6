/*
 * Turns a list of menu rows into geometry, all measured from the top edge of the box, whose first
 * row starts one border below it. The size, row top and hit test functions stack the rows with the
 * same row heights, so drawing and hit testing agree as long as callers pass the same rows.
 * Placement then works on the finished size alone.
 */
#include "platform/gui/MenuLayout.h"

#include <algorithm>

namespace VSTGUI {

CCoord menuRowHeight(const MenuRowSpec& row) { return row.separator ? kMenuSeparatorHeight : kMenuRowHeight; }

CPoint menuBoxSize(const std::vector<MenuRowSpec>& rows, CCoord minWidth) {
  CCoord widest = 0, height = 2 * kMenuBorder;
  for (const MenuRowSpec& row : rows) {
    widest = std::max(widest, row.titleWidth);
    height += menuRowHeight(row);
  }
  const CCoord width = 2 * kMenuBorder + kMenuTickColumn + widest + kMenuTextPad + kMenuArrowColumn;
  return CPoint(std::max(width, minWidth), height);
}

CCoord menuRowTop(const std::vector<MenuRowSpec>& rows, int32_t index) {
  CCoord top = kMenuBorder;
  for (int32_t i = 0; i < index && i < static_cast<int32_t>(rows.size()); ++i) top += menuRowHeight(rows[i]);
  return top;
}

// Walks the rows from the top until one holds `y`. With two plain rows in a box cut to 30, the
// limit is 29: row 0 spans 1 to 19, and row 1 would end at 37, so a point on it gives -1.
int32_t menuRowAt(const std::vector<MenuRowSpec>& rows, CCoord y, CCoord boxHeight) {
  CCoord top = kMenuBorder;
  const CCoord limit = boxHeight - kMenuBorder;
  for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
    const CCoord bottom = top + menuRowHeight(rows[i]);
    if (bottom > limit) return -1;
    if (y >= top && y < bottom) return i;
    top = bottom;
  }
  return -1;
}

CRect placeMenuBox(const CRect& anchor, const CPoint& size, const CRect& area, bool beside) {
  const CCoord w = std::max<CCoord>(0, std::min(size.h, area.width()));
  const CCoord h = std::max<CCoord>(0, std::min(size.v, area.height()));
  CCoord left = 0, top = 0;
  if (beside) {
    // The submenu's border overlaps the parent's, and its first row lines up with the parent row.
    left = anchor.right - kMenuBorder;
    top = anchor.top - kMenuBorder;
    // Flips to the left only when the whole box fits there; otherwise the right-hand position
    // stays and the clamp below shifts it.
    if (left + w > area.right && anchor.left + kMenuBorder - w >= area.left)
      left = anchor.left + kMenuBorder - w;
  } else {
    left = anchor.left;
    top = anchor.bottom;
    if (top + h > area.bottom && anchor.top - h >= area.top) top = anchor.top - h;
  }
  // The clamp needs its lower bound not above its upper one, which holds because `w` and `h` were
  // cut to the area.
  left = std::clamp(left, area.left, area.right - w);
  top = std::clamp(top, area.top, area.bottom - h);
  return CRect(left, top, left + w, top + h);
}

}  // namespace VSTGUI
