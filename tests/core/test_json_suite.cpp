// The public JSON test suite through the reader: every accept case gives the tree the reader's rules give
// (read independently by json_suite_table.py), and nothing, accepted or not, crashes, hangs or reads past
// the end of its bytes (the sanitizer build checks the last).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/JSONValue.h"
#include "support/TestSupport.h"

namespace {

// One row of the table: the name of a case file and the flat form that dump must give for its
// tree.
struct SuiteCase {
  const char* file;
  const char* tree;
};

// The preprocessor pastes the table into this initialiser, so the included text must consist of
// SuiteCase rows.
const SuiteCase kAcceptCases[] = {
#include "json_suite_table.inc"
};

// Hexadecimal keeps the bytes of names and strings apart from the punctuation of dump: "a,b"
// becomes 612c62. Reading through unsigned char matters, since a byte above 127 could otherwise be
// negative and index before the digits. The text ends at its first NUL.
std::string hex(const char* bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
    out += kDigits[*p >> 4];
    out += kDigits[*p & 15];
  }
  return out;
}

// The same flat form the table is written in.
std::string dump(const JSONValue* node) {
  // As an example, {"a":[true,"b"]} becomes O{61:A[T,S62]}. Members keep their order and
  // duplicates stay, so both count in the comparison.
  switch (jsonKind(node)) {
    case kJSONFalse:
      return "F";
    case kJSONTrue:
      return "T";
    case kJSONNull:
      return "N";
    case kJSONNumber: {
      // Sixteen digits and the NUL. Writing the bits of the double makes the comparison exact and
      // keeps -0 apart from 0; 1.0 gives D3ff0000000000000.
      char bits[17];
      std::snprintf(bits, sizeof bits, "%016llx",
                    static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(node->valueDouble)));
      return std::string("D") + bits;
    }
    case kJSONString:
      return "S" + hex(node->valueString);
    case kJSONArray: {
      std::string out = "A[";
      for (const JSONValue* item = node->child; item; item = item->next)
        out += dump(item) + (item->next ? "," : "");
      return out + "]";
    }
    case kJSONObject: {
      std::string out = "O{";
      for (const JSONValue* member = node->child; member; member = member->next)
        out += hex(member->name) + ":" + dump(member) + (member->next ? "," : "");
      return out + "}";
    }
    default:
      return "?";
  }
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<char> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A heap block of exactly the file's size, with no NUL after it.
JSONTree parseExact(const std::vector<char>& bytes) {
  std::unique_ptr<char[]> block(new char[bytes.empty() ? 1 : bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return JSONTree(jsonParse(block.get(), bytes.size()));
}

std::string printed(const JSONValue* node, bool formatted) {
  JSONText text(jsonPrint(node, 0, formatted));
  return text ? std::string(text.get()) : std::string("<null>");
}

// Whatever the reader accepts, both printers write a text that reads back to the same print.
void expectPrintsReadBack(const JSONValue* tree) {
  // The compact print is the common measure: a formatted text is read back and printed compactly,
  // so differences in layout do not matter.
  const std::string compactText = printed(tree, false);
  for (bool formatted : {false, true}) {
    JSONTree back(jsonParse(printed(tree, formatted).c_str()));
    // Leaves only this helper, not the calling test, which goes on to its next file.
    ASSERT_NE(back, nullptr) << (formatted ? "formatted" : "compact");
    EXPECT_EQ(printed(back.get(), false), compactText);
  }
}

std::vector<std::filesystem::path> suiteFiles(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // The directory is listed in no specified order; sorting gives each run the same sequence.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(JsonSuite, AcceptCasesGiveTheirTrees) {
  std::filesystem::path dir = testsupport::testDataDir("json");
  if (dir.empty()) GTEST_SKIP() << "the JSON test suite is not beside the project";
  std::map<std::string, std::string> expected;
  for (const SuiteCase& c : kAcceptCases) expected[c.file] = c.tree;
  std::vector<std::filesystem::path> files = suiteFiles(dir, "y_");
  // Catches a table row whose file is gone, which the loop over the files below could not notice.
  EXPECT_EQ(files.size(), expected.size()) << "the table and the folder list different cases";
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    auto want = expected.find(name);
    ASSERT_NE(want, expected.end()) << "not in the table; run json_suite_table.py";
    std::vector<char> bytes = readFile(path);
    JSONTree tree = parseExact(bytes);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(dump(tree.get()), want->second);
    // Reads the same bytes a second time as a C string, so the form with a length and the form
    // ended by a NUL must give the same tree.
    bytes.push_back('\0');
    JSONTree again(jsonParse(bytes.data()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dump(again.get()), want->second);
    expectPrintsReadBack(tree.get());
  }
}

TEST(JsonSuite, OtherCasesNeitherCrashNorOverread) {
  std::filesystem::path dir = testsupport::testDataDir("json");
  if (dir.empty()) GTEST_SKIP() << "the JSON test suite is not beside the project";
  int seen = 0;
  // For these files either verdict is accepted in this loop; a tree that does come back must still
  // survive printing and reading.
  for (const char* prefix : {"i_", "n_"}) {
    for (const auto& path : suiteFiles(dir, prefix)) {
      SCOPED_TRACE(path.filename().string());
      std::vector<char> bytes = readFile(path);
      JSONTree tree = parseExact(bytes);
      if (tree) expectPrintsReadBack(tree.get());
      ++seen;
    }
  }
  // Without this, a folder holding no such files would pass with nothing tested.
  EXPECT_GT(seen, 0);
  // Cases whose verdict the reader's own rules decide.
  struct Verdict {
    const char* file;
    bool accepted;
  };
  const Verdict verdicts[] = {
      {"i_structure_500_nested_arrays.json", true},
      {"n_structure_100000_opening_arrays.json", false},
      {"i_number_huge_exp.json", false},  // overflows
      {"i_number_real_pos_overflow.json", false},
      {"i_number_real_neg_overflow.json", false},
      {"i_number_real_underflow.json", true},  // reads as zero
      {"i_number_double_huge_neg_exp.json", true},
      {"i_string_1st_surrogate_but_2nd_missing.json", true},
  };
  for (const Verdict& v : verdicts) {
    std::filesystem::path path = dir / v.file;
    // A missing file is passed over silently, so these verdicts bind only for the files present.
    if (!std::filesystem::exists(path)) continue;
    EXPECT_EQ(parseExact(readFile(path)) != nullptr, v.accepted) << v.file;
  }
}
