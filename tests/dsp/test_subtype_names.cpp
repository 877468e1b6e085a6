/*
 * Checks the subtype name lookup by band type: a known type yields a table and its length, any
 * other tested type yields null and a count of 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "dsp/SubtypeNames.h"

TEST(SubtypeNames, TablesByBandType) {
  struct Case {
    int bandType;
    int count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {1, 10, "QVN", "Harmonics"}, {6, 10, "QVN", "Harmonics"}, {2, 8, "QVN", "Tilt"},
      {5, 8, "QVN", "Tilt"},       {3, 14, "QVN", "250"},
  };
  for (const Case& c : cases) {
    int count = -1;
    const char* const* names = subtypeNamesForBandType(c.bandType, &count);
    ASSERT_NE(names, nullptr) << c.bandType;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::string(names[0]), c.first);
    // Reading the last name through count ties the reported length to the table's contents.
    EXPECT_EQ(std::string(names[count - 1]), c.last);
  }
  for (int type : {0, 4, 7, 8, 9, -1}) {
    int count = -1;
    EXPECT_EQ(subtypeNamesForBandType(type, &count), nullptr);
    EXPECT_EQ(count, 0);
  }
}
