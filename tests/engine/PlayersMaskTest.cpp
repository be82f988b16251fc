/*
 * Checks how a 32-bit player mask answers questions about membership and how a counter condition
 * compares a current amount with its own. The mask tests set one integer and read it back through
 * its number, bit and text views, which have to agree. The counter tests build conditions from a
 * symbol and a fixed amount and ask for the result.
 */
#include "engine/story/Counter.h"
#include "engine/story/PlayersMask.h"
#include "gtest/gtest.h"

using Quillmark::Counter;
using Quillmark::PlayersMask;

// The value -1 has all 32 bits set, so players 0 to 31 are in and 32 is past the last bit. Of the
// negative indexes tried, -1 is accepted and -2 refused.
TEST(PlayersMask, DefaultConcernsEveryoneUpTo31) {
  const PlayersMask mask;
  EXPECT_EQ(mask.value(), -1);
  EXPECT_TRUE(mask.Everything());
  EXPECT_TRUE(mask.bits().all());
  EXPECT_TRUE(mask.AffectPlayer(0));
  EXPECT_TRUE(mask.AffectPlayer(31));
  EXPECT_FALSE(mask.AffectPlayer(32));
  EXPECT_FALSE(mask.AffectPlayer(-2));
  EXPECT_TRUE(mask.AffectPlayer(-1));
}

TEST(PlayersMask, CopyOfEmptyMaskConcernsOnlyTheAllPlayersDevice) {
  const PlayersMask empty(0);
  const PlayersMask copy(empty);
  const PlayersMask clone = empty.Clone();
  for (const auto& mask : {copy, clone}) {
    EXPECT_TRUE(mask.Nothing());
    for (int player = 0; player < 32; ++player) EXPECT_FALSE(mask.AffectPlayer(player)) << player;
    // Index -1 passes although no bit is set, so its answer does not come from the bits.
    EXPECT_TRUE(mask.AffectPlayer(-1));
  }
}

TEST(PlayersMask, BitViewFollowsValue) {
  PlayersMask mask(0);
  mask.SetValue(0b101);
  EXPECT_TRUE(mask.bits().test(0));
  EXPECT_FALSE(mask.bits().test(1));
  EXPECT_TRUE(mask.bits().test(2));
  EXPECT_TRUE(mask.AffectPlayer(2));
  EXPECT_FALSE(mask.AffectPlayer(1));
}

TEST(PlayersMask, ToString) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // Names count from 1 and bits from 0: 0b101 has bits 0 and 2 and reads "Player 1, Player 3". The
  // value 1 << 31 is negative too, but only -1 may read "All".
  for (const Case& c : {Case{-1, "All"}, Case{0, "None"}, Case{0b101, "Player 1, Player 3"}, Case{1 << 31, "Player 32"},
                        Case{0b10, "Player 2"}})
    EXPECT_EQ(PlayersMask(c.value).ToString(), c.text) << c.value;
}

TEST(Counter, CompareToEverySymbol) {
  struct Case {
    char16_t symbol;
    int32_t current;
    bool expected;
  };
  // The current amount stands on the left: '<' with 2 asks whether 2 < 3. The symbols '!' and
  // U+2260 give false, the latter even for 2 against 3.
  const Case cases[] = {
      {u'<', 2, true},       {u'<', 3, false},     {u'=', 3, true},       {u'=', 4, false},     {u'>', 4, true},
      {u'>', 3, false},      {u'\u2264', 3, true}, {u'\u2264', 4, false}, {u'\u2265', 3, true}, {u'\u2265', 4, true},
      {u'\u2265', 2, false}, {u'!', 3, false},     {u'\u2260', 2, false},
  };
  for (const Case& c : cases) {
    const Counter condition{1, c.symbol, 3};
    EXPECT_EQ(condition.CompareTo(c.current), c.expected)
        << "symbol U+" << std::hex << static_cast<int>(c.symbol) << std::dec << " current " << c.current;
  }
}

TEST(Counter, DefaultsToEqualsZero) {
  const Counter condition;
  EXPECT_EQ(condition.symbol, u'=');
  EXPECT_TRUE(condition.CompareTo(0));
  EXPECT_FALSE(condition.CompareTo(1));
}
