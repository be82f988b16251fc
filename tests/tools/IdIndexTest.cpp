/*
 * Fills an index of string ids with a number for each and looks them up again, once far past its
 * initial size and once with repeated ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/story/IdIndex.h"

namespace Quillmark::StoryTool {
namespace {

// Far more ids than the index was sized for: it grows and still finds each one with its number.
TEST(IdIndexTest, FindsEveryIdAfterGrowing) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back("o" + std::to_string(i));
  IdIndex index(3);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_TRUE(index.Insert(ids[i], static_cast<int32_t>(i)).second);
  EXPECT_EQ(index.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const int32_t* found = index.Find(ids[i]);
    ASSERT_NE(found, nullptr) << ids[i];
    EXPECT_EQ(*found, static_cast<int32_t>(i));
  }
  // Near misses: one past the last id, another case, a leading zero, and the empty id, which was
  // not inserted here.
  for (const char* absent : {"o5000", "o-1", "O1", "", "o01"}) EXPECT_FALSE(index.Contains(absent)) << absent;
}

TEST(IdIndexTest, AnIdAddedTwiceKeepsItsFirstNumber) {
  const std::vector<std::string> ids = {"start", "", "start", "next", ""};
  IdIndex index;
  // The second "start", at position 2, gives back 0 and false, so number 2 is never stored and
  // "next" still gets 3.
  const std::vector<std::pair<int32_t, bool>> expected = {{0, true}, {1, true}, {0, false}, {3, true}, {1, false}};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(index.Insert(ids[i], static_cast<int32_t>(i)), expected[i]) << i;
  }
  EXPECT_EQ(index.size(), 3u);
  EXPECT_EQ(*index.Find("start"), 0);
  EXPECT_EQ(*index.Find(""), 1);
}

}  // namespace
}  // namespace Quillmark::StoryTool
