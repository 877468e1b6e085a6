#pragma once
// A small in-place XML reader for the editor's layout.
//
// The reader cuts names, attribute values and character content out of the caller's writable buffer by
// writing NUL bytes into it and points into it; it allocates only where decoding makes a text longer, for
// the element records, the attribute arrays and the lists of the document type. It never fails hard: the
// document is always returned, an error stops the reading and leaves a message in the document, and
// whatever was read before the error stays in the tree.
#include <cstddef>
#include <cstdint>
#include <memory>

// Element flags.
constexpr uint16_t kXmlHeapText = 0x40;  // `text` is a heap block of its own
constexpr uint16_t kXmlHeapName = 0x80;  // `name` is a heap block (the reader never sets it)

// Bytes of an attribute array's flags text, one per attribute.
// 0x20: the value lies in the work buffer (or is the static empty text); 0x40: the value is a heap block;
// 0x80: the name is a heap block (the reader never sets it).
constexpr char kXmlAttrInPlace = 0x20;
constexpr char kXmlAttrHeapValue = 0x40;
constexpr char kXmlAttrHeapName = static_cast<char>(0x80);

// One element.
struct XmlNode {
  char* name;
  // name, value, name, value, ..., nullptr, then the flags text (one byte per attribute). Elements without
  // attributes share one static list that is never freed.
  char** attributes;
  char* text;        // all character content directly inside, concatenated and decoded; "" when none
  size_t offset;     // length of the parent's `text` when this element was opened
  XmlNode* next;     // next element of the same name under the same parent
  XmlNode* sibling;  // under the same parent, the first element of the next different name
  XmlNode* ordered;  // next element under the same parent, in document order
  XmlNode* child;    // first child element in document order
  XmlNode* parent;   // null for the root element
  uint16_t flags;
};

constexpr size_t kXmlErrorSize = 128;

// What parseXml keeps while it reads: the open elements' last children and text lengths, so that a wide
// element costs no more to read than a narrow one, and the line feeds of the text as given, for error
// lines. Null outside parseXml.
struct XmlReadingState;

// The document is the root element itself, followed by what reading needs and owns.
struct XmlDocument : XmlNode {
  XmlNode* current;  // insertion point; the document's own node at the start, null once the root closed
  char* input;       // the caller's buffer
  std::ptrdiff_t inputOwnership;  // -1 when the document frees `input`, 0 when the caller keeps it
  char* converted;                // the UTF-8 copy of UTF-16 input, or null
  char* workStart;                // the text being read: the input or the converted copy
  char* workEnd;                  // one past its last byte
  // name, replacement, name, replacement, ..., nullptr. Names carry their trailing ';'. The five predefined
  // entities come first; general entities of the internal subset follow.
  char** entities;
  // Per element name of an attribute-list declaration: element name, then (attribute name, default value or
  // null, normalisation kind " " or "*") triples, then nullptr. The array itself ends with nullptr.
  char*** defaultAttributes;
  // Per target: target, instructions in order, nullptr, then a text with one byte per instruction: '<' when
  // it came before the root element was opened, '>' after. The array itself ends with nullptr.
  char*** instructions;
  uint16_t standalone;
  char error[kXmlErrorSize];  // empty, or the first error message
  // Bytes of entity replacement text that decoding may still splice in; bounds what a small document can
  // expand to.
  size_t expansionBudget;
  XmlReadingState* reading;
};

// Decoding modes of decodeXmlText.
constexpr char kXmlDecodeGeneral = '&';
constexpr char kXmlDecodeParameter = '%';
constexpr char kXmlDecodeCdata = 'c';
constexpr char kXmlDecodeAttribute = ' ';       // attribute of CDATA type: whitespace becomes blanks
constexpr char kXmlDecodeAttributeToken = '*';  // other attribute types: blanks are folded too

// Entity replacements nest at most this deep while being decoded.
constexpr int kXmlMaxEntityDepth = 16;

// Why decoding refused a text; filled by decodeXmlText when the caller asks for it.
struct XmlDecodeStatus {
  size_t expansionBudget = 0;   // in: bytes of replacement text allowed; out: what is left
  const char* fault = nullptr;  // out: null, or the message of the refusal
  size_t faultOffset = 0;       // out: about where in the original text the refusal happened
};

// Reads `length` bytes of `buffer` in place. The buffer must stay alive (and unchanged by the caller) until
// freeXml. Always returns a document; its error text is empty on success.
XmlDocument* parseXml(char* buffer, size_t length);

// Frees the element, its children and its later elements in document order; given the document, the whole
// tree with the document's lists and converted text. Null is ignored.
void freeXml(XmlNode* node);

// Releases a document held by a std::unique_ptr.
struct XmlDocumentDeleter {
  void operator()(XmlDocument* document) const { freeXml(document); }
};
using XmlDocumentPtr = std::unique_ptr<XmlDocument, XmlDocumentDeleter>;

// The pieces parseXml is built from.
XmlDocument* xmlNewDocument();
XmlNode* xmlAddChild(XmlNode* parent, char* name, size_t offset);
XmlNode* xmlInsertNode(XmlNode* node, XmlNode* parent, size_t offset);
void xmlOpenTag(XmlDocument* document, char* name, char** attributes);
XmlDocument* xmlCloseTag(XmlDocument* document, const char* name, const char* position);
void xmlAppendText(XmlDocument* document, char* text, size_t length, char mode);
// Returns `text` itself, or a new heap text when the result no longer fits. With `status`, character
// references outside Unicode and entity expansion beyond the limits are refused (see XmlDecodeStatus);
// without it a default budget proportional to the text applies and refusals are silent.
char* decodeXmlText(char* text, char** entities, char mode, XmlDecodeStatus* status = nullptr);
// False when `replacement` refers back to `name` (with its ';'), directly or through the listed entities.
// `reference` is the byte that starts a reference: '&' for general entities, '%' for parameter entities.
bool xmlEntityIsSafe(const char* name, const char* replacement, char** entities, char reference = '&');
bool parseXmlDoctype(XmlDocument* document, char* subset, size_t length);
void parseXmlProcessingInstruction(XmlDocument* document, char* text, size_t length);
char* xmlConvertUtf16(const char* input, size_t length, size_t* convertedLength = nullptr);
XmlDocument* xmlSetError(XmlDocument* document, const char* position, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void xmlFreeAttributes(char** attributes);
XmlNode* xmlSetNodeFlag(XmlNode* node);
