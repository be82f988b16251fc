// Rooms over HTTP: data, saves, polling, leaving, and the full update with its races and retries.
#include <atomic>
#include <future>
#include <thread>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

using RoomsTest = ApiTest;

TEST_P(RoomsTest, ANewRoomHasCounterOneNoSaveAndBothNames) {
  Game g = NewGame();
  // Both players read the same room. What differs is their number: 0 for the one who moves first
  // and 1 for the partner.
  for (const auto& [token, number] : {std::pair{g.tokenA, 0}, std::pair{g.tokenB, 1}}) {
    auto data = Json(client().Get("room", "id=" + g.room + "&", token));
    EXPECT_EQ(data["avatarNumber"], number);
    EXPECT_EQ(data["gameFile"], "stories/demo");
    EXPECT_EQ(data["user1AvatarName"], "Ada");
    EXPECT_EQ(data["user2AvatarName"], "Bea");
    EXPECT_EQ(data["lastRequestId"], 1);
    EXPECT_EQ(data["history"], "");
    EXPECT_TRUE(data["seed"].is_number_integer());
  }
  // A room without a save answers with the word "null" as its hash, since the flat format carries
  // text.
  EXPECT_EQ(FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenA).body)["hash"], "null");
  EXPECT_EQ(FlatMap(client().Get("rooms/count", "", g.tokenA).body)["count"], "1");
  auto rooms = Json(client().Get("rooms", "", g.tokenB))["rooms"];
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]["id"], g.room);
  EXPECT_EQ(rooms[0]["partnerUsername"], "alice");
  EXPECT_EQ(rooms[0]["avatarNumber"], 1);
}

TEST_P(RoomsTest, AcceptedUpdatesStoreTheSaveAndMoveTheCounter) {
  Game g = NewGame();
  Upload first = MakeUpload("game data one"), second = MakeUpload("game data two");
  auto r = Json(FullUpdate(g.tokenA, g.room, 1, 7, first));
  EXPECT_EQ(r["updated"], true);
  EXPECT_EQ(r["requestId"], 2);
  EXPECT_EQ(FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenB).body)["hash"], first.hash);
  // The upload comes back byte for byte as it was sent, still compressed, so its hash stays valid
  // for the partner.
  EXPECT_EQ(client().Get("save", "room=" + g.room + "&", g.tokenB).body, first.compressed);
  EXPECT_EQ(Json(FullUpdate(g.tokenB, g.room, 2, 12, second))["requestId"], 3);
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["history"], "7-12-");
}

TEST_P(RoomsTest, AStaleUpdateIsRefusedWithThePartnersPunchlines) {
  Game g = NewGame();
  FullUpdate(g.tokenA, g.room, 1, 7, MakeUpload("a"));
  FullUpdate(g.tokenB, g.room, 2, 8, MakeUpload("b"));
  // The counter is 3 after two moves, so a second request 2 is too late. The answer gives the
  // current counter and the punchlines from request 2 on: 8, but not the 7 that this player sent
  // herself.
  auto r = Json(FullUpdate(g.tokenA, g.room, 2, 9, MakeUpload("c")));
  EXPECT_EQ(r["updated"], false);
  EXPECT_EQ(r["requestId"], 3);
  EXPECT_EQ(r["lastestPunchlineIds"], nlohmann::json::array({8}));
  EXPECT_EQ(FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenA).body)["hash"], MakeUpload("b").hash);
}

TEST_P(RoomsTest, TwoRacingUpdatesOneWinsTheOtherGetsTheWinnersPunchline) {
  // How far the two requests overlap is up to the scheduler, so the race is run five times, each
  // with new players and a new room.
  for (int round = 0; round < 5; ++round) {
    Game g = NewGame("a" + std::to_string(round) + "xx", "b" + std::to_string(round) + "xx");
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    // The token and the punchline are copied because they are parameters, gone once this lambda
    // returns. The room and the start signal are taken by reference and last until both results
    // are in.
    auto racer = [&](const std::string& token, int punchline) {
      return std::async(std::launch::async, [&, token, punchline] {
        start.wait();
        return Json(FullUpdate(token, g.room, 1, punchline, MakeUpload("save " + std::to_string(punchline))));
      });
    };
    auto a = racer(g.tokenA, 100), b = racer(g.tokenB, 200);
    // Releases both threads together. Without this gate the first would often be done before the
    // second had started.
    go.set_value();
    auto ra = a.get(), rb = b.get();
    ASSERT_NE(ra["updated"], rb["updated"]) << ra << rb;
    const auto& loser = ra["updated"] == true ? rb : ra;
    const int winner = ra["updated"] == true ? 100 : 200;
    EXPECT_EQ(loser["lastestPunchlineIds"], nlohmann::json::array({winner}));
    EXPECT_EQ(loser["requestId"], 2);
    auto data = Json(client().Get("room", "id=" + g.room + "&", g.tokenA));
    EXPECT_EQ(data["history"], std::to_string(winner) + "-");
    // The save must come from the same racer as the history. If the loser's file had been stored
    // before its refusal, the two would differ here.
    EXPECT_EQ(FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenA).body)["hash"],
              MakeUpload("save " + std::to_string(winner)).hash);
  }
}

TEST_P(RoomsTest, ARetriedAcceptedUploadIsAnsweredWithSuccessAndStoredOnce) {
  Game g = NewGame();
  Upload u = MakeUpload("my move");
  auto first = Json(FullUpdate(g.tokenA, g.room, 1, 5, u));
  auto retry = Json(FullUpdate(g.tokenA, g.room, 1, 5, u));
  EXPECT_EQ(first, retry);
  EXPECT_EQ(retry["updated"], true);
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenB))["history"], "5-");
  // Still a success after the partner has moved on; the same request from the partner is not.
  FullUpdate(g.tokenB, g.room, 2, 6, MakeUpload("partner"));
  // The answer is 2, what this request was told the first time, although the counter is now 3. The
  // retry is recognised by its sender too: the partner's copy of the same request is merely a
  // stale one.
  EXPECT_EQ(Json(FullUpdate(g.tokenA, g.room, 1, 5, u))["requestId"], 2);
  EXPECT_EQ(Json(FullUpdate(g.tokenB, g.room, 1, 5, u))["updated"], false);
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenB))["history"], "5-6-");
}

// The bound applies to the inflated size. At 64 KiB, a small upload is enough to pass it.
class SmallSaves : public ApiTest {
  std::vector<std::string> ExtraFlags() const override { return {"--maxSaveBytes", "65536"}; }
};

TEST_P(SmallSaves, BrokenUploadsAreRefusedWithNothingStored) {
  Game g = NewGame();
  Upload good = MakeUpload("fine");
  Upload wrongHash = good;
  wrongHash.hash = Sha1Hex("something else");
  Upload bomb = MakeUpload(std::string(1 << 20, '\0'));  // 1 MiB of zeros deflates to about 1 KiB
  Upload notDeflate = good;
  notDeflate.compressed = "definitely not deflate";
  // Cut in the middle, the stream is valid deflate at its start but never ends, so it counts as
  // damaged and not as too large.
  Upload truncated = MakeUpload(std::string(5000, 'x') + "tail");
  truncated.compressed.resize(truncated.compressed.size() / 2);
  // Only a save that inflates past the bound is "too large"; data that is not deflate is a bad field.
  for (const auto& [u, status] :
       {std::pair{&wrongHash, 400}, std::pair{&bomb, 413}, std::pair{&notDeflate, 400}, std::pair{&truncated, 400}}) {
    auto r = FullUpdate(g.tokenA, g.room, 1, 3, *u);
    EXPECT_EQ(r.status, status) << r.body;
    EXPECT_FALSE(Error(r).empty());
  }
  auto noFile = client().PostMultipart(
      "room/fullupdate",
      {{"id", g.room, {}}, {"requestId", "1", {}}, {"punchlineId", "3", {}}, {"hash", good.hash, {}}}, g.tokenA);
  EXPECT_EQ(noFile.status, 400);
  EXPECT_EQ(FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenA).body)["hash"], "null");
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["lastRequestId"], 1);
  // Request 1 is still free after all the refusals: none of them used up the number or left a save
  // behind.
  EXPECT_EQ(Json(FullUpdate(g.tokenA, g.room, 1, 3, good))["updated"], true);
}

TEST_P(RoomsTest, FullUpdateRefusalsAreHttpStatuses) {
  Game g = NewGame();
  const std::string stranger = Register("mallory");
  Upload u = MakeUpload("x");
  EXPECT_EQ(FullUpdate("", g.room, 1, 1, u).status, 401);
  // The first request has no token and this one has a token nobody was given. Both are refused as
  // unauthenticated, before the room matters.
  EXPECT_EQ(FullUpdate(std::string(64, 'f'), g.room, 1, 1, u).status, 401);
  // A stranger gets the same 404 as for a room that does not exist, so the answer does not reveal
  // which ids are in use.
  EXPECT_EQ(FullUpdate(stranger, g.room, 1, 1, u).status, 404);
  EXPECT_EQ(FullUpdate(g.tokenA, "zzzz", 1, 1, u).status, 404);
  EXPECT_EQ(FullUpdate(g.tokenA, g.room, 1, -1, u).status, 400);
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["lastRequestId"], 1);
}

TEST_P(RoomsTest, APollAnswersAtOnceWhenTheRoomMovedOn) {
  Game g = NewGame();
  FullUpdate(g.tokenA, g.room, 1, 3, MakeUpload("a"));
  FullUpdate(g.tokenB, g.room, 2, 8, MakeUpload("b"));
  FullUpdate(g.tokenA, g.room, 3, 12, MakeUpload("c"));
  // The counter is 4 and the caller asks from 2, so there is nothing to wait for. The history is
  // the whole one, including move 3 from before request 2, and not just the part the caller lacks.
  auto r = client().Get("room/update", "id=" + g.room + "&requestId=2&", g.tokenB);
  auto flat = FlatMap(r.body);
  EXPECT_EQ(flat.count("__repeated__"), 0u);
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["partnerLeft"], "false");
  EXPECT_EQ(flat["requestId"], "4");
  EXPECT_EQ(flat["history"], "3-8-12-");
}

TEST_P(RoomsTest, AHeldPollAnswersUpdatedFalseAtTheEndOfItsHold) {
  Game g = NewGame();
  auto flat = FlatMap(client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB).body);
  EXPECT_EQ(flat["updated"], "false");
  // The number comes back unchanged, so the client can ask again with the same request.
  EXPECT_EQ(flat["requestId"], "1");
}

TEST_P(RoomsTest, AHeldPollWakesWhenThePartnerMoves) {
  Game g = NewGame();
  auto poll = std::async(std::launch::async,
                         [&] { return client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB); });
  // Lets the poll arrive and be held. If the move came first, the poll would be answered at once
  // and no wake-up would be tested.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FullUpdate(g.tokenA, g.room, 1, 42, MakeUpload("move"));
  auto flat = FlatMap(poll.get().body);
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["history"], "42-");
  EXPECT_EQ(flat["requestId"], "2");
}

TEST_P(RoomsTest, LeavingShowsPartnerLeftAfterTheLastMoves) {
  Game g = NewGame();
  FullUpdate(g.tokenA, g.room, 1, 4, MakeUpload("a"));
  EXPECT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenA)), "");
  // The first call already took this player out, so a repeat is treated like a request from a
  // stranger.
  EXPECT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenA)), "Room not found");
  // The move made before leaving is delivered first, then the leaving.
  EXPECT_EQ(FlatMap(client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB).body)["history"], "4-");
  // Now the partner has seen all moves, and leaving is news in itself: "updated" is true although
  // the counter has not moved.
  auto left = FlatMap(client().Get("room/update", "id=" + g.room + "&requestId=2&", g.tokenB).body);
  EXPECT_EQ(left["updated"], "true");
  EXPECT_EQ(left["partnerLeft"], "true");
  EXPECT_EQ(FlatMap(client().Get("rooms/count", "", g.tokenA).body)["count"], "0");
  EXPECT_EQ(Error(client().Get("room", "id=" + g.room + "&", g.tokenA)), "Room not found");
  EXPECT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenB)), "");
  EXPECT_EQ(FlatMap(client().Get("rooms/count", "", g.tokenB).body)["count"], "0");
}

TEST_P(RoomsTest, TheRoomsListSaysWhoseTurnItIsAndWhenTheRoomWasLastPlayed) {
  Game g = NewGame();
  const auto listed = [&](const std::string& token) {
    const auto rooms = Json(client().Get("rooms", "", token))["rooms"];
    EXPECT_EQ(rooms.size(), 1u);
    // A missing field reads as -1 and fails the check, so the list must really carry the time.
    EXPECT_GE(rooms[0].value("lastPlayedSecondsAgo", -1), 0);
    return rooms[0].value("state", "");
  };
  // Nobody moved: player 0 begins.
  EXPECT_EQ(listed(g.tokenA), "yourTurn");
  EXPECT_EQ(listed(g.tokenB), "theirTurn");
  ASSERT_EQ(FullUpdate(g.tokenA, g.room, 1, 3, MakeUpload("a")).status, 200);
  // The turn follows from who moved last: after player 0's move it passes to player 1, and each
  // player sees it from their own side.
  EXPECT_EQ(listed(g.tokenA), "theirTurn");
  EXPECT_EQ(listed(g.tokenB), "yourTurn");
  ASSERT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenB)), "");
  EXPECT_EQ(listed(g.tokenA), "partnerLeft");
}

TEST_P(RoomsTest, ARoomFinishedByOneOfItsPlayersIsListedFinishedUntilEachLeavesIt) {
  Game g = NewGame();
  Game other = NewGame("carol", "dave");
  const auto state = [&](const std::string& token) {
    const auto rooms = Json(client().Get("rooms", "", token))["rooms"];
    EXPECT_EQ(rooms.size(), 1u);
    return rooms.empty() ? std::string() : rooms[0].value("state", "");
  };
  ASSERT_EQ(FullUpdate(g.tokenA, g.room, 1, 3, MakeUpload("a")).status, 200);
  // Nobody but a player still in the room marks it: not a stranger, not a bad id.
  EXPECT_EQ(Error(client().Post("room/finish", {{"id", g.room}}, other.tokenA)), "Room not found");
  EXPECT_EQ(Error(client().Post("room/finish", {{"id", "../x"}}, g.tokenA)), "Room not found");
  EXPECT_EQ(state(g.tokenA), "theirTurn");
  // Either player may mark the room, and marking it again is no error, so both games can report
  // the end without agreeing who does it.
  EXPECT_EQ(Error(client().Post("room/finish", {{"id", g.room}}, g.tokenB)), "");
  EXPECT_EQ(Error(client().Post("room/finish", {{"id", g.room}}, g.tokenA)), "");
  EXPECT_EQ(state(g.tokenA), "finished");
  EXPECT_EQ(state(g.tokenB), "finished");
  EXPECT_EQ(state(other.tokenA), "yourTurn");
  // Finished outranks the partner's leaving; the room stays readable until this player leaves it.
  ASSERT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenB)), "");
  // Removing a finished game tells the partner nothing.
  for (std::string type; type != "none";) {
    type = FlatMap(client().Get("event", "lang=en&", g.tokenA).body)["type"];
    EXPECT_NE(type, "partner_left");
  }
  EXPECT_EQ(state(g.tokenA), "finished");
  // The history is still there after the partner has left: the remaining player keeps access to
  // the game until leaving it too.
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["history"], "3-");
  ASSERT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, g.tokenA)), "");
  EXPECT_EQ(Json(client().Get("rooms", "", g.tokenA))["rooms"].size(), 0u);
  EXPECT_EQ(Error(client().Post("room/finish", {{"id", g.room}}, g.tokenA)), "Room not found");
}

TEST_P(RoomsTest, UpdatedRoomsListsRoomsWithUnseenMoves) {
  Game g = NewGame();
  EXPECT_EQ(Json(client().Get("rooms/updated", "", g.tokenB))["rooms"].size(), 0u);
  FullUpdate(g.tokenA, g.room, 1, 4, MakeUpload("a"));
  // A player's own move is not news to that player, so the room is listed for the partner alone.
  EXPECT_EQ(Json(client().Get("rooms/updated", "", g.tokenA))["rooms"].size(), 0u);
  auto rooms = Json(client().Get("rooms/updated", "", g.tokenB))["rooms"];
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]["id"], g.room);
  // Reading the room marks its moves as seen, which takes it off the list without a move or any
  // other call.
  client().Get("room", "id=" + g.room + "&", g.tokenB);
  EXPECT_EQ(Json(client().Get("rooms/updated", "", g.tokenB))["rooms"].size(), 0u);
}

TEST_P(RoomsTest, AnotherUsersRoomIsNeverReachable) {
  Game g = NewGame();
  FullUpdate(g.tokenA, g.room, 1, 4, MakeUpload("private"));
  const std::string mallory = Register("mallory");
  for (const auto& [path, query] :
       std::vector<std::pair<std::string, std::string>>{{"room", "id=" + g.room + "&"},
                                                        {"save", "room=" + g.room + "&"},
                                                        {"save/hash", "room=" + g.room + "&"},
                                                        {"room/update", "id=" + g.room + "&requestId=1&"},
                                                        {"room", "id=%27%20OR%201%3D1%20--&"}}) {
    // The last query decodes to a quote followed by an SQL condition. It must be taken as an id
    // that matches nothing, like the other requests for a room the caller is not in.
    auto r = client().Get(path, query, mallory);
    EXPECT_EQ(Error(r), "Room not found") << path << r.body;
  }
  EXPECT_EQ(Error(client().Post("room/leave", {{"id", g.room}}, mallory)), "Room not found");
  // Request 2 is the number the room expects next, so the refusal comes from who is asking and not
  // from a stale counter.
  EXPECT_EQ(Error(client().Post("room/update", {{"id", g.room}, {"requestId", "2"}, {"punchlineId", "1"}}, mallory)),
            "Room not found");
  EXPECT_EQ(Json(client().Get("rooms", "", mallory))["rooms"].size(), 0u);
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenB))["lastRequestId"], 2);
}

TEST_P(RoomsTest, UpdateRoomMovesTheCounterWithoutASave) {
  Game g = NewGame();
  auto flat =
      FlatMap(client().Post("room/update", {{"id", g.room}, {"requestId", "1"}, {"punchlineId", "9"}}, g.tokenA).body);
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["requestId"], "2");
  // Request 1 has just been used by the partner, so this one is refused and told the counter to go
  // on from. The rule is the same as for a full update, but no file is involved.
  flat =
      FlatMap(client().Post("room/update", {{"id", g.room}, {"requestId", "1"}, {"punchlineId", "10"}}, g.tokenB).body);
  EXPECT_EQ(flat["updated"], "false");
  EXPECT_EQ(flat["requestId"], "2");
}

// Each suite runs once on each database, so both must keep to the same rules, in races and retries
// as well.
INSTANTIATE_TEST_SUITE_P(Backends, RoomsTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, SmallSaves, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
