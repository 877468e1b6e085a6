#include "ui/framework/XmlReader.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

// One open element while parseXml reads: children are only ever added after the last one, so the tails
// of its chains are kept at hand instead of being walked to each time.
struct XmlOpenElement {
  XmlNode* element = nullptr;
  XmlNode* lastChild = nullptr;                               // end of the `ordered` chain
  XmlNode* lastFirstOfName = nullptr;                         // end of the `sibling` chain
  std::unordered_map<std::string_view, XmlNode*> lastOfName;  // end of each name's `next` chain
  size_t textLength = 0;
};

struct XmlReadingState {
  std::vector<XmlOpenElement> open;
  // Offsets of the line feeds of the text as it was given: reading overwrites some of them (NULs after
  // names, blanks in attribute values) and decoding makes new ones, so error lines are counted here.
  std::vector<size_t> lineEnds;
};

namespace {

// Shared read-only blocks: the empty text and the attribute list of elements without attributes. Nothing
// ever writes through them and freeXml never frees them.
char emptyText[1] = {0};
char emptyFlags[1] = {0};
char* emptyAttributes[2] = {nullptr, emptyFlags};

// Normalisation kinds of declared attributes.
char kindBlank[] = " ";
char kindToken[] = "*";

// The predefined entities. Their replacements are character references, decoded in turn.
char predefinedNames[5][6] = {"lt;", "gt;", "quot;", "apos;", "amp;"};
char predefinedValues[5][6] = {"&#60;", "&#62;", "&#34;", "&#39;", "&#38;"};
constexpr size_t kPredefinedCount = 5;

constexpr const char* kWhitespace = "\t\r\n ";
constexpr const char* kInvalidReference = "invalid character reference";
constexpr const char* kExpansionLimit = "entity expansion limit exceeded";

// Replacement text a document may splice in beyond its own size: enough for any real use of entities,
// far too little for a few declarations that multiply each other.
constexpr size_t kExpansionBase = size_t{1} << 20;
constexpr size_t kExpansionFactor = 16;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char* skipSpace(char* s) { return s + std::strspn(s, kWhitespace); }

void* allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* reallocate(void* block, size_t size) {
  void* p = std::realloc(block, size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

template <typename T>
T* allocateArray(size_t count) {
  return static_cast<T*>(allocate(count * sizeof(T)));
}

template <typename T>
T* reallocateArray(T* block, size_t count) {
  return static_cast<T*>(reallocate(block, count * sizeof(T)));
}

char* duplicateWithSuffix(const char* text, char suffix) {
  const size_t length = std::strlen(text);
  char* copy = allocateArray<char>(length + 2);
  std::memcpy(copy, text, length);
  copy[length] = suffix;
  copy[length + 1] = 0;
  return copy;
}

bool inWorkArea(const XmlDocument* document, const char* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  return document->workStart && address >= reinterpret_cast<uintptr_t>(document->workStart) &&
         address <= reinterpret_cast<uintptr_t>(document->workEnd);
}

void freeOutsideWorkArea(const XmlDocument* document, char* p) {
  if (p && !inWorkArea(document, p)) std::free(p);
}

bool sameName(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

size_t countPointers(char** list) {
  size_t n = 0;
  while (list[n]) ++n;
  return n;
}

size_t encodeUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The entity of the list whose name (with its ';') starts at `text`, or -1. The first match wins, so an
// entity declared twice keeps its first definition and the predefined ones cannot be replaced.
long findEntity(char** entities, const char* text) {
  if (!entities) return -1;
  for (size_t i = 0; entities[i]; i += 2) {
    const size_t n = std::strlen(entities[i]);
    if (std::strncmp(text, entities[i], n) == 0) return static_cast<long>(i);
  }
  return -1;
}

// A character reference at `text` ("&#" already seen at text[-2..-1]). Returns the length of the digits and
// the ';' when it is one, 0 when it is not (no digits, no ';' right after them, or the value 0).
size_t readCharacterReference(const char* text, uint32_t* value, bool* invalid) {
  size_t i = 0;
  unsigned base = 10;
  if (text[0] == 'x') {
    base = 16;
    i = 1;
  }
  const size_t firstDigit = i;
  uint32_t v = 0;
  bool tooLarge = false;
  for (;; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // Saturate instead of wrapping: a long run of digits must not come back round to a valid value.
    if (!tooLarge) {
      v = v * base + digit;
      if (v > 0x10FFFF) tooLarge = true;
    }
  }
  if (i == firstDigit || text[i] != ';' || (!tooLarge && v == 0)) return 0;
  *value = v;
  *invalid = tooLarge || (v >= 0xD800 && v <= 0xDFFF);
  return i + 1;
}

// Appends one attribute (name, empty value) to an array that may still be the shared empty list.
char** appendAttribute(char** attributes, size_t count, char* name) {
  char* flags;
  if (attributes == emptyAttributes) {
    attributes = allocateArray<char*>(4);
    flags = allocateArray<char>(2);
  } else {
    flags = reallocateArray(attributes[2 * count + 1], count + 2);
    attributes = reallocateArray(attributes, 2 * count + 4);
  }
  attributes[2 * count] = name;
  attributes[2 * count + 1] = emptyText;
  attributes[2 * count + 2] = nullptr;
  attributes[2 * count + 3] = flags;
  flags[count] = kXmlAttrInPlace;
  flags[count + 1] = 0;
  return attributes;
}

char** findDefaultList(XmlDocument* document, const char* element) {
  for (size_t i = 0; document->defaultAttributes[i]; ++i) {
    if (std::strcmp(document->defaultAttributes[i][0], element) == 0) return document->defaultAttributes[i];
  }
  return nullptr;
}

char attributeKind(char** defaults, const char* name) {
  if (!defaults) return kXmlDecodeAttribute;
  for (size_t i = 1; defaults[i]; i += 3) {
    if (std::strcmp(defaults[i], name) == 0) return defaults[i + 2][0];
  }
  return kXmlDecodeAttribute;
}

// The index of the list in `lists` that starts with `key`. A missing one is appended holding the key and
// the terminating null, followed by an empty positions text when `withPositions`.
size_t findOrAddList(char**** lists, char* key, bool withPositions) {
  size_t index = 0;
  while ((*lists)[index] && std::strcmp((*lists)[index][0], key) != 0) ++index;
  if (!(*lists)[index]) {
    *lists = reallocateArray(*lists, index + 2);
    (*lists)[index + 1] = nullptr;
    char** list = allocateArray<char*>(3);
    list[0] = key;
    list[1] = nullptr;
    list[2] = nullptr;
    if (withPositions) {
      list[2] = allocateArray<char>(1);
      list[2][0] = 0;
    }
    (*lists)[index] = list;
  }
  return index;
}

void appendDefaultAttribute(XmlDocument* document, char* element, char* name, char* value, char* kind) {
  const size_t listIndex = findOrAddList(&document->defaultAttributes, element, false);
  char** list = document->defaultAttributes[listIndex];
  // Walk by triples: a default value may itself be null.
  size_t n = 1;
  while (list[n]) n += 3;
  list = reallocateArray(list, n + 4);
  list[n] = name;
  list[n + 1] = value;
  list[n + 2] = kind;
  list[n + 3] = nullptr;
  document->defaultAttributes[listIndex] = list;
}

void appendEntity(char*** list, char* name, char* value) {
  const size_t n = countPointers(*list);
  *list = reallocateArray(*list, n + 3);
  (*list)[n] = name;
  (*list)[n + 1] = value;
  (*list)[n + 2] = nullptr;
}

void freeDocumentLists(XmlDocument* document) {
  if (document->entities) {
    for (size_t i = 2 * kPredefinedCount; document->entities[i]; i += 2) {
      freeOutsideWorkArea(document, document->entities[i]);
      freeOutsideWorkArea(document, document->entities[i + 1]);
    }
    std::free(document->entities);
  }
  if (document->defaultAttributes) {
    for (size_t i = 0; document->defaultAttributes[i]; ++i) {
      char** list = document->defaultAttributes[i];
      for (size_t j = 1; list[j]; j += 3) freeOutsideWorkArea(document, list[j + 1]);
      std::free(list);
    }
    std::free(document->defaultAttributes);
  }
  if (document->instructions) {
    for (size_t i = 0; document->instructions[i]; ++i) {
      char** list = document->instructions[i];
      std::free(list[countPointers(list) + 1]);
      std::free(list);
    }
    std::free(document->instructions);
  }
  if (document->inputOwnership == -1) std::free(document->input);
  std::free(document->converted);
}

void freeRecord(XmlNode* node) {
  xmlFreeAttributes(node->attributes);
  if (node->flags & kXmlHeapText) std::free(node->text);
  if (node->flags & kXmlHeapName) std::free(node->name);
  if (!node->parent) {
    XmlDocument* document = static_cast<XmlDocument*>(node);
    freeDocumentLists(document);
    std::free(document);
  } else {
    std::free(node);
  }
}

}  // namespace

char* decodeXmlText(char* text, char** entities, char mode, XmlDecodeStatus* status) {
  // Line ends first: CR LF and lone CR become LF.
  char* w = text;
  char* r = text;
  while (*r) {
    if (*r == '\r') {
      *w++ = '\n';
      if (*++r == '\n') ++r;
    } else {
      *w++ = *r++;
    }
  }
  // Clear what the shift left behind, so the work buffer holds no stale copies of line ends.
  std::memset(w, 0, static_cast<size_t>(r - w));
  const size_t length = static_cast<size_t>(w - text);
  if (mode == kXmlDecodeCdata) return text;

  XmlDecodeStatus local{kExpansionBase + kExpansionFactor * length, nullptr, 0};
  XmlDecodeStatus& state = status ? *status : local;
  state.fault = nullptr;
  state.faultOffset = 0;

  // The block holds the decoded output [0, out), a gap, and the unread text [in, end) with a NUL at end.
  // A replacement goes into the gap in front of the unread text, so the text behind it never moves; only
  // when the gap is too small is the text moved into a larger heap block.
  char* block = text;
  bool onHeap = false;
  size_t out = 0;
  size_t in = 0;
  size_t end = length;
  // Per open replacement, how much unread text follows its end; a replacement is finished once no more
  // than that is left.
  size_t tails[kXmlMaxEntityDepth];
  int depth = 0;
  const char referenceByte = mode == kXmlDecodeParameter ? '%' : '&';

  while (in < end) {
    while (depth > 0 && end - in <= tails[depth - 1]) --depth;
    const char c = block[in];
    if (c == '&' && block[in + 1] == '#') {
      uint32_t value = 0;
      bool invalid = false;
      const size_t n = readCharacterReference(block + in + 2, &value, &invalid);
      if (n) {
        if (invalid) {
          state.fault = kInvalidReference;
          break;
        }
        // Never longer than the reference it replaces, so writing at `out` cannot reach the unread text.
        out += encodeUtf8(value, block + out);
        in += 2 + n;
        continue;
      }
    } else if (c == referenceByte) {
      const long e = findEntity(entities, block + in + 1);
      if (e >= 0) {
        const char* replacement = entities[e + 1];
        const size_t replacementLength = std::strlen(replacement);
        const size_t referenceLength = 1 + std::strlen(entities[e]);
        if (depth == kXmlMaxEntityDepth || replacementLength > state.expansionBudget) {
          state.fault = kExpansionLimit;
          break;
        }
        state.expansionBudget -= replacementLength;
        const size_t tail = end - (in + referenceLength);
        if (in + referenceLength - out >= replacementLength) {
          in = in + referenceLength - replacementLength;
        } else {
          const size_t needed = out + replacementLength + tail;
          const size_t capacity = needed + needed / 2 + 64;
          char* grown = allocateArray<char>(capacity + 1);
          std::memcpy(grown, block, out);
          std::memcpy(grown + capacity - tail, block + end - tail, tail);
          if (onHeap) std::free(block);
          block = grown;
          onHeap = true;
          end = capacity;
          block[end] = 0;
          in = end - tail - replacementLength;
        }
        std::memmove(block + in, replacement, replacementLength);
        tails[depth++] = tail;
        continue;
      }
    }
    block[out++] = block[in++];
  }

  if (state.fault) {
    // About where in the caller's text the refusal happened: at the refused character reference, or just
    // after the outermost entity reference still being expanded.
    const size_t unreadOriginal = depth > 0 ? tails[0] : end - in;
    state.faultOffset = length >= unreadOriginal ? length - unreadOriginal : 0;
    // Keep the rest as written rather than losing it.
    std::memmove(block + out, block + in, end - in);
    out += end - in;
  }
  block[out] = 0;
  if (!onHeap) std::memset(block + out, 0, end - out);

  if (mode == kXmlDecodeAttribute || mode == kXmlDecodeAttributeToken) {
    for (size_t i = 0; i < out; ++i) {
      if (isSpace(block[i])) block[i] = ' ';
    }
    if (mode == kXmlDecodeAttributeToken) {
      size_t folded = 0;
      for (size_t i = 0; i < out; ++i) {
        if (block[i] == ' ' && (folded == 0 || block[folded - 1] == ' ')) continue;
        block[folded++] = block[i];
      }
      if (folded > 0 && block[folded - 1] == ' ') --folded;
      if (!onHeap) std::memset(block + folded, 0, out - folded);
      out = folded;
      block[out] = 0;
    }
  }
  if (onHeap) block = static_cast<char*>(reallocate(block, out + 1));
  return block;
}

bool xmlEntityIsSafe(const char* name, const char* replacement, char** entities, char reference) {
  if (!name || !replacement) return true;
  // Walk the entities the replacement reaches, each once, with a stack of our own: a long chain of
  // declarations must not exhaust the call stack, and a lattice of them must not take exponential time.
  size_t count = 0;
  if (entities) {
    while (entities[2 * count]) ++count;
  }
  std::vector<char> visited(count, 0);
  std::vector<const char*> pending{replacement};
  const size_t nameLength = std::strlen(name);
  while (!pending.empty()) {
    const char* text = pending.back();
    pending.pop_back();
    for (const char* p = std::strchr(text, reference); p; p = std::strchr(p + 1, reference)) {
      if (reference == '&' && p[1] == '#') continue;
      const long e = findEntity(entities, p + 1);
      if (e >= 0) {
        const size_t index = static_cast<size_t>(e) / 2;
        if (!visited[index]) {
          visited[index] = 1;
          pending.push_back(entities[e + 1]);
        }
      } else if (std::strncmp(p + 1, name, nameLength) == 0) {
        return false;
      }
    }
  }
  return true;
}

XmlDocument* xmlSetError(XmlDocument* document, const char* position, const char* format, ...) {
  size_t lineEnds = 0;
  if (position && inWorkArea(document, position)) {
    if (document->reading) {
      const std::vector<size_t>& ends = document->reading->lineEnds;
      const auto offset = static_cast<size_t>(position - document->workStart);
      lineEnds = static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), offset) - ends.begin());
    } else {
      for (const char* p = document->workStart; p < position; ++p) {
        if (*p == '\n') ++lineEnds;
      }
    }
  }
  const int line = lineEnds < static_cast<size_t>(INT_MAX) ? static_cast<int>(lineEnds) + 1 : INT_MAX;
  const int prefix = std::snprintf(document->error, kXmlErrorSize, "[error near line %d]: ", line);
  if (prefix >= 0 && static_cast<size_t>(prefix) < kXmlErrorSize - 1) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(document->error + prefix, kXmlErrorSize - static_cast<size_t>(prefix), format, arguments);
    va_end(arguments);
  }
  return document;
}

XmlNode* xmlSetNodeFlag(XmlNode* node) {
  if (node) node->flags |= kXmlHeapText;
  return node;
}

void xmlFreeAttributes(char** attributes) {
  if (!attributes || attributes == emptyAttributes) return;
  size_t count = 0;
  while (attributes[2 * count]) ++count;
  char* flags = attributes[2 * count + 1];
  for (size_t i = 0; i < count; ++i) {
    if (flags[i] & kXmlAttrHeapName) std::free(attributes[2 * i]);
    if (flags[i] & kXmlAttrHeapValue) std::free(attributes[2 * i + 1]);
  }
  std::free(flags);
  std::free(attributes);
}

XmlDocument* xmlNewDocument() {
  auto* document = static_cast<XmlDocument*>(std::calloc(1, sizeof(XmlDocument)));
  if (!document) throw std::bad_alloc();
  document->attributes = emptyAttributes;
  document->text = emptyText;
  document->current = document;
  document->entities = allocateArray<char*>(2 * kPredefinedCount + 1);
  for (size_t i = 0; i < kPredefinedCount; ++i) {
    document->entities[2 * i] = predefinedNames[i];
    document->entities[2 * i + 1] = predefinedValues[i];
  }
  document->entities[2 * kPredefinedCount] = nullptr;
  document->defaultAttributes = allocateArray<char**>(1);
  document->defaultAttributes[0] = nullptr;
  document->instructions = allocateArray<char**>(1);
  document->instructions[0] = nullptr;
  document->expansionBudget = kExpansionBase;
  return document;
}

XmlNode* xmlInsertNode(XmlNode* node, XmlNode* parent, size_t offset) {
  if (!node || !parent) return node;
  node->parent = parent;
  node->offset = offset;
  node->next = node->sibling = node->ordered = nullptr;
  XmlNode* head = parent->child;
  if (!head) {
    parent->child = node;
    return node;
  }

  // Document order: after every element at or before this offset.
  if (head->offset <= offset) {
    XmlNode* c = head;
    while (c->ordered && c->ordered->offset <= offset) c = c->ordered;
    node->ordered = c->ordered;
    c->ordered = node;
  } else {
    node->ordered = head;
    parent->child = node;
  }

  // Same-name chains. The chain of first-of-a-name elements starts at the old first child.
  XmlNode* before = nullptr;
  XmlNode* first = head;
  while (first && !sameName(first->name, node->name)) {
    before = first;
    first = first->sibling;
  }
  if (first && first->offset <= offset) {
    XmlNode* c = first;
    while (c->next && c->next->offset <= offset) c = c->next;
    node->next = c->next;
    c->next = node;
    return node;
  }
  XmlNode* chain = head;
  if (first) {
    // The element comes before every other of its name: it takes the old first one's place.
    if (before) {
      before->sibling = first->sibling;
    } else {
      chain = first->sibling;
    }
    first->sibling = nullptr;
    node->next = first;
  }
  XmlNode* after = nullptr;
  for (XmlNode* c = chain; c && c->offset <= offset; c = c->sibling) after = c;
  if (after) {
    node->sibling = after->sibling;
    after->sibling = node;
  } else {
    node->sibling = chain;
  }
  return node;
}

XmlNode* xmlAddChild(XmlNode* parent, char* name, size_t offset) {
  if (!parent) return nullptr;
  auto* node = static_cast<XmlNode*>(std::calloc(1, sizeof(XmlNode)));
  if (!node) throw std::bad_alloc();
  node->name = name;
  node->attributes = emptyAttributes;
  node->text = emptyText;
  return xmlInsertNode(node, parent, offset);
}

namespace {

// The same links xmlInsertNode makes, for an element that follows every child the parent has so far.
void appendChild(XmlOpenElement& parent, XmlNode* node) {
  node->parent = parent.element;
  node->offset = parent.textLength;
  node->next = node->sibling = node->ordered = nullptr;
  if (!parent.lastChild) {
    parent.element->child = node;
    parent.lastFirstOfName = node;
    parent.lastOfName.emplace(node->name, node);
  } else {
    parent.lastChild->ordered = node;
    auto [it, added] = parent.lastOfName.try_emplace(node->name, node);
    if (added) {
      parent.lastFirstOfName->sibling = node;
      parent.lastFirstOfName = node;
    } else {
      it->second->next = node;
      it->second = node;
    }
  }
  parent.lastChild = node;
}

}  // namespace

void xmlOpenTag(XmlDocument* document, char* name, char** attributes) {
  XmlNode* current = document->current;
  if (!current) {
    xmlFreeAttributes(attributes);
    return;
  }
  XmlReadingState* reading = document->reading;
  if (!current->name) {
    current->name = name;
    xmlFreeAttributes(current->attributes);
    current->attributes = attributes;
    if (reading) {
      reading->open.clear();
      reading->open.emplace_back().element = current;
    }
    return;
  }
  XmlNode* child;
  if (reading && !reading->open.empty() && reading->open.back().element == current) {
    child = static_cast<XmlNode*>(std::calloc(1, sizeof(XmlNode)));
    if (!child) throw std::bad_alloc();
    child->name = name;
    child->text = emptyText;
    appendChild(reading->open.back(), child);
    reading->open.emplace_back().element = child;
  } else {
    child = xmlAddChild(current, name, std::strlen(current->text));
  }
  child->attributes = attributes;
  document->current = child;
}

XmlDocument* xmlCloseTag(XmlDocument* document, const char* name, const char* position) {
  XmlNode* current = document->current;
  if (!current || !current->name || !sameName(current->name, name)) {
    return xmlSetError(document, position, "unexpected closing tag </%s>", name ? name : "");
  }
  document->current = current->parent;
  if (XmlReadingState* reading = document->reading) {
    if (!reading->open.empty() && reading->open.back().element == current) reading->open.pop_back();
  }
  return nullptr;
}

void xmlAppendText(XmlDocument* document, char* text, size_t length, char mode) {
  XmlNode* current = document->current;
  if (!current || !current->name || length == 0) return;
  text[length] = 0;
  XmlDecodeStatus status{document->expansionBudget, nullptr, 0};
  char* decoded = decodeXmlText(text, document->entities, mode, &status);
  document->expansionBudget = status.expansionBudget;
  XmlOpenElement* open = nullptr;
  if (document->reading && !document->reading->open.empty() &&
      document->reading->open.back().element == current) {
    open = &document->reading->open.back();
  }
  const size_t addedLength = std::strlen(decoded);
  size_t oldLength = 0;
  if (!*current->text) {
    if (current->flags & kXmlHeapText) std::free(current->text);
    current->text = decoded;
    if (decoded != text) {
      current->flags |= kXmlHeapText;
    } else {
      current->flags &= static_cast<uint16_t>(~kXmlHeapText);
    }
  } else {
    oldLength = open ? open->textLength : std::strlen(current->text);
    char* joined;
    if (current->flags & kXmlHeapText) {
      joined = static_cast<char*>(reallocate(current->text, oldLength + addedLength + 1));
    } else {
      joined = allocateArray<char>(oldLength + addedLength + 1);
      std::memcpy(joined, current->text, oldLength);
    }
    std::memcpy(joined + oldLength, decoded, addedLength + 1);
    if (decoded != text) std::free(decoded);
    current->text = joined;
    current->flags |= kXmlHeapText;
  }
  if (open) open->textLength = oldLength + addedLength;
  if (status.fault) xmlSetError(document, text + status.faultOffset, "%s", status.fault);
}

void parseXmlProcessingInstruction(XmlDocument* document, char* text, size_t length) {
  text[length] = 0;
  char* target = text;
  char* instruction = target + std::strcspn(target, kWhitespace);
  if (*instruction) {
    *instruction++ = 0;
    instruction = skipSpace(instruction);
  }
  if (std::strcmp(target, "xml") == 0) {
    const char* s = std::strstr(instruction, "standalone");
    if (s) {
      s += std::strlen("standalone");
      s += std::strspn(s, "\t\r\n =\"'");
      if (std::strncmp(s, "yes", 3) == 0) document->standalone = 1;
    }
    return;
  }

  const size_t listIndex = findOrAddList(&document->instructions, target, true);
  char** list = document->instructions[listIndex];
  const size_t n = countPointers(list);  // target and instructions
  char* positions = list[n + 1];
  const size_t recorded = n - 1;
  positions = reallocateArray(positions, recorded + 2);
  positions[recorded] = document->name ? '>' : '<';
  positions[recorded + 1] = 0;
  list = reallocateArray(list, n + 3);
  list[n] = instruction;
  list[n + 1] = nullptr;
  list[n + 2] = positions;
  document->instructions[listIndex] = list;
}

bool parseXmlDoctype(XmlDocument* document, char* subset, size_t length) {
  subset[length] = 0;
  char** parameterEntities = allocateArray<char*>(1);
  parameterEntities[0] = nullptr;
  bool failed = false;
  // A malformed attribute definition is reported only if no later error replaces it; formatting it at
  // once would cost a scan of the document per definition.
  const char* malformedAt = nullptr;
  bool abandoned = false;
  auto malformed = [&](const char* at) {
    malformedAt = at;
    abandoned = true;
  };

  char* s = subset;
  for (;;) {
    s += std::strcspn(s, "<%");
    if (!*s) break;
    char* declaration = s;
    if (std::strncmp(s, "<!ENTITY", 8) == 0) {
      s = skipSpace(s + 8);
      bool parameter = false;
      if (*s == '%') {
        parameter = true;
        s = skipSpace(s + 1);
      }
      char* name = s;
      s += std::strcspn(s, kWhitespace);
      if (!*s) break;
      *s = 0;
      s = skipSpace(s + 1);
      const char quote = *s;
      if (quote != '"' && quote != '\'') {
        // An external entity: nothing of it is read.
        s = std::strchr(s, '>');
        if (!s) break;
        continue;
      }
      char* value = s + 1;
      char* close = std::strchr(value, quote);
      if (!close) break;
      *close = 0;
      s = close + 1;

      char* storedName = duplicateWithSuffix(name, ';');
      XmlDecodeStatus status{document->expansionBudget, nullptr, 0};
      char* decoded = decodeXmlText(value, parameterEntities, kXmlDecodeParameter, &status);
      document->expansionBudget = status.expansionBudget;
      char*** list = parameter ? &parameterEntities : &document->entities;
      if (status.fault) {
        xmlSetError(document, value + status.faultOffset, "%s", status.fault);
      } else if (!xmlEntityIsSafe(storedName, decoded, *list, parameter ? '%' : '&')) {
        xmlSetError(document, declaration, "circular entity declaration &%s", storedName);
      } else {
        appendEntity(list, storedName, decoded);
        continue;
      }
      if (decoded != value) std::free(decoded);
      std::free(storedName);
      failed = true;
      malformedAt = nullptr;
      break;
    }
    if (std::strncmp(s, "<!ATTLIST", 9) == 0) {
      s = skipSpace(s + 9);
      char* element = s;
      s += std::strcspn(s, "\t\r\n >");
      if (s == element) {
        xmlSetError(document, declaration, "unclosed <!ATTLIST");
        failed = true;
        malformedAt = nullptr;
        break;
      }
      abandoned = false;
      bool declarationDone = *s == '>' || !*s;
      if (*s) *s++ = 0;
      while (!declarationDone) {
        s = skipSpace(s);
        if (*s == '>' || !*s) break;
        char* attribute = s;
        s += std::strcspn(s, "\t\r\n >");
        if (!isSpace(*s)) {
          malformed(attribute);
          break;
        }
        *s = 0;
        s = skipSpace(s + 1);
        char* kind = kindToken;
        if (std::strncmp(s, "NOTATION", 8) == 0 && (isSpace(s[8]) || s[8] == '(')) s = skipSpace(s + 8);
        if (*s == '(') {
          char* close = std::strchr(s, ')');
          if (!close) {
            malformed(attribute);
            break;
          }
          s = close + 1;
        } else {
          char* type = s;
          s += std::strcspn(s, "\t\r\n >");
          if (s == type) {
            malformed(attribute);
            break;
          }
          if (s - type == 5 && std::strncmp(type, "CDATA", 5) == 0) kind = kindBlank;
        }
        s = skipSpace(s);
        if (std::strncmp(s, "#FIXED", 6) == 0) s = skipSpace(s + 6);
        if (*s == '#') {
          s += std::strcspn(s, "\t\r\n >");
          if (kind == kindToken) appendDefaultAttribute(document, element, attribute, nullptr, kind);
        } else if (*s == '"' || *s == '\'') {
          char* value = s + 1;
          char* close = std::strchr(value, *s);
          if (!close) {
            malformed(attribute);
            break;
          }
          *close = 0;
          s = close + 1;
          XmlDecodeStatus status{document->expansionBudget, nullptr, 0};
          char* decoded = decodeXmlText(value, document->entities, kind[0], &status);
          document->expansionBudget = status.expansionBudget;
          appendDefaultAttribute(document, element, attribute, decoded, kind);
          if (status.fault) {
            xmlSetError(document, value + status.faultOffset, "%s", status.fault);
            failed = true;
            malformedAt = nullptr;
            break;
          }
        } else {
          malformed(attribute);
          break;
        }
      }
      if (failed) break;
      if (abandoned) {
        // The rest of a declaration after a malformed definition is passed over.
        s = std::strchr(s, '>');
        if (!s) break;
      }
      continue;
    }
    if (std::strncmp(s, "<!--", 4) == 0) {
      char* close = std::strstr(s + 4, "-->");
      if (!close) {
        xmlSetError(document, declaration, "unclosed <!--");
        failed = true;
        malformedAt = nullptr;
        break;
      }
      s = close + 3;
      continue;
    }
    if (std::strncmp(s, "<?", 2) == 0) {
      char* close = std::strstr(s + 2, "?>");
      if (!close) {
        xmlSetError(document, declaration, "unclosed <?");
        failed = true;
        malformedAt = nullptr;
        break;
      }
      parseXmlProcessingInstruction(document, s + 2, static_cast<size_t>(close - (s + 2)));
      s = close + 2;
      continue;
    }
    if (*s == '<') {
      s = std::strchr(s, '>');
      if (!s) break;
      continue;
    }
    // A parameter-entity reference: what it would declare is unknown, so the rest of the subset can only
    // be trusted in a standalone document.
    if (!document->standalone) break;
    ++s;
  }

  for (size_t i = 0; parameterEntities[i]; i += 2) {
    std::free(parameterEntities[i]);
    freeOutsideWorkArea(document, parameterEntities[i + 1]);
  }
  std::free(parameterEntities);
  if (malformedAt) {
    xmlSetError(document, malformedAt, "malformed <!ATTLIST");
    failed = true;
  }
  return !failed;
}

char* xmlConvertUtf16(const char* input, size_t length, size_t* convertedLength) {
  if (!input || length < 2) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input);
  bool bigEndian;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    bigEndian = true;
  } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bigEndian = false;
  } else {
    return nullptr;
  }
  auto unitAt = [&](size_t p) -> uint32_t {
    return bigEndian ? (uint32_t{bytes[p]} << 8) | bytes[p + 1] : (uint32_t{bytes[p + 1]} << 8) | bytes[p];
  };
  size_t capacity = length;
  char* out = allocateArray<char>(capacity);
  size_t written = 0;
  for (size_t p = 2; p + 1 < length; p += 2) {
    uint32_t c = unitAt(p);
    if (c >= 0xD800 && c <= 0xDFFF && p + 3 < length) {
      c = 0x10000 + ((c & 0x3FF) << 10) + (unitAt(p + 2) & 0x3FF);
      p += 2;
    }
    if (capacity - written < 6) {
      capacity += 1024;
      out = static_cast<char*>(reallocate(out, capacity));
    }
    written += encodeUtf8(c, out + written);
  }
  out = static_cast<char*>(reallocate(out, written + 1));
  out[written] = 0;
  if (convertedLength) *convertedLength = written;
  return out;
}

void freeXml(XmlNode* node) {
  if (!node) return;
  // Iterative, so that neither the depth of the tree nor the number of siblings can exhaust the stack:
  // descend to the deepest first child, free it, then go on with its next element in document order, or
  // back up to its parent once the chain is done. A parent is freed only after all of its children.
  XmlNode* const top = node->parent;
  XmlNode* current = node;
  while (current) {
    while (current->child) {
      XmlNode* child = current->child;
      current->child = nullptr;
      current = child;
    }
    XmlNode* following = current->ordered;
    XmlNode* up = current->parent;
    freeRecord(current);
    if (following) {
      current = following;
    } else if (up != top) {
      current = up;
    } else {
      current = nullptr;
    }
  }
}

namespace {

// Reads the markup from the first '<' at `s` to the end; returns the document (with an error when one
// stopped the reading).
XmlDocument* readMarkup(XmlDocument* document, char* s, char* const last, const bool lastClosed) {
  auto closedAtEnd = [&](const char* p) { return p == last && lastClosed; };
  for (;;) {
    // `s` is at a '<' (which the text before it may already have cut to NUL).
    char* markup = s + 1;
    const auto c = static_cast<unsigned char>(*markup);
    char* close = nullptr;  // the byte that ends this piece of markup
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80) {
      if (!document->current) return xmlSetError(document, s, "markup outside of root element");
      char* name = markup;
      char* d = name + std::strcspn(name, "\t\r\n />");
      while (isSpace(*d)) *d++ = 0;
      char** attributes = emptyAttributes;
      size_t count = 0;
      char** defaults = nullptr;
      if (*d && *d != '/' && *d != '>') defaults = findDefaultList(document, name);
      while (*d && *d != '/' && *d != '>') {
        char* attribute = d;
        d += std::strcspn(d, "\t\r\n =/>");
        attributes = appendAttribute(attributes, count++, attribute);
        if (*d == '=' || isSpace(*d)) {
          *d++ = 0;
          d += std::strspn(d, "\t\r\n =");
          if (*d == '"' || *d == '\'') {
            const char quote = *d;
            char* value = d + 1;
            char* end = std::strchr(value, quote);
            if (!end) {
              xmlFreeAttributes(attributes);
              return xmlSetError(document, d, "missing %c", quote);
            }
            *end = 0;
            d = end + 1;
            XmlDecodeStatus status{document->expansionBudget, nullptr, 0};
            char* decoded =
                decodeXmlText(value, document->entities, attributeKind(defaults, attribute), &status);
            document->expansionBudget = status.expansionBudget;
            attributes[2 * count - 1] = decoded;
            if (decoded != value) attributes[2 * count + 1][count - 1] = kXmlAttrHeapValue;
            if (status.fault) {
              xmlFreeAttributes(attributes);
              return xmlSetError(document, value + status.faultOffset, "%s", status.fault);
            }
          }
        }
        d = skipSpace(d);
      }
      bool empty = false;
      if (*d == '/') {
        if (d[1] != '>' && !closedAtEnd(d + 1)) {
          xmlFreeAttributes(attributes);
          return xmlSetError(document, d, "missing >");
        }
        *d = 0;
        close = d + 1;
        empty = true;
      } else if (*d == '>' || closedAtEnd(d)) {
        close = d;
      } else {
        xmlFreeAttributes(attributes);
        return xmlSetError(document, d, "missing >");
      }
      // Cut before linking: same-name chains compare the name.
      *close = 0;
      xmlOpenTag(document, name, attributes);
      if (empty) xmlCloseTag(document, name, d);
    } else if (c == '/') {
      char* name = markup + 1;
      char* d = name + std::strcspn(name, "\t\r\n >");
      char* p = skipSpace(d);
      if (*p != '>' && !closedAtEnd(p)) return xmlSetError(document, d, "missing >");
      close = p;
      *d = 0;
      *close = 0;
      if (xmlCloseTag(document, name, name)) return document;
    } else if (std::strncmp(markup, "!--", 3) == 0) {
      char* d = std::strstr(markup + 3, "--");
      if (!d || (d[2] != '>' && !closedAtEnd(d + 2))) return xmlSetError(document, s, "unclosed <!--");
      close = d + 2;
    } else if (std::strncmp(markup, "![CDATA[", 8) == 0) {
      char* body = markup + 8;
      char* d = std::strstr(body, "]]>");
      if (!d) return xmlSetError(document, s, "unclosed <![CDATA[");
      xmlAppendText(document, body, static_cast<size_t>(d - body), kXmlDecodeCdata);
      close = d + 2;
    } else if (std::strncmp(markup, "!DOCTYPE", 8) == 0) {
      char* d = markup + 8;
      char* subset = nullptr;
      char* subsetEnd = nullptr;
      for (;; ++d) {
        if (!*d) {
          if (!subset && closedAtEnd(d)) {
            close = d;
            break;
          }
          return xmlSetError(document, s, "unclosed <!DOCTYPE");
        }
        if (!subset) {
          if (*d == '>') {
            close = d;
            break;
          }
          if (*d == '[') subset = d + 1;
        } else if (*d == ']') {
          char* p = skipSpace(d + 1);
          if (*p == '>' || closedAtEnd(p)) {
            subsetEnd = d;
            close = p;
            break;
          }
        }
      }
      if (subset && !parseXmlDoctype(document, subset, static_cast<size_t>(subsetEnd - subset)))
        return document;
    } else if (c == '?') {
      char* body = markup + 1;
      char* d = body;
      for (;;) {
        d = std::strchr(d, '?');
        if (!d) return xmlSetError(document, s, "unclosed <?");
        if (d[1] == '>' || closedAtEnd(d + 1)) break;
        ++d;
      }
      close = d + 1;
      parseXmlProcessingInstruction(document, body, static_cast<size_t>(d - body));
    } else {
      return xmlSetError(document, s, "unexpected <");
    }
    if (document->error[0]) return document;

    *close = 0;
    if (close == last) break;
    char* text = close + 1;
    char* next = std::strchr(text, '<');
    if (!next) break;  // text that no markup follows is dropped
    xmlAppendText(document, text, static_cast<size_t>(next - text), kXmlDecodeGeneral);
    if (document->error[0]) return document;
    s = next;
  }

  if (!document->current) return document;
  if (!document->name) return xmlSetError(document, last, "root tag missing");
  return xmlSetError(document, last, "unclosed tag <%s>", document->current->name);
}

}  // namespace

XmlDocument* parseXml(char* buffer, size_t length) {
  XmlDocument* document = xmlNewDocument();
  document->input = buffer;
  document->inputOwnership = 0;
  if (!buffer || length == 0) return xmlSetError(document, nullptr, "root tag missing");

  char* work = buffer;
  size_t n = length;
  const auto first = static_cast<unsigned char>(buffer[0]);
  if (first == 0xFE || first == 0xFF) {
    size_t convertedLength = 0;
    if (char* converted = xmlConvertUtf16(buffer, length, &convertedLength)) {
      document->converted = converted;
      work = converted;
      n = convertedLength;
    }
  }
  document->workStart = work;
  document->workEnd = work + n;
  document->expansionBudget = kExpansionBase + kExpansionFactor * n;
  if (n == 0) return xmlSetError(document, nullptr, "root tag missing");

  XmlReadingState reading;
  for (size_t i = 0; i < n; ++i) {
    if (work[i] == '\n') reading.lineEnds.push_back(i);
  }

  // The last byte becomes the terminator of everything below; a construct that runs into it still counts
  // as closed when that byte was '>'.
  char* const last = work + n - 1;
  const bool lastClosed = *last == '>';
  *last = 0;

  struct Detach {
    XmlDocument* document;
    ~Detach() { document->reading = nullptr; }
  } detach{document};
  document->reading = &reading;
  char* s = work + std::strcspn(work, "<");
  if (!*s) return xmlSetError(document, s, "root tag missing");
  return readMarkup(document, s, last, lastClosed);
}
