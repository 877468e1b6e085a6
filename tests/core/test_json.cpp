/*
 * Drives the JSON reader, printers and tree functions with tables of literal cases and with random
 * doubles. Most reading tests pass text through parseExact, which copies it to a heap block of its
 * own size, and many then compare the compact print, so a failure there can come from the reader
 * or from the printer. The printing tests build nodes by hand or read a text back, and the tree
 * tests look at links, names and ownership after adding, referencing, detaching and freeing.
 * JSONTree and JSONText free what they hold at the end of their scope, while a node handed to an
 * add call belongs to its parent from then on.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/JSONValue.h"

namespace {

// A failed print becomes "<null>", since building a std::string from a null pointer is undefined.
// The angle brackets keep it apart from a JSON null, which prints as null.
std::string compact(const JSONValue* node) {
  JSONText text(jsonPrintCompact(node));
  return text ? std::string(text.get()) : std::string("<null>");
}

std::string formatted(const JSONValue* node) {
  JSONText text(jsonPrintFormatted(node));
  return text ? std::string(text.get()) : std::string("<null>");
}

// Parses from a heap block of exactly the text's size, without a NUL, so that the sanitizer build catches
// any read past the end.
JSONTree parseExact(const std::string& text) {
  // An empty text gets a block of one uninitialised byte, yet the length passed on stays 0, so
  // that byte is not part of the text.
  std::unique_ptr<char[]> block(new char[text.size() ? text.size() : 1]);
  std::memcpy(block.get(), text.data(), text.size());
  return JSONTree(jsonParse(block.get(), text.size()));
}

// Goes through a node rather than a bare formatting call, so the result covers jsonNewNumber and
// the compact printer together.
std::string numberText(double value) {
  JSONTree node(jsonNewNumber(value));
  return compact(node.get());
}

}  // namespace

// ---------------------------------------------------------------- reading

TEST(JsonRead, LenientFormsAndRefusals) {
  struct Case {
    const char* text;
    const char* tree;  // compact print of the result; null when the text must be refused
  };
  // What follows a complete value at the top level is ignored, so "true false" gives true. Inside
  // an array the same leftover is neither a comma nor a bracket, and the text is refused: "1."
  // reads as 1 but "[1.]" fails. One leading zero may stand before a number, so "01" gives 1, but
  // a second zero ends it, so "007" gives 0.
  const Case cases[] = {
      {"{\"a\":1,\"b\":[true,false,null]}", "{\"a\":1,\"b\":[true,false,null]}"},
      {" \t\n{ \"a\" \r: 1 ,\n\t\"b\"\t:\t[ true ,false\n, null ] } ", "{\"a\":1,\"b\":[true,false,null]}"},
      {"\x01\x1f {}", "{}"},  // every byte 1..32 is whitespace
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1,2,]", nullptr},
      {"{\"a\":1,}", nullptr},
      {"{a:1}", nullptr},
      {"{\"a\" 1}", nullptr},
      {"[1 2]", nullptr},
      {"[1,2", nullptr},
      {"{\"a\":1", nullptr},
      {"true false", "true"},
      {"nullx", "null"},
      {"falsehood", "false"},
      {"01", "1"},
      {"007", "0"},
      {"[007]", nullptr},
      {"1.", "1"},  // a point without a digit is not taken
      {"[1.]", nullptr},
      {"1e", "1"},
      {"2E+", "2"},
      {"-", "0"},
      {"-.5", "-0.500000"},
      {"+1", nullptr},
      {".5", nullptr},
      {"Infinity", nullptr},
      {"-Infinity", "0"},  // the minus starts a number with no digits; the rest is ignored
      {"NaN", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"tru", nullptr},
      {"nul", nullptr},
      {"\"abc", "\"abc\""},  // unterminated: runs to the end
      {"\"ab\\", "\"ab\""},  // ends right after a backslash
      {"[\"abc", nullptr},   // the string ends, the array does not
      {"\"a\\qb\\/c\\\\\\\"\"", "\"aqb/c\\\\\\\"\""},
      {"\"\\b\\f\\n\\r\\t\"", "\"\\b\\f\\n\\r\\t\""},
      {"{\"x\":1,\"x\":2}", "{\"x\":1,\"x\":2}"},
      {"[1e400]", nullptr},  // overflows to infinity: refused
      {"[-1e400]", nullptr},
      {"[1e-400]", "[0]"},  // underflows to zero, as it always did
      {"[0e99999999999999999999]", "[0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The conversion to std::string measures the text up to its NUL, so a row cannot carry an
    // embedded NUL; ExplicitLengthStopsAtTheEndOrAtANul covers that.
    JSONTree tree = parseExact(c.text);
    if (!c.tree) {
      // On failure the message shows the tree that was read from a text that should have been
      // refused.
      EXPECT_EQ(tree, nullptr) << compact(tree.get());
    } else {
      // Unlike the check above, this leaves the whole test, so one wrongly refused row hides the
      // rows after it.
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(compact(tree.get()), c.tree);
    }
  }
}

TEST(JsonRead, NumberValues) {
  struct Case {
    const char* text;
    double value;
    std::int32_t integer;
  };
  // valueInt drops the fraction towards zero, and a result outside the 32-bit range becomes
  // INT32_MIN. So 2147483647.5 still gives 2147483647, while 2147483648 gives INT32_MIN, the same
  // as a real -2147483648; valueInt alone cannot tell these two apart.
  const Case cases[] = {
      {"0.3", 0.3, 0},  // correctly rounded, not 3 * pow(10, -1)
      {"1e3", 1000.0, 1000},
      {"1E+2", 100.0, 100},
      {"01", 1.0, 1},
      {"-7.9", -7.9, -7},
      {"2147483647", 2147483647.0, 2147483647},
      {"2147483647.5", 2147483647.5, 2147483647},
      {"-2147483648", -2147483648.0, INT32_MIN},
      {"-2147483648.9", -2147483648.9, INT32_MIN},
      {"2147483648", 2147483648.0, INT32_MIN},  // outside the int range
      {"1e300", 1e300, INT32_MIN},              // no undefined conversion
      {"-1e300", -1e300, INT32_MIN},
      {"0.00390625", 0.00390625, 0},
      {"2.2250738585072014e-308", 2.2250738585072014e-308, 0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324, 0},
      {"1.7976931348623157e308", 1.7976931348623157e308, INT32_MIN},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1, 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JSONTree tree = parseExact(c.text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(jsonKind(tree.get()), kJSONNumber);
    // The comparison is exact: the compiler rounds the literal to the nearest double, so a reader
    // that is off by the last bit fails here.
    EXPECT_EQ(tree->valueDouble, c.value);
    EXPECT_EQ(tree->valueInt, c.integer);
  }
  // Stands outside the table because -0.0 == 0.0 holds, so the comparison used there would not
  // notice a lost sign; signbit does.
  JSONTree negativeZero = parseExact("-0");
  ASSERT_NE(negativeZero, nullptr);
  EXPECT_EQ(negativeZero->valueDouble, 0.0);
  EXPECT_TRUE(std::signbit(negativeZero->valueDouble));
  EXPECT_EQ(negativeZero->valueInt, 0);
}

// Every double's shortest text must read back to the same bits: a mantissa-times-power reader misreads
// a large share of them.
TEST(JsonRead, ShortestTextsOfRandomDoublesReadBackExactly) {
  // The fixed seed gives the same doubles on every run, so a failure can be repeated.
  std::mt19937_64 random(20261226);
  int misread = 0;
  for (int i = 0; i < 20000; ++i) {
    // Random bits spread over all exponents, denormals included. About one pattern in 2048 is an
    // infinity or a NaN, which has no JSON number form, and is skipped.
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    char text[64];
    // to_chars writes no NUL, so the text ends at the returned pointer. The shortest form of a
    // double takes at most 24 characters, well within the 64.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    JSONTree tree = parseExact(std::string(text, end));
    // Compares bits, so a zero that lost its sign would count as misread too.
    if (!tree || std::bit_cast<std::uint64_t>(tree->valueDouble) != std::bit_cast<std::uint64_t>(value))
      ++misread;
  }
  EXPECT_EQ(misread, 0);
}

TEST(JsonRead, StringEscapes) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // The pair D83D DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in
  // UTF-8. 07FF and FFFF are the last code points of the two-byte and three-byte forms. The first
  // row's expected text is split in two because the hexadecimal escape \xA9 would otherwise take
  // the b as another digit.
  const Case cases[] = {
      {"\"a\\u00e9b\"",
       "a\xC3\xA9"
       "b"},
      {"\"\\u0041\\u07FF\\uFFFF\"", "A\xDF\xBF\xEF\xBF\xBF"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\u0000x\"", "x"},           // a zero escape gives nothing
      {"\"a\\uDE00b\"", "ab"},         // lone low surrogate
      {"\"a\\uD83Db\"", "ab"},         // high surrogate without a second escape
      {"\"a\\uD83D\\u0041b\"", "ab"},  // second escape is no low surrogate: both consumed
      {"\"a\\uzzzzb\"", "ab"},         // not hexadecimal: the four characters give nothing
      {"\"a\\u12\"", "a"},             // cut short by the closing quote, which still ends the string
      {"\"a\\u12", "a"},               // cut short by the end of the text
      {"\"a\\uD83D\\u", "a"},
      {"\"a\\uD83D\\uDE", "a"},
      {"\"\x01\x7f\xff\"", "\x01\x7f\xff"},  // other bytes are copied as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JSONTree tree = parseExact(c.text);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(jsonKind(tree.get()), kJSONString);
    EXPECT_EQ(std::string(tree->valueString), c.bytes);
  }
}

TEST(JsonRead, ExplicitLengthStopsAtTheEndOrAtANul) {
  const std::string text = "[1,2,3]";
  // Each proper prefix, from the empty text to "[1,2,3", lacks the closing bracket and must be
  // refused.
  for (std::size_t length = 0; length < text.size(); ++length)
    EXPECT_EQ(parseExact(text.substr(0, length)), nullptr);
  EXPECT_EQ(compact(parseExact(text).get()), "[1,2,3]");
  // A NUL ends the text as it ends a C string.
  EXPECT_EQ(compact(parseExact(std::string("\"ab\0cd\"", 7)).get()), "\"ab\"");
  // The explicit count of 7 carries the NUL into the std::string, where a plain literal would end
  // at it. The text then stops after the comma with the array still open, and an open array is
  // refused, while the open string in the check before keeps what it has.
  EXPECT_EQ(parseExact(std::string("[1,\0 2]", 7)), nullptr);
  // The NUL-terminated form reads the same.
  JSONTree tree(jsonParse("{\"k\":\"v\"}"));
  EXPECT_EQ(compact(tree.get()), "{\"k\":\"v\"}");
  EXPECT_EQ(jsonParse(nullptr), nullptr);
}

TEST(JsonRead, NestingIsLimited) {
  // Depth counts the containers around the innermost 1, so depth 2 gives [[1]] or {"a":{"a":1}}.
  auto nested = [](int depth, char open, char close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '{' ? "{\"a\":" : "[";
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  // Each pair tests the limit on both sides: kJSONMaxDepth itself is accepted and one level more
  // is refused, for arrays and for objects alike.
  EXPECT_NE(parseExact(nested(kJSONMaxDepth, '[', ']')), nullptr);
  EXPECT_EQ(parseExact(nested(kJSONMaxDepth + 1, '[', ']')), nullptr);
  EXPECT_NE(parseExact(nested(kJSONMaxDepth, '{', '}')), nullptr);
  EXPECT_EQ(parseExact(nested(kJSONMaxDepth + 1, '{', '}')), nullptr);
  // This text would be refused for its missing brackets anyway. The point is that the call returns
  // at all, rather than recursing a million levels and exhausting the stack.
  EXPECT_EQ(parseExact(std::string(1000000, '[')), nullptr);
}

// ---------------------------------------------------------------- printing

TEST(JsonPrint, Numbers) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values here print without a point. Other values take six decimals or a six-digit
  // exponent form when that reads back to the same double, and more digits when it does not: 0.5
  // gives 0.500000, but 0.00390625 would shrink to 0.003906 and so keeps all its digits. JSON has
  // no infinity or NaN, so these print as null.
  const Case cases[] = {
      {1.0, "1"},
      {-5.0, "-5"},
      {0.0, "0"},
      {-0.0, "0"},
      {0.5, "0.500000"},
      {0.1, "0.100000"},
      {-2.25, "-2.250000"},
      {1e10, "10000000000"},
      {3e9, "3000000000"},
      {-3e9, "-3000000000"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648"},
      {2e-7, "2.000000e-07"},
      {1e-7, "1.000000e-07"},
      {1e-6, "0.000001"},
      {1234567890.5, "1234567890.5"},  // the six-digit exponent form would lose it
      {0.00390625, "0.00390625"},      // as would six decimals
      {1.0 / 3.0, "0.3333333333333333"},
      {1.0000000000000002, "1.0000000000000002"},
      {1.234567e-300, "1.234567e-300"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

TEST(JsonPrint, EveryFiniteNumberReadsBackToItself) {
  std::mt19937_64 random(7);
  // Starts with the limits of the type, then 0.1 + 0.2, which needs 17 significant digits
  // (0.30000000000000004) to read back exactly.
  std::vector<double> values = {std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                1e300,
                                0.1 + 0.2,
                                1.0 / 256};
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(random()));
  // Random bits seldom give numbers of everyday size, so these add whole numbers below 100000
  // divided by powers of two up to 2^39, such as 3 / 4 = 0.75.
  for (int i = 0; i < 2000; ++i)
    values.push_back(std::ldexp(static_cast<double>(random() % 100000), -(i % 40)));
  int lost = 0;
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    JSONTree back(jsonParse(numberText(value).c_str()));
    // Compares by value and not by bits, because -0.0 prints as 0 and comes back without its sign.
    if (!back || back->valueDouble != value) ++lost;
  }
  EXPECT_EQ(lost, 0);
}

TEST(JsonPrint, NumbersIgnoreTheLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  // setlocale may reuse the storage it returns at a later call, so the name is copied before the
  // loop changes the locale.
  std::string old = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  // A successful call also puts the locale into force, so the loop stops at the first one. A
  // failed call leaves the locale as it was, so there is nothing to restore when the test is
  // skipped.
  for (const char* name : commaLocales)
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Under such a locale printf would write 0,500000 and strtod would stop at the point of 0.25;
  // neither the printer nor the reader may follow it.
  EXPECT_EQ(numberText(0.5), "0.500000");
  EXPECT_EQ(numberText(0.00390625), "0.00390625");
  JSONTree tree(jsonParse("[0.25]"));
  EXPECT_EQ(tree->child->valueDouble, 0.25);
  std::setlocale(LC_ALL, old.c_str());
}

TEST(JsonPrint, StringsAreEscaped) {
  JSONText quoted(jsonPrintString("\"\\\t\x01/\xC3\xA9\b\f\n\r\x1f"));
  EXPECT_STREQ(quoted.get(), "\"\\\"\\\\\\t\\u0001/\xC3\xA9\\b\\f\\n\\r\\u001f\"");
  // A null string gives an empty text without quotes, not the two quotes of an empty JSON string.
  JSONText empty(jsonPrintString(nullptr));
  EXPECT_STREQ(empty.get(), "");
  JSONTree node(jsonNewString("a\"b"));
  JSONText printed(jsonPrintNodeString(node.get()));
  EXPECT_STREQ(printed.get(), "\"a\\\"b\"");
}

// The fixture tree: {"a": [1, 2], "b": {"c": true}, "e": {}, "n": [{"x": "y"}, []], "s": "t\n"}
JSONTree fixtureTree() {
  JSONTree root(jsonNewObject());
  const std::int32_t items[] = {1, 2};
  jsonAddMember(root.get(), "a", jsonNewIntArray(items, 2));
  // Held as a raw pointer because the root takes the node over below; an owning JSONTree here
  // would free it a second time.
  JSONValue* b = jsonNewObject();
  jsonAddMember(b, "c", jsonNewBool(1));
  jsonAddMember(root.get(), "b", b);
  jsonAddMember(root.get(), "e", jsonNewObject());
  JSONValue* n = jsonNewArray();
  JSONValue* inner = jsonNewObject();
  jsonAddMember(inner, "x", jsonNewString("y"));
  jsonAddItem(n, inner);
  jsonAddItem(n, jsonNewArray());
  jsonAddMember(root.get(), "n", n);
  jsonAddMember(root.get(), "s", jsonNewString("t\n"));
  return root;
}

TEST(JsonPrint, CompactAndFormattedLayout) {
  JSONTree small(jsonNewObject());
  const std::int32_t items[] = {1, 2};
  jsonAddMember(small.get(), "a", jsonNewIntArray(items, 2));
  JSONValue* b = jsonNewObject();
  jsonAddMember(b, "c", jsonNewBool(1));
  jsonAddMember(small.get(), "b", b);
  // Each object member stands on its own line with one tab per level and a tab after the colon,
  // while array items stay on one line, parted by a comma and a space.
  EXPECT_EQ(formatted(small.get()), "{\n\t\"a\":\t[1, 2],\n\t\"b\":\t{\n\t\t\"c\":\ttrue\n\t}\n}");

  JSONTree tree = fixtureTree();
  const std::string compactText =
      "{\"a\":[1,2],\"b\":{\"c\":true},\"e\":{},\"n\":[{\"x\":\"y\"},[]],\"s\":\"t\\n\"}";
  // The array counts as a level for the object inside it: x stands behind three tabs and its
  // closing brace behind two. An empty object still breaks its line before the closing brace,
  // while an empty array prints as [].
  const std::string formattedText =
      "{\n"
      "\t\"a\":\t[1, 2],\n"
      "\t\"b\":\t{\n"
      "\t\t\"c\":\ttrue\n"
      "\t},\n"
      "\t\"e\":\t{\n"
      "\t},\n"
      "\t\"n\":\t[{\n"
      "\t\t\t\"x\":\t\"y\"\n"
      "\t\t}, []],\n"
      "\t\"s\":\t\"t\\n\"\n"
      "}";
  EXPECT_EQ(compact(tree.get()), compactText);
  EXPECT_EQ(formatted(tree.get()), formattedText);
  // An empty object printed at a depth closes at that depth.
  JSONTree empty(jsonNewObject());
  // The depth indents only what follows a line break: the opening brace has no tabs and the
  // closing one has two.
  JSONText atDepth(jsonPrint(empty.get(), 2, true));
  EXPECT_STREQ(atDepth.get(), "{\n\t\t}");

  // Both layouts read back to the same tree.
  EXPECT_EQ(compact(parseExact(compactText).get()), compactText);
  EXPECT_EQ(compact(parseExact(formattedText).get()), compactText);
  EXPECT_EQ(formatted(parseExact(formattedText).get()), formattedText);
}

TEST(JsonPrint, NullAndUnknownKindsGiveNull) {
  EXPECT_EQ(jsonPrint(nullptr, 0, false), nullptr);
  JSONTree array(jsonNewArray());
  JSONValue* odd = jsonNewFalse();
  // Overwrites the type with a number the printers do not know; the array owns the node and frees
  // it with the rest.
  odd->type = 9;
  jsonAddItem(array.get(), jsonNewNumber(1));
  jsonAddItem(array.get(), odd);
  // One item that cannot be printed makes the whole print null, not a text with a gap, although
  // the item before it is valid.
  EXPECT_EQ(jsonPrintCompact(array.get()), nullptr);
  EXPECT_EQ(jsonPrintFormatted(odd), nullptr);
}

// ---------------------------------------------------------------- building, lookup, detaching

TEST(JsonTree, BuildersSetBothNumberFormsAndCopyTexts) {
  JSONTree f(jsonNewFalse());
  EXPECT_EQ(f->type, kJSONFalse);
  EXPECT_EQ(f->next, nullptr);
  EXPECT_EQ(f->child, nullptr);
  EXPECT_EQ(f->name, nullptr);
  // Any nonzero argument gives true, and valueInt stays 0, so the truth of a node is read from its
  // type and not from its number.
  JSONTree t(jsonNewBool(5));
  EXPECT_EQ(t->type, kJSONTrue);
  EXPECT_EQ(t->valueInt, 0);
  EXPECT_EQ(JSONTree(jsonNewBool(0))->type, kJSONFalse);

  struct Case {
    double value;
    std::int32_t integer;
  };
  // Same rule as in the reader: the fraction is cut towards zero, and NaN or a value outside the
  // 32-bit range gives INT32_MIN.
  for (Case c : {Case{3.9, 3}, Case{-3.9, -3}, Case{1e10, INT32_MIN}, Case{-1e10, INT32_MIN},
                 Case{std::numeric_limits<double>::quiet_NaN(), INT32_MIN}}) {
    JSONTree number(jsonNewNumber(c.value));
    EXPECT_EQ(number->type, kJSONNumber);
    EXPECT_EQ(number->valueInt, c.integer) << c.value;
  }

  char source[] = "abc";
  JSONTree s(jsonNewString(source));
  // Changing the source afterwards shows that the node holds its own copy.
  source[0] = 'x';
  EXPECT_STREQ(s->valueString, "abc");

  const char* texts[] = {"one", "two", "three"};
  JSONTree strings(jsonNewStringArray(texts, 3));
  EXPECT_EQ(compact(strings.get()), "[\"one\",\"two\",\"three\"]");
  EXPECT_EQ(jsonArraySize(strings.get()), 3);
  const std::int32_t ints[] = {-1, 0, 7};
  JSONTree numbers(jsonNewIntArray(ints, 3));
  EXPECT_EQ(compact(numbers.get()), "[-1,0,7]");
  EXPECT_EQ(jsonGetArrayItem(numbers.get(), 2)->valueDouble, 7.0);
  // A count of zero gives an empty array, not null.
  EXPECT_EQ(compact(JSONTree(jsonNewIntArray(ints, 0)).get()), "[]");
}

TEST(JsonTree, MembersAreFoundWithoutRegardToCase) {
  JSONTree tree = parseExact("{\"A\":1,\"x\":2,\"X\":3,\"Solo Mode\":4}");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(jsonGetMember(tree.get(), "a")->valueInt, 1);
  EXPECT_EQ(jsonGetMember(tree.get(), "A")->valueInt, 1);
  EXPECT_EQ(jsonGetMember(tree.get(), "x")->valueInt, 2);  // the first of two
  EXPECT_EQ(jsonGetMember(tree.get(), "solo mode")->valueInt, 4);
  // The whole name must match; a prefix is not enough.
  EXPECT_EQ(jsonGetMember(tree.get(), "solo"), nullptr);
  EXPECT_EQ(jsonGetMember(tree.get(), nullptr), nullptr);

  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // "[" and "{" differ by 0x20, just as "A" and "a" do, and so do the last bytes of the two
  // accented letters. Folding by that bit alone would wrongly make these pairs equal.
  const Case cases[] = {
      {nullptr, nullptr, true}, {"a", nullptr, false}, {nullptr, "a", false},
      {"", "", true},           {"AbC", "aBc", true},  {"abc", "abd", false},
      {"abc", "ab", false},     {"[", "{", false},     {"\xC3\x89", "\xC3\xA9", false},  // only A-Z fold
  };
  for (const Case& c : cases) EXPECT_EQ(jsonCompareNoCase(c.a, c.b) == 0, c.equal) << (c.a ? c.a : "null");
  EXPECT_EQ(jsonCompareNoCase("a", nullptr), 1);
}

TEST(JsonTree, AddMemberRenamesAndKeepsDuplicates) {
  JSONTree object(jsonNewObject());
  JSONValue* item = jsonNewNumber(1);
  // The node already owns a name, which jsonAddMember must replace with "x".
  item->name = jsonCopyString("old");
  jsonAddMember(object.get(), "x", item);
  jsonAddMember(object.get(), "X", jsonNewNumber(2));
  // Adding null leaves the object unchanged, both with a name and without one.
  jsonAddMember(object.get(), "y", nullptr);
  jsonAddItem(object.get(), nullptr);
  EXPECT_EQ(compact(object.get()), "{\"x\":1,\"X\":2}");
  EXPECT_EQ(object->child->next->prev, object->child);
}

TEST(JsonTree, ReferencesShareAndAreFreedOnce) {
  JSONTree owner = parseExact("{\"list\":[1,2,3],\"text\":\"shared\"}");
  ASSERT_NE(owner, nullptr);
  JSONValue* list = jsonGetMember(owner.get(), "list");
  JSONValue* text = jsonGetMember(owner.get(), "text");
  {
    JSONTree holder(jsonNewObject());
    jsonAddMemberReference(holder.get(), "L", list);
    jsonAddMemberReference(holder.get(), "T", text);
    JSONValue* ref = jsonGetMember(holder.get(), "l");
    // The reference is a node of its own that points to the same first child, with a flag added to
    // its type. Its string counterpart shares the character pointer in the same way.
    EXPECT_EQ(ref->child, list->child);
    EXPECT_EQ(ref->type, kJSONArray | kJSONIsReference);
    EXPECT_EQ(jsonGetMember(holder.get(), "t")->valueString, text->valueString);
    EXPECT_EQ(compact(holder.get()), "{\"L\":[1,2,3],\"T\":\"shared\"}");
  }  // the holder and its references are freed here; the owner's nodes must survive
  EXPECT_EQ(compact(owner.get()), "{\"list\":[1,2,3],\"text\":\"shared\"}");
  // The list has a name and a following sibling in its owner; the reference takes over neither.
  JSONTree alone(jsonNewReference(list));
  EXPECT_EQ(alone->name, nullptr);
  EXPECT_EQ(alone->next, nullptr);
  EXPECT_EQ(jsonNewReference(nullptr), nullptr);
}

TEST(JsonTree, ItemsByIndexAndDetaching) {
  JSONTree array = parseExact("[10,20,30,40]");
  EXPECT_EQ(jsonArraySize(array.get()), 4);
  // A negative index gives the first item, while one past the end gives null.
  EXPECT_EQ(jsonGetArrayItem(array.get(), -3)->valueInt, 10);
  EXPECT_EQ(jsonGetArrayItem(array.get(), 3)->valueInt, 40);
  EXPECT_EQ(jsonGetArrayItem(array.get(), 4), nullptr);

  // A detached item belongs to the caller and has both links cleared. With next left in place,
  // freeing it would also free the siblings still in the array.
  JSONTree middle(jsonDetachItem(array.get(), 1));
  EXPECT_EQ(middle->valueInt, 20);
  EXPECT_EQ(middle->next, nullptr);
  EXPECT_EQ(middle->prev, nullptr);
  JSONTree first(jsonDetachItem(array.get(), 0));
  EXPECT_EQ(first->valueInt, 10);
  EXPECT_EQ(array->child->valueInt, 30);
  EXPECT_EQ(array->child->prev, nullptr);
  // The array is now [30,40], so index 1 is the 40.
  JSONTree last(jsonDetachItem(array.get(), 1));
  EXPECT_EQ(array->child->next, nullptr);
  EXPECT_EQ(jsonDetachItem(array.get(), 5), nullptr);
  EXPECT_EQ(compact(array.get()), "[30]");

  JSONTree one = parseExact("[1]");
  JSONTree only(jsonDetachItem(one.get(), 0));
  EXPECT_EQ(one->child, nullptr);
  EXPECT_EQ(only->next, nullptr);
  EXPECT_EQ(only->prev, nullptr);
  EXPECT_EQ(compact(one.get()), "[]");

  JSONTree object = parseExact("{\"a\":1,\"B\":2,\"c\":3}");
  JSONTree b(jsonDetachMember(object.get(), "b"));
  EXPECT_STREQ(b->name, "B");
  EXPECT_EQ(jsonDetachMember(object.get(), "b"), nullptr);
  // Deleting finds the name without regard to case, as detaching does, and an absent name changes
  // nothing.
  jsonDeleteMember(object.get(), "A");
  jsonDeleteMember(object.get(), "none");
  EXPECT_EQ(compact(object.get()), "{\"c\":3}");
}

TEST(JsonTree, FreeingALinkedNodeFreesItsLaterSiblings) {
  // Three separate nodes linked by hand: freeing the first frees all three (the leak checker of the
  // sanitizer build reports any that stay).
  JSONValue* a = jsonNewNumber(1);
  JSONValue* b = jsonNewString("b");
  JSONValue* c = jsonNewObject();
  jsonAddMember(c, "deep", jsonNewArray());
  // The links form the chain a, b, c, so after jsonFree(a) neither b nor c may be used.
  jsonLinkItems(a, b);
  jsonLinkItems(b, c);
  jsonFree(a);
  jsonFree(nullptr);
}
