/*
 * Draws one image of a three-row strip, picked from `enabled` and `value` each time draw runs.
 * setEnabled only stores the state and marks the control dirty, so the picture changes at the next
 * draw.
 */
#include "ui/framework/KickButton.h"

#include <algorithm>

#include "platform/gui/CBitmap.h"

using VSTGUI::CBitmap;
using VSTGUI::CControlListener;
using VSTGUI::CCoord;
using VSTGUI::CDrawContext;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

constexpr int32_t kReleasedRow = 0;
constexpr int32_t kPressedRow = 1;
constexpr int32_t kDisabledRow = 2;

}  // namespace

nKickButton::nKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, heightOfOneImage, background, offset) {}

void nKickButton::draw(CDrawContext* context) {
  if (background != nullptr) {
    // Disabled is tested first, so a held value cannot show through it. With images 20 high and
    // offset.v 0, a pressed button reads from row 1, sy = 20.
    const int32_t row = !enabled ? kDisabledRow : value != 0.f ? kPressedRow : kReleasedRow;
    // In 64 bits: an image height from the layout may be anything.
    const int64_t sx = offset.h, sy = int64_t(offset.v) + int64_t(row) * heightOfOneImage;
    CRect dest = size;
    // The copied area is the smaller of the control and what the bitmap has left. A 50 high bitmap
    // read from sy = 40 gives 10 rows to a 20 high control; at zero or less nothing is drawn.
    const int64_t columns = std::min<int64_t>(dest.width(), background->getWidth() - sx);
    const int64_t rows = std::min<int64_t>(dest.height(), background->getHeight() - sy);
    if (columns > 0 && rows > 0) {
      dest.right = dest.left + CCoord(columns);
      dest.bottom = dest.top + CCoord(rows);
      background->draw(context, dest, CPoint(CCoord(sx), CCoord(sy)));
    }
  }
  // Cleared without a background too, or the control would stay marked for redrawing.
  setDirty(false);
}

void nKickButton::setEnabled(bool state) {
  enabled = state;
  setDirty(true);
}

bool nKickButton::isEnabled() const { return enabled; }
