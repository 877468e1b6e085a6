// Typed text and the host's click query: what a value field's text sets, and which parameter a mouse-down
// names to the host.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/TypedText.h"
#include "ui/views/EQGraph.h"
#include "ui/views/PhaseGraph.h"

namespace {

bool isNoteLetter(char c) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower >= 'a' && lower <= 'g';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits at p into `out`, p moved past them; false when there are none or they overflow.
bool readDigits(const char*& p, int32_t& out) {
  if (!isDigit(*p)) return false;
  int64_t n = 0;
  for (; isDigit(*p); ++p) {
    n = n * 10 + (*p - '0');
    if (n > std::numeric_limits<int32_t>::max()) return false;
  }
  out = static_cast<int32_t>(n);
  return true;
}

// Copies at most kTypedTextLimit characters of a text.
void copyLimited(const char* text, char (&out)[kTypedTextLimit + 1]) {
  std::size_t n = 0;
  while (n < kTypedTextLimit && text[n] != '\0') ++n;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// A value in units for the effect's tapers, which clamp it to the parameter's range; beyond a float's
// range it stays at the float's largest magnitude.
float unitValue(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(v > kMax ? kMax : v < -kMax ? -kMax : v);
}

}  // namespace

bool noteNameFrequency(const char* text, double& hz) {
  if (text == nullptr) return false;
  // Semitones above A of the letters a..g.
  static constexpr int32_t kSemitones[7] = {0, 2, 3, 5, 7, 8, 10};
  const char* p = text;
  while (*p != '\0' && !isNoteLetter(*p)) ++p;
  if (*p == '\0') return false;
  const int32_t letter = std::tolower(static_cast<unsigned char>(*p)) - 'a';
  ++p;
  int32_t sharp = 0;
  if (*p == '#') {
    sharp = 1;
    ++p;
  }
  if (*p == '\0') return false;
  const bool lowOctave = *p == '-';
  if (lowOctave) ++p;
  int32_t octave = 0;
  if (!readDigits(p, octave)) return false;
  int32_t cents = 0;
  if (*p == '-' || *p == '+') {
    const bool flat = *p == '-';
    ++p;
    if (isDigit(*p) && !readDigits(p, cents)) return false;
    if (flat) cents = -cents;
  }
  // The letters c..g belong to the octave that begins at the C below.
  const int64_t o = (lowOctave ? -int64_t{octave} : int64_t{octave}) - (letter >= 2 ? 1 : 0);
  hz = 440.0 * std::pow(2.0, (kSemitones[letter] + sharp) / 12.0 + cents / 1200.0 + double(o - 4));
  return true;
}

bool typedNumber(const char* text, double& value) {
  if (text == nullptr) return false;
  char buffer[kTypedTextLimit + 1];
  copyLimited(text, buffer);
  double multiplier = 1.0;
  if (char* k = std::strchr(buffer, 'k')) {
    *k = '.';
    multiplier = 1000.0;
  }
  const double x = std::atof(buffer) * multiplier;
  if (std::isnan(x) || (x == 0.0 && std::strchr(buffer, '0') == nullptr)) return false;
  value = x;
  return true;
}

double typedLevel(const char* text) {
  if (text == nullptr) return 1.0;
  const double x = std::atof(text);
  if (x != 0.0 && std::fpclassify(x) != FP_NORMAL) return 0.0;
  return std::pow(10.0, x * 0.05);
}

void PlugEd::setParameterText(int32_t index, const char* text, bool asNote) {
  if (text == nullptr) return;
  if (index == kGUIInstanceName) {
    // Renaming tells every instance once.
    char name[kTypedTextLimit + 1];
    copyLimited(text, name);
    plug_.setInstanceName(name);
    return;
  }
  if (index < 0 || index >= kNumParams) return;
  if (index >= kFirstChannelParam && index < kFirstBandParam &&
      (index - kFirstChannelParam) % kParamsPerChannel == kChannelLevel) {
    plug_.setParameterAutomated(index, plug_.valueToNormalised(index, unitValue(typedLevel(text))));
    return;
  }
  if (asNote) {
    double hz = 0.0;
    if (noteNameFrequency(text, hz))
      plug_.setParameterAutomated(index, plug_.valueToNormalised(index, unitValue(hz)));
    return;
  }
  double x = 0.0;
  if (typedNumber(text, x))
    plug_.setParameterAutomated(index, plug_.valueToNormalised(index, unitValue(x)));
  else
    plug_.setParameterAutomated(index, plug_.getParameterDefault(index));
}

void PlugEd::getTagAt(int32_t x, int32_t y, int32_t& tag) {
  VGEditor::getTagAt(x, y, tag);
  // A graph names the band parameter under the mouse (or none) in place of its own tag.
  if (tag == kGUIEQGraph && eqGraph != nullptr)
    tag = eqGraph->getPanelParameterAt(x, y);
  else if (tag == kGUIPhaseGraph && phaseGraph != nullptr)
    tag = phaseGraph->getHoveredParameter();
}
