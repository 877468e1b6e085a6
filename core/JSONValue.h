#pragma once
// The tree every structured text of the equaliser is kept in: saved state, bank and preset files, the global
// settings and their definitions, the UI preferences and the preset menu.
//
// A set of free functions over one node record. Nodes and texts (also the texts the printers return) come
// from jsonAllocate and go back through jsonRelease; a tree is released with jsonFree. The reader is lenient
// on purpose: files and chunks written over the years depend on what it accepts.
#include <cstddef>
#include <cstdint>
#include <memory>

// Kinds, in the low byte of JSONValue::type.
enum : std::int32_t {
  kJSONFalse = 0,
  kJSONTrue = 1,
  kJSONNull = 2,
  kJSONNumber = 3,
  kJSONString = 4,
  kJSONArray = 5,
  kJSONObject = 6,
};
// Marks a node that shares `child` and `valueString` with the node it was made from and owns neither.
constexpr std::int32_t kJSONIsReference = 0x100;
// Deeper nesting is refused by the reader, so that a crafted file cannot exhaust the stack.
constexpr int kJSONMaxDepth = 512;

struct JSONValue {
  JSONValue* next;   // next sibling, null at the end
  JSONValue* prev;   // previous sibling, null for the first child
  JSONValue* child;  // first child of an array or object
  std::int32_t type;
  char* valueString;      // UTF-8 text of a string node
  std::int32_t valueInt;  // valueDouble truncated toward zero; 1 for a parsed true
  double valueDouble;
  char* name;  // member name inside an object, else null
};

inline int jsonKind(const JSONValue* node) { return node ? (node->type & 0xff) : -1; }

// The tree's allocator pair (the general heap); every node and text of a tree goes through it.
void* jsonAllocate(std::size_t size);
void jsonRelease(void* block);

// Reading. Whitespace is every byte 1..32; anything after the first complete value is ignored.
// Answers null when the text is not a value (nothing stays allocated).
JSONValue* jsonParse(const char* text);
// The same over a buffer that need not end in NUL: at most `length` bytes are read (a NUL ends it earlier).
JSONValue* jsonParse(const char* text, std::size_t length);

// Printing. Each answers a new text (release it with jsonRelease), or null for a null node, a node of an
// unknown kind anywhere below it, or exhausted memory.
char* jsonPrint(const JSONValue* node, int depth, bool formatted);
char* jsonPrintCompact(const JSONValue* node);
char* jsonPrintFormatted(const JSONValue* node);
// The text quoted and escaped; for null an empty text without quotes.
char* jsonPrintString(const char* text);
char* jsonPrintNodeString(const JSONValue* node);

// Frees the node and every later sibling, each with its texts and (unless it is a reference) its children.
void jsonFree(JSONValue* node);

// Builders; null when memory is exhausted.
JSONValue* jsonNewFalse();
JSONValue* jsonNewBool(int value);
JSONValue* jsonNewNumber(double value);
JSONValue* jsonNewString(const char* text);
JSONValue* jsonNewArray();
JSONValue* jsonNewObject();
JSONValue* jsonNewStringArray(const char* const* texts, int count);
JSONValue* jsonNewIntArray(const std::int32_t* values, int count);
JSONValue* jsonNewReference(const JSONValue* node);
char* jsonCopyString(const char* text);

// Linking and lookup. Member names compare without regard to case (jsonCompareNoCase).
void jsonAddItem(JSONValue* container, JSONValue* item);
void jsonAddMember(JSONValue* object, const char* name, JSONValue* item);
void jsonAddMemberReference(JSONValue* object, const char* name, const JSONValue* node);
void jsonLinkItems(JSONValue* previous, JSONValue* item);
int jsonArraySize(const JSONValue* node);
// An index of 0 or less gives the first child; null past the end.
JSONValue* jsonGetArrayItem(const JSONValue* node, int index);
JSONValue* jsonGetMember(const JSONValue* object, const char* name);
JSONValue* jsonDetachItem(JSONValue* node, int index);
JSONValue* jsonDetachMember(JSONValue* object, const char* name);
void jsonDeleteMember(JSONValue* object, const char* name);
// 0 when equal after mapping A-Z to a-z, or both null; 1 when exactly one is null; else non-zero.
int jsonCompareNoCase(const char* a, const char* b);

// Owners for callers that keep a tree or a printed text in a scope.
struct JSONTreeDeleter {
  void operator()(JSONValue* node) const { jsonFree(node); }
};
struct JSONTextDeleter {
  void operator()(char* text) const { jsonRelease(text); }
};
using JSONTree = std::unique_ptr<JSONValue, JSONTreeDeleter>;
using JSONText = std::unique_ptr<char, JSONTextDeleter>;
