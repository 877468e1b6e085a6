/*
 * Turns text into a tree of nodes and a tree back into text, and builds, links, searches and frees
 * such trees. Reading moves one cursor forward through the text and calls itself for nested
 * values; each node hangs on its parent before it is filled, so freeing the root cleans up after a
 * failure at any depth. Printing sends the same output twice, first to a counter and then to a
 * buffer of the counted size. Children form a doubly linked list with no tail pointer kept in the
 * parent, so appending from outside walks the list, while the reader and the array builders carry
 * the tail themselves.
 */
#include "core/JSONValue.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

void* jsonAllocate(std::size_t size) { return std::malloc(size); }

void jsonRelease(void* block) { std::free(block); }

namespace {

// Zeroed memory is already a complete node: type 0 is kJSONFalse and every pointer is null, so a
// node can be passed to jsonFree at any point while it is being filled.
JSONValue* newNode() {
  auto* node = static_cast<JSONValue*>(jsonAllocate(sizeof(JSONValue)));
  if (node) std::memset(node, 0, sizeof(JSONValue));
  return node;
}

// Truncation toward zero without the undefined conversion of values an int cannot hold.
std::int32_t truncatedInt(double value) {
  // Both bounds lie one outside the int range and are excluded, because truncation brings the
  // values between back in: -2147483648.9 becomes -2147483648. NaN fails both comparisons and gets
  // INT32_MIN, as 3e9 does.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
  return INT32_MIN;
}

void setNumber(JSONValue* node, double value) {
  node->type = kJSONNumber;
  node->valueDouble = value;
  node->valueInt = truncatedInt(value);
}

// Appends after `last` (the parent's last child so far, null while it has none) in constant time.
void linkAfter(JSONValue* parent, JSONValue*& last, JSONValue* item) {
  if (last) {
    jsonLinkItems(last, item);
  } else {
    parent->child = item;
  }
  last = item;
}

// An array of count items made by `make`; null (and nothing left) when one cannot be made.
template <class Make>
JSONValue* newArrayOf(int count, Make make) {
  JSONValue* array = jsonNewArray();
  JSONValue* last = nullptr;
  // A failed jsonNewArray skips the loop and returns null; a count of zero or less gives an empty
  // array.
  for (int i = 0; array && i < count; ++i) {
    JSONValue* item = make(i);
    if (!item) {
      jsonFree(array);
      return nullptr;
    }
    linkAfter(array, last, item);
  }
  return array;
}

// ---------------------------------------------------------------- reading

class Reader {
 public:
  Reader(const char* text, std::size_t length) : pos_(text), end_(text + length) {
    // A NUL ends the text as it would a C string, so both entry points read the same value.
    if (const void* nul = std::memchr(text, '\0', length)) end_ = static_cast<const char*>(nul);
  }

  bool readRoot(JSONValue* root) {
    skipWhitespace();
    return readValue(root, 0);
  }

 private:
  const char* pos_;
  const char* end_;

  bool atEnd() const { return pos_ >= end_; }
  // The NUL given at the end matches none of the bytes the callers look for, so running out of
  // text takes their ordinary failure path.
  char peek() const { return atEnd() ? '\0' : *pos_; }

  void skipWhitespace() {
    while (pos_ < end_ && static_cast<unsigned char>(*pos_) <= 32) ++pos_;
  }

  bool startsWith(const char* word) const {
    std::size_t n = std::strlen(word);
    // The length is compared first, so memcmp never reads beyond end_.
    return static_cast<std::size_t>(end_ - pos_) >= n && std::memcmp(pos_, word, n) == 0;
  }

  bool readValue(JSONValue* node, int depth) {
    // The three words are matched as prefixes and the byte after them is left to the caller:
    // "nullx" reads as null at the root, but inside an array the x is neither a comma nor the
    // closing bracket and the read fails.
    if (startsWith("null")) {
      node->type = kJSONNull;
      pos_ += 4;
      return true;
    }
    if (startsWith("false")) {
      node->type = kJSONFalse;
      pos_ += 5;
      return true;
    }
    if (startsWith("true")) {
      node->type = kJSONTrue;
      node->valueInt = 1;
      pos_ += 4;
      return true;
    }
    char c = peek();
    if (c == '"') return readString(node);
    if (c == '-' || (c >= '0' && c <= '9')) return readNumber(node);
    // A container gets its own depth, one more than that of the value's surroundings. The
    // outermost is at 1, so 512 nested containers are accepted and the 513th is refused.
    if (c == '[') return readArray(node, depth + 1);
    if (c == '{') return readObject(node, depth + 1);
    return false;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four characters after "\u", never past `limit`; -1 when they are not four hex digits.
  static int readHex4(const char*& p, const char* limit) {
    // Moves p over up to four characters even when some are not hex digits, so a malformed escape
    // is swallowed whole: "12G4" is consumed and answers -1, "0041" answers 65.
    int value = 0;
    bool valid = true;
    for (int i = 0; i < 4 && p < limit; ++i) {
      int digit = hexDigit(*p++);
      valid = valid && digit >= 0;
      value = value * 16 + (digit >= 0 ? digit : 0);
      if (i == 3) return valid ? value : -1;
    }
    return -1;
  }

  // Writes one to four bytes and returns the position after them. For 0x20AC the three-byte branch
  // gives E2 82 AC. The escape is always longer than its result: six characters become at most
  // three bytes, a surrogate pair of twelve becomes four.
  static char* writeUtf8(char* out, unsigned codePoint) {
    if (codePoint < 0x80) {
      *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
      *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
  }

  // A Unicode escape starting after "\u"; writes what it stands for (possibly nothing).
  static char* decodeUnicodeEscape(const char*& p, const char* limit, char* out) {
    int first = readHex4(p, limit);
    // Malformed digits, a zero and a low surrogate without its high one write nothing. A zero must
    // not be written, since it would end the stored text early.
    if (first <= 0 || (first >= 0xDC00 && first <= 0xDFFF)) return out;
    unsigned codePoint = static_cast<unsigned>(first);
    if (first >= 0xD800 && first <= 0xDBFF) {
      // Without a second escape the high surrogate is dropped and p stays where it is, so the
      // characters that follow are decoded as usual.
      if (limit - p < 2 || p[0] != '\\' || p[1] != 'u') return out;
      p += 2;
      int second = readHex4(p, limit);
      if (second < 0xDC00 || second > 0xDFFF) return out;
      // Each surrogate carries ten bits. For D83D DE00: 0x3D shifted by ten is 0xF400, plus
      // 0x10000 is 0x1F400, plus 0x200 is 0x1F600.
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<unsigned>(second) - 0xDC00);
    }
    return writeUtf8(out, codePoint);
  }

  // Stores the string's text in node->valueString. An unterminated string runs to the end of the text.
  bool readString(JSONValue* node) {
    // readObject calls this without looking first, so a member name that does not start with a
    // quote is refused here, as is the closing brace after a trailing comma.
    if (peek() != '"') return false;
    const char* start = ++pos_;
    // The scan steps over a backslash together with the byte after it, so an escaped quote does
    // not end the string. A backslash that is the last byte of the text counts as one, which keeps
    // p from passing end_.
    const char* p = start;
    while (p < end_ && *p != '"') p += (*p == '\\' && end_ - p >= 2) ? 2 : 1;
    const char* contentEnd = p;
    pos_ = p < end_ ? p + 1 : p;

    // No escape lengthens the text, so the raw length bounds the decoded one.
    char* text = static_cast<char*>(jsonAllocate(static_cast<std::size_t>(contentEnd - start) + 1));
    if (!text) return false;
    char* out = text;
    for (p = start; p < contentEnd;) {
      if (*p != '\\') {
        *out++ = *p++;
        continue;
      }
      // A backslash with nothing after it, possible only in an unterminated string, is dropped.
      if (++p >= contentEnd) break;
      char c = *p++;
      switch (c) {
        case 'b':
          *out++ = '\b';
          break;
        case 'f':
          *out++ = '\f';
          break;
        case 'n':
          *out++ = '\n';
          break;
        case 'r':
          *out++ = '\r';
          break;
        case 't':
          *out++ = '\t';
          break;
        case 'u':
          // The limit is the end of this string's content, so an escape cut short cannot take its
          // digits from beyond the closing quote.
          out = decodeUnicodeEscape(p, contentEnd, out);
          break;
        // Any other escaped byte stands for itself, which covers the quote, the backslash and the
        // slash.
        default:
          *out++ = c;
          break;
      }
    }
    *out = '\0';
    node->valueString = text;
    node->type = kJSONString;
    return true;
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // Scans the lenient number forms (optional minus, one skipped leading 0, digits, a point only when a digit
  // follows it, an exponent whose digits may be missing) and converts the scanned text with correct rounding.
  bool readNumber(JSONValue* node) {
    bool negative = false;
    if (peek() == '-') {
      negative = true;
      ++pos_;
    }
    // The sign stays out of the scanned text and is applied at the end, so "-0" keeps its sign
    // although no digits are converted.
    const char* numberStart = pos_;
    // Decimal position of the leading significant digit, to tell an underflow from an overflow.
    long leadingPosition = 0;
    // Together with leadingPosition this places the first non-zero digit: 12.5 gives 2 (0.125
    // times ten squared), 0.001 gives -2.
    bool seenSignificant = false;
    // Only one zero is skipped, and the digits after it must start with 1 to 9. "007" therefore
    // reads as 0 and leaves "07" unread, which fails inside an array or object.
    if (peek() == '0') ++pos_;
    if (pos_ < end_ && *pos_ >= '1' && *pos_ <= '9') {
      seenSignificant = true;
      while (pos_ < end_ && isDigit(*pos_)) {
        ++pos_;
        ++leadingPosition;
      }
    }
    // In "5." the point stays unread, and whatever reads on after the number decides about it.
    if (pos_ + 1 < end_ && *pos_ == '.' && isDigit(pos_[1])) {
      ++pos_;
      while (pos_ < end_ && isDigit(*pos_)) {
        if (!seenSignificant && *pos_ == '0') --leadingPosition;
        if (*pos_ != '0') seenSignificant = true;
        ++pos_;
      }
    }
    long exponent = 0;
    if (pos_ < end_ && (*pos_ == 'e' || *pos_ == 'E')) {
      ++pos_;
      bool negativeExponent = false;
      if (pos_ < end_ && (*pos_ == '+' || *pos_ == '-')) negativeExponent = *pos_++ == '-';
      while (pos_ < end_ && isDigit(*pos_)) {
        // The exponent stops growing at nine digits, at most 999999999, which fits a 32-bit long;
        // the remaining digits are still consumed.
        if (exponent < 100000000) exponent = exponent * 10 + (*pos_ - '0');
        ++pos_;
      }
      if (negativeExponent) exponent = -exponent;
    }

    double value = 0.0;
    // Without a significant digit the value is zero (with its sign), whatever the exponent says.
    if (seenSignificant) {
      // When the exponent digits are missing, as in "1e+", from_chars converts the 1 and stops
      // there, while pos_ has already passed the rest.
      auto result = std::from_chars(numberStart, pos_, value, std::chars_format::general);
      // 1e400 gives 1 + 400 = 401 and fails the read; 1e-400 gives 1 - 400 = -399 and reads as
      // zero.
      if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero, as it always has; too large has no finite value and is refused.
        if (leadingPosition + exponent > 0) return false;
        value = 0.0;
      } else if (result.ec != std::errc()) {
        return false;
      }
    }
    if (!std::isfinite(value)) return false;
    setNumber(node, negative ? -value : value);
    return true;
  }

  // The children of an array or object: after the opening byte, none or items separated by commas, then
  // the closing byte.
  template <class ReadItem>
  bool readChildren(JSONValue* node, int depth, std::int32_t kind, char close, ReadItem readItem) {
    if (depth > kJSONMaxDepth) return false;
    node->type = kind;
    ++pos_;
    skipWhitespace();
    // The only place where the closing byte may stand instead of an item; after a comma an item
    // has to follow, so "[1,]" is refused.
    if (peek() == close) {
      ++pos_;
      return true;
    }
    JSONValue* last = nullptr;
    for (;;) {
      JSONValue* item = newNode();
      if (!item) return false;
      // Linked before it is read, so a failure leaves nothing the root's jsonFree does not reach.
      linkAfter(node, last, item);
      skipWhitespace();
      if (!readItem(item)) return false;
      skipWhitespace();
      if (peek() != ',') break;
      ++pos_;
    }
    // At the end of the text peek gives NUL, so an unclosed container fails here.
    if (peek() != close) return false;
    ++pos_;
    return true;
  }

  bool readArray(JSONValue* node, int depth) {
    return readChildren(node, depth, kJSONArray, ']',
                        [&](JSONValue* item) { return readValue(item, depth); });
  }

  bool readObject(JSONValue* node, int depth) {
    return readChildren(node, depth, kJSONObject, '}', [&](JSONValue* member) {
      if (!readString(member)) return false;
      // readString leaves the member name in valueString. The pointer moves to name and the field
      // is cleared, so that the value can store a text of its own and jsonFree does not release
      // the same block twice.
      member->name = member->valueString;
      member->valueString = nullptr;
      member->type = kJSONFalse;
      skipWhitespace();
      if (peek() != ':') return false;
      ++pos_;
      skipWhitespace();
      return readValue(member, depth);
    });
  }
};

// ---------------------------------------------------------------- printing

// Printing runs twice over the tree: once to measure, once to write into the one buffer of that size.
class Measure {
 public:
  void put(char) { ++size_; }
  void put(const char*, std::size_t n) { size_ += n; }
  void tabs(int n) {
    if (n > 0) size_ += static_cast<std::size_t>(n);
  }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Writes without any bounds check. Its methods must produce exactly the bytes that Measure counts
// for the same calls, so a change to one class needs the same change in the other.
class Write {
 public:
  explicit Write(char* out) : out_(out) {}
  void put(char c) { *out_++ = c; }
  void put(const char* s, std::size_t n) {
    std::memcpy(out_, s, n);
    out_ += n;
  }
  void tabs(int n) {
    for (int i = 0; i < n; ++i) *out_++ = '\t';
  }
  char* end() const { return out_; }

 private:
  char* out_;
};

constexpr std::size_t kNumberBufferSize = 400;  // the longest integral double in fixed form, and a margin

// The whole text must be consumed, and the result must equal the value exactly, not nearly.
bool readsBackAs(const char* text, std::size_t length, double value) {
  double back = 0.0;
  auto result = std::from_chars(text, text + length, back);
  return result.ec == std::errc() && result.ptr == text + length && back == value;
}

// Integers as integers, the long-standing fixed and exponent forms where they read back to the same value,
// otherwise the shortest text that does. Independent of the locale. Non-finite values have no number text
// the reader accepts and print as null.
std::size_t formatNumber(double value, char* buffer) {
  char* const end = buffer + kNumberBufferSize;
  if (!std::isfinite(value)) {
    std::memcpy(buffer, "null", 4);
    return 4;
  }
  std::to_chars_result result;
  // Whole numbers in the int range print without a point. Negative zero passes this test too and
  // prints as 0.
  if (value >= -2147483648.0 && value <= 2147483647.0 && std::floor(value) == value) {
    result = std::to_chars(buffer, end, static_cast<std::int32_t>(value));
    return static_cast<std::size_t>(result.ptr - buffer);
  }
  // Larger whole numbers print all their digits without an exponent, so 1e20 becomes a 1 and
  // twenty zeros.
  if (std::floor(value) == value) {
    result = std::to_chars(buffer, end, value, std::chars_format::fixed, 0);
    return static_cast<std::size_t>(result.ptr - buffer);
  }
  // Six decimals are tried first: 0.5 prints as 0.500000 and 2.5e-7 as 2.500000e-07. One third
  // would print as 0.333333, which reads back as another value, so it falls through to the
  // shortest exact text, 0.3333333333333333.
  double magnitude = std::fabs(value);
  if (magnitude < 1e-6 || magnitude > 1e9)
    result = std::to_chars(buffer, end, value, std::chars_format::scientific, 6);
  else
    result = std::to_chars(buffer, end, value, std::chars_format::fixed, 6);
  std::size_t length = static_cast<std::size_t>(result.ptr - buffer);
  if (readsBackAs(buffer, length, value)) return length;
  result = std::to_chars(buffer, end, value);
  return static_cast<std::size_t>(result.ptr - buffer);
}

// Bytes are taken as unsigned, so those of 128 and above do not fall under the control-character
// test and UTF-8 text passes through unchanged.
template <class Sink>
void emitString(const char* text, Sink& sink) {
  sink.put('"');
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    switch (c) {
      case '"':
        sink.put("\\\"", 2);
        break;
      case '\\':
        sink.put("\\\\", 2);
        break;
      case '\b':
        sink.put("\\b", 2);
        break;
      case '\f':
        sink.put("\\f", 2);
        break;
      case '\n':
        sink.put("\\n", 2);
        break;
      case '\r':
        sink.put("\\r", 2);
        break;
      case '\t':
        sink.put("\\t", 2);
        break;
      default:
        if (c < 32) {
          static const char kHex[] = "0123456789abcdef";
          const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          sink.put(escape, 6);
        } else {
          sink.put(static_cast<char>(c));
        }
    }
  }
  sink.put('"');
}

template <class Sink>
void emitNameOrValueString(const char* text, Sink& sink) {
  if (text) emitString(text, sink);
}

// Prints the node and what is below it, not its siblings. The depth only sets the number of tabs.
// An unknown kind stops the whole print through the chain of false results.
template <class Sink>
bool emit(const JSONValue* node, int depth, bool formatted, Sink& sink) {
  // The mask removes the reference mark, so a reference prints like the node it was made from.
  switch (node->type & 0xff) {
    case kJSONFalse:
      sink.put("false", 5);
      return true;
    case kJSONTrue:
      sink.put("true", 4);
      return true;
    case kJSONNull:
      sink.put("null", 4);
      return true;
    case kJSONNumber: {
      char buffer[kNumberBufferSize];
      sink.put(buffer, formatNumber(node->valueDouble, buffer));
      return true;
    }
    case kJSONString:
      // A string node without text prints as the empty text, as the string printer does for null.
      emitNameOrValueString(node->valueString, sink);
      return true;
    case kJSONArray:
      sink.put('[');
      for (const JSONValue* item = node->child; item; item = item->next) {
        if (!emit(item, depth + 1, formatted, sink)) return false;
        if (item->next) {
          if (formatted)
            sink.put(", ", 2);
          else
            sink.put(',');
        }
      }
      sink.put(']');
      return true;
    // Formatted, an object with member a of value 1 at depth 0 prints as a brace and line break, a
    // tab, "a", a colon, a tab, 1, a line break and the closing brace. Members sit one tab deeper
    // than the brace that closes them; arrays stay on one line.
    case kJSONObject:
      sink.put('{');
      if (formatted) sink.put('\n');
      for (const JSONValue* member = node->child; member; member = member->next) {
        if (formatted) sink.tabs(depth + 1);
        emitNameOrValueString(member->name, sink);
        sink.put(':');
        if (formatted) sink.put('\t');
        if (!emit(member, depth + 1, formatted, sink)) return false;
        if (member->next) sink.put(',');
        if (formatted) sink.put('\n');
      }
      if (formatted) sink.tabs(depth);
      sink.put('}');
      return true;
    default:
      return false;
  }
}

// The producer must send the same output both times, so the tree must not change between the
// passes. The second result needs no test, as the first pass has already met every node.
template <class Producer>
char* printWith(Producer produce) {
  Measure measure;
  if (!produce(measure)) return nullptr;
  char* text = static_cast<char*>(jsonAllocate(measure.size() + 1));
  if (!text) return nullptr;
  Write write(text);
  produce(write);
  *write.end() = '\0';
  return text;
}

// Walks to the last child, so each append costs time in proportion to the children present. An
// item that still has later siblings brings them along.
void appendChild(JSONValue* container, JSONValue* item) {
  if (!container->child) {
    container->child = item;
    return;
  }
  JSONValue* last = container->child;
  while (last->next) last = last->next;
  jsonLinkItems(last, item);
}

// The first match in list order wins when names repeat. A member without a name does not match a
// name that is given.
JSONValue* findMember(const JSONValue* object, const char* name) {
  if (!object) return nullptr;
  JSONValue* member = object->child;
  while (member && jsonCompareNoCase(member->name, name) != 0) member = member->next;
  return member;
}

// The item must be a child of this parent. Its own links are cleared because jsonFree also
// releases later siblings: a detached item still pointing at its successor would take the rest of
// the list with it.
JSONValue* unlink(JSONValue* parent, JSONValue* item) {
  if (!item) return nullptr;
  if (item->prev) item->prev->next = item->next;
  if (item->next) item->next->prev = item->prev;
  if (parent->child == item) parent->child = item->next;
  item->prev = item->next = nullptr;
  return item;
}

}  // namespace

JSONValue* jsonParse(const char* text) { return text ? jsonParse(text, std::strlen(text)) : nullptr; }

JSONValue* jsonParse(const char* text, std::size_t length) {
  if (!text) return nullptr;
  JSONValue* root = newNode();
  if (!root) return nullptr;
  Reader reader(text, length);
  if (!reader.readRoot(root)) {
    jsonFree(root);
    return nullptr;
  }
  return root;
}

char* jsonPrint(const JSONValue* node, int depth, bool formatted) {
  if (!node) return nullptr;
  return printWith([&](auto& sink) { return emit(node, depth, formatted, sink); });
}

char* jsonPrintCompact(const JSONValue* node) { return jsonPrint(node, 0, false); }

char* jsonPrintFormatted(const JSONValue* node) { return jsonPrint(node, 0, true); }

char* jsonPrintString(const char* text) {
  return printWith([&](auto& sink) {
    emitNameOrValueString(text, sink);
    return true;
  });
}

char* jsonPrintNodeString(const JSONValue* node) {
  return jsonPrintString(node ? node->valueString : nullptr);
}

// Siblings are handled by the loop and only children by recursion, so a long array does not deepen
// the stack. The next pointer is read before the node that holds it is released.
void jsonFree(JSONValue* node) {
  while (node) {
    JSONValue* next = node->next;
    // A reference leaves the shared children and text to their owner, but its name is its own copy
    // and is released below.
    if (!(node->type & kJSONIsReference)) {
      jsonFree(node->child);
      jsonRelease(node->valueString);
    }
    jsonRelease(node->name);
    jsonRelease(node);
    node = next;
  }
}

JSONValue* jsonNewFalse() { return newNode(); }

JSONValue* jsonNewBool(int value) {
  JSONValue* node = newNode();
  // Only the type tells true from false here; valueInt stays 0, whereas the reader sets it to 1
  // for a parsed true.
  if (node) node->type = value ? kJSONTrue : kJSONFalse;
  return node;
}

JSONValue* jsonNewNumber(double value) {
  JSONValue* node = newNode();
  if (node) setNumber(node, value);
  return node;
}

JSONValue* jsonNewString(const char* text) {
  JSONValue* node = newNode();
  if (!node) return nullptr;
  node->type = kJSONString;
  // A null text is stored as an empty one, so a string node built here always has a text; if the
  // copy fails, the node is given back as well.
  node->valueString = jsonCopyString(text ? text : "");
  if (!node->valueString) {
    jsonRelease(node);
    return nullptr;
  }
  return node;
}

JSONValue* jsonNewArray() {
  JSONValue* node = newNode();
  if (node) node->type = kJSONArray;
  return node;
}

JSONValue* jsonNewObject() {
  JSONValue* node = newNode();
  if (node) node->type = kJSONObject;
  return node;
}

JSONValue* jsonNewStringArray(const char* const* texts, int count) {
  return newArrayOf(count, [texts](int i) { return jsonNewString(texts[i]); });
}

JSONValue* jsonNewIntArray(const std::int32_t* values, int count) {
  return newArrayOf(count, [values](int i) { return jsonNewNumber(values[i]); });
}

// Copies the pointers as they are at this moment, so the original's children and text must outlive
// the reference. The name and sibling links stay null, which lets the reference be added to
// another container without disturbing the list the original is in.
JSONValue* jsonNewReference(const JSONValue* node) {
  if (!node) return nullptr;
  JSONValue* reference = newNode();
  if (!reference) return nullptr;
  reference->type = node->type | kJSONIsReference;
  reference->valueString = node->valueString;
  reference->valueInt = node->valueInt;
  reference->valueDouble = node->valueDouble;
  reference->child = node->child;
  return reference;
}

char* jsonCopyString(const char* text) {
  if (!text) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(jsonAllocate(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

// The container takes over the item, and freeing the container frees it. With either one null
// nothing happens, and the item stays with the caller.
void jsonAddItem(JSONValue* container, JSONValue* item) {
  if (container && item) appendChild(container, item);
}

void jsonAddMember(JSONValue* object, const char* name, JSONValue* item) {
  if (!object || !item) return;
  // An item that is added again under another name gives up its old one. The new name is copied,
  // so the caller keeps its own text.
  jsonRelease(item->name);
  item->name = jsonCopyString(name);
  appendChild(object, item);
}

// For a null node, or when memory runs out, jsonNewReference gives null and jsonAddMember then
// adds nothing.
void jsonAddMemberReference(JSONValue* object, const char* name, const JSONValue* node) {
  jsonAddMember(object, name, jsonNewReference(node));
}

// Both nodes must exist. Only the link between the two is set: a former successor of previous is
// not carried over, and item keeps its own next.
void jsonLinkItems(JSONValue* previous, JSONValue* item) {
  previous->next = item;
  item->prev = previous;
}

// Counts by walking the list, so a loop that asks again at each step costs quadratic time. It
// counts the members of an object as well, and gives 0 for null.
int jsonArraySize(const JSONValue* node) {
  int size = 0;
  for (const JSONValue* item = node ? node->child : nullptr; item; item = item->next) ++size;
  return size;
}

JSONValue* jsonGetArrayItem(const JSONValue* node, int index) {
  JSONValue* item = node ? node->child : nullptr;
  while (item && index-- > 0) item = item->next;
  return item;
}

JSONValue* jsonGetMember(const JSONValue* object, const char* name) { return findMember(object, name); }

// The caller owns the detached item and releases it with jsonFree. An index of 0 or less detaches
// the first child.
JSONValue* jsonDetachItem(JSONValue* node, int index) {
  return node ? unlink(node, jsonGetArrayItem(node, index)) : nullptr;
}

// The detached member keeps its name and belongs to the caller.
JSONValue* jsonDetachMember(JSONValue* object, const char* name) {
  return object ? unlink(object, findMember(object, name)) : nullptr;
}

// Removes only the first of several equal names. Without a match, jsonFree receives null and does
// nothing.
void jsonDeleteMember(JSONValue* object, const char* name) { jsonFree(jsonDetachMember(object, name)); }

int jsonCompareNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : 1;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  // Testing only the end of a is enough, since a shorter b brings a zero that differs from any
  // byte of a still to come. "ab" against "abc" ends at 0 minus 'c', which is -99.
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && lower(*x) == lower(*y)) ++x, ++y;
  return lower(*x) - lower(*y);
}
