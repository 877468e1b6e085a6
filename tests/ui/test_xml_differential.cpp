// The reader against an independent one: on well-formed documents with quoted attributes both must see
// the same elements, attributes (names and normalised values), text with its references decoded, text
// positions of the children, processing instructions and the standalone flag. Attributes that the other
// reader adds from declared defaults are left out: ours keeps defaults with the document only.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/test_xml_checks.h"
#include "ui/framework/XmlReader.h"

namespace {

using xmltest::Element;

std::filesystem::path documentsDir() {
  return std::filesystem::path(HALVORSTINE_SOURCE_DIR) / "tests/ui/xml";
}

// Sorted, because a directory is listed in no particular order and the tests should run in the
// same order everywhere. A directory that cannot be opened gives an empty list through ec instead
// of an exception, which DocumentsArePresent then reports.
std::vector<std::string> documentNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(documentsDir(), ec)) {
    if (entry.path().extension() == ".xml") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps the line ends as stored, which the variants depend on. A file that cannot be
// opened reads as an empty string, and SameTreeAsExpat stops on that.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One processing-instruction target: its instructions and where each came (before or after the root).
struct Instructions {
  std::string target;
  std::vector<std::string> data;
  std::string positions;
  bool operator==(const Instructions&) const = default;
};

struct Reading {
  std::string error;
  std::string tree;
  std::vector<Instructions> instructions;
  int standalone = 0;
};

// Groups by target in order of first appearance: style a, other b, style c becomes style with a
// and c, then other with b. Both readers must give that order, as the test compares the lists by
// index.
void addInstruction(std::vector<Instructions>& list, const std::string& target, const std::string& data,
                    char position) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Instructions& i) { return i.target == target; });
  if (it == list.end()) it = list.insert(list.end(), Instructions{target, {}, ""});
  it->data.push_back(data);
  it->positions += position;
}

struct ExpatBuilder {
  Element root;
  // Innermost element last. The pointers lead into the children of other elements and stay valid
  // because a child is added only to the innermost element, whose earlier children are already
  // closed and popped.
  std::vector<Element*> open;
  // Unlike open, this stays set once the root has closed, so an instruction after the root still
  // gets '>'.
  bool rootOpened = false;
  std::vector<Instructions> instructions;
  int standalone = 0;

  static void start(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* b = static_cast<ExpatBuilder*>(user);
    Element e;
    e.name = name;
    // Only what the document itself specifies.
    const int specified = XML_GetSpecifiedAttributeCount(b->parser);
    // The count covers names and values, hence the step of two, and the specified pairs come
    // before the defaulted ones.
    for (int i = 0; i < specified; i += 2) e.attributes.emplace_back(attributes[i], attributes[i + 1]);
    if (b->open.empty()) {
      b->root = std::move(e);
      b->open.push_back(&b->root);
      b->rootOpened = true;
    } else {
      Element* parent = b->open.back();
      // The length of the parent's text so far: a child that follows "ab" gets offset 2.
      e.offset = parent->text.size();
      parent->children.push_back(std::move(e));
      b->open.push_back(&parent->children.back());
    }
  }
  static void end(void* user, const XML_Char*) { static_cast<ExpatBuilder*>(user)->open.pop_back(); }
  static void characters(void* user, const XML_Char* s, int length) {
    auto* b = static_cast<ExpatBuilder*>(user);
    // The run s has no terminating null and expat may deliver one text in several runs, so each is
    // appended by its length.
    if (!b->open.empty()) b->open.back()->text.append(s, static_cast<size_t>(length));
  }
  static void instruction(void* user, const XML_Char* target, const XML_Char* data) {
    auto* b = static_cast<ExpatBuilder*>(user);
    addInstruction(b->instructions, target, data, b->rootOpened ? '>' : '<');
  }
  static void declaration(void* user, const XML_Char*, const XML_Char*, int standalone) {
    // Expat passes -1 when the declaration does not mention standalone; that and "no" both become
    // 0.
    static_cast<ExpatBuilder*>(user)->standalone = standalone == 1 ? 1 : 0;
  }
  XML_Parser parser = nullptr;
};

Reading readWithExpat(const std::string& bytes) {
  ExpatBuilder builder;
  XML_Parser parser = XML_ParserCreate(nullptr);
  builder.parser = parser;
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, ExpatBuilder::start, ExpatBuilder::end);
  XML_SetCharacterDataHandler(parser, ExpatBuilder::characters);
  XML_SetProcessingInstructionHandler(parser, ExpatBuilder::instruction);
  XML_SetXmlDeclHandler(parser, ExpatBuilder::declaration);
  Reading reading;
  // XML_TRUE marks the bytes as the whole input, so a document cut short is an error. The error
  // and its line are read before the parser is freed.
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK) {
    reading.error = XML_ErrorString(XML_GetErrorCode(parser));
    reading.error += " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  reading.tree = xmltest::describe(builder.root);
  reading.instructions = builder.instructions;
  reading.standalone = builder.standalone;
  return reading;
}

Reading readWithOurs(const std::string& bytes, std::string* linkProblem) {
  xmltest::Parsed p = xmltest::parse(bytes);
  Reading reading;
  reading.error = p->error;
  reading.tree = xmltest::describe(xmltest::toElement(p.document.get()));
  for (size_t i = 0; p->instructions[i]; ++i) {
    char** list = p->instructions[i];
    Instructions entry{list[0], {}, ""};
    size_t k = 1;
    for (; list[k]; ++k) entry.data.emplace_back(list[k]);
    // The data ends with a null and the positions text lies one past it: for target, a, b, null,
    // positions the loop stops at k = 3 and the text is list[4].
    entry.positions = list[k + 1];
    reading.instructions.push_back(entry);
  }
  reading.standalone = p->standalone;
  *linkProblem = xmltest::checkTree(p.document.get());
  return reading;
}

// The same document with other line ends and encodings.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string toUtf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow and how many of its own bits count: E2 98 BA has
    // two more and keeps 0x02, which grows to 0x98 and then 0x263A. The input must be valid UTF-8.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += 1 + extra;
    if (c >= 0x10000) {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD83D and
      // lower ten bits 0xDE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

class XmlDifferential : public testing::TestWithParam<std::string> {};

TEST_P(XmlDifferential, SameTreeAsExpat) {
  const std::string original = readFile(documentsDir() / GetParam());
  ASSERT_FALSE(original.empty());
  const std::pair<const char*, std::string> variants[] = {
      {"UTF-8", original},
      {"CR LF", withCrLf(original)},
      {"UTF-16LE", toUtf16(original, false)},
      {"UTF-16BE", toUtf16(original, true)},
  };
  for (const auto& [variant, bytes] : variants) {
    SCOPED_TRACE(variant);
    const Reading expected = readWithExpat(bytes);
    ASSERT_EQ(expected.error, "") << "the document must be well-formed";
    std::string linkProblem;
    const Reading ours = readWithOurs(bytes, &linkProblem);
    EXPECT_EQ(ours.error, "");
    EXPECT_EQ(linkProblem, "");
    EXPECT_EQ(ours.tree, expected.tree);
    EXPECT_EQ(ours.standalone, expected.standalone);
    ASSERT_EQ(ours.instructions.size(), expected.instructions.size());
    for (size_t i = 0; i < ours.instructions.size(); ++i) {
      EXPECT_EQ(ours.instructions[i].target, expected.instructions[i].target);
      EXPECT_EQ(ours.instructions[i].data, expected.instructions[i].data) << ours.instructions[i].target;
      EXPECT_EQ(ours.instructions[i].positions, expected.instructions[i].positions)
          << ours.instructions[i].target;
    }
  }
}

// Drops the four characters of ".xml". Googletest takes only letters, digits and underscores, so
// "a-b.xml" becomes a_b; the results must stay distinct, so two documents may not differ in
// punctuation alone.
std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param.substr(0, info.param.size() - 4))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Documents, XmlDifferential, testing::ValuesIn(documentNames()), testName);

// Keeps the suite from passing with nothing run: without documents the parameterised tests above
// would not exist.
TEST(XmlDifferentialSet, DocumentsArePresent) { EXPECT_GE(documentNames().size(), 10u); }

}  // namespace
