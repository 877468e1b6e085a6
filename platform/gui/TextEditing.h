#pragma once
// The text arithmetic of the kit's text fields and menus, apart from any view: cutting UTF-8 texts to the
// kit's length limit and the editing state of an open field (caret, insertion, deletion). Pure; any thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gui/GuiTypes.h"

namespace VSTGUI {

// Texts of fields, labels and menu titles hold at most this many bytes (plus the terminating NUL of the
// buffers callers copy them into).
inline constexpr std::size_t kMaxTextLength = 255;

// The longest start of `text` (null reads as empty) that fits in `limit` bytes without splitting a
// UTF-8 sequence.
std::string cutText(const char* text, std::size_t limit = kMaxTextLength);

// The state of a field while it is being typed into. The caret is a byte offset that always sits on a
// character boundary.
class TextEditBuffer {
 public:
  TextEditBuffer() = default;
  explicit TextEditBuffer(const char* text) : text_(cutText(text)), caret_(text_.size()) {}

  const std::string& text() const { return text_; }
  std::size_t caret() const { return caret_; }

  // Inserts one character (a Unicode code point) at the caret; characters below 0x20, DEL, surrogates,
  // code points beyond U+10FFFF and characters that would pass the length limit are refused (false).
  bool insert(int32_t codepoint);
  // Removes the character before (Backspace) or after (Delete) the caret; false when there is none.
  bool eraseBefore();
  bool eraseAfter();
  // Caret moves by one character or to either end; false when the caret stays.
  bool left();
  bool right();
  bool home();
  bool end();

  // Applies an editing key (characters, Backspace, Delete, Left, Right, Home, End); false for any other
  // key and for a key that changed nothing.
  bool applyKey(const CKeyCode& key);

 private:
  std::string text_;
  std::size_t caret_ = 0;
};

}  // namespace VSTGUI
