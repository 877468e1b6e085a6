#pragma once
// The colour arithmetic the band widgets share and the entry point that draws a TrueType text into a kit
// drawing context. Pure functions apart from drawText's drawing; user-interface thread for drawText.
#include <cstdint>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {
class CDrawContext;
}
struct stbtt_fontinfo;

// The softened band colour (0x00BBGGRR in and out): every channel keeps 70 % of its distance from the
// grey of the three channels' mean and the whole is 5 % brighter, each channel truncated and kept in
// 0..255. A colour whose three channels are 0 stays 0 (its high byte is ignored, as everywhere).
int32_t mutedColour(int32_t colour);

// Where a text of tw x th pixels starts in `rect`: the left and top edges, or centred (integer division,
// so a text wider than the rectangle starts left of it).
VSTGUI::CPoint textOrigin(const VSTGUI::CRect& rect, int32_t tw, int32_t th, bool centreH, bool centreV);

// Rasterises `text` at pixel height `size` with `font` and blends it in `colour` (0x00BBGGRR) at full
// opacity into the context at textOrigin, cut only by the context's clip rectangle. No font, no text or a
// text without ink draws nothing.
void drawText(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const stbtt_fontinfo* font,
              const char* text, float size, bool centreH, bool centreV, int32_t colour);
