// Sign-in under attack: one address flooding the password hashing, made-up password-reset codes,
// and strangers failing an account's sign-ins to lock its owner out.
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "ApiFixture.h"
#include "Database.h"
#include "PasswordQueue.h"

namespace Quillmark::Server::Testing {
namespace {

using Clock = std::chrono::steady_clock;

template <class F>
bool Eventually(F done, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The hashing threads serve the addresses' lines in turn, and a full queue makes room for an
// address with a shorter line at the expense of the longest.
TEST(PasswordQueue, SharesTheThreadsFairlyBetweenAddresses) {
  struct Case {
    const char* name;
    int capacity;
    std::vector<std::string> submitted;  // addresses, in order, while one thread is busy with "first"
    std::vector<std::string> ran;        // the jobs (address and number) in the order they ran
    std::vector<std::string> refused;
  };
  const std::vector<Case> cases = {
      {"a flood and one other", 4, {"f", "f", "f", "f", "o"}, {"first", "f1", "o5", "f2", "f3"}, {"f4"}},
      {"a flood alone", 4, {"f", "f", "f", "f", "f"}, {"first", "f1", "f2", "f3", "f4"}, {"f5"}},
      {"two even lines", 4, {"a", "a", "b", "b", "b"}, {"first", "a1", "b3", "a2", "b4"}, {"b5"}},
      {"no queue", 0, {"a", "b"}, {"first"}, {"a1", "b2"}},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> ran, refused;
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    {
      PasswordQueue queue(1, c.capacity);
      auto record = [&](std::vector<std::string>& into, const std::string& what) {
        std::lock_guard lock(mutex);
        into.push_back(what);
        changed.notify_all();
      };
      queue.Submit("first", {[&] {
                               started.set_value();
                               released.wait();
                               record(ran, "first");
                             },
                             [&] { record(refused, "first"); }});
      ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;
      for (size_t i = 0; i < c.submitted.size(); ++i) {
        const std::string name = c.submitted[i] + std::to_string(i + 1);
        queue.Submit(c.submitted[i], {[&record, &ran, name] { record(ran, name); },
                                      [&record, &refused, name] { record(refused, name); }});
      }
      release.set_value();
      std::unique_lock lock(mutex);
      EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] {
        return ran.size() + refused.size() == c.submitted.size() + 1;
      })) << c.name;
    }
    EXPECT_EQ(ran, c.ran) << c.name;
    EXPECT_EQ(refused, c.refused) << c.name;
  }
}

// A flood from one address, as many connections at once as the attacker likes, delays only its own
// requests: everyone else's sign-ins still go through.
class Flooded : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    // One hashing thread at a cost that takes a while, a short queue, and limits out of the way.
    return {"--trustForwardedFor",      "true",
            "--passwordThreads",        "1",
            "--passwordQueue",          "4",
            "--passwordMemBytes",       "16777216",
            "--signInPerAddress",       R"({"count": 100000, "windowSeconds": 60})",
            "--signInPerAccount",       R"({"count": 100000, "windowSeconds": 60})",
            "--resetConfirmPerAddress", R"({"count": 100000, "windowSeconds": 60})"};
  }

  HttpResult From(const std::string& address, const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& fields) {
    return client().Post(path, fields, {}, {"X-Forwarded-For: " + address});
  }
};

TEST_P(Flooded, OneAddressFloodingThePasswordWorkDelaysOnlyItself) {
  Register("alice");
  struct Flood {
    const char* name;
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
    bool hashed;  // whether the flood's requests reach the hashing at all
  };
  const std::vector<Flood> floods = {
      {"wrong passwords", "auth/signin", {{"login", "mallory"}, {"password", "guess-guess"}}, true},
      {"made-up reset codes",
       "account/password/reset/confirm",
       {{"code", std::string(48, 'a')}, {"password", "new-password"}},
       false},
  };
  for (const Flood& flood : floods) {
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0}, turnedAway{0};
    std::mutex mutex;
    std::vector<std::string> unexpected;
    std::vector<std::thread> flooders;
    for (int i = 0; i < 40; ++i)
      flooders.emplace_back([&] {
        while (!stop) {
          const HttpResult r = From("203.0.113.66", flood.path, flood.fields);
          const bool busy = Error(r) == "Too many attempts" || r.status == 503;
          turnedAway += busy;
          ++answered;
          const bool expected = flood.hashed ? busy || Error(r) == "Wrong login or password"
                                             : r.status == 400 && r.body.find("expired") != std::string::npos;
          if (!expected) {
            std::lock_guard lock(mutex);
            unexpected.push_back(std::to_string(r.status) + " " + r.body);
          }
        }
      });
    // Saturated: the flood's own requests are turned away (or, never hashed, many answered).
    EXPECT_TRUE(Eventually([&] { return flood.hashed ? turnedAway > 0 : answered > 200; }, std::chrono::seconds(60)))
        << flood.name;
    for (int i = 0; i < 3; ++i) {
      const HttpResult r = From("198.51.100.5", "auth/signin", {{"login", "alice"}, {"password", "password-alice"}});
      EXPECT_EQ(Error(r), "") << flood.name << ": " << r.body;
      EXPECT_EQ(FlatMap(r.body)["token"].size(), 64u) << flood.name << ": " << r.body;
    }
    stop = true;
    for (auto& t : flooders) t.join();
    EXPECT_TRUE(unexpected.empty()) << flood.name << ": " << (unexpected.empty() ? "" : unexpected[0]);
    if (!flood.hashed) {
      EXPECT_EQ(turnedAway, 0) << flood.name;
    }
  }
}

std::string ResetCode(const std::string& dir) {
  std::string code;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/outbox")) {
    std::stringstream mail;
    mail << std::ifstream(e.path()).rdbuf();
    std::smatch m;
    const std::string text = mail.str();
    if (std::regex_search(text, m, std::regex("code=([0-9a-f]+)"))) code = m[1];
    std::filesystem::remove(e.path());
  }
  return code;
}

class ResetLimited : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--trustForwardedFor", "true", "--resetConfirmPerAddress", R"({"count": 3, "windowSeconds": 3600})"};
  }

  HttpResult Confirm(const std::string& address, const std::string& code, const std::string& password) {
    return client().Post("account/password/reset/confirm", {{"code", code}, {"password", password}}, {},
                         {"X-Forwarded-For: " + address});
  }

  std::string AskReset() {
    client().Post("account/password/reset", {{"email", "alice@example.org"}, {"lang", "en"}}, {},
                  {"X-Secret: " + Signature(kSecret, {"alice@example.org", "en"})});
    return ResetCode(m_dir);
  }
};

TEST_P(ResetLimited, TheResetFormIsLimitedPerAddressAndPerCode) {
  Register("alice");
  std::string code = AskReset();
  ASSERT_FALSE(code.empty());
  // Per address: three tries, whatever the code.
  for (const std::string& tried : {std::string(48, 'b'), std::string("not hex"), code})
    EXPECT_EQ(Confirm("198.51.100.1", tried, "short").status, 400) << tried;
  EXPECT_EQ(Confirm("198.51.100.1", code, "brand-new").status, 429);
  // Per code: five tries, from anywhere (the address above used one).
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(Confirm("198.51.100." + std::to_string(i * 10), code, "short").status, 400);
  EXPECT_EQ(Confirm("198.51.100.99", code, "brand-new").status, 429);
  // A new code has tries of its own, and works.
  code = AskReset();
  const HttpResult done = Confirm("198.51.100.100", code, "brand-new");
  EXPECT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "brand-new"}})), "");
}

// Strangers failing an account's sign-ins from many addresses lock out strangers only: the owner's
// device, holding the key its earlier sign-in gave it, signs in.
class DeviceKeys : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--trustForwardedFor", "true", "--signInPerDevice", R"({"count": 3, "windowSeconds": 60})"};
  }

  HttpResult SignIn(const std::string& address, const std::string& login, const std::string& password,
                    const std::string& deviceKey = {}) {
    std::vector<std::pair<std::string, std::string>> fields = {{"login", login}, {"password", password}};
    if (!deviceKey.empty()) fields.emplace_back("deviceKey", deviceKey);
    return client().Post("auth/signin", fields, {}, {"X-Forwarded-For: " + address});
  }
};

TEST_P(DeviceKeys, StrangersFailingAnAccountsSignInsNeverLockOutItsDevices) {
  const HttpResult registered = RegisterRaw("alice", "alice@example.org", "password-alice");
  EXPECT_EQ(FlatMap(registered.body)["deviceKey"].size(), 64u) << registered.body;
  const HttpResult first = SignIn("198.51.100.7", "alice", "password-alice");
  const std::string key = FlatMap(first.body)["deviceKey"];
  ASSERT_EQ(key.size(), 64u) << first.body;
  EXPECT_NE(key, FlatMap(registered.body)["deviceKey"]);
  const std::string bobsKey = FlatMap(RegisterRaw("bob", "bob@example.org", "password-bob").body)["deviceKey"];
  // Only the key's hash is stored.
  auto db = OpenDatabase(m_db, 1);
  db->Transact(Access::Read, [&](Session& s) {
    EXPECT_EQ(s.Exec("SELECT 1 FROM device_keys WHERE key_hash = ?", {Sha256Hex(key)}).rows.size(), 1u);
    EXPECT_TRUE(s.Exec("SELECT 1 FROM device_keys WHERE key_hash = ?", {key}).rows.empty());
  });

  // Fourteen strangers, each from an address of its own: the account's limit (10 a minute, her
  // first sign-in among them) stops them.
  for (int i = 1; i <= 14; ++i)
    EXPECT_EQ(Error(SignIn("203.0.113." + std::to_string(i), "alice", "guess-" + std::to_string(i))),
              i <= 9 ? "Wrong login or password" : "Too many attempts")
        << i;
  struct Attempt {
    const char* who;
    std::string deviceKey;
    std::string error;  // the answer to the right password
  };
  for (const Attempt& a : std::vector<Attempt>{{"a new device", "", "Too many attempts"},
                                               {"a made-up key", std::string(64, 'e'), "Too many attempts"},
                                               {"another account's key", bobsKey, "Too many attempts"},
                                               {"her device", key, ""}}) {
    const HttpResult r = SignIn("198.51.100.7", "ALICE@example.org", "password-alice", a.deviceKey);
    EXPECT_EQ(Error(r), a.error) << a.who;
    if (a.error.empty()) {
      EXPECT_EQ(FlatMap(r.body)["token"].size(), 64u) << r.body;
      EXPECT_EQ(FlatMap(r.body)["deviceKey"], key) << "a known device keeps its key";
    }
  }
  // Her device has a small limit of its own.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Error(SignIn("198.51.100.7", "alice", "mistyped", key)), "Wrong login or password");
  EXPECT_EQ(Error(SignIn("198.51.100.7", "alice", "password-alice", key)), "Too many attempts");
  // Other accounts are not touched.
  EXPECT_EQ(Error(SignIn("203.0.113.1", "bob", "password-bob")), "");

  // The lockout is logged for the account with its count (8 refusals: 5 strangers and 3 above), at
  // most once every ten seconds; the access log shows each refusal.
  const std::regex line("limit reached: sign-ins of the account alice \\(signInPerAccount\\) \\((\\d+) times?");
  auto logged = [&] {
    int total = 0;
    const std::string log = m_server->Log();
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) total += std::stoi((*it)[1]);
    return total;
  };
  EXPECT_TRUE(Eventually([&] { return logged() == 8; }, std::chrono::seconds(30))) << m_server->Log();
  std::stringstream access;
  access << std::ifstream(m_dir + "/access.log").rdbuf();
  const std::string text = access.str();
  size_t refusals = 0;
  for (size_t at = text.find(R"("refusal":"Too many attempts")"); at != std::string::npos;
       at = text.find(R"("refusal":"Too many attempts")", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 9u) << text;  // the eight of the account and the device's own
}

INSTANTIATE_TEST_SUITE_P(Backends, Flooded, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, ResetLimited, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, DeviceKeys, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
