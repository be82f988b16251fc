/*
 * Checks how a room's history, a string of line indices separated by dashes, is turned into moves
 * to replay. NewMoves takes as many of the newest entries as the counter advanced, while AllMoves
 * reads the whole string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/room/RoomHistory.h"

namespace {

using Quillmark::RoomHistory::AllMoves;
using Quillmark::RoomHistory::NewMoves;

struct Case {
  const char* name;
  std::string history;
  // The difference of the two counters is the number of entries wanted: from 4 to 6 takes the last
  // two of "3-8-12-", which are 8 and 12.
  int32_t lastRequestId;
  int32_t requestId;
  std::vector<int32_t> moves;
};

class RoomHistoryNewMoves : public ::testing::TestWithParam<Case> {};

TEST_P(RoomHistoryNewMoves, ReplaysTheNewestEntriesTheCounterMovedBy) {
  const Case& c = GetParam();
  EXPECT_EQ(NewMoves(c.history, c.lastRequestId, c.requestId), c.moves);
}

// An empty entry still counts towards that number: "3--8-" moved by two gives only 8, not 3 and 8.
INSTANTIATE_TEST_SUITE_P(
    Polls, RoomHistoryNewMoves,
    ::testing::Values(Case{"TwoNewOfThree", "3-8-12-", 4, 6, {8, 12}}, Case{"NoTrailingDash", "3-8-12", 4, 6, {8, 12}},
                      Case{"BlanksAroundIt", "  3-8-12-\n", 4, 6, {8, 12}}, Case{"OneNew", "3-8-12-", 5, 6, {12}},
                      // The counter has not moved past what the device knew: nothing to replay.
                      Case{"NothingInRange", "3-8-12-", 6, 6, {}},
                      // Moved by more than the history holds: the whole history is replayed.
                      Case{"MovedBeyondTheHistory", "3-8-", 1, 9, {3, 8}}, Case{"EmptyHistory", "", 1, 2, {}},
                      Case{"EmptyEntriesSkipped", "3--8-", 2, 4, {8}}, Case{"NotAnIndex", "3-x-8-", 1, 4, {}},
                      Case{"SignedIsNotAnIndex", "3-+1-", 1, 3, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RoomHistoryAllMoves, ReadsEveryEntryInOrder) {
  EXPECT_EQ(AllMoves("0-4-17-"), (std::vector<int32_t>{0, 4, 17}));
  EXPECT_EQ(AllMoves(""), std::vector<int32_t>{});
  // One unreadable entry empties the whole result, including the valid 0 before it.
  EXPECT_EQ(AllMoves("0-nope-"), std::vector<int32_t>{});
}

}  // namespace
