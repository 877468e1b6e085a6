#pragma once
// The rules of the value widgets as pure functions, apart from any frame: how a display text splits into
// number and unit, how it is cut for entry, where each piece is drawn in a field of a given size with a
// given font (CEQText draws exactly what placeValueText answers), and the wheel step and hit rule that
// the knob and the field share.
//
// Pure functions; callable from any thread (they read the font and write only their outputs).
#include <cstddef>
#include <cstdint>

#include "platform/gui/GuiTypes.h"

class BitmapFont;

// A shown text keeps at most 255 characters, a unit at most 7.
inline constexpr std::size_t kValueTextMaxLength = 255;
inline constexpr std::size_t kValueUnitMaxLength = 7;

// Colours (0x00BBGGRR) of the number-and-unit modes.
inline constexpr uint32_t kValueNumberColour = 0xFFFFFF;
inline constexpr uint32_t kValueUnitColour = 0xA68557;
inline constexpr uint32_t kValueNumberSheetColour = 0x888888;
inline constexpr uint32_t kValueUnitSheetColour = 0x7B6340;
inline constexpr uint32_t kValueTintColour = 0x888888;
inline constexpr uint32_t kValueBoxFrameColour = 0xA1885C;

// Display modes of a value field.
enum ValueDisplayMode : int32_t { kDisplayText = 0, kDisplayNumberUnit = 1, kDisplayBoxed = 2 };

// Length of the leading run of '0'..'9', '.' and '-' (the number of a display text).
std::size_t leadingNumberLength(const char* text);
// Length of the leading run of digits, blanks and '-' (what an entry without its number loses).
std::size_t leadingEntryNumberLength(const char* text);
// The text an entry box opens with: `shown` without its leading digits, blanks and '-' (`withoutNumber`),
// or cut after its leading number (`numberOnly`), at most 255 characters. `out` holds 256 bytes.
void entryText(const char* shown, bool withoutNumber, bool numberOnly, char* out);

// The number and unit colours of a field: inside a sheet that is not highlighted the greys, and a field
// greyed by tinting (tinting enabled, not active) shows its number grey.
struct ValueTextColours {
  uint32_t number = kValueNumberColour;
  uint32_t unit = kValueUnitColour;
};
ValueTextColours valueTextColours(bool inSheet, bool sheetHighlighted, bool tintEnabled, bool active);

struct ValueTextInput {
  const char* text = "";
  int32_t displayMode = kDisplayText;
  bool asNote = false;  // a note name is drawn as plain text whatever the mode
  bool numberOnly = false;
  bool shortenToFit = false;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t textColour = 0xFFFFFF;
  ValueTextColours colours;
};

// One piece of text at its place.
struct TextRun {
  char text[kValueTextMaxLength + 1] = {};
  int32_t x = 0;
  uint32_t colour = 0;
};

// What a field draws: up to two runs on one line at y = (height - 7) / 2, and for the boxed mode a
// transparent box framed in kValueBoxFrameColour behind them.
struct ValueTextPlacement {
  TextRun runs[2];
  int32_t count = 0;
  int32_t y = 0;
  bool boxed = false;
};

// Plain text (mode 0, or a note name): the text, with `numberOnly` only its leading number, with
// `shortenToFit` losing characters at its end until it fits; centred (x negative when still too wide).
// Number and unit (mode 1): when too wide, the unit first loses a leading blank, then is cut to "k" when it
// begins so, then the number is drawn alone and centred; else both centred together. Boxed (mode 2): the
// number white and the unit after it, one pixel right of centre, when they fit; else the number alone.
// Never allocates.
void placeValueText(const ValueTextInput& in, const BitmapFont& font, ValueTextPlacement& out);

// One wheel turn: value + (0.1 with the fine modifier, else 1) x distance x increment x 0.01, kept to
// 0..1 (NaN as 0).
float wheelStepValue(float value, float distance, float increment, bool fine);
// A wheel point counts on the control's edges too (right and bottom included).
inline bool insideEdgesInclusive(const VSTGUI::CRect& r, const VSTGUI::CPoint& p) {
  return p.h >= r.left && p.h <= r.right && p.v >= r.top && p.v <= r.bottom;
}
// A value drag: the value moves up by dy / 400 (x 0.1 when fine), kept to 0..1 (NaN as 0).
float dragStepValue(float value, int32_t dy, bool fine);
