#include "ui/framework/LayoutAttributes.h"

#include <strings.h>

#include <cctype>
#include <cstdint>

namespace {

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Skips what sscanf skips before a number and reads the sign.
const char* skipBlanksAndSign(const char* text, bool& negative) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* layoutAttribute(char* const* list, const char* name) {
  if (list == nullptr || name == nullptr) return nullptr;
  for (int i = 0; list[i] != nullptr; i += 2) {
    const char* value = list[i + 1] != nullptr ? list[i + 1] : "";
    // An unquoted value: this attribute's value is empty and the next attribute (when there is one) is
    // the value text itself, with an empty value of its own.
    const bool paired = isEmpty(value) && list[i + 2] != nullptr && isEmpty(list[i + 3]);
    if (strcasecmp(list[i], name) == 0) return paired ? list[i + 2] : value;
    if (paired) i += 2;
  }
  return nullptr;
}

bool parseLayoutInt(const char* text, int32_t& value) {
  value = 0;
  if (text == nullptr) return false;
  bool negative = false;
  const char* p = skipBlanksAndSign(text, negative);
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // Accumulate towards the negative side, which holds one more value than the positive.
  int64_t magnitude = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > int64_t(INT32_MAX) + 1) return false;
  }
  if (!negative && magnitude > INT32_MAX) return false;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool parseLayoutHex(const char* text, int32_t& value) {
  value = 0;
  if (text == nullptr) return false;
  bool negative = false;
  const char* p = skipBlanksAndSign(text, negative);
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigit(p[2]) >= 0) p += 2;
  if (hexDigit(*p) < 0) return false;
  uint64_t bits = 0;
  for (; hexDigit(*p) >= 0; ++p) {
    bits = bits * 16 + uint64_t(hexDigit(*p));
    if (bits > UINT32_MAX) return false;
  }
  // As "%x" stores it: the unsigned result (negated modulo 2^32 for a minus sign) as a bit pattern.
  const uint32_t word = negative ? uint32_t(0u - uint32_t(bits)) : uint32_t(bits);
  value = static_cast<int32_t>(word);
  return true;
}

int32_t layoutAttributeInt(char* const* list, const char* name) {
  int32_t value = 0;
  parseLayoutInt(layoutAttribute(list, name), value);
  return value;
}

int32_t layoutAttributeHex(char* const* list, const char* name) {
  int32_t value = 0;
  parseLayoutHex(layoutAttribute(list, name), value);
  return value;
}

bool layoutAttributeBool(char* const* list, const char* name) {
  const char* text = layoutAttribute(list, name);
  if (text == nullptr) return false;
  if (strcasecmp(text, "true") == 0) return true;
  if (strcasecmp(text, "false") == 0) return false;
  int32_t value = 0;
  return parseLayoutInt(text, value) && value != 0;
}

std::vector<std::string> splitMenuEntries(const char* text) {
  std::vector<std::string> pieces;
  if (text == nullptr) return pieces;
  constexpr std::size_t kMaxPiece = 255;
  std::string piece;
  for (const char* p = text;; ++p) {
    if (*p == '\0' || (p[0] == '\\' && p[1] == 'n')) {
      pieces.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
      ++p;  // past the "n"
    } else if (piece.size() < kMaxPiece) {
      piece += *p;
    }
  }
  return pieces;
}
