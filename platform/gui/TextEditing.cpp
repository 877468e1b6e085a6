/*
 * Edits UTF-8 text by whole characters while storing plain bytes. Keys enter through `applyKey`,
 * which hands them to the caret moves, the erasers or `insert`; the erasers reuse the caret moves
 * to find how many bytes a character takes. Each of these answers whether anything changed. The
 * caret stays on a character boundary because each move skips continuation bytes and each
 * insertion adds a complete sequence.
 */
#include "platform/gui/TextEditing.h"

#include <cstring>

namespace VSTGUI {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes, which count as characters).
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string cutText(const char* text, std::size_t limit) {
  if (text == nullptr) return std::string();
  const std::size_t length = std::strlen(text);
  if (length <= limit) return std::string(text, length);
  std::size_t cut = limit;
  // Back up to the start of the character the limit falls in, unless that character ends at the limit.
  std::size_t start = cut;
  while (start > 0 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
  // With "ab€" (5 bytes) and a limit of 3, the limit falls inside the euro sign, which starts at 2
  // and would end at 5, so the cut moves back to 2. A run of stray continuation bytes does not
  // reach past the limit and is cut there.
  if (start + sequenceLength(static_cast<unsigned char>(text[start])) > cut) cut = start;
  return std::string(text, cut);
}

bool TextEditBuffer::insert(int32_t cp) {
  // Refusing surrogates and values beyond U+10FFFF leaves only code points that have a valid UTF-8
  // form of one to four bytes.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  char bytes[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    bytes[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
    bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  // The limit counts bytes, so a text of 254 bytes still takes "a" but refuses "é".
  if (text_.size() + n > kMaxTextLength) return false;
  text_.insert(caret_, bytes, n);
  caret_ += n;
  return true;
}

bool TextEditBuffer::left() {
  if (caret_ == 0) return false;
  do --caret_;
  while (caret_ > 0 && isContinuation(static_cast<unsigned char>(text_[caret_])));
  return true;
}

bool TextEditBuffer::right() {
  if (caret_ >= text_.size()) return false;
  do ++caret_;
  while (caret_ < text_.size() && isContinuation(static_cast<unsigned char>(text_[caret_])));
  return true;
}

bool TextEditBuffer::eraseBefore() {
  const std::size_t to = caret_;
  // `left` has already moved the caret to the start of the character, so the bytes between it and
  // the old position are the ones to remove.
  if (!left()) return false;
  text_.erase(caret_, to - caret_);
  return true;
}

bool TextEditBuffer::eraseAfter() {
  const std::size_t from = caret_;
  if (!right()) return false;
  text_.erase(from, caret_ - from);
  // `right` was used only to measure the character; the caret goes back to where it was.
  caret_ = from;
  return true;
}

bool TextEditBuffer::home() {
  if (caret_ == 0) return false;
  caret_ = 0;
  return true;
}

bool TextEditBuffer::end() {
  if (caret_ == text_.size()) return false;
  caret_ = text_.size();
  return true;
}

bool TextEditBuffer::applyKey(const CKeyCode& key) {
  switch (key.virt) {
    case kVKeyBack:
      return eraseBefore();
    case kVKeyDelete:
      return eraseAfter();
    case kVKeyLeft:
      return left();
    case kVKeyRight:
      return right();
    case kVKeyHome:
      return home();
    case kVKeyEnd:
      return end();
    case kVKeySpace:
      return insert(' ');
    case kVKeyNone:
      // Control and command chords are shortcuts, never text.
      if (key.modifier & (kKeyModifierControl | kKeyModifierCommand)) return false;
      // A key without a character carries a value below 0x20 at most, which `insert` refuses, so
      // nothing changes.
      return insert(key.character);
    default:
      return false;
  }
}

}  // namespace VSTGUI
