#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Resources.h"

TEST(ResourceTable, MissingResourcesAreCleanlyNotFound) {
  EXPECT_EQ(findResource("no such resource", "json"), nullptr);
  EXPECT_EQ(findResource(99999, "PNG"), nullptr);
  EXPECT_EQ(findResource("#99999", "PNG"), nullptr);
  EXPECT_EQ(findResource(nullptr, "json"), nullptr);
  EXPECT_EQ(findResource("ui", nullptr), nullptr);
  EXPECT_EQ(findResource(-1, "PNG"), nullptr);
  EXPECT_EQ(loadResource(nullptr), nullptr);
  EXPECT_EQ(sizeofResource(nullptr), 0u);
}

TEST(ResourceTable, EveryEntryIsFoundByItsOwnKeyAndEndsInNul) {
  const ResourceEntry* table = resourceTable();
  for (std::size_t i = 0; i < resourceCount(); ++i) {
    const ResourceEntry& e = table[i];
    SCOPED_TRACE(std::string(e.type) + "/" + e.name);
    const ResourceEntry* found =
        e.number >= 0 ? findResource(e.number, e.type) : findResource(e.name, e.type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(sizeofResource(found), e.size);
    EXPECT_EQ(static_cast<const unsigned char*>(loadResource(found))[e.size], 0);
  }
  EXPECT_EQ(table[resourceCount()].type, nullptr);
}
