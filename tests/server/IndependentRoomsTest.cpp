// Rooms played at the same time never get in each other's way: on a database whose rooms carry
// long histories (their moves interleaved on the table's pages, as rooms played side by side leave
// them), with statistics analysed and the servers started afresh, rooms opened at once while
// others are played all answer every request, and on PostgreSQL no transaction is rolled back
// (a serialization failure would be retried and then counted there).
#include <atomic>
#include <thread>

#include "ApiFixture.h"
#include "Database.h"

namespace Quillmark::Server::Testing {
namespace {

constexpr int kRooms = 8;
constexpr int kHistory = 400;
constexpr int kMoves = 12;

class IndependentRoomsTest : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--registerPerAddress", R"({"count": 1000, "windowSeconds": 60})"};
  }

  void TearDown() override {
    m_second.reset();
    if (!m_secondDir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(m_secondDir, ignored);
    }
    ApiTest::TearDown();
  }

  std::int64_t Scalar(const std::string& sql) {
    std::int64_t n = 0;
    OpenDatabase(m_db, 1)->Transact(Access::Read, [&](Session& s) { n = s.Exec(sql).rows.at(0).Int(0); });
    return n;
  }

  // The transactions PostgreSQL rolled back in this database, once the servers' sessions have
  // ended (a session reports its counts as it ends).
  std::int64_t RolledBack() {
    for (int i = 0; i < 600 && Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                      " AND pid <> pg_backend_pid()") > 0;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    OpenDatabase(m_db, 1)->Transact(Access::Read, [](Session& s) { s.Exec("SELECT pg_stat_clear_snapshot()"); });
    return Scalar("SELECT xact_rollback FROM pg_stat_database WHERE datname = current_database()");
  }

  std::string m_secondDir;
  std::unique_ptr<ServerProcess> m_second;
};

TEST_P(IndependentRoomsTest, RoomsWithLongHistoriesOpenedWhileOthersArePlayedNeverFail) {
  std::vector<Game> games;
  for (int i = 0; i < kRooms; ++i)
    games.push_back(NewGame("a" + std::to_string(i) + "x", "b" + std::to_string(i) + "x"));
  m_server.reset();
  {
    auto db = OpenDatabase(m_db, 1);
    db->Transact(Access::Schema, [](Session& s) {
      s.Exec(
          "INSERT INTO moves (room_id, counter, punchline, hash, user_id) SELECT r.id, g.n, g.n % 7, '', ''"
          " FROM rooms r CROSS JOIN (WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " +
          std::to_string(kHistory) + ") SELECT n FROM g) g ORDER BY g.n, r.id");
      s.Exec("UPDATE rooms SET counter = " + std::to_string(kHistory + 1));
    });
    db->Transact(Access::Schema, [](Session& s) { s.Exec("ANALYZE"); });
  }
  const bool postgres = GetParam() == "postgresql";
  const std::int64_t rolledBefore = postgres ? RolledBack() : 0;
  // On PostgreSQL the two players of a room are on two instances of the server.
  Start(ExtraFlags());
  const Client* second = &client();
  std::unique_ptr<Client> secondClient;
  if (postgres) {
    m_secondDir = TempDir("qm-second");
    m_second = std::make_unique<ServerProcess>(m_secondDir, m_db, ExtraFlags());
    secondClient = std::make_unique<Client>(m_second->port());
    second = secondClient.get();
  }

  std::atomic<int> played{0}, failures{0}, refused{0};
  std::vector<std::thread> players;
  for (int r = 0; r < kRooms; ++r)
    players.emplace_back([&, r] {
      const Game& g = games[static_cast<size_t>(r)];
      const Client& a = r % 2 ? client() : *second;
      const Client& b = r % 2 ? *second : client();
      // Half the rooms are opened together once the others are under way.
      if (r % 2 == 1)
        for (int i = 0; i < 20000 && played < (kRooms / 2) * (kMoves / 3); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      for (const auto& [c, token] : {std::pair{&a, g.tokenA}, std::pair{&b, g.tokenB}}) {
        auto opened = c->Get("room", "id=" + g.room + "&", token);
        if (opened.status != 200 || Json(opened)["lastRequestId"] != kHistory + 1) ++failures;
      }
      for (int i = 0; i < kMoves; ++i) {
        const int counter = kHistory + 1 + i;
        const bool first = i % 2 == 0;
        auto moved = (first ? a : b)
                         .PostMultipart("room/fullupdate",
                                        {{"id", g.room, std::nullopt},
                                         {"requestId", std::to_string(counter), std::nullopt},
                                         {"punchlineId", std::to_string(i), std::nullopt},
                                         {"hash", MakeUpload("move " + std::to_string(i)).hash, std::nullopt},
                                         {"file", MakeUpload("move " + std::to_string(i)).compressed, g.room}},
                                        first ? g.tokenA : g.tokenB);
        if (moved.status != 200) ++failures;
        if (Json(moved)["updated"] != true) ++refused;
        auto polled = (first ? b : a)
                          .Get("room/update", "id=" + g.room + "&requestId=" + std::to_string(counter) + "&",
                               first ? g.tokenB : g.tokenA);
        if (polled.status != 200 || FlatMap(polled.body)["updated"] != "true") ++failures;
        if (r % 2 == 0) ++played;
      }
    });
  for (auto& t : players) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(refused, 0);
  for (const Game& g : games) {
    auto data = Json(client().Get("room", "id=" + g.room + "&", g.tokenB));
    EXPECT_EQ(data["lastRequestId"], kHistory + 1 + kMoves);
    EXPECT_EQ(Json(client().Get("rooms/updated", "", g.tokenA))["rooms"].size(), 0u);
  }
  if (postgres) {
    m_server.reset();
    m_second.reset();
    EXPECT_EQ(RolledBack() - rolledBefore, 0) << "transactions of independent rooms were rolled back";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, IndependentRoomsTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
