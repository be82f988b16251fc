// The server's pieces without a network: request values, flat replies, inflate bounds, settings,
// rate limits and wake-ups.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Config.h"
#include "Crypto.h"
#include "FlatReply.h"
#include "Form.h"
#include "Hub.h"
#include "LimitLog.h"
#include "PostgresDatabase.h"
#include "PostgresPublisher.h"
#include "RateLimiter.h"
#include "TestServer.h"

namespace Quillmark::Server {
namespace {

using namespace std::string_literals;

// Builds a request in memory, with no connection behind it. The header name is in lower case,
// which is how Form::From finds the content type in these tests.
Request Post(std::string type, std::string body) {
  Request r;
  r.method = "POST";
  r.headers["content-type"] = std::move(type);
  r.body = std::move(body);
  return r;
}

TEST(Form, ReadsQueryStringsAsTheClientSendsThem) {
  Request r;
  r.method = "GET";
  // The trailing "&" must not upset the parser, and the "+" in the address must stay a plus. In a
  // URL-encoded body, tested below, the same character means a space.
  r.query = "id=r1&requestId=4&email=a+b@x.org&";
  std::string error;
  auto form = Form::From(r, error);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Get("id"), "r1");
  EXPECT_EQ(form->Get("requestId"), "4");
  EXPECT_EQ(form->Get("email"), "a+b@x.org");
  // A field that was not sent gives an empty optional, which differs from a field sent with an
  // empty value.
  EXPECT_FALSE(form->Get("other"));
  // Older games escape nothing: a "%" that starts no escape is a percent sign.
  for (const auto& [query, value] : std::vector<std::pair<std::string, std::string>>{{"v=100%", "100%"},
                                                                                     {"v=50%25", "50%"},
                                                                                     {"v=%zz%4", "%zz%4"},
                                                                                     {"v=a%2", "a%2"},
                                                                                     {"v=%%41", "%A"},
                                                                                     {"v=%c3%a9", "\xc3\xa9"}}) {
    // In "%%41" the first percent sign is followed by "%4", which is no pair of hex digits, so it
    // stays as it is. The parser then goes on with "%41", which is "A", and the result is "%A".
    r.query = query;
    auto lenient = Form::From(r, error);
    ASSERT_TRUE(lenient) << query;
    EXPECT_EQ(lenient->Get("v"), value) << query;
  }
  // Escapes still decode to UTF-8 or are refused.
  r.query = "v=%ff";
  EXPECT_FALSE(Form::From(r, error));
}

TEST(Form, ReadsUrlEncodedAndMultipartBodies) {
  std::string error;
  // "+" becomes a space and "%21" an exclamation mark. When a name is repeated, the first value
  // counts, so "a" is not "second".
  auto encoded = Form::From(Post("application/x-www-form-urlencoded", "a=x+y%21&b=&a=second"), error);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->Get("a"), "x y!");
  EXPECT_EQ(encoded->Get("b"), "");
  // The file data holds a zero byte, so the literal needs its length, which the s suffix keeps. It
  // also holds a line break that is not followed by the boundary and must not end the part. The
  // boundary is quoted in the header but appears without quotes in the body.
  const std::string body =
      "--B\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\nr1\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"r1\"\r\nContent-Type: "
      "application/octet-stream\r\n\r\n"
      "\x00\x01\r\n\xff\r\n--B--\r\n"s;
  auto multipart = Form::From(Post("multipart/form-data; boundary=\"B\"", body), error);
  ASSERT_TRUE(multipart) << error;
  EXPECT_EQ(multipart->Get("id"), "r1");
  ASSERT_TRUE(multipart->File("file"));
  EXPECT_EQ(multipart->File("file")->filename, "r1");
  EXPECT_EQ(multipart->File("file")->data, std::string("\x00\x01\r\n\xff", 5));
}

TEST(Form, RefusesBrokenText) {
  // The first four decode to bytes that are not UTF-8: a stray byte, a sequence cut short, an
  // overlong zero and a surrogate. The last three are broken escapes, which a query string keeps
  // as text but a body refuses.
  for (const char* text : {"a=%ff", "a=%e2%82", "a=%c0%80", "a=%ed%a0%80", "a=%", "a=%4", "a=%zz"}) {
    std::string error;
    EXPECT_FALSE(Form::From(Post("application/x-www-form-urlencoded", text), error)) << text;
    EXPECT_EQ(error, "Invalid text");
  }
  EXPECT_TRUE(IsValidUtf8("h\xc3\xa9llo \xf0\x9f\x98\x80"));
}

TEST(FlatReply, KeepsEveryValueReadableByTheClientsPattern) {
  // The apostrophe, the comma and the "@" each become one space. The comma and the "@" already
  // have a space beside them, hence the double spaces in the expected text. Letters outside ASCII
  // pass unchanged.
  auto body = FlatReply().Text("message", "l'ami, de Zoë @home").Bool("updated", true).Int("requestId", 6).Build().body;
  auto flat = Testing::FlatMap(body);
  EXPECT_EQ(flat["message"], "l ami  de Zoë  home");
  EXPECT_EQ(flat["updated"], "true");
  EXPECT_EQ(flat["requestId"], "6");
  // A repeated name or a name with a space is a mistake in the calling code, not in the data, so
  // it throws instead of being repaired.
  EXPECT_THROW(FlatReply().Bool("x", true).Bool("x", false), std::logic_error);
  EXPECT_THROW(FlatReply().Text("bad name", "v"), std::logic_error);
}

TEST(Inflate, StopsAtTheBoundAndAtBrokenStreams) {
  const std::string data(100000, 'q');
  const std::string packed = DeflateRaw(data);
  // The bound is inclusive: 100000 bytes fit a bound of 100000. With one byte less the result is
  // empty rather than a shortened copy.
  EXPECT_EQ(InflateRaw(packed, data.size()), data);
  EXPECT_FALSE(InflateRaw(packed, data.size() - 1));
  EXPECT_FALSE(InflateRaw(packed.substr(0, packed.size() / 2), data.size()));
  EXPECT_FALSE(InflateRaw("garbage", 1000));
  // The reason is an optional extra argument. It separates data that is too large from data that
  // is damaged, and the upload tests expect a different status for each: 413 and 400.
  InflateFailure why{};
  EXPECT_FALSE(InflateRaw(packed, data.size() - 1, &why));
  EXPECT_EQ(why, InflateFailure::TooLarge);
  EXPECT_FALSE(InflateRaw(packed.substr(0, packed.size() / 2), data.size(), &why));
  EXPECT_EQ(why, InflateFailure::Broken);
  EXPECT_FALSE(InflateRaw("", 1000));
  // "abc" and this digest are the well-known test pair for SHA-1.
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Config, FlagsOverrideAndBadValuesAreNamed) {
  // Settings with several members are given as JSON text after their flag. Those that are not
  // mentioned keep their defaults, which is why the database address is the SQLite one.
  auto c = ParseConfig(
      {"--port", "9000", "--signInPerAddress", R"({"count": 5, "windowSeconds": 10})", "--news", R"({"en": "hi"})"});
  EXPECT_EQ(c.port, 9000);
  EXPECT_EQ(c.signInPerAddress.count, 5);
  EXPECT_EQ(c.news.at("en"), "hi");
  EXPECT_EQ(c.DatabaseUrl(), "sqlite:quillmark-data/quillmark.db");
  // Besides values out of range, the list holds a flag without a value, a word that is no flag, a
  // number where an object is needed and a misspelt name. The misspelling must be refused, or the
  // operator would believe the setting was in force.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--port", "70000"},
                                             {"--port", "eighty"},
                                             {"--pollHoldSeconds", "30"},
                                             {"--workers", "0"},
                                             {"--port"},
                                             {"stray"},
                                             {"--signInPerAccount", "3"},
                                             {"--pollHoldSecond", "3"},
                                             {"--reusePort", "yes"},
                                             {"--reusePort", "true"},
                                             {"--reusePort", "true", "--db", "sqlite:/srv/q.db"}})
    EXPECT_THROW(ParseConfig(bad), std::invalid_argument) << bad[0];
}

TEST(Config, ReusePortIsForInstancesSharingPostgresql) {
  EXPECT_FALSE(ParseConfig({}).reusePort);
  EXPECT_TRUE(ParseConfig({"--reusePort", "true", "--db", "postgresql://q@db/quillmark"}).reusePort);
  // Written as try and catch, not EXPECT_THROW, because the message is checked too: it has to name
  // the setting that is wrong.
  try {
    ParseConfig({"--reusePort", "true"});
    ADD_FAILURE() << "reusePort on the default SQLite file was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("reusePort"), std::string::npos) << e.what();
  }
}

TEST(RateLimiter, CountsWithinTheWindowOnly) {
  // Two uses in 60 seconds. The times are passed in, so nothing has to sleep: the third use at 1 s
  // is refused, "b" has a count of its own, and at 61 s the two uses from the start have left the
  // window.
  RateLimiter limiter({2, 60});
  const auto t0 = RateLimiter::Clock::now();
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::seconds(1)));
  EXPECT_TRUE(limiter.Allow("b", t0 + std::chrono::seconds(1)));
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::seconds(61)));
}

// Every occurrence is counted and reported: the first at once, the rest at the next report time,
// whether or not another comes then.
TEST(LimitLog, CountsEveryOccurrenceAndReportsItAtTheNextReportTime) {
  struct Step {
    int second;
    const char* reached;  // a limit reached that many times at `second`; nullptr: a report time
    int times = 1;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // after the steps and the log's end
  };
  // In the burst, the first of 1200 is reported at once and 1199 are left over. The report time at
  // 5 s comes too early, since 10 s have to pass. The one at 10 s writes the rest, and the one at
  // 20 s has nothing to write.
  const std::vector<Case> cases = {
      {"a burst",
       {{0, "headers too slow", 1200}, {5, nullptr}, {10, nullptr}, {20, nullptr}},
       {"limit reached: headers too slow (1 time since the last report)",
        "limit reached: headers too slow (1199 times since the last report)"}},
      {"a quiet period, then a new one at once",
       {{0, "headers too slow"}, {10, nullptr}, {11, "headers too slow"}},
       {"limit reached: headers too slow (1 time since the last report)",
        "limit reached: headers too slow (1 time since the last report)"}},
      {"limits apart",
       {{0, "a", 3}, {1, "b", 2}, {10, nullptr}},
       {"limit reached: a (1 time since the last report)", "limit reached: b (1 time since the last report)",
        "limit reached: a (2 times since the last report)",  // b's report time (11 s) is not yet
        "limit reached: b (1 time since the last report)"}},
      {"what is left is reported at the end",
       {{0, "a", 2}},
       {"limit reached: a (1 time since the last report)", "limit reached: a (1 time since the last report)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    {
      // The inner block matters: what is still uncounted in a line is written when the log is
      // destroyed, so the lines are compared after it closes. They are declared outside it and
      // therefore outlive the log.
      LimitLog log([&lines](const std::string& line) { lines.push_back(line); }, false);
      const auto t0 = LimitLog::Clock::now();
      for (const Step& step : c.steps) {
        const auto at = t0 + std::chrono::seconds(step.second);
        if (!step.reached) log.Report(at);
        for (int i = 0; step.reached && i < step.times; ++i) log.Reached(step.reached, at);
      }
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(Hub, WakesOnlyTheWaitersOfATopic) {
  Hub hub;
  std::atomic<int> room = 0, user = 0;
  auto a = hub.Subscribe({"room:1"}, [&] { ++room; });
  // One subscription may name several topics. PublishAll below runs its callback once, not once
  // for each topic.
  hub.Subscribe({"user:1", "room:2"}, [&] { ++user; });
  hub.Publish("room:1");
  hub.Publish("room:3");
  EXPECT_EQ(room, 1);
  EXPECT_EQ(user, 0);
  hub.Unsubscribe(a);
  hub.Publish("room:1");
  hub.PublishAll();
  EXPECT_EQ(room, 1);
  EXPECT_EQ(user, 1);
  // Being woken does not end a subscription: the second waiter is still registered, and just the
  // one passed to Unsubscribe is gone.
  EXPECT_EQ(hub.Waiters(), 1u);
}

TEST(PostgresDatabase, NumbersPlaceholders) {
  EXPECT_EQ(NumberPlaceholders("SELECT a FROM t WHERE b = ? AND c = ?"), "SELECT a FROM t WHERE b = $1 AND c = $2");
}

// A transaction's BEGIN goes out with its first statement. A connection cut meanwhile, a first
// statement that fails, a body that runs none: each leaves the connection fit for the next one.
TEST(PostgresDatabase, TheBeginSentWithTheFirstStatementSurvivesCutsFailuresAndEmptyBodies) {
  // No cluster is available where PostgreSQL is not installed. The test is then skipped, not
  // failed.
  auto* cluster = Testing::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string url = cluster->CreateDatabase();
  auto db = OpenDatabase(url, 1);
  // A second connection does the cutting. It ends the other sessions of this database and spares
  // its own.
  auto admin = OpenDatabase(url, 1);
  const auto cut = [&] {
    admin->Query(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"
        " AND pid <> pg_backend_pid()");
  };
  const auto insert = [&](std::int64_t k) {
    db->Transact(Access::Write, [&](Session& s) { s.Exec("INSERT INTO t (k) VALUES (?)", {k}); });
  };
  db->Transact(Access::Schema, [](Session& s) { s.Exec("CREATE TABLE t (k BIGINT PRIMARY KEY)"); });
  insert(1);
  cut();
  // The cut connection is discovered when the statement is sent. Because the body runs again, a
  // transaction body must tolerate being repeated.
  insert(2);  // runs again on a new connection
  cut();
  // Exactly 2: the repeated insert was neither lost nor applied twice. This read also starts on a
  // connection that has just been cut.
  EXPECT_EQ(db->Query("SELECT COUNT(*) FROM t").rows.at(0).Int(0), 2);
  EXPECT_THROW(insert(1), ConstraintViolation);
  // With no statement there is nothing to carry the BEGIN, so ending this transaction must not
  // leave the connection in a state that spoils the next one.
  db->Transact(Access::Write, [](Session&) {});
  EXPECT_THROW(db->Transact(Access::Read, [](Session& s) { s.Exec("SELECT nothing FROM nowhere"); }), DatabaseError);
  insert(3);
  // Two statements in one transaction: the second goes out when the BEGIN has already been sent.
  db->Transact(Access::Read, [](Session& s) {
    EXPECT_EQ(s.Exec("SELECT COUNT(*) FROM t").rows.at(0).Int(0), 3);
    EXPECT_EQ(s.Exec("SELECT MAX(k) FROM t").rows.at(0).Int(0), 3);
  });
}

// The notifications of a burst of commits go out together, several topics to a notification and
// several notifications when the topics fill more than one: none is lost on the way.
TEST(PostgresPublisher, EveryTopicOfABurstReachesTheOtherInstance) {
  auto* cluster = Testing::PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string url = cluster->CreateDatabase();
  // The hubs, the mutex and the set are declared before the publishers and so are destroyed after
  // them. The callbacks can therefore still use them while the listener is shutting down.
  Hub here, there;
  std::mutex mutex;
  std::set<std::string> woken;
  bool listening = false;
  // The other instance wakes every waiter once its listener is connected.
  there.Subscribe({"ready"}, [&] {
    std::lock_guard lock(mutex);
    listening = true;
  });
  PostgresPublisher sender(url, here), listener(url, there);
  // Tests the condition under the lock the callbacks take, and releases it before sleeping so that
  // they can run. It gives up after 30 seconds and returns false.
  const auto until = [&](const auto& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (done()) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  ASSERT_TRUE(until([&] { return listening; }));
  // A topic is "room:" plus 32 hex digits, 37 bytes, so 720 of them need 26640 bytes. PostgreSQL
  // by default limits a notification's payload to less than 8000 bytes, so several are needed.
  constexpr int kThreads = 8, kEach = 90;  // 720 topics of 37 bytes: more than one notification holds
  std::vector<std::string> topics;
  for (int i = 0; i < kThreads * kEach; ++i) {
    topics.push_back("room:" + Sha256Hex(std::to_string(i)).substr(0, 32));
    // The topic is copied into the callback. A reference into the vector would break when the
    // vector grows.
    there.Subscribe({topics.back()}, [&, topic = topics.back()] {
      std::lock_guard lock(mutex);
      woken.insert(topic);
    });
  }
  std::vector<std::thread> committers;
  for (int t = 0; t < kThreads; ++t)
    committers.emplace_back([&, t] {
      // Each thread publishes its own 90 topics in 30 calls of three; thread 2 starts at topic
      // 180. The vector no longer changes by now, so the threads read it without a lock.
      for (int i = 0; i < kEach; i += 3)
        sender.Publish({topics.begin() + t * kEach + i, topics.begin() + t * kEach + i + 3});
    });
  for (auto& c : committers) c.join();
  // A set ignores repeats, so equal sizes mean that each topic arrived at least once.
  EXPECT_TRUE(until([&] { return woken.size() == topics.size(); })) << woken.size() << " of " << topics.size();
}

}  // namespace
}  // namespace Quillmark::Server
