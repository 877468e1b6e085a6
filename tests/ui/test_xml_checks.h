#pragma once
// Helpers shared by the XML reader's test programs: reading a text the way the editor does, a neutral
// picture of the element tree, and a check of every link and ownership mark the reader leaves.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/framework/XmlReader.h"

namespace xmltest {

// The text in a buffer one byte longer (holding a NUL), as the editor hands its layout to the reader.
struct Parsed {
  std::vector<char> buffer;
  XmlDocumentPtr document;
  XmlDocument* operator->() const { return document.get(); }
};

inline Parsed parse(std::string_view text) {
  Parsed parsed;
  parsed.buffer.assign(text.begin(), text.end());
  parsed.buffer.push_back(0);
  parsed.document.reset(parseXml(parsed.buffer.data(), text.size()));
  return parsed;
}

// An element as both readers can describe it.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  size_t offset = 0;
  std::vector<Element> children;
};

inline std::vector<std::pair<std::string, std::string>> attributesOf(const XmlNode* node) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; node->attributes[i]; i += 2)
    out.emplace_back(node->attributes[i], node->attributes[i + 1]);
  return out;
}

inline std::string flagsOf(const XmlNode* node) {
  size_t n = 0;
  while (node->attributes[2 * n]) ++n;
  return node->attributes[2 * n + 1];
}

inline Element toElement(const XmlNode* node) {
  Element e;
  e.name = node->name ? node->name : "";
  e.attributes = attributesOf(node);
  e.text = node->text;
  e.offset = node->offset;
  for (const XmlNode* c = node->child; c; c = c->ordered) e.children.push_back(toElement(c));
  return e;
}

inline std::string escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One line per element: easy to read in a failed comparison.
inline void describe(const Element& e, int depth, std::ostringstream& out) {
  out << std::string(2 * depth, ' ') << '<' << e.name;
  for (const auto& [name, value] : e.attributes) out << ' ' << name << "=\"" << escape(value) << '"';
  out << "> @" << e.offset << " \"" << escape(e.text) << "\"\n";
  for (const Element& c : e.children) describe(c, depth + 1, out);
}

inline std::string describe(const Element& e) {
  std::ostringstream out;
  describe(e, 0, out);
  return out.str();
}

inline bool inWork(const XmlDocument* document, const char* p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  return a >= reinterpret_cast<uintptr_t>(document->workStart) &&
         a <= reinterpret_cast<uintptr_t>(document->workEnd);
}

// Every link and mark the reader promises; the first one broken, or "" when all hold.
inline std::string checkTree(const XmlDocument* document) {
  if (std::memchr(document->error, 0, kXmlErrorSize) == nullptr) return "error text not terminated";
  if (!document->error[0] && document->current) return "no error, but an element is still open";
  std::vector<const XmlNode*> pending{document};
  while (!pending.empty()) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    if (node != document && !node->name) return "element without a name";
    if (!node->attributes || !node->text) return "element without attribute list or text";
    const std::string where = std::string("<") + (node->name ? node->name : "(document)") + ">: ";

    size_t count = 0;
    while (node->attributes[2 * count]) {
      if (!node->attributes[2 * count + 1]) return where + "attribute without a value";
      ++count;
    }
    const char* flags = node->attributes[2 * count + 1];
    if (!flags || std::strlen(flags) != count) return where + "flags text does not match the attributes";
    for (size_t i = 0; i < count; ++i) {
      const bool heap = flags[i] == kXmlAttrHeapValue;
      if (!heap && flags[i] != kXmlAttrInPlace) return where + "unknown attribute flag";
      if (!inWork(document, node->attributes[2 * i])) return where + "attribute name outside the work buffer";
      const char* value = node->attributes[2 * i + 1];
      if (heap == inWork(document, value) && (heap || value[0]))
        return where + "attribute value flag is wrong";
    }
    const bool heapText = (node->flags & kXmlHeapText) != 0;
    if (heapText && inWork(document, node->text)) return where + "text flagged as heap lies in the buffer";
    if (!heapText && node->text[0] && !inWork(document, node->text)) return where + "heap text not flagged";

    // Children: document order, offsets, and the same-name chains covering each child exactly once.
    const size_t textLength = std::strlen(node->text);
    std::vector<const XmlNode*> children;
    for (const XmlNode* c = node->child; c; c = c->ordered) {
      if (c->parent != node) return where + "child with a wrong parent";
      if (!children.empty() && c->offset < children.back()->offset) return where + "offsets out of order";
      if (c->offset > textLength) return where + "offset beyond the parent's text";
      children.push_back(c);
      if (children.size() > 10000000) return where + "ordered chain does not end";
    }
    // The sibling chain holds the first element of each name in document order; each name's next chain
    // holds all elements of that name in document order.
    std::vector<const XmlNode*> firsts;
    std::vector<std::vector<const XmlNode*>> sameName;
    for (const XmlNode* c : children) {
      size_t k = 0;
      while (k < firsts.size() && std::strcmp(firsts[k]->name, c->name) != 0) ++k;
      if (k == firsts.size()) {
        firsts.push_back(c);
        sameName.emplace_back();
      }
      sameName[k].push_back(c);
    }
    size_t k = 0;
    for (const XmlNode* first = node->child; first; first = first->sibling, ++k) {
      if (k >= firsts.size() || first != firsts[k])
        return where + "sibling chain is not the first of each name";
      size_t j = 0;
      for (const XmlNode* e = first; e; e = e->next, ++j) {
        if (j >= sameName[k].size() || e != sameName[k][j])
          return where + "next chain is not the name in order";
      }
      if (j != sameName[k].size()) return where + "next chain misses elements";
    }
    if (k != firsts.size()) return where + "sibling chain misses names";
    for (const XmlNode* c : children) pending.push_back(c);
  }
  return "";
}

}  // namespace xmltest
