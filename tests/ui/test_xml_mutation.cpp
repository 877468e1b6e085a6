// Damaged documents: random byte edits of valid documents must never crash or hang the reader, must leave
// a tree whose links and ownership marks all hold, and may only report the reader's own messages. Edits
// whose fault is known (a renamed closing tag, a cut-off document, a stray '<', ...) must report exactly
// that error on the line where the fault is. The sanitizer build runs the same program.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/test_xml_checks.h"
#include "ui/framework/XmlReader.h"

namespace {

std::vector<std::string> baseDocuments() {
  std::vector<std::string> documents;
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(
           std::filesystem::path(HALVORSTINE_SOURCE_DIR) / "tests/ui/xml", ec)) {
    if (e.path().extension() == ".xml") paths.push_back(e.path());
  }
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    documents.push_back(out.str());
  }
  // The layout's own style, with unquoted values, and a document type that uses every declaration.
  documents.push_back(
      "<layout w=640 h=480>\n <page name=main>\n  <knob tag=kGain x=10 y=20/>\n  <slider tag=kFreq x=60 "
      "y=20 text=\"Freq\"/>\n </page>\n <page name=setup><button tag=kOK/></page>\n</layout>\n");
  documents.push_back(
      "<?xml version='1.0' standalone='yes'?>\n<!DOCTYPE r [\n <!ENTITY a \"A&#66;\">\n <!ENTITY % p 'P'>\n"
      " <!ENTITY b \"%p;&a;&a;\">\n <!ATTLIST r t NMTOKENS #IMPLIED u CDATA 'd' v (x|y) 'x'>\n"
      " <!-- c --><?pi in?> %p;\n]>\n<r t=' 1  2 ' u=\"&b;\">&b;<![CDATA[&a;]]>&#x263A;<e/></r>\n");
  return documents;
}

// The reader's messages, as the error text may hold them (possibly cut at the end of the text).
bool knownMessage(const std::string& m) {
  static const char* const fixed[] = {"root tag missing",
                                      "markup outside of root element",
                                      "missing \"",
                                      "missing '",
                                      "missing >",
                                      "unclosed <!--",
                                      "unclosed <![CDATA[",
                                      "unclosed <!DOCTYPE",
                                      "unclosed <?",
                                      "unexpected <",
                                      "unclosed <!ATTLIST",
                                      "malformed <!ATTLIST",
                                      "invalid character reference",
                                      "entity expansion limit exceeded"};
  for (const char* f : fixed) {
    if (m == f) return true;
  }
  struct Formatted {
    const char* prefix;
    char last;
  };
  static const Formatted formatted[] = {
      {"unexpected closing tag </", '>'}, {"unclosed tag <", '>'}, {"circular entity declaration &", ';'}};
  for (const Formatted& f : formatted) {
    if (m.rfind(f.prefix, 0) == 0) return true;  // the name may be anything, and the text may be cut
  }
  return false;
}

// "" when the error text is empty or well-formed with a plausible line, else what is wrong with it.
std::string checkError(const XmlDocument* document, const std::string& input) {
  const std::string error = document->error;
  if (error.empty()) return document->name ? "" : "no error but no root element";
  int line = 0;
  int consumed = 0;
  if (std::sscanf(error.c_str(), "[error near line %d]: %n", &line, &consumed) != 1 || consumed == 0) {
    return "bad prefix: " + error;
  }
  const auto lineEnds = static_cast<int>(std::count(input.begin(), input.end(), '\n'));
  if (line < 1 || line > lineEnds + 1) return "line out of range: " + error;
  if (!knownMessage(error.substr(static_cast<size_t>(consumed)))) return "unknown message: " + error;
  return "";
}

std::string mutate(std::string doc, std::mt19937& random) {
  static const std::string alphabet = "<>/!?[]-&#;=\"' \n\r\t%xa0:_";
  static const char* const tokens[] = {"<!--",
                                       "-->",
                                       "<![CDATA[",
                                       "]]>",
                                       "&#x",
                                       "&#",
                                       "<!ENTITY x \"&x;\">",
                                       "<!ATTLIST",
                                       "<!DOCTYPE r [",
                                       "]>",
                                       "<?",
                                       "?>",
                                       "&lt;",
                                       "&amp;",
                                       "%p;",
                                       "</",
                                       "/>",
                                       "=\"",
                                       "\xFF\xFE",
                                       "\xC3\xA9",
                                       "&#x110000;"};
  auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random) : 0; };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    const size_t at = pick(doc.size() + 1);
    switch (pick(8)) {
      case 0:
        if (at < doc.size()) doc[at] = static_cast<char>(pick(256));
        break;
      case 1:
        if (at < doc.size()) doc[at] = alphabet[pick(alphabet.size())];
        break;
      case 2:
        doc.insert(at, 1, alphabet[pick(alphabet.size())]);
        break;
      case 3:
        if (at < doc.size()) doc.erase(at, 1 + pick(std::min<size_t>(8, doc.size() - at)));
        break;
      case 4: {
        const size_t from = pick(doc.size() + 1);
        doc.insert(at, doc.substr(from, pick(64)));
        break;
      }
      case 5:
        doc.resize(at);
        break;
      case 6:
        doc.insert(at, tokens[pick(std::size(tokens))]);
        break;
      default:
        if (at < doc.size()) doc[at] = static_cast<char>(doc[at] ^ (1 << pick(8)));
        break;
    }
  }
  return doc;
}

}  // namespace

TEST(XmlMutation, RandomEditsNeverBreakTheReader) {
  const std::vector<std::string> documents = baseDocuments();
  ASSERT_GE(documents.size(), 10u);
  std::mt19937 random(0x5EEDu);
  constexpr int kRuns = 5000;
  int failures = 0;
  int errors = 0;
  for (int run = 0; run < kRuns && failures < 10; ++run) {
    const std::string& base = documents[run % documents.size()];
    const std::string input = mutate(base, random);
    xmltest::Parsed p = xmltest::parse(input);
    std::string problem = xmltest::checkTree(p.document.get());
    if (problem.empty()) problem = checkError(p.document.get(), input);
    if (!problem.empty()) {
      ++failures;
      ADD_FAILURE() << "run " << run << ": " << problem << "\n" << xmltest::escape(input);
    }
    if (p->error[0]) ++errors;
  }
  // Most edits must actually damage something, or the test proves little.
  EXPECT_GT(errors, kRuns / 4);
}

namespace {

// Where the elements of a valid document are, as an independent reader sees them.
struct ElementSpan {
  std::string name;
  size_t startTagEnd = 0;  // one past the '>' of the start tag
  size_t endTagStart = 0;  // the '<' of "</name>", or 0 for an empty-element tag
  size_t elementEnd = 0;   // one past the end of the element
};

struct SpanCollector {
  XML_Parser parser;
  std::vector<ElementSpan> spans;
  std::vector<size_t> open;
  static void start(void* user, const XML_Char* name, const XML_Char**) {
    auto* c = static_cast<SpanCollector*>(user);
    ElementSpan span;
    span.name = name;
    span.startTagEnd =
        static_cast<size_t>(XML_GetCurrentByteIndex(c->parser) + XML_GetCurrentByteCount(c->parser));
    c->open.push_back(c->spans.size());
    c->spans.push_back(span);
  }
  static void end(void* user, const XML_Char*) {
    auto* c = static_cast<SpanCollector*>(user);
    ElementSpan& span = c->spans[c->open.back()];
    c->open.pop_back();
    const auto index = static_cast<size_t>(XML_GetCurrentByteIndex(c->parser));
    const auto count = static_cast<size_t>(XML_GetCurrentByteCount(c->parser));
    span.endTagStart = count ? index : 0;
    span.elementEnd = count ? index + count : span.startTagEnd;
  }
};

std::vector<ElementSpan> elementSpans(const std::string& doc) {
  SpanCollector collector;
  collector.parser = XML_ParserCreate(nullptr);
  XML_SetUserData(collector.parser, &collector);
  XML_SetElementHandler(collector.parser, SpanCollector::start, SpanCollector::end);
  const bool ok =
      XML_Parse(collector.parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(collector.parser);
  return ok ? collector.spans : std::vector<ElementSpan>{};
}

int lineAt(const std::string& doc, size_t position) {
  return 1 + static_cast<int>(std::count(doc.begin(), doc.begin() + static_cast<long>(position), '\n'));
}

std::string expectedError(int line, const std::string& message) {
  std::string e = "[error near line " + std::to_string(line) + "]: " + message;
  if (e.size() > kXmlErrorSize - 1) e.resize(kXmlErrorSize - 1);
  return e;
}

}  // namespace

TEST(XmlMutation, KnownFaultsReportTheirError) {
  int checked = 0;
  for (const std::string& doc : baseDocuments()) {
    const std::vector<ElementSpan> spans = elementSpans(doc);
    if (spans.empty()) continue;  // the layout style with unquoted values is not for the other reader
    ASSERT_STREQ(xmltest::parse(doc)->error, "");
    const ElementSpan& root = spans.front();
    struct Fault {
      std::string document;
      std::string error;
    };
    std::vector<Fault> faults;
    faults.push_back({doc.substr(0, root.elementEnd) + "\n<second/>" + doc.substr(root.elementEnd),
                      expectedError(lineAt(doc, root.elementEnd) + 1, "markup outside of root element")});
    for (const ElementSpan& e : spans) {
      const size_t at = e.startTagEnd;
      // A stray '<' and a character reference outside Unicode, in the content or just after the element.
      faults.push_back(
          {doc.substr(0, at) + "<1" + doc.substr(at), expectedError(lineAt(doc, at), "unexpected <")});
      faults.push_back({doc.substr(0, at) + "<!-- open" + doc.substr(at),
                        expectedError(lineAt(doc, at), "unclosed <!--")});
      if (!e.endTagStart) continue;
      faults.push_back({doc.substr(0, at) + "\n&#xD800;" + doc.substr(at),
                        expectedError(lineAt(doc, at) + 1, "invalid character reference")});
      // A renamed closing tag.
      std::string renamed = doc;
      const size_t nameAt = e.endTagStart + 2;
      renamed[nameAt] = renamed[nameAt] == 'Q' ? 'Z' : 'Q';
      const size_t nameEnd = renamed.find_first_of("\t\r\n >", nameAt);
      faults.push_back(
          {renamed, expectedError(lineAt(doc, nameAt), "unexpected closing tag </" +
                                                           renamed.substr(nameAt, nameEnd - nameAt) + ">")});
      // Cut off after the start tag (the last byte '>' still closes it), or before the closing tag.
      faults.push_back(
          {doc.substr(0, at), expectedError(lineAt(doc, at - 1), "unclosed tag <" + e.name + ">")});
      const std::string cut = doc.substr(0, e.endTagStart);
      if (cut.size() < 3 || cut.compare(cut.size() - 3, 3, "]]>") != 0) {
        faults.push_back({cut, expectedError(lineAt(cut, cut.size() - 1), "unclosed tag <" + e.name + ">")});
      }
    }
    for (const Fault& f : faults) {
      xmltest::Parsed p = xmltest::parse(f.document);
      EXPECT_EQ(std::string(p->error), f.error) << xmltest::escape(f.document);
      EXPECT_EQ(xmltest::checkTree(p.document.get()), "") << xmltest::escape(f.document);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}
