// Typed reads of layout attributes as the XML reader hands them over: quoted and bare values, case of
// names, checked numbers, booleans, and the menu texts of a layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/framework/LayoutAttributes.h"
#include "ui/framework/XmlReader.h"

namespace {

// The attribute list of the root element of a one-element document.
class Element {
 public:
  explicit Element(const std::string& startTag) : text_("<" + startTag + "/>") {
    document_.reset(parseXml(text_.data(), text_.size()));
  }
  char** list() const { return document_->attributes; }

 private:
  std::string text_;
  XmlDocumentPtr document_;
};

const char* valueOf(const char* startTag, const char* name) {
  static std::vector<std::unique_ptr<Element>> keep;  // the answer points into the element's text
  keep.push_back(std::make_unique<Element>(startTag));
  return layoutAttribute(keep.back()->list(), name);
}

TEST(LayoutAttributes, QuotedAndBareValuesReadAlike) {
  struct Case {
    const char* element;
    const char* name;
    const char* expected;  // null: absent
  } cases[] = {
      {"e x=10", "x", "10"},
      {"e x=\"10\"", "x", "10"},
      {"e y=1", "x", nullptr},
      {"e X=\"3\"", "x", "3"},     // names without regard to case
      {"e x=10 y=20", "y", "20"},  // a bare value is never read as a name...
      {"e x=y y=5", "y", "5"},     // ...even when it spells the name looked for
      {"e x=10 y=\"20\"", "y", "20"},
      {"e a=\"\" b=\"\" c=\"7\"", "c", "7"},  // two empty values pair up like a bare value
      {"e a=\"\" b=\"\"", "a", "b"},
      {"e x=\"1\" tag=kGUISetup", "tag", "kGUISetup"},
      {"e x=", "x", ""},  // the last attribute has no value at all
      {"e hide", "hide", ""},
      {"e x=\"\"", "x", ""},
  };
  for (const Case& c : cases) {
    const char* got = valueOf(c.element, c.name);
    if (c.expected == nullptr)
      EXPECT_EQ(got, nullptr) << c.element;
    else
      EXPECT_STREQ(got, c.expected) << c.element;
  }
  EXPECT_EQ(layoutAttribute(nullptr, "x"), nullptr);
}

TEST(LayoutAttributes, NumbersAreCheckedConversions) {
  struct Case {
    const char* text;
    bool isNumber;
    int32_t value;
  } ints[] = {
      {"10", true, 10},
      {"  -7", true, -7},
      {"+3", true, 3},
      {"12abc", true, 12},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : ints) {
    int32_t v = -1;
    EXPECT_EQ(parseLayoutInt(c.text, v), c.isNumber) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  Case hexes[] = {
      {"ff", true, 255},       {"0xFF", true, 255}, {"FFFFFFFF", true, -1}, {"-1", true, -1},
      {"100000000", false, 0}, {"xyz", false, 0},   {"0x", true, 0},        {"7fffffff", true, INT32_MAX},
  };
  for (const Case& c : hexes) {
    int32_t v = -1;
    EXPECT_EQ(parseLayoutHex(c.text, v), c.isNumber) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  Element e("e n=abc h=ff w=\"40\"");
  EXPECT_EQ(layoutAttributeInt(e.list(), "n"), 0);
  EXPECT_EQ(layoutAttributeInt(e.list(), "w"), 40);
  EXPECT_EQ(layoutAttributeInt(e.list(), "missing"), 0);
  EXPECT_EQ(layoutAttributeHex(e.list(), "h"), 255);
  EXPECT_EQ(layoutAttributeHex(e.list(), "missing"), 0);
}

TEST(LayoutAttributes, BooleansReadWordsAndNumbers) {
  Element e("e a=TRUE b=False c=1 d=0 f=\"yes\" g=\" 2\"");
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {{"a", true}, {"b", false},     {"c", true}, {"d", false}, {"f", false},  // not a number: false
               {"g", true}, {"absent", false}};
  for (const Case& c : cases) EXPECT_EQ(layoutAttributeBool(e.list(), c.name), c.expected) << c.name;
}

TEST(LayoutAttributes, MenuTextsSplitAtTypedLineBreaks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitMenuEntries("a\\nb\\nc"), (V{"a", "b", "c"}));
  EXPECT_EQ(splitMenuEntries("a\\n"), (V{"a", ""}));
  EXPECT_EQ(splitMenuEntries(""), (V{""}));
  EXPECT_EQ(splitMenuEntries("one\ntwo"), (V{"one\ntwo"}));  // a real line feed does not split
  EXPECT_EQ(splitMenuEntries("a\\\\nb"), (V{"a\\", "b"}));
  EXPECT_EQ(splitMenuEntries(nullptr), V{});
  const std::string longPiece(300, 'x');
  const V pieces = splitMenuEntries((longPiece + "\\ny").c_str());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], std::string(255, 'x'));
  EXPECT_EQ(pieces[1], "y");
}

}  // namespace
