// SQLite's group commit: writes made at the same moment share commits, each stays atomic on its
// own (one that fails leaves the others), and a caller hears of its write only once it is stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Database.h"
#include "TestServer.h"

namespace Quillmark::Server {
namespace {

class GroupCommitTest : public ::testing::Test {
 protected:
  GroupCommitTest() : m_dir(Testing::TempDir("qm-group")), m_url("sqlite:" + m_dir + "/g.db") {
    OpenDatabase(m_url, 1)->Transact(
        Access::Write, [](Session& s) { s.Exec("CREATE TABLE t (k TEXT PRIMARY KEY, v BIGINT NOT NULL)"); });
  }
  ~GroupCommitTest() override { std::filesystem::remove_all(m_dir); }

  std::string m_dir, m_url;
};

TEST_F(GroupCommitTest, ConcurrentWritesStayAtomicEachAndAFailingOneLeavesTheOthers) {
  auto db = OpenDatabase(m_url, 4);
  constexpr int kThreads = 16, kEach = 50;
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string key = std::to_string(t) + ":" + std::to_string(i);
        try {
          db->Transact(Access::Write, [&](Session& s) {
            // Two rows per write: both or neither.
            s.Exec("INSERT INTO t (k, v) VALUES (?, ?)", {key + "a", std::int64_t{i}});
            s.Exec("INSERT INTO t (k, v) VALUES (?, ?)", {key + "b", std::int64_t{i}});
            if (i % 5 == 0) throw std::runtime_error("refused");
            // A duplicate key fails this write alone.
            if (i % 7 == 0) s.Exec("INSERT INTO t (k, v) VALUES (?, ?)", {key + "a", std::int64_t{i}});
          });
        } catch (const std::runtime_error&) {
          ++refused;
        }
      }
    });
  for (auto& th : threads) th.join();
  int expectedRefused = 0;
  for (int i = 0; i < kEach; ++i) expectedRefused += i % 5 == 0 || i % 7 == 0;
  EXPECT_EQ(refused, kThreads * expectedRefused);
  // Read back through a connection of its own: what the callers were told is on disk.
  OpenDatabase(m_url, 1)->Transact(Access::Read, [&](Session& s) {
    EXPECT_EQ(s.Exec("SELECT COUNT(*) FROM t").rows.at(0).Int(0), 2 * kThreads * (kEach - expectedRefused));
    EXPECT_EQ(s.Exec("SELECT COUNT(*) FROM t WHERE (v % 5) = 0 OR (v % 7) = 0").rows.at(0).Int(0), 0);
  });
}

TEST_F(GroupCommitTest, AWriteSeesTheWritesCommittedBeforeItInItsGroup) {
  auto db = OpenDatabase(m_url, 4);
  db->Transact(Access::Write, [](Session& s) { s.Exec("INSERT INTO t (k, v) VALUES ('counter', 0)"); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i)
        db->Transact(Access::Write, [](Session& s) {
          const std::int64_t v = s.Exec("SELECT v FROM t WHERE k = 'counter'").rows.at(0).Int(0);
          s.Exec("UPDATE t SET v = ? WHERE k = 'counter'", {v + 1});
        });
    });
  for (auto& th : threads) th.join();
  db->Transact(Access::Read,
               [](Session& s) { EXPECT_EQ(s.Exec("SELECT v FROM t WHERE k = 'counter'").rows.at(0).Int(0), 800); });
}

// The committers flush the log themselves. Another process on the file may checkpoint it and
// empty it meanwhile (the writer then starts the log over from its beginning): every write that
// was answered is still in the file.
TEST_F(GroupCommitTest, AnsweredWritesStayWhileAnotherConnectionEmptiesTheLog) {
  auto db = OpenDatabase(m_url, 4);
  std::atomic<bool> writing{true};
  std::thread other([&] {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((m_dir + "/g.db").c_str(), &c), SQLITE_OK);
    sqlite3_busy_timeout(c, 5000);
    while (writing) sqlite3_exec(c, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(c);
  });
  constexpr int kThreads = 8, kEach = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        db->Transact(Access::Write, [&](Session& s) {
          s.Exec("INSERT INTO t (k, v) VALUES (?, ?)", {std::to_string(t) + ":" + std::to_string(i), std::int64_t{i}});
        });
    });
  for (auto& th : threads) th.join();
  writing = false;
  other.join();
  OpenDatabase(m_url, 1)->Transact(Access::Read, [&](Session& s) {
    EXPECT_EQ(s.Exec("SELECT COUNT(*) FROM t").rows.at(0).Int(0), kThreads * kEach);
  });
}

}  // namespace
}  // namespace Quillmark::Server
