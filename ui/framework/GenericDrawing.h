#pragma once
// The pictures of the generic editor's controls as pure functions of a work bitmap, so their arithmetic
// is tested apart from any frame. User-interface thread (they write the bitmap they are given).
#include <cstdint>
#include <string>

#include "platform/gui/GuiTypes.h"

class BitmapFont;
class CDIB;

// Shortens a text from its end, one character at a time, until the font draws it in at most `width`
// pixels; then drops a full stop left at the end (also when nothing had to go).
void fitTextToWidth(std::string& text, const BitmapFont& font, int32_t width);
// Draws a text white at full opacity, centred: x = (width - text width) / 2, y = (height - 10) / 2.
void drawCentredText(CDIB& work, const BitmapFont& font, const char* text, int32_t width, int32_t height);
// The dial of a control with rectangle `rect` at `value` (0..1) into a work bitmap of the rectangle's
// size: a grey ring of 270 dots open at the bottom, a white pointer from the centre and two faint grey
// lines beside it. Value 0 points to the lower left, 0.5 straight up, 1 to the lower right.
void drawLineDialPicture(CDIB& work, const VSTGUI::CRect& rect, float value);
