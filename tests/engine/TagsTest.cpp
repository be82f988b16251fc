/*
 * Checks the table that records which players hold a tag and which are banned from it. Both sides
 * map a tag to a bit mask of players; adding merges bits but leaves out banned ones, while banning
 * and removing clear them and drop an entry that reaches 0. Lookups take a player's index instead
 * of a mask.
 */
#include "engine/story/Tags.h"
#include "gtest/gtest.h"

using Quillmark::PlayersMask;
using Quillmark::Tag;
using Quillmark::Tags;

namespace {

constexpr int32_t kTag = 42;
// Bit n stands for player n, so both players together are 0b01 | 0b10 = 0b11.
const PlayersMask kPlayer0(0b01);
const PlayersMask kPlayer1(0b10);
const PlayersMask kBoth(0b11);

}  // namespace

TEST(Tags, AddTagMergesPlayers) {
  Tags tags;
  tags.AddTag(kTag, kPlayer0);
  tags.AddTag(kTag, kPlayer1);
  EXPECT_EQ(tags.activeTags().at(kTag), 0b11);
  EXPECT_TRUE(tags.ContainsTag({kTag, false}, 0));
  EXPECT_TRUE(tags.ContainsTag({kTag, false}, 1));
  EXPECT_FALSE(tags.ContainsTag({kTag, false}, 2));
}

// The ban comes before the tag was ever active and still holds: 0b11 without 0b10 leaves 0b01.
TEST(Tags, BannedPlayersNeverGetTheTag) {
  Tags tags;
  tags.BanTag(kTag, kPlayer1);
  tags.AddTag(kTag, kBoth);
  EXPECT_EQ(tags.activeTags().at(kTag), 0b01);
  EXPECT_FALSE(tags.ContainsTag({kTag, false}, 1));
}

TEST(Tags, WhollyBannedMaskAddsNoEntryButKeepsAnExistingOne) {
  Tags absent;
  absent.BanTag(kTag, kBoth);
  absent.AddTag(kTag, kBoth);
  EXPECT_FALSE(absent.activeTags().contains(kTag));

  // An entry whose players are all banned only comes from a saved table; adding keeps it at 0.
  Tags present(Tags::TagMap{{kTag, 0b01}}, Tags::TagMap{{kTag, 0b01}});
  present.AddTag(kTag, kPlayer0);
  // Stops before at(), which would throw if the entry were gone.
  ASSERT_TRUE(present.activeTags().contains(kTag));
  EXPECT_EQ(present.activeTags().at(kTag), 0);
  EXPECT_FALSE(present.ContainsTag({kTag, false}, 0));
}

TEST(Tags, BanOfActiveTagLeavesOthersAndDropsEmptyEntry) {
  Tags tags;
  tags.AddTag(kTag, kBoth);
  tags.BanTag(kTag, kPlayer0);
  EXPECT_EQ(tags.activeTags().at(kTag), 0b10);
  tags.BanTag(kTag, kPlayer1);
  EXPECT_FALSE(tags.activeTags().contains(kTag));
  // Bans add up over calls, 0b01 and then 0b10, and outlast the active entry.
  EXPECT_EQ(tags.banTags().at(kTag), 0b11);
}

TEST(Tags, RemoveTagDropsEntryWhenNoPlayerLeft) {
  Tags tags;
  tags.AddTags({1, 2}, kBoth);
  tags.RemoveTags({1}, kPlayer0);
  EXPECT_EQ(tags.activeTags().at(1), 0b10);
  tags.RemoveTag(1, 0b10);
  EXPECT_FALSE(tags.activeTags().contains(1));
  // Removing a tag that was never added does nothing, so tag 2 is the one entry left.
  tags.RemoveTag(99, kBoth);
  EXPECT_EQ(tags.activeTags().size(), 1u);
}

TEST(Tags, InverseAndIgnoredTags) {
  Tags tags;
  tags.AddTag(kTag, kPlayer0);
  EXPECT_TRUE(tags.ContainsTag({99, true}, 0)) << "inverse of an absent tag passes";
  EXPECT_FALSE(tags.ContainsTag({kTag, true}, 0));
  EXPECT_TRUE(tags.ContainsTag({kTag, true}, 1));

  // Both conditions fail for player 0: the first tag is active but must not be, the second is
  // missing. The list passes only when both are ignored.
  const std::vector<Tag> conditions{{kTag, true}, {99, false}};
  EXPECT_FALSE(tags.ContainsAllTags(conditions, 0, nullptr));
  const std::vector<int32_t> ignoreBoth{kTag, 99};
  EXPECT_TRUE(tags.ContainsAllTags(conditions, 0, &ignoreBoth)) << "ignored tags pass, inverse or not";
  EXPECT_TRUE(tags.ContainsAllTags({}, 0, nullptr));
}

// 33 modulo 32 is 1, so bit 1 is tested; shifting a 32-bit value by 33 would be undefined.
TEST(Tags, PlayerIndexWrapsModulo32) {
  Tags tags;
  tags.AddTag(kTag, kPlayer1);
  EXPECT_TRUE(tags.ContainsTag({kTag, false}, 33));
}
