#pragma once
// What the setup window's preference pages share: a page that draws its own rows and scrolls them with a
// 13-pixel bar on its right edge, the control's value (0..1) being the scroll position; rows found by their
// tops; choice boxes 60 pixels wide every 70 pixels from x = 150; and the two-state box a choice or a
// button is drawn as. The arithmetic is pure and in the page's own coordinates (0, 0 at its top-left
// corner); the drawing goes into a kit context at the page's rectangle.
//
// User-interface thread for what takes a control or a context; the rest is pure.
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {
class CControl;
class CDrawContext;
}  // namespace VSTGUI

namespace prefs {

inline constexpr int32_t kScrollBarWidth = 13;
// Between the track's ends and the thumb's travel.
inline constexpr int32_t kScrollBarMargin = 4;
inline constexpr int32_t kChoiceLeft = 150;
inline constexpr int32_t kChoicePitch = 70;
inline constexpr int32_t kChoiceWidth = 60;
inline constexpr float kWheelStep = 0.1f;

// How far the content is scrolled up: (content − page height) × position when the content is the taller,
// truncated; else 0. A position outside 0..1 (or NaN) counts as its nearer end.
int32_t scrollOffset(int32_t contentHeight, int32_t pageHeight, float position);

// The thumb on the track: the track (page height − 8 long) shows the visible share of the content (at most
// all of it) and travels over the rest.
struct Thumb {
  int32_t top;
  int32_t length;
};
Thumb scrollThumb(int32_t contentHeight, int32_t pageHeight, float position);

// The scroll position a pointer at page y asks for, before it is kept within 0..1: (y − 4) / (height − 8).
// False for a page too low to have a track.
bool scrollPositionAt(int32_t y, int32_t pageHeight, float& position);

// The last row whose top ≤ y < top + rowHeight (tops in content coordinates), or −1.
int32_t rowAt(const std::vector<int32_t>& rowTops, int32_t y, int32_t rowHeight);

// The choice box under page x for a setting of `choices` choices: (x − 150) / 70 when x ≥ 150 and that is
// below `choices`, else −1. The gaps between boxes belong to the box on their left.
int32_t choiceAt(int32_t x, int32_t choices);

// The bar along the right edge of `page` (a rectangle in the context's coordinates): the track filled
// black and framed in (58, 58, 58), the thumb in (87, 133, 166) from 9 to 4 pixels inside the right edge.
void drawScrollBar(VSTGUI::CDrawContext* context, const VSTGUI::CRect& page, int32_t contentHeight,
                   float position);

// A box at (x, y) in the context's coordinates: filled from (x, y + 2) to (x + width, y + 20), white when
// selected, else (128, 128, 128) at half opacity; framed in black one pixel inside; its text in the kit's
// 11-pixel face centred on x + width / 2 with its baseline at y + 16, in (93, 26, 33) when selected, else
// black. A null text draws the box alone.
void drawChoiceBox(VSTGUI::CDrawContext* context, int32_t x, int32_t y, int32_t width, const char* text,
                   bool selected);

// The page's scroll position from a pointer at frame y (a bar click or drag), kept within 0..1 by the
// control's bounceValue, then a redraw. Nothing for a page too low to have a track.
void scrollToPointer(VSTGUI::CControl& page, VSTGUI::CCoord y);
// A vertical wheel turn: the scroll position − distance × 0.1, kept within 0..1, then a redraw.
void scrollByWheel(VSTGUI::CControl& page, float distance);

}  // namespace prefs
