// Multi-step actions raced against each other: on PostgreSQL each side goes to its own server
// instance on the shared database, on SQLite both go to the one instance. Every round releases the
// two requests at the same moment; whatever the interleaving, the outcome must be one of the
// outcomes of running them one after the other.
#include <atomic>
#include <future>
#include <thread>

#include "ApiFixture.h"
#include "Database.h"

namespace Quillmark::Server::Testing {
namespace {

// Checks that actions made of several database steps stay whole when two players' requests
// overlap. Race holds two threads at a barrier, lets them go together and hands back both replies;
// client() carries one side and other() the second. The tests then ask the server what each player
// sees, or use Count to read the tables directly. The rounds of a test share one database, so a
// round cleans up after itself or uses new names.
constexpr int kRounds = 20;

// The test parameter names the backend. Only "postgresql" gets a second server process, which has
// its own directory but the same m_db.
class RacesTest : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    // The test of leaving makes two new players in each of its 20 rounds, 40 from one address
    // within a short time; 1000 per minute leaves ample room.
    return {"--registerPerAddress", R"({"count": 1000, "windowSeconds": 60})"};
  }

  void SetUp() override {
    ApiTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the second
    // server would still be started.
    if (IsSkipped()) return;
    if (GetParam() == "postgresql") {
      m_secondDir = TempDir("qm-second");
      m_second = std::make_unique<ServerProcess>(m_secondDir, m_db, ExtraFlags());
      m_secondClient = std::make_unique<Client>(m_second->port());
    }
  }

  void TearDown() override {
    // The second server goes first, before its directory is removed and before the base class
    // tears down what both servers share. On SQLite, or after a skip, there is nothing to stop or
    // remove.
    m_second.reset();
    if (!m_secondDir.empty()) {
      // With an error code, a failed removal does not throw and the base TearDown still runs.
      std::error_code ignored;
      std::filesystem::remove_all(m_secondDir, ignored);
    }
    ApiTest::TearDown();
  }

  // The client of the other side of a race.
  const Client& other() const { return m_secondClient ? *m_secondClient : client(); }

  // Runs both at the same moment and returns both results.
  template <class A, class B>
  static auto Race(A a, B b) {
    // Counts the threads that have arrived. Each adds itself and then yields until the count is 2,
    // so neither request is sent while the other thread is still being created.
    std::atomic<int> ready{0};
    auto start = [&ready] {
      ++ready;
      while (ready < 2) std::this_thread::yield();
    };
    // The async policy is required: a deferred task would start only at get(), and the first would
    // then wait forever for a second that had not begun.
    auto first = std::async(std::launch::async, [&] {
      start();
      return a();
    });
    auto second = std::async(std::launch::async, [&] {
      start();
      return b();
    });
    // The lambdas refer to locals of this function. That holds even if get() rethrows, since the
    // destructor of a future from std::async waits for its thread.
    auto ra = first.get();
    auto rb = second.get();
    return std::pair{ra, rb};
  }

  // Runs sql over a connection of its own, past the servers. The statement must take exactly one
  // parameter, to which id is bound, and return a row with a number in its first column; COUNT(*)
  // gives a row even when nothing matches.
  std::int64_t Count(const std::string& sql, const std::string& id) {
    std::int64_t n = 0;
    auto db = OpenDatabase(m_db, 1);
    db->Transact(Access::Read, [&](Session& s) { n = s.Exec(sql, {id}).rows.at(0).Int(0); });
    return n;
  }

  // These three stay empty on SQLite. other() and TearDown test for that instead of asking for the
  // backend again.
  std::string m_secondDir;
  std::unique_ptr<ServerProcess> m_second;
  std::unique_ptr<Client> m_secondClient;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

TEST_P(RacesTest, TwoPlayersEnteringTheWaitingRoomAtOnceAreAlwaysPaired) {
  const std::string alice = Register("alice"), bob = Register("bob");
  for (int round = 0; round < kRounds; ++round) {
    // Each round has its own game file, such as "stories/race3", so that rounds do not mix.
    const std::string file = "stories/race" + std::to_string(round);
    auto [a, b] = Race(
        [&] {
          return client().Post("lobby/enter", Fields{{"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", file}},
                               alice);
        },
        [&] {
          return other().Post("lobby/enter", Fields{{"avatarName", "Bea"}, {"avatarNumber", "1"}, {"gameFile", file}},
                              bob);
        });
    // Either player may have come first, so the replies to entering are used only for their ids
    // and the room is then asked for on both sides.
    const std::string idA = FlatMap(a.body)["id"], idB = FlatMap(b.body)["id"];
    ASSERT_FALSE(idA.empty()) << a.body;
    ASSERT_FALSE(idB.empty()) << b.body;
    const std::string roomA = FlatMap(client().Get("lobby/check", "id=" + idA + "&", alice).body)["room"];
    const std::string roomB = FlatMap(other().Get("lobby/check", "id=" + idB + "&", bob).body)["room"];
    // Needed beside the comparison below: if the two had missed each other, both would read "null"
    // and still be equal.
    EXPECT_NE(roomA, "null") << "round " << round;
    EXPECT_EQ(roomA, roomB) << "round " << round;
  }
}

TEST_P(RacesTest, FriendRequestsSentBothWaysAtOnceMakeOneFriendship) {
  const std::string alice = Register("alice"), bob = Register("bob");
  for (int round = 0; round < kRounds; ++round) {
    auto [a, b] = Race(
        [&] {
          return client().Post("friend/add", Fields{{"emailOrUsername", "bob"}}, alice);
        },
        [&] {
          return other().Post("friend/add", Fields{{"emailOrUsername", "alice"}}, bob);
        });
    // Run one after the other, the second request meets the first and confirms it, so neither side
    // may get an error.
    EXPECT_EQ(Error(a), "") << "round " << round;
    EXPECT_EQ(Error(b), "") << "round " << round;
    for (const auto& [token, partner] : {std::pair{alice, "bob"}, std::pair{bob, "alice"}}) {
      auto friends = Json(client().Get("friends", "", token))["friends"];
      // A pair stored once for each direction would show up here as two entries.
      ASSERT_EQ(friends.size(), 1u) << "round " << round << ": " << friends.dump();
      EXPECT_EQ(friends[0]["username"], partner);
      EXPECT_EQ(friends[0]["confirmed"], true) << "round " << round;
    }
    // Friends for real: an invitation goes through.
    EXPECT_EQ(Error(client().Post(
                  "invitation/send",
                  Fields{{"recipientUsername", "bob"}, {"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", "s"}},
                  alice)),
              "");
    // Undoes the friendship, so the next round starts again from two strangers.
    ASSERT_EQ(Error(client().Post("friend/remove", Fields{{"username", "bob"}}, alice)), "");
  }
}

TEST_P(RacesTest, AnInvitationAcceptedAndWithdrawnAtOnceEndsOneWayOnly) {
  const std::string alice = Register("alice"), bob = Register("bob");
  BeFriends("alice", alice, "bob", bob);
  int accepted = 0, withdrawn = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string id = FlatMap(client()
                                       .Post("invitation/send",
                                             Fields{{"recipientUsername", "bob"},
                                                    {"avatarName", "Ada"},
                                                    {"avatarNumber", "0"},
                                                    {"gameFile", "stories/demo"}},
                                             alice)
                                       .body)["id"];
    ASSERT_FALSE(id.empty());
    auto [accept, withdraw] = Race(
        [&] {
          return other().Post("invitation/accept", Fields{{"id", id}, {"avatarName", "Bea"}}, bob);
        },
        [&] {
          return client().Post("invitation/delete", Fields{{"id", id}}, alice);
        });
    const std::string room = FlatMap(accept.body)["room"];
    const bool acceptOk = Error(accept).empty() && !room.empty(), withdrawOk = Error(withdraw).empty();
    // Exactly one side may succeed. Two successes would give a room from a withdrawn invitation,
    // two failures would lose the invitation with nobody having ended it.
    EXPECT_NE(acceptOk, withdrawOk) << "round " << round << ": " << accept.body << " / " << withdraw.body;
    // The inviter's answer agrees with the room: a room when accepted, a refusal when withdrawn.
    auto reply = client().Get("invitation/reply", "id=" + id + "&", alice);
    if (acceptOk) {
      ++accepted;
      EXPECT_EQ(FlatMap(reply.body)["room"], room) << "round " << round;
      EXPECT_EQ(Count("SELECT COUNT(*) FROM room_players WHERE room_id = ?", room), 2);
      // Both players leave, so that accepted rounds add nothing to the room count after the loop.
      ASSERT_EQ(Error(client().Post("room/leave", Fields{{"id", room}}, alice)), "");
      ASSERT_EQ(Error(client().Post("room/leave", Fields{{"id", room}}, bob)), "");
    } else {
      ++withdrawn;
      EXPECT_EQ(Error(reply), "Invitation not found") << "round " << round;
    }
  }
  // Accepted rooms have all been left by now, so a remaining row would come from an accept that
  // made a room and yet reported failure. The condition gives Count the one parameter it binds.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM rooms WHERE id <> ?", ""), 0) << accepted << " accepted, " << withdrawn;
}

TEST_P(RacesTest, BothPlayersLeavingAtOnceRemoveTheRoomAndItsMoves) {
  for (int round = 0; round < kRounds; ++round) {
    Game g = NewGame("alice" + std::to_string(round), "bob" + std::to_string(round));
    // Stores a move first; without one, the count of zero moves below would prove nothing.
    ASSERT_EQ(Json(FullUpdate(g.tokenA, g.room, 1, 3, MakeUpload("first move")))["updated"], true);
    auto [a, b] = Race(
        [&] {
          return client().Post("room/leave", Fields{{"id", g.room}}, g.tokenA);
        },
        [&] {
          return other().Post("room/leave", Fields{{"id", g.room}}, g.tokenB);
        });
    EXPECT_EQ(Error(a), "");
    EXPECT_EQ(Error(b), "");
    // The dangerous interleaving is each side seeing the other still in the room: neither would
    // then remove it, and a room without players would stay behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM rooms WHERE id = ?", g.room), 0) << "round " << round;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM moves WHERE room_id = ?", g.room), 0) << "round " << round;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM room_players WHERE room_id = ?", g.room), 0) << "round " << round;
  }
}

// GetParam() returns these strings, and SetUp compares against "postgresql", so the spelling must
// match there.
INSTANTIATE_TEST_SUITE_P(Backends, RacesTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
