/*
 * Splits display texts into number and unit, works out where each piece is drawn, and turns wheel
 * and drag movements into new values. placeValueText measures its pieces with the caller's font
 * and shortens or drops the unit until the line fits, writing only into the caller's placement. No
 * state is kept between calls.
 */
#include "ui/framework/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/framework/BitmapFont.h"

namespace {

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
// Differs from the set above in taking a blank and refusing the point. For "-12 dB" it covers four
// characters and leaves "dB", where the other set covers three.
bool isEntryNumberChar(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-'; }

// Copies at most `limit` bytes of `text` (stopping at its end) into `out`, terminated.
void copyCut(char* out, const char* text, std::size_t limit) {
  // The buffer must hold limit + 1 bytes and must not overlap the text, as memcpy is used.
  std::size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

void setRun(TextRun& run, const char* text, std::size_t limit, int32_t x, uint32_t colour) {
  copyCut(run.text, text, limit);
  run.x = x;
  run.colour = colour;
}

}  // namespace

std::size_t leadingNumberLength(const char* text) {
  std::size_t n = 0;
  if (text != nullptr)
    while (isNumberChar(text[n])) ++n;
  return n;
}

std::size_t leadingEntryNumberLength(const char* text) {
  std::size_t n = 0;
  if (text != nullptr)
    while (isEntryNumberChar(text[n])) ++n;
  return n;
}

void entryText(const char* shown, bool withoutNumber, bool numberOnly, char* out) {
  if (shown == nullptr) shown = "";
  const char* from = withoutNumber ? shown + leadingEntryNumberLength(shown) : shown;
  // The number is measured after the removal. With both flags "12 dB" first becomes "dB", which
  // has no leading number, so the result is empty.
  copyCut(out, from,
          numberOnly ? std::min(leadingNumberLength(from), kValueTextMaxLength) : kValueTextMaxLength);
}

ValueTextColours valueTextColours(bool inSheet, bool sheetHighlighted, bool tintEnabled, bool active) {
  ValueTextColours c;
  if (inSheet && !sheetHighlighted) {
    c.number = kValueNumberSheetColour;
    c.unit = kValueUnitSheetColour;
  }
  // Comes after the sheet colours so that it wins for the number; the unit keeps its colour.
  if (tintEnabled && !active) c.number = kValueTintColour;
  return c;
}

void placeValueText(const ValueTextInput& in, const BitmapFont& font, ValueTextPlacement& out) {
  out.count = 0;
  out.boxed = false;
  out.y = (in.height - 7) / 2;
  const char* text = in.text != nullptr ? in.text : "";
  const int32_t width = in.width;

  const bool numberModes = in.displayMode == kDisplayNumberUnit || in.displayMode == kDisplayBoxed;
  if (numberModes && !in.asNote) {
    TextRun& number = out.runs[0];
    TextRun& unit = out.runs[1];
    const std::size_t numberLength = std::min(leadingNumberLength(text), kValueTextMaxLength);
    copyCut(number.text, text, numberLength);
    // Starts after the whole number run, even where the number itself was cut. " semitones" is
    // kept as " semito".
    copyCut(unit.text, text + leadingNumberLength(text), kValueUnitMaxLength);
    const int32_t numberWidth = font.getStringWidth(number.text);
    int32_t total = numberWidth + font.getStringWidth(unit.text);
    if (in.displayMode == kDisplayBoxed) {
      out.boxed = true;
      // Strictly less, unlike the mode below, which also accepts an exact fit. Width 60 with a
      // number of 20 and a unit of 12 puts the number at 28 / 2 + 1 = 15 and the unit at 35.
      if (total < width) {
        number.x = (width - total) / 2 + 1;
        number.colour = kValueNumberColour;
        unit.x = number.x + numberWidth;
        unit.colour = in.colours.unit;
        out.count = 2;
      } else {
        number.x = (width - numberWidth) / 2;
        number.colour = kValueNumberColour;
        out.count = 1;
      }
      return;
    }
    if (total > width && unit.text[0] == ' ') {
      // The length taken before the move equals the remaining characters plus the NUL, so the
      // terminator moves along. The regions overlap, hence memmove.
      std::memmove(unit.text, unit.text + 1, std::strlen(unit.text));
      total = numberWidth + font.getStringWidth(unit.text);
    }
    // Tested after the blank is gone, so " kHz" can become "kHz" and then "k". Each cut is
    // followed by a new measurement.
    if (total > width && unit.text[0] == 'k') {
      unit.text[1] = '\0';
      total = numberWidth + font.getStringWidth(unit.text);
    }
    number.colour = in.colours.number;
    if (total > width) {
      number.x = (width - numberWidth) / 2;
      out.count = 1;
    } else {
      number.x = (width - total) / 2;
      unit.x = number.x + numberWidth;
      unit.colour = in.colours.unit;
      out.count = 2;
    }
    return;
  }

  TextRun& run = out.runs[0];
  setRun(run, text,
         in.numberOnly ? std::min(leadingNumberLength(text), kValueTextMaxLength) : kValueTextMaxLength, 0,
         in.textColour);
  std::size_t length = std::strlen(run.text);
  int32_t textWidth = font.getStringWidth(run.text);
  if (in.shortenToFit) {
    // Measured again after each lost character; the length test ends the loop at an empty text
    // even if the width is 0.
    while (textWidth > width && length > 0) {
      run.text[--length] = '\0';
      textWidth = font.getStringWidth(run.text);
    }
  }
  run.x = (width - textWidth) / 2;
  out.count = 1;
}

namespace {

// NaN is tested first because std::clamp would hand it back unchanged.
float unitClamp(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

float wheelStepValue(float value, float distance, float increment, bool fine) {
  // With value 0.5, distance 1 and increment 2 the result is 0.52, or 0.502 when fine.
  const float step = fine ? 0.1f : 1.0f;
  return unitClamp(value + step * distance * increment * 0.01f);
}

float dragStepValue(float value, int32_t dy, bool fine) {
  // dy is subtracted, so a negative dy raises the value: -40 takes 0.5 to 0.6, or to 0.51 when
  // fine.
  return unitClamp(value - float(dy) / 400.0f * (fine ? 0.1f : 1.0f));
}
