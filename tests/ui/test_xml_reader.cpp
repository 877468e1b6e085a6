/*
 * Feeds short hand-written documents to the reader and compares the decoded text, attributes,
 * declaration tables, node links and exact error messages with expected values. Most tests go
 * through parse, look at the error first and then follow raw pointers, for which they keep the
 * Parsed value alive. Many end with checkTree, which returns an empty string when the tree holds
 * together, also after a failed read. A few call the decoder, the entity check, the UTF-16
 * conversion or the node insertion directly, to reach cases that are awkward to set up in a
 * document. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/test_xml_checks.h"
#include "ui/framework/XmlReader.h"

using xmltest::attributesOf;
using xmltest::checkTree;
using xmltest::flagsOf;
using xmltest::parse;
using Attributes = std::vector<std::pair<std::string, std::string>>;

namespace {

// A std::string, so that EXPECT_EQ compares the characters and not two pointers.
std::string errorOf(const xmltest::Parsed& p) { return p->error; }

// The body becomes the whole content of a root r and must read without error. The text is returned
// as a copy, since the document goes away with p.
std::string rootText(std::string_view body) {
  xmltest::Parsed p = parse("<r>" + std::string(body) + "</r>");
  EXPECT_STREQ(p->error, "") << body;
  return p->text;
}

// Each '@' in the text stands for all the units of extra, so the text cannot hold a literal '@'.
// The other characters must be ASCII, as each becomes one unit unchanged.
std::string utf16(std::string_view ascii, bool bigEndian, const std::vector<uint16_t>& extra = {}) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](uint16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (char c : ascii) {
    if (c == '@') {
      for (uint16_t u : extra) put(u);
    } else {
      put(static_cast<unsigned char>(c));
    }
  }
  return out;
}

}  // namespace

TEST(XmlReader, AttributeValuesQuotedAndUnquoted) {
  struct Case {
    const char* element;
    Attributes expected;
  };
  // A name with '=' but no value reads as an empty value. In the last row nothing is decoded and
  // nothing is an error: an upper-case X, the value 0, an undeclared name and a missing ';' all
  // leave the reference as written.
  const Case cases[] = {
      // An unquoted value is a value-less attribute of its own; the layout relies on it.
      {"<r x=0 y=10/>", {{"x", ""}, {"0", ""}, {"y", ""}, {"10", ""}}},
      {"<r text=\"a b\"/>", {{"text", "a b"}}},
      {"<r a = '1' b/>", {{"a", "1"}, {"b", ""}}},
      {"<r a b='2'>x</r>", {{"a", ""}, {"b", "2"}}},
      {"<r a=\"1\"b='it\"s'/>", {{"a", "1"}, {"b", "it\"s"}}},
      {"<r a=/>", {{"a", ""}}},
      // Literal whitespace in a value reads as blanks; references are decoded.
      {"<r v=\"p\tq\nr\r\ns\"/>", {{"v", "p q r s"}}},
      {"<r v='&lt;&#x41;&#65;&amp;amp;'/>", {{"v", "<AA&amp;"}}},
      {"<r v='&#X41;&#0;&nope;&#65'/>", {{"v", "&#X41;&#0;&nope;&#65"}}},
  };
  for (const Case& c : cases) {
    xmltest::Parsed p = parse(c.element);
    EXPECT_STREQ(p->error, "") << c.element;
    // The whole list is compared, so order and number count as well as the values.
    EXPECT_EQ(attributesOf(p.document.get()), c.expected) << c.element;
    EXPECT_EQ(checkTree(p.document.get()), "") << c.element;
  }
}

TEST(XmlReader, TextDecoding) {
  struct Case {
    const char* body;
    const char* text;
  };
  // The second and third rows sit on the edges of the UTF-8 lengths: 0x7F is the last one-byte
  // character, 0x80 to 0x7FF take two bytes, 0x800 to 0xFFFF three, and 0x10000 starts four. CR LF
  // and a lone CR each become one line feed, while LF CR makes two. A carriage return written as a
  // reference stays one, because only literal line ends are changed.
  const Case cases[] = {
      {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
      {"&#x41;&#65;&#x20AC;&#x1F600;&#x10FFFF;", "AA\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"&#x7F;&#x80;&#x7FF;&#x800;&#xFFFF;&#x10000;",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"},
      // Not references: upper-case X, the value 0, no ';' right after the digits, no digits, unknown names.
      {"&#X41;|&#0;|&#x0;|&#65 ;|&#;|&#x;|&undeclared;|& x",
       "&#X41;|&#0;|&#x0;|&#65 ;|&#;|&#x;|&undeclared;|& x"},
      // A decoded '&' does not start a new reference.
      {"&amp;lt;&#38;#60;", "&lt;&#60;"},
      {"a\r\nb\rc\n\rd", "a\nb\nc\n\nd"},
      {"<![CDATA[&lt;<b>\r\n]]]>", "&lt;<b>\n]"},
      {"x<!-- c -->y<?pi z?>z", "xyz"},
      {"&#13;&#9;", "\r\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(rootText(c.body), c.text) << c.body;
}

TEST(XmlReader, DecodingModes) {
  // The table alternates names, which include their ';', with values, and a null ends it. It has
  // no entry for lt, so the reference inside eValue is left as it is when e is expanded.
  char pName[] = "p;", pValue[] = "PV", eName[] = "e;", eValue[] = "<&lt;>";
  char* entities[] = {pName, pValue, eName, eValue, nullptr};
  struct Case {
    const char* input;
    char mode;
    const char* expected;
  };
  // The mode decides which references count: parameter mode replaces %p; but not &p;, general mode
  // the reverse, and CDATA mode only joins line ends. The token mode also trims both ends and
  // makes one blank of each run, even where a blank came from a reference.
  const Case cases[] = {
      {"%p; &p; &#65;", kXmlDecodeParameter, "PV &p; A"},
      {"%p; &e; &#65;", kXmlDecodeGeneral, "%p; <&lt;> A"},
      {"&e;\r\n&#65;", kXmlDecodeCdata, "&e;\n&#65;"},
      {"  a \t\n b  ", kXmlDecodeAttribute, "  a    b  "},
      {"  a \t\n b  ", kXmlDecodeAttributeToken, "a b"},
      {" \t ", kXmlDecodeAttributeToken, ""},
      {" &e;  &#x20;x ", kXmlDecodeAttributeToken, "<&lt;> x"},
      // A refused reference stops decoding; the rest stays as written.
      {"&#65;&#xD800;&e;", kXmlDecodeGeneral, "A&#xD800;&e;"},
  };
  for (const Case& c : cases) {
    // Decoding may write into its input, so each case works on its own copy and not on the
    // literal.
    std::string buffer = c.input;
    char* out = decodeXmlText(buffer.data(), entities, c.mode);
    EXPECT_STREQ(out, c.expected) << c.input << " mode " << c.mode;
    // The result is either the buffer itself or a separate heap block; only the block is the
    // caller's to free.
    if (out != buffer.data()) std::free(out);
  }
}

TEST(XmlReader, OwnershipMarks) {
  xmltest::Parsed p = parse(
      "<!DOCTYPE r [<!ENTITY long \"a much longer replacement\">]>"
      "<r a='plain' b='&long;' c='&#65;'><one>x</one><two>&long;</two><three>x<i/>y</three></r>");
  ASSERT_STREQ(p->error, "");
  // One character per attribute. Only b is marked: its replacement is longer than the reference
  // and needs a block of its own, while the decoded c is shorter than what was written and fits in
  // place.
  EXPECT_EQ(flagsOf(p.document.get()), std::string(" ") + char(kXmlAttrHeapValue) + " ");
  // Names and values alternate, so index 3 is the value of the second attribute.
  EXPECT_EQ(std::string(p->attributes[3]), "a much longer replacement");
  const XmlNode* one = p->child;
  const XmlNode* two = one->ordered;
  const XmlNode* three = two->ordered;
  EXPECT_EQ(one->flags & kXmlHeapText, 0);
  EXPECT_EQ(two->flags & kXmlHeapText, kXmlHeapText);
  EXPECT_EQ(three->flags & kXmlHeapText, kXmlHeapText);  // two pieces joined
  EXPECT_STREQ(three->text, "xy");
  // The offset counts the parent's text before the child, here the single x.
  EXPECT_EQ(three->child->offset, 1u);
  // Elements without attributes share one list.
  EXPECT_EQ(one->attributes, two->attributes);
  EXPECT_EQ(checkTree(p.document.get()), "");
}

TEST(XmlReader, InternalSubsetEntities) {
  // Tracing two values: combo is stored as "param &name;!", with the parameter entity already
  // replaced, and &name; is expanded on use. In chars the &#38; becomes '&' at the declaration,
  // which leaves &#60; to be decoded to '<' on use.
  xmltest::Parsed p = parse(
      "<!DOCTYPE r [\n"
      "  <!ENTITY name \"Halvo\">\n"
      "  <!ENTITY % pe 'param'>\n"
      "  <!ENTITY combo \"%pe; &name;!\">\n"
      "  <!ENTITY ext SYSTEM \"x.ent\">\n"
      "  <!ENTITY name \"second definition\">\n"
      "  <!ENTITY lt \"not this\">\n"
      "  <!ENTITY chars \"&#38;#60;\">\n"
      "]>\n"
      "<r a=\"&combo;\">&combo;|&ext;|&name;|&lt;|&chars;</r>");
  ASSERT_STREQ(p->error, "");
  EXPECT_EQ(attributesOf(p.document.get()), (Attributes{{"a", "param Halvo!"}}));
  // The first definition binds, predefined entities cannot be replaced, and character references in a
  // value are decoded when it is declared, its references when it is used.
  EXPECT_STREQ(p->text, "param Halvo!|&ext;|Halvo|<|<");
  // General entities follow the five predefined ones, names with their ';'.
  std::vector<std::string> names;
  // Entries are name and value pairs, hence the step of two; only the names are collected.
  for (size_t i = 0; p->entities[i]; i += 2) names.emplace_back(p->entities[i]);
  // Repeated definitions stay in the table, so a lookup has to take the first match. The parameter
  // entity pe and the external ext are not in this list.
  EXPECT_EQ(names, (std::vector<std::string>{"lt;", "gt;", "quot;", "apos;", "amp;", "name;", "combo;",
                                             "name;", "lt;", "chars;"}));
}

TEST(XmlReader, CircularEntitiesAreRefused) {
  struct Case {
    const char* subset;
    const char* error;
  };
  // In the second case the references of a and b are to entities not yet declared, so both are
  // accepted; only the declaration of c closes the circle, and the message names its reference. A
  // parameter entity is reported with '&' too.
  const Case cases[] = {
      {"<!ENTITY a \"x&a;\">", "[error near line 1]: circular entity declaration &a;"},
      {"<!ENTITY a \"&b;\"><!ENTITY b \"&c;\"><!ENTITY c \"&a;\">",
       "[error near line 1]: circular entity declaration &c;"},
      {"<!ENTITY % p \"%p;\">", "[error near line 1]: circular entity declaration &p;"},
  };
  for (const Case& c : cases) {
    xmltest::Parsed p = parse(std::string("<!DOCTYPE r [") + c.subset + "]><r>&a;</r>");
    EXPECT_EQ(errorOf(p), c.error) << c.subset;
    EXPECT_EQ(p->name, nullptr) << "reading ends with the subset";
  }
  // Through other entities, each visited once however often it is referred to.
  char aName[] = "a;", aValue[] = "&b;&b;&#38;", bName[] = "b;", bValue[] = "&#38;&c;";
  // Here a leads to b twice and b leads to c. The &#38; in both values is a character reference
  // and must not be taken for an entity.
  char* entities[] = {aName, aValue, bName, bValue, nullptr};
  // Giving c the value "x&a;" would close the circle c, a, b, c. The same value is fine for d,
  // which none of them reaches.
  EXPECT_FALSE(xmlEntityIsSafe("c;", "x&a;", entities));
  EXPECT_TRUE(xmlEntityIsSafe("d;", "x&a;&b;", entities));
  // Only references with the given mark are followed, '&' unless stated, so %c; is plain text here
  // and a circle in the next check.
  EXPECT_TRUE(xmlEntityIsSafe("c;", "%c;", entities));
  EXPECT_FALSE(xmlEntityIsSafe("c;", "%c;", entities, '%'));
}

TEST(XmlReader, EntityExpansionIsBounded) {
  // Ten levels of ten references each would expand to ten billion bytes.
  std::string subset = "<!ENTITY l0 \"laugh\">";
  for (int i = 1; i <= 10; ++i) {
    subset += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) subset += "&l" + std::to_string(i - 1) + ";";
    subset += "\">";
  }
  xmltest::Parsed laughs = parse("<!DOCTYPE r [" + subset + "]>\n<r a='&l10;'/>");
  EXPECT_EQ(errorOf(laughs), "[error near line 2]: entity expansion limit exceeded");
  xmltest::Parsed inText = parse("<!DOCTYPE r [" + subset + "]>\n<r>\n&l10;</r>");
  EXPECT_EQ(errorOf(inText), "[error near line 3]: entity expansion limit exceeded");
  // The text kept after the refusal must stay below 4 MiB, which shows that expansion stopped
  // early and was not merely reported afterwards.
  EXPECT_LT(std::strlen(inText->text), 4u << 20);

  // A chain deeper than the nesting limit is refused; one within it expands.
  auto chain = [](int depth) {
    // For depth 3 this declares e3 as "end", e2 as a reference to e3 and e1 as a reference to e2,
    // so &e1; nests exactly three expansions.
    std::string s = "<!DOCTYPE r [<!ENTITY e" + std::to_string(depth) + " \"end\">";
    for (int i = depth - 1; i >= 1; --i) {
      s += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
    }
    return s + "]><r>&e1;</r>";
  };
  // Both sides of the limit are tested: a chain of exactly kXmlMaxEntityDepth entities still
  // expands, and one more is refused.
  xmltest::Parsed within = parse(chain(kXmlMaxEntityDepth));
  EXPECT_STREQ(within->error, "");
  EXPECT_STREQ(within->text, "end");
  xmltest::Parsed beyond = parse(chain(kXmlMaxEntityDepth + 1));
  EXPECT_EQ(errorOf(beyond), "[error near line 1]: entity expansion limit exceeded");
}

TEST(XmlReader, CharacterReferencesOutsideUnicodeAreErrors) {
  // 55296 is 0xD800 and 1114112 is 0x110000, so both notations meet the same bounds. The last
  // three test overflow: 4294967361 is 2^32 + 65 and would turn into 'A' if the value wrapped at
  // 32 bits, as would the hexadecimal one, whose low bits are 0x41.
  for (const char* ref : {"&#x110000;", "&#xD800;", "&#xDFFF;", "&#55296;", "&#1114112;",
                          "&#99999999999999999999999;", "&#x100000000000041;", "&#4294967361;"}) {
    xmltest::Parsed text = parse(std::string("<r>\n\nok ") + ref + "</r>");
    EXPECT_EQ(errorOf(text), "[error near line 3]: invalid character reference") << ref;
    xmltest::Parsed attribute = parse(std::string("<r>\n<a v='") + ref + "'/></r>");
    EXPECT_EQ(errorOf(attribute), "[error near line 2]: invalid character reference") << ref;
    EXPECT_EQ(attribute->child, nullptr) << "the element whose start tag failed is not added";
  }
  // The nearest values that are still allowed, on each side of the surrogates and at the top of
  // Unicode.
  EXPECT_EQ(rootText("&#x10FFFF;&#xD7FF;&#xE000;&#1114111;"),
            "\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(XmlReader, AttributeListNormalisation) {
  xmltest::Parsed p = parse(
      "<!DOCTYPE r [\n"
      "<!ATTLIST r tok NMTOKENS #IMPLIED\n"
      "            cd CDATA #IMPLIED\n"
      "            en (a|b) 'a'\n"
      "            fx CDATA #FIXED \"v  w\"\n"
      "            nt NOTATION (n1|n2) #REQUIRED>\n"
      "<!ATTLIST r id ID #IMPLIED>\n"
      "<!ATTLIST other x CDATA 'y'>\n"
      "]>\n"
      "<r tok='  x   y  ' cd='  x   y  ' en=' a ' id='\tk1\n' und='  u  '><other x=' y '/></r>");
  ASSERT_STREQ(p->error, "");
  // Values of a declared type other than CDATA are trimmed and their blanks joined, enumerations
  // included. CDATA values and those of the undeclared und keep their blanks.
  EXPECT_EQ(attributesOf(p.document.get()),
            (Attributes{{"tok", "x y"}, {"cd", "  x   y  "}, {"en", "a"}, {"id", "k1"}, {"und", "  u  "}}));
  EXPECT_EQ(attributesOf(p->child), (Attributes{{"x", " y "}}));
  // Declared defaults are kept with the document and never added to elements.
  ASSERT_NE(p->defaultAttributes[0], nullptr);
  // A list starts with the element name, then holds three entries per attribute: name, default or
  // null, and a text whose first character gives the kind. Both declarations for r feed this one
  // list. The attribute cd is absent, because CDATA without a default leaves nothing to record.
  char** r = p->defaultAttributes[0];
  EXPECT_STREQ(r[0], "r");
  const std::vector<std::pair<const char*, const char*>> triples = {
      {"tok", nullptr}, {"en", "a"}, {"fx", "v  w"}, {"nt", nullptr}, {"id", nullptr}};
  // '*' marks a type other than CDATA and a blank marks CDATA, in the order of triples, so the
  // blank belongs to fx.
  const char* kinds = "** **";
  for (size_t i = 0; i < triples.size(); ++i) {
    EXPECT_STREQ(r[1 + 3 * i], triples[i].first);
    if (triples[i].second) {
      EXPECT_STREQ(r[2 + 3 * i], triples[i].second) << triples[i].first;
    } else {
      EXPECT_EQ(r[2 + 3 * i], nullptr) << triples[i].first;
    }
    EXPECT_EQ(r[3 + 3 * i][0], kinds[i]) << triples[i].first;
  }
  // Five attributes fill the indices 1 to 15, and the closing null is at 16.
  EXPECT_EQ(r[1 + 3 * triples.size()], nullptr);
  ASSERT_NE(p->defaultAttributes[1], nullptr);
  EXPECT_STREQ(p->defaultAttributes[1][0], "other");
  EXPECT_STREQ(p->defaultAttributes[1][2], "y");
  EXPECT_EQ(p->defaultAttributes[1][4], nullptr);
  EXPECT_EQ(p->defaultAttributes[2], nullptr);
}

TEST(XmlReader, MalformedAttributeLists) {
  struct Case {
    const char* subset;
    const char* error;
  };
  // The definitions fail for a missing type, an unknown default, an unclosed enumeration and an
  // unclosed value. A declaration without an element name has its own message.
  const Case cases[] = {
      {"<!ATTLIST r a>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!ATTLIST r a CDATA junk>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!ATTLIST r a (x|y #IMPLIED>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!ATTLIST r a CDATA 'open>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!ATTLIST >", "[error near line 1]: unclosed <!ATTLIST"},
      // A later malformed definition replaces the message of an earlier one.
      {"<!ATTLIST r a>\n<!ATTLIST r b>", "[error near line 2]: malformed <!ATTLIST"},
  };
  for (const Case& c : cases) {
    xmltest::Parsed p = parse(std::string("<!DOCTYPE r [") + c.subset + "]><r/>");
    EXPECT_EQ(errorOf(p), c.error) << c.subset;
    // A fault in the subset ends reading before the root, so the document has no name.
    EXPECT_EQ(p->name, nullptr) << c.subset;
  }
  // The declaration after a malformed one is still read.
  xmltest::Parsed p = parse("<!DOCTYPE r [<!ATTLIST r a> <!ATTLIST r t NMTOKEN 'd' b CDATA #IMPLIED>]><r/>");
  EXPECT_EQ(errorOf(p), "[error near line 1]: malformed <!ATTLIST");
  ASSERT_NE(p->defaultAttributes[0], nullptr);
  EXPECT_STREQ(p->defaultAttributes[0][1], "t");
  EXPECT_STREQ(p->defaultAttributes[0][2], "d");
  // Attribute t takes the indices 1 to 3. CDATA attribute b has no default and is not recorded, so
  // the list ends at 4.
  EXPECT_EQ(p->defaultAttributes[0][4], nullptr);
}

TEST(XmlReader, ParameterReferenceEndsTheSubsetUnlessStandalone) {
  // The parameter entity ext is never declared. Unless the document is standalone, the declaration
  // of b behind it goes unread and &b; stays in the text, without an error.
  const std::string subset = "<!DOCTYPE r [<!ENTITY a '1'> %ext; <!ENTITY b '2'>]>";
  const std::string body = "<r>&a;&b;</r>";
  xmltest::Parsed plain = parse(subset + body);
  EXPECT_STREQ(plain->error, "");
  EXPECT_STREQ(plain->text, "1&b;");
  EXPECT_EQ(plain->standalone, 0);
  xmltest::Parsed standalone = parse("<?xml version='1.0' standalone = \"yes\"?>" + subset + body);
  EXPECT_STREQ(standalone->error, "");
  EXPECT_STREQ(standalone->text, "12");
  EXPECT_EQ(standalone->standalone, 1);
  xmltest::Parsed no = parse("<?xml version='1.0' standalone='no'?>" + subset + body);
  // An explicit "no" gives the same 0 as a missing declaration.
  EXPECT_EQ(no->standalone, 0);
}

TEST(XmlReader, ProcessingInstructions) {
  xmltest::Parsed p = parse(
      "<?xml version=\"1.0\"?><!DOCTYPE r [<?style in-subset?>]><?style a?>\n"
      "<r><?style b?><?other  c d ?><?bare?></r><?other after?>");
  ASSERT_STREQ(p->error, "");
  // A list holds the target, its data and a null, with the positions text one past that null; the
  // copy puts the positions last.
  auto list = [](char** l) {
    std::vector<std::string> out;
    size_t i = 0;
    for (; l[i]; ++i) out.emplace_back(l[i]);
    out.emplace_back(l[i + 1]);  // the positions text
    return out;
  };
  ASSERT_NE(p->instructions[0], nullptr);
  ASSERT_NE(p->instructions[1], nullptr);
  ASSERT_NE(p->instructions[2], nullptr);
  EXPECT_EQ(p->instructions[3], nullptr);
  // The first '<' is for the instruction inside the subset, the second for the one between subset
  // and root, and '>' for the one inside the root. Both lie before the root although one is in the
  // document type.
  EXPECT_EQ(list(p->instructions[0]), (std::vector<std::string>{"style", "in-subset", "a", "b", "<<>"}));
  // Blanks between target and data are dropped, while those at the end of the data stay. An
  // instruction without data gives an empty string, so data and positions keep the same length.
  EXPECT_EQ(list(p->instructions[1]), (std::vector<std::string>{"other", "c d ", "after", ">>"}));
  EXPECT_EQ(list(p->instructions[2]), (std::vector<std::string>{"bare", "", ">"}));
}

TEST(XmlReader, Utf16WithByteOrderMark) {
  const std::string text = "<r a='@'>x@<b/></r>";
  // U+00E9 and U+1F600 (a surrogate pair).
  const std::vector<uint16_t> extra = {0x00E9, 0xD83D, 0xDE00};
  std::string utf8 = text;
  // The loop ends because the replacement holds no '@' itself.
  for (size_t at; (at = utf8.find('@')) != std::string::npos;)
    utf8.replace(at, 1, "\xC3\xA9\xF0\x9F\x98\x80");
  xmltest::Parsed reference = parse(utf8);
  ASSERT_STREQ(reference->error, "");
  const std::string expected = xmltest::describe(xmltest::toElement(reference.document.get()));
  for (bool bigEndian : {false, true}) {
    std::string input = utf16(text, bigEndian, extra);
    // A single byte left over after the last full unit must be ignored and not read past the end.
    for (bool oddTail : {false, true}) {
      xmltest::Parsed p = parse(oddTail ? input + "x" : input);
      EXPECT_STREQ(p->error, "") << bigEndian;
      EXPECT_NE(p->converted, nullptr);
      EXPECT_EQ(xmltest::describe(xmltest::toElement(p.document.get())), expected) << bigEndian << oddTail;
      EXPECT_EQ(checkTree(p.document.get()), "");
    }
  }
  // Starts at 1 so that the 0 expected further down must have been written by the conversion.
  size_t length = 1;
  // Without a complete byte order mark there is nothing to convert and the result is null. A mark
  // alone does give a block, of length 0, which the caller frees.
  EXPECT_EQ(xmlConvertUtf16("<r/>", 4, &length), nullptr);
  EXPECT_EQ(xmlConvertUtf16("\xFE", 1, &length), nullptr);
  char* empty = xmlConvertUtf16("\xFF\xFE", 2, &length);
  EXPECT_EQ(length, 0u);
  std::free(empty);
  xmltest::Parsed bomOnly = parse("\xFF\xFE");
  EXPECT_EQ(errorOf(bomOnly), "[error near line 1]: root tag missing");
  // A line feed in UTF-16 counts for the error line like any other.
  xmltest::Parsed error = parse(utf16("<r>\n<a></b></r>", false));
  EXPECT_EQ(errorOf(error), "[error near line 2]: unexpected closing tag </b>");
}

TEST(XmlReader, ErrorsAndLines) {
  struct Case {
    const char* document;
    const char* error;
  };
  const Case cases[] = {
      {"<r>\n<a>\n</b></r>", "[error near line 3]: unexpected closing tag </b>"},
      {"<r>\n\n<a x=\"1></r>", "[error near line 3]: missing \""},
      {"<r>\n\n<a x='1></r>", "[error near line 3]: missing '"},
      {"<r>\n\n<a x='1' b", "[error near line 3]: missing >"},
      {"<r>\n\n<a/ ></r>", "[error near line 3]: missing >"},
      {"<r>\n\n</r x>", "[error near line 3]: missing >"},
      {"<r>\n\n<!-- x -- y --></r>", "[error near line 3]: unclosed <!--"},
      {"<r>\n\n<!-- x </r>", "[error near line 3]: unclosed <!--"},
      {"<r>\n\n<![CDATA[x</r>", "[error near line 3]: unclosed <![CDATA["},
      {"<r>\n\n<!DOCTYPE r [ </r>", "[error near line 3]: unclosed <!DOCTYPE"},
      {"<r>\n\n<!DOCTYPE r </r", "[error near line 3]: unclosed <!DOCTYPE"},
      {"<r>\n\n<?pi x</r>", "[error near line 3]: unclosed <?"},
      {"<r>\n\n< a/></r>", "[error near line 3]: unexpected <"},
      {"<r>\n\n<!ELEMENT r ANY></r>", "[error near line 3]: unexpected <"},
      {"<r>\n\n<1/></r>", "[error near line 3]: unexpected <"},
      {"<r>\n<a>\n\n", "[error near line 3]: unclosed tag <a>"},
      {"<r>\n<a>\n</a>text", "[error near line 3]: unclosed tag <r>"},
      {"<r/>\n\n<s/>", "[error near line 3]: markup outside of root element"},
      {"<r/>\n\n</r>", "[error near line 3]: unexpected closing tag </r>"},
      {"</r>", "[error near line 1]: unexpected closing tag </r>"},
      {"<!DOCTYPE r [\n\n<!ENTITY a \"&a;\">]><r/>", "[error near line 3]: circular entity declaration &a;"},
      {"<!DOCTYPE r [\n\n<!ATTLIST r a>]><r/>", "[error near line 3]: malformed <!ATTLIST"},
      {"<!DOCTYPE r [\n\n<!ATTLIST >]><r/>", "[error near line 3]: unclosed <!ATTLIST"},
      {"<!DOCTYPE r [\n\n<!-- ]><r/>", "[error near line 3]: unclosed <!--"},
      {"<r>\n\n&#xD800;</r>", "[error near line 3]: invalid character reference"},
      // Lines of the document as written, whatever reading did to its line feeds.
      {"<r a='x\ny'\nb='1'>\n&#10;&#10;\n</s>", "[error near line 5]: unexpected closing tag </s>"},
      {"<r\n\n>\r\n&#10;\r\n</s>", "[error near line 5]: unexpected closing tag </s>"},
      {"", "[error near line 1]: root tag missing"},
      {"no markup at all", "[error near line 1]: root tag missing"},
      {"<!-- only a comment -->", "[error near line 1]: root tag missing"},
      {"<?pi only?>", "[error near line 1]: root tag missing"},
      {"<r></r", "[error near line 1]: missing >"},
      {"<r", "[error near line 1]: unexpected <"},
  };
  for (const Case& c : cases) {
    xmltest::Parsed p = parse(c.document);
    EXPECT_EQ(errorOf(p), c.error) << xmltest::escape(c.document);
    // A failed read still leaves a partial tree, and its links must hold just as after a good one.
    EXPECT_EQ(checkTree(p.document.get()), "") << xmltest::escape(c.document);
  }
  // A long name is cut with the message, never written past the error text.
  const std::string longName(300, 'n');
  xmltest::Parsed p = parse("<r></" + longName + ">");
  // kXmlErrorSize includes the terminating null, so a message that fills the space has one
  // character less.
  EXPECT_EQ(std::strlen(p->error), kXmlErrorSize - 1);
  EXPECT_EQ(std::string(p->error).rfind("[error near line 1]: unexpected closing tag </nnn", 0), 0u);
}

TEST(XmlReader, EndByteAndTextOutsideTheRoot) {
  struct Case {
    const char* document;
    const char* error;
  };
  // Documents whose last byte is '>' read their final construct as closed; a trailing byte of any other
  // kind is just dropped.
  const Case cases[] = {
      {"<r/>", ""},
      {"<r></r>", ""},
      {"<r></r >", ""},
      {"<r/><!-- c -->", ""},
      {"<r/><?pi x?>", ""},
      {"<r/>\n", ""},
      {"<r/>x", ""},
      {"<!DOCTYPE r><r/>", ""},
      {"<r>", "[error near line 1]: unclosed tag <r>"},
      {"<r/", "[error near line 1]: missing >"},
  };
  for (const Case& c : cases) {
    xmltest::Parsed p = parse(c.document);
    EXPECT_EQ(errorOf(p), c.error) << c.document;
    if (!*c.error) {
      EXPECT_STREQ(p->name, "r") << c.document;
    }
  }
  xmltest::Parsed p = parse("junk<?pi before?><!-- c --><r>in</r>after<!-- c --><?pi after?>\n");
  EXPECT_STREQ(p->error, "");
  EXPECT_STREQ(p->text, "in");
  // The list is the target, "before", "after" and a null, which puts the positions at index 4.
  EXPECT_STREQ(p->instructions[0][4], "<>");

  // The first root's tree is kept after a second root is refused.
  xmltest::Parsed second = parse("<r><a/></r><s/>");
  EXPECT_EQ(errorOf(second), "[error near line 1]: markup outside of root element");
  // The refusal must not discard what was already read.
  ASSERT_NE(second->child, nullptr);
  EXPECT_STREQ(second->child->name, "a");
  EXPECT_EQ(checkTree(second.document.get()), "");
}

TEST(XmlReader, OffsetsAndChains) {
  xmltest::Parsed p = parse("<r><a/><b/>x<a>y<c/></a><c/><b/>z</r>");
  ASSERT_STREQ(p->error, "");
  std::vector<std::pair<std::string, size_t>> order;
  for (const XmlNode* c = p->child; c; c = c->ordered) order.emplace_back(c->name, c->offset);
  EXPECT_EQ(order,
            (std::vector<std::pair<std::string, size_t>>{{"a", 0}, {"b", 0}, {"a", 1}, {"c", 1}, {"b", 1}}));
  // Children are linked in three ways. The ordered link runs through all of them as written, next
  // leads to the following one of the same name, and sibling leads from the first of one name to
  // the first of another. Here the order is a, b, a, c, b, so sibling visits a, b, c, and next
  // joins the two a and the two b.
  const XmlNode* a1 = p->child;
  const XmlNode* b1 = a1->ordered;
  EXPECT_EQ(a1->sibling, b1);
  EXPECT_STREQ(b1->sibling->name, "c");
  EXPECT_EQ(b1->sibling->sibling, nullptr);
  EXPECT_EQ(a1->next, b1->ordered);
  EXPECT_EQ(b1->next, b1->ordered->ordered->ordered);
  EXPECT_STREQ(p->text, "xz");
  // The offset of c counts the text of its own parent, "y", and not that of the root.
  EXPECT_EQ(a1->next->child->offset, 1u);
  EXPECT_EQ(a1->next->child->parent, a1->next);
  EXPECT_EQ(checkTree(p.document.get()), "");
}

TEST(XmlReader, InsertNodeOutOfOrder) {
  // Elements inserted with arbitrary offsets end up where reading them in order would have put them.
  struct Insert {
    const char* name;
    size_t offset;
  };
  // In the first sequence the result is a0, a1, b3, c3, b3, a5, d9: the three elements with offset
  // 3 keep the order in which they were inserted.
  const std::vector<std::vector<Insert>> sequences = {
      {{"a", 5}, {"b", 3}, {"a", 1}, {"c", 3}, {"b", 3}, {"a", 0}, {"d", 9}},
      {{"a", 2}, {"a", 1}, {"a", 0}, {"b", 0}, {"b", 2}},
      {{"x", 4}, {"y", 4}, {"x", 4}, {"z", 0}, {"y", 1}},
  };
  for (const auto& sequence : sequences) {
    XmlDocumentPtr document(xmlNewDocument());
    // All names are in place before the first insertion, because adding to the vector later could
    // move the strings whose character pointers are handed to xmlAddChild.
    std::vector<std::string> names;
    for (const Insert& i : sequence) names.emplace_back(i.name);
    char rootName[] = "r";
    document->name = rootName;
    document->current = nullptr;
    // Sixteen characters, so that every offset used above, at most 9, lies within the text.
    std::string text(16, 't');
    document->text = text.data();
    std::vector<std::pair<std::string, size_t>> expected;
    for (size_t k = 0; k < sequence.size(); ++k) {
      XmlNode* node = xmlAddChild(document.get(), names[k].data(), sequence[k].offset);
      ASSERT_NE(node, nullptr);
      // Stable by offset: after every element at or before it.
      auto at = expected.begin();
      while (at != expected.end() && at->second <= sequence[k].offset) ++at;
      expected.insert(at, {names[k], sequence[k].offset});
    }
    std::vector<std::pair<std::string, size_t>> order;
    for (const XmlNode* c = document->child; c; c = c->ordered) order.emplace_back(c->name, c->offset);
    EXPECT_EQ(order, expected);
    // No document was read here, so the test sets the bounds of the working text itself before the
    // check.
    document->workStart = text.data();
    document->workEnd = text.data() + text.size();
    EXPECT_EQ(checkTree(document.get()), "");
  }
}

namespace {

// Runs `body` on a thread with a small stack, so that recursion as deep as a tree is wide would fail.
void onSmallStack(void (*body)(void*), void* argument) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  // Lives on the caller's stack, which is enough because the join below waits until the thread has
  // finished with it. The thread function takes one pointer, so both values travel together.
  struct Call {
    void (*body)(void*);
    void* argument;
  } call{body, argument};
  pthread_t thread;
  // If the thread cannot be created this returns from the helper only, and body never runs;
  // callers need a result that stays false until body sets it.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* c) -> void* {
                  auto* call = static_cast<Call*>(c);
                  call->body(call->argument);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace

TEST(XmlReader, WideAndDeepTreesAreReadAndFreedWithoutRecursion) {
  // With 256 KiB of stack this leaves under three bytes per element, so one call per child or per
  // level cannot fit.
  constexpr int kCount = 100000;
  struct Trees {
    std::string wide, deep;
    bool ok = false;
  } trees;
  trees.wide = "<r>";
  // Every third element is a b with text, so two long chains of equal names interleave.
  for (int i = 0; i < kCount; ++i) trees.wide += i % 3 ? "<a/>" : "<b>t</b>";
  trees.wide += "</r>";
  for (int i = 0; i < kCount; ++i) trees.deep += "<d>";
  for (int i = 0; i < kCount; ++i) trees.deep += "</d>";
  // Both documents are local to the function, so they are also freed on the small stack. No
  // assertions are made there; the outcome goes back through ok.
  onSmallStack(
      [](void* t) {
        auto* trees = static_cast<Trees*>(t);
        xmltest::Parsed wide = parse(trees->wide);
        xmltest::Parsed deep = parse(trees->deep);
        size_t children = 0, depth = 0;
        for (const XmlNode* c = wide->child; c; c = c->ordered) ++children;
        // Counting starts at the document node, which is itself the outermost d, so the depth
        // equals kCount.
        for (const XmlNode* c = deep.document.get(); c; c = c->child) ++depth;
        trees->ok = !wide->error[0] && !deep->error[0] && children == kCount && depth == kCount;
      },
      &trees);
  EXPECT_TRUE(trees.ok);
}
