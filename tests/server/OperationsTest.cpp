// The server as operators run it: shutdown, crash recovery, the command line, the report collectors,
// and several instances on one PostgreSQL database.
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "ApiFixture.h"
#include "Database.h"

namespace Quillmark::Server::Testing {
namespace {

using OperationsTest = ApiTest;

// Runs the server binary through the shell, so the caller must quote arguments that hold spaces,
// as the news test does. The value std::system returns is a wait status, not an exit code, and has
// to be decoded first. The result is -1 when the command did not end by a normal exit.
int RunCli(const std::string& args) {
  int rc = std::system((std::string(QM_SERVER_BINARY) + " " + args + " > /dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Collects standard output through a pipe and drops standard error, so that warnings cannot slip
// into text that is compared whole. The exit code is not reported: a command that could not be
// started shows up as an empty string.
std::string CliOutput(const std::string& args) {
  std::string out;
  if (FILE* pipe = popen((std::string(QM_SERVER_BINARY) + " " + args + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST_P(OperationsTest, TerminationAnswersHeldPollsAndExitsCleanly) {
  Game g = NewGame();
  // A new room's counter is 1, so a poll for request 1 has nothing to report and is held open. It
  // runs on a thread of its own because the shutdown must come while it waits.
  auto held = std::async(std::launch::async,
                         [&] { return client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB); });
  // Gives the poll time to reach the server. If the signal came first, there would be no held
  // request to answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  // Exit code 0 means an orderly end. The poll must then have its usual "nothing new" answer, not
  // a broken connection.
  EXPECT_EQ(m_server->Terminate(), 0);
  auto r = held.get();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(FlatMap(r.body)["updated"], "false");
}

TEST_P(OperationsTest, EveryAcceptedUpdateSurvivesAKill) {
  Game g = NewGame();
  // Written by the player's thread once an answer has been read, so it is a lower bound on what
  // the server committed. Both flags are atomic because two threads use them without a lock.
  std::atomic<int> lastAccepted{0};
  std::atomic<bool> done{false};
  // One device plays on and on; the server is killed in the middle of the stream.
  auto player = std::async(std::launch::async, [&] {
    for (int requestId = 1; requestId < 100000 && !done; ++requestId) {
      // The request number is also the punchline id and part of the save text. After the restart,
      // the counter alone is therefore enough to work out the expected history and save.
      auto r = FullUpdate(g.tokenA, g.room, requestId, requestId, MakeUpload("state " + std::to_string(requestId)));
      // The kill ends the loop here, as a failed request. The status is tested first, so the body
      // of a failed request is not parsed as JSON.
      if (r.status != 200 || Json(r)["updated"] != true) break;
      lastAccepted = requestId;
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline keeps a server that accepts nothing from hanging the test. The assertion after
  // the kill then tells a timeout from a real run of thirty moves.
  while (lastAccepted < 30 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  m_server->Kill();
  // Set after the kill, so the stream is still running when the process dies. Waiting for the
  // player next makes lastAccepted final before it is read.
  done = true;
  player.get();
  const int accepted = lastAccepted;
  ASSERT_GE(accepted, 30);

  // The reads below go to a new process, which knows of the room only what the killed one had
  // stored.
  Start({});
  auto data = Json(client().Get("room", "id=" + g.room + "&", g.tokenB));
  const int counter = data["lastRequestId"];
  // Every answered update is there; one more may have committed while its answer was lost.
  EXPECT_GE(counter, accepted + 1);
  // The counter starts at 1, and accepting request n sets it to n + 1. With 30 accepted it is 31,
  // or 32 if request 31 was committed but its answer was lost. It cannot be higher, because the
  // player sends one request at a time.
  EXPECT_LE(counter, accepted + 2);
  std::string history;
  // A counter of 4 means that moves 1 to 3 are stored, which gives "1-2-3-".
  for (int i = 1; i < counter; ++i) history += std::to_string(i) + "-";
  EXPECT_EQ(data["history"], history);
  // The save matches the newest move: none was half written.
  const std::string hash = FlatMap(client().Get("save/hash", "room=" + g.room + "&", g.tokenB).body)["hash"];
  // The hash and the save itself are read separately, and both must belong to move counter - 1. A
  // save from one move beside a counter from another would fail here.
  EXPECT_EQ(hash, MakeUpload("state " + std::to_string(counter - 1)).hash);
  EXPECT_EQ(InflateRaw(client().Get("save", "room=" + g.room + "&", g.tokenB).body, 1 << 20).value_or(""),
            "state " + std::to_string(counter - 1));
}

// The eight games need sixteen accounts, all registered from this machine's one address, so the
// limit per address is raised well above that.
class ManyPlayers : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--registerPerAddress", R"({"count": 1000, "windowSeconds": 60})"};
  }
};

TEST_P(ManyPlayers, EveryAcceptedUpdateOfPlayersMovingAtOnceSurvivesAKill) {
  // Eight rooms moving at the same moment: their commits are made together.
  std::vector<Game> games;
  for (int i = 0; i < 8; ++i) games.push_back(NewGame("alice" + std::to_string(i), "bob" + std::to_string(i)));
  // Sized once and never grown, since atomics cannot be moved. Each player writes its own element,
  // and the main thread only reads them.
  std::vector<std::atomic<int>> lastAccepted(games.size());
  std::atomic<bool> done{false};
  std::vector<std::future<void>> players;
  // The index is captured by copy because the loop changes it while the players run. The other
  // variables are captured by reference and outlive the threads, which are joined further down.
  for (size_t r = 0; r < games.size(); ++r)
    players.push_back(std::async(std::launch::async, [&, r] {
      for (int requestId = 1; requestId < 100000 && !done; ++requestId) {
        auto up =
            FullUpdate(games[r].tokenA, games[r].room, requestId, requestId, MakeUpload(std::to_string(requestId)));
        if (up.status != 200 || Json(up)["updated"] != true) break;
        lastAccepted[r] = requestId;
      }
    }));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Finds the room that is furthest behind, so the wait below ends when all eight have ten
  // accepted moves, not when their sum is large enough. Starting at INT32_MAX lets the first
  // element replace it.
  auto least = [&] {
    int n = INT32_MAX;
    for (auto& a : lastAccepted) n = std::min(n, a.load());
    return n;
  };
  while (least() < 10 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  m_server->Kill();
  done = true;
  for (auto& p : players) p.get();
  ASSERT_GE(least(), 10);
  Start({});
  for (size_t r = 0; r < games.size(); ++r) {
    const int counter = Json(client().Get("room", "id=" + games[r].room + "&", games[r].tokenB))["lastRequestId"];
    // Each room has a single player with one request under way, so the same bounds hold room by
    // room: at least n + 1 and at most n + 2 after n accepted answers.
    EXPECT_GE(counter, lastAccepted[r] + 1) << "room " << r;
    EXPECT_LE(counter, lastAccepted[r] + 2) << "room " << r;
  }
}

TEST_P(OperationsTest, NewsIsSetFromTheCommandLineAndReadByLanguage) {
  EXPECT_EQ(Json(client().Get("get-news", "lang=en&"))["message"], "");
  // The command writes to the database while the server is running, and the next request must show
  // the new text without a restart. The single quotes are for the shell, which would otherwise
  // split the message.
  ASSERT_EQ(RunCli("news set fr 'Nouvelle histoire, demain !' --db " + m_db), 0);
  EXPECT_EQ(Json(client().Get("get-news", "lang=fr&"))["message"], "Nouvelle histoire, demain !");
  EXPECT_EQ(Json(client().Get("get-news", "lang=en&"))["message"], "");
  ASSERT_EQ(RunCli("news clear fr --db " + m_db), 0);
  EXPECT_EQ(Json(client().Get("get-news", "lang=fr&"))["message"], "");
  // Without a language and a text the command is refused with exit code 2, the code the tests
  // expect for wrong arguments.
  EXPECT_EQ(RunCli("news set --db " + m_db), 2);
}

TEST_P(OperationsTest, MigrateIsIdempotentAndBadArgumentsAreNamed) {
  EXPECT_EQ(RunCli("migrate --db " + m_db), 0);
  EXPECT_EQ(RunCli("migrate --db " + m_db), 0);
  EXPECT_EQ(RunCli("migrate --db mysql://nowhere"), 2);  // a configuration error, like any wrong member
  // 99999 is above 65535, the highest TCP port. RunCli waits for the command to end, so a "serve"
  // that accepted its arguments would block the test instead of failing it.
  EXPECT_EQ(RunCli("serve --port 99999 --secret x"), 2);
  EXPECT_EQ(RunCli("serve --db " + m_db + " --port 0"), 2);  // no secret
  EXPECT_EQ(RunCli("--config /no/such/file"), 2);
}

TEST_P(OperationsTest, BugReportsNeedTheTokenAndKeepTheSave) {
  auto report = [&](const std::string& token, bool withFile) {
    // An empty third member makes a plain field, while the save below carries a file name. The
    // content holds a quote and an SQL comment mark, and must be stored as ordinary text.
    std::vector<Part> parts = {{"token", token, {}}, {"app", "verdane", {}}, {"author", "alice", {}},
                               {"type", "True", {}}, {"title", "Stuck", {}}, {"content", "It froze'; --", {}}};
    if (withFile) parts.push_back({"file", DeflateRaw("save bytes"), std::string("save.bytes")});
    return client().PostMultipart("bugs", parts);
  };
  EXPECT_EQ(report("wrong", true).status, 403);
  EXPECT_EQ(report("bugtoken0123456789ab", true).status, 200);
  // A report without an author or a save is accepted too, here as a URL-encoded form. An empty
  // title, in the next request, is not.
  EXPECT_EQ(client().Post("bugs", {{"token", "bugtoken0123456789ab"}, {"title", "Offline"}, {"content", "x"}}).status,
            200);
  EXPECT_EQ(client().Post("bugs", {{"token", "bugtoken0123456789ab"}, {"title", ""}}).status, 400);
  // Looks at the stored rows through a connection of its own, past the server. A failing ASSERT
  // leaves just the lambda, which is enough to keep the row accesses after it from running.
  auto db = OpenDatabase(m_db, 1);
  db->Transact(Access::Read, [](Session& s) {
    auto rows = s.Exec("SELECT title, content, save FROM bug_reports ORDER BY created").rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(1), "It froze'; --");
    EXPECT_EQ(InflateRaw(rows[0].Text(2), 100).value_or(""), "save bytes");
    EXPECT_TRUE(rows[1].Null(2));
  });
  // The operator reads them from the command line, and takes a report's saved game out.
  std::istringstream lines(CliOutput("reports bugs --db " + m_db));
  std::vector<nlohmann::json> reports;
  // The command prints one JSON object to a line, so the lines are parsed one by one.
  for (std::string line; std::getline(lines, line);) reports.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(reports.size(), 2u);
  // The save flag tells the two reports apart, so the test does not depend on the order in which
  // they are listed.
  const auto& withSave = reports[0]["save"] == true ? reports[0] : reports[1];
  EXPECT_EQ(withSave["title"], "Stuck");
  EXPECT_EQ(withSave["online"], true);
  // The save is written to the file as it was uploaded, still deflated. That is why the file is
  // read in binary mode and inflated before it is compared.
  ASSERT_EQ(RunCli("reports bug " + withSave["id"].get<std::string>() + " " + m_dir + "/save.bin --db " + m_db), 0);
  std::stringstream save;
  save << std::ifstream(m_dir + "/save.bin", std::ios::binary).rdbuf();
  EXPECT_EQ(InflateRaw(save.str(), 100).value_or(""), "save bytes");
}

TEST_P(OperationsTest, EndingsAreCountedWithTheSecret) {
  EXPECT_EQ(client().Get("ending", "secret=nope&id=good_end").status, 403);
  EXPECT_EQ(client().Get("ending", "secret=ending-secret&id=bad%20id'").status, 400);
  // Three requests for one ending add to a single row. The two refused requests above must have
  // left no row behind.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(client().Get("ending", "secret=ending-secret&id=good_end").status, 200);
  auto db = OpenDatabase(m_db, 1);
  db->Transact(Access::Read, [](Session& s) {
    auto rows = s.Exec("SELECT ending_id, count FROM ending_counts").rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Int(1), 3);
  });
  EXPECT_EQ(CliOutput("reports endings --db " + m_db), "good_end\t3\n");
}

// Today's clients send the secret in a header, out of the address that proxies and logs keep; a
// header holding a wrong secret is refused even when the query holds the right one.
TEST_P(OperationsTest, EndingsAreCountedWithTheSecretInAHeader) {
  // Puts the given secret in the header and leaves the query to the caller, so that a case can
  // send a different secret in each place.
  const auto ending = [&](const std::string& query, const std::string& secret) {
    return client().Get("ending", query, {}, 35, {"X-Ending-Secret: " + secret}).status;
  };
  EXPECT_EQ(ending("id=harbour", "nope"), 403);
  EXPECT_EQ(ending("secret=ending-secret&id=harbour", "nope"), 403);
  EXPECT_EQ(ending("id=bad%20id'", "ending-secret"), 400);
  EXPECT_EQ(ending("id=harbour", "ending-secret"), 200);
  EXPECT_EQ(ending("id=the.fall-2", "ending-secret"), 200);
  EXPECT_EQ(client().Get("ending", "secret=ending-secret&id=harbour").status, 200);
  // "harbour" counts twice, once by the header and once by the query, so both ways lead to the
  // same counter. The refused requests add nothing, and dots and hyphens are accepted in an id.
  EXPECT_EQ(CliOutput("reports endings --db " + m_db), "harbour\t2\nthe.fall-2\t1\n");
}

TEST_P(OperationsTest, StatusVersionsAndDevices) {
  EXPECT_EQ(Json(client().Get("status"))["status"], "ok");
  EXPECT_EQ(Json(client().Get("versions"))["versions"], nlohmann::json::array());
  const std::string token = Register("alice");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "3f2a-device"}}, token)), "");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", ""}}, token)), "Invalid device id");
  EXPECT_EQ(Error(client().Post("device/dissociate", {{"deviceId", "3f2a-device"}}, token)), "");
  EXPECT_EQ(client().Post("device/associate", {{"deviceId", "x"}}, "").status, 401);
}

TEST_P(OperationsTest, TheAccessLogHoldsNoTokenPasswordOrQuery) {
  const std::string token = Register("alice");
  client().Post("auth/signin", {{"login", "alice"}, {"password", "password-alice"}});
  client().Get("account/exists", "emailOrUsername=alice@example.org&", token);
  // The server is stopped before its log is read, so that no line is still waiting to be written.
  m_server->Terminate();
  std::ifstream in(m_dir + "/access.log");
  std::stringstream log;
  log << in.rdbuf();
  const std::string text = log.str();
  // Shows that the requests were logged at all. An empty or unreadable file would pass the checks
  // below without proving anything.
  EXPECT_NE(text.find("/auth/signin"), std::string::npos);
  for (const std::string& secret :
       {token, std::string("password-alice"), std::string("alice@example.org"), std::string(kSecret)})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

class VersionsConfigured : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--versions",         R"(["1.2", "1.3"])", "--news",
            R"({"en": "Hello"})", "--publicUrl",       "https://play.example.org/"};
  }
};

TEST_P(VersionsConfigured, TheConfiguredListsAreServed) {
  EXPECT_EQ(Json(client().Get("versions"))["versions"], (nlohmann::json{"1.2", "1.3"}));
  EXPECT_EQ(Json(client().Get("get-news", "lang=en&"))["message"], "Hello");
  // The counterpart of the next test: once the setting is given, the warning that names it must be
  // gone.
  EXPECT_EQ(m_server->Log().find("publicUrl"), std::string::npos);
}

TEST_P(OperationsTest, AMissingPublicUrlIsWarnedAboutAtStart) {
  EXPECT_NE(m_server->Log().find("warning: \"publicUrl\" is not set"), std::string::npos) << m_server->Log();
}

class BugQuota : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--bugBytesPerDay", "3000", "--bugsPerAddress", R"({"count": 4, "windowSeconds": 3600})"};
  }
};

TEST_P(BugQuota, BugReportsAreLimitedInNumberAndInBytesPerDay) {
  auto report = [&](const std::string& author, size_t bytes) {
    return client()
        .Post("bugs", {{"token", "bugtoken0123456789ab"},
                       {"author", author},
                       {"title", "t"},
                       {"content", std::string(bytes, 'x')}})
        .status;
  };
  // Counting the contents alone, alice's 1000 and 1500 bytes make 2500 of 3000. Another 1000 would
  // make 3500, so it is refused. The refused report still takes a place in the count for the
  // address: it and the three accepted ones make four, and bob's is the fifth.
  EXPECT_EQ(report("alice", 1000), 200);
  EXPECT_EQ(report("ALICE", 1500), 200);
  // alice's day is nearly used up, whatever letter case she signs with; the address has room left.
  EXPECT_EQ(report("Alice", 1000), 429);
  EXPECT_EQ(report("Offline", 400), 200);
  // The address has sent its number of reports for the hour.
  EXPECT_EQ(report("bob", 10), 429);
  auto db = OpenDatabase(m_db, 1);
  // Three rows for five requests: neither of the two refused reports was stored.
  db->Transact(Access::Read,
               [](Session& s) { EXPECT_EQ(s.Exec("SELECT COUNT(*) FROM bug_reports").rows.at(0).Int(0), 3); });
}

// A TEST_P body runs only when its suite is instantiated, so a new fixture class needs a line of
// its own here.
INSTANTIATE_TEST_SUITE_P(Backends, OperationsTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, VersionsConfigured, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, ManyPlayers, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, BugQuota, ::testing::Values("sqlite", "postgresql"));

// Two server instances on one database: a poll held by one wakes when the other commits.
using SharedDatabaseTest = ApiTest;

TEST_P(SharedDatabaseTest, APollHeldByOneInstanceWakesOnAnotherInstancesCommit) {
  Game g = NewGame();
  const std::string second = TempDir("qm-second");
  // The second server has its own directory but the same database, so a move can reach it only by
  // way of PostgreSQL. The long hold makes a wake-up easy to tell from a timeout.
  ServerProcess other(second, m_db, {"--pollHoldSeconds", "20"});
  Client otherClient(other.port());
  auto held = std::async(std::launch::async,
                         [&] { return otherClient.Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto sent = std::chrono::steady_clock::now();
  // Sent to the first instance while the poll waits at the second. The clock was read just before,
  // so the time measured covers the commit, the notification and the poll's answer.
  FullUpdate(g.tokenA, g.room, 1, 77, MakeUpload("from instance one"));
  auto flat = FlatMap(held.get().body);
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["history"], "77-");
  // Woken, not timed out: the hold on that instance is 20 s.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));

  // Racing updates through the two instances: one wins.
  auto a = std::async(std::launch::async, [&] { return Json(FullUpdate(g.tokenA, g.room, 2, 1, MakeUpload("a"))); });
  // The parts are spelled out because this upload must go through the second instance's client,
  // and FullUpdate takes no client. Both racers name request 2, the room's next number after the
  // move above, so either could win.
  auto b = std::async(std::launch::async, [&] {
    return Json(otherClient.PostMultipart("room/fullupdate",
                                          {{"id", g.room, {}},
                                           {"requestId", "2", {}},
                                           {"punchlineId", "2", {}},
                                           {"hash", MakeUpload("b").hash, {}},
                                           {"file", MakeUpload("b").compressed, g.room}},
                                          g.tokenB));
  });
  auto ra = a.get(), rb = b.get();
  EXPECT_NE(ra["updated"], rb["updated"]);
  std::error_code ignored;
  // The process has to end before its directory is removed. The error code keeps a failed removal
  // from throwing at the end of a test that has passed.
  other.Terminate();
  std::filesystem::remove_all(second, ignored);
}

TEST_P(SharedDatabaseTest, AHeldPollStillWakesAfterTheNotificationChannelWasCut) {
  Game g = NewGame();
  const std::string second = TempDir("qm-second");
  ServerProcess other(second, m_db, {"--pollHoldSeconds", "20"});
  Client otherClient(other.port());
  auto held = std::async(std::launch::async,
                         [&] { return otherClient.Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Cut every listening connection, then commit while they are gone: the notification is lost,
  // and only the re-read after reconnecting can wake the poll.
  auto db = OpenDatabase(m_db, 1);
  db->Transact(Access::Write, [](Session& s) {
    // LIKE 'LISTEN%' matches sessions whose latest statement begins with LISTEN. The connection
    // that runs this query is left out by its process id.
    s.Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE 'LISTEN%' AND pid <> "
        "pg_backend_pid()");
  });
  FullUpdate(g.tokenA, g.room, 1, 5, MakeUpload("while cut"));
  // A poll that had merely reached the end of its hold would say "updated" is "false", so "true"
  // together with the move's id proves that the commit was seen.
  auto flat = FlatMap(held.get().body);
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["history"], "5-");
  std::error_code ignored;
  other.Terminate();
  std::filesystem::remove_all(second, ignored);
}

// These tests need PostgreSQL: one of them cuts connections with its pg_terminate_backend, and
// both have two servers share one database.
INSTANTIATE_TEST_SUITE_P(Backends, SharedDatabaseTest, ::testing::Values("postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
