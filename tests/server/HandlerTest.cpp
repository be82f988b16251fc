// The request handling as a pure function: requests in, replies out, no sockets. Long-polls come
// back as holds whose check and expiry the test runs itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Api.h"
#include "Crypto.h"
#include "Migrations.h"
#include "TestServer.h"

namespace Quillmark::Server {
namespace {

// The database, or a database whose every transaction fails as a conflict that outlasted its
// retries, while `busy` is set.
class SometimesBusy final : public Database {
 public:
  // Keeps a reference only, so the wrapped database must outlive this object.
  explicit SometimesBusy(Database& db) : m_db(db) {}
  std::string_view Dialect() const override { return m_db.Dialect(); }
  void Transact(Access access, const std::function<void(Session&)>& body) override {
    // Thrown before the body runs, so a busy transaction leaves nothing behind, whether it reads
    // or writes.
    if (busy) throw TransientError("could not serialize access due to read/write dependencies");
    m_db.Transact(access, body);
    // Reached only if the inner transaction returned normally: a write that throws is not counted.
    if (access != Access::Read) ++writes;
  }
  void LockSchema(Session& session) override { m_db.LockSchema(session); }
  bool busy = false;
  int writes = 0;  // write transactions committed

 private:
  Database& m_db;
};

// Runs a whole Api on a scratch SQLite database without a server around it. Tests send requests
// through Call when they want the final response, or through Handle when they need to look at a
// Hold or Hashing reply themselves.
class HandlerTest : public ::testing::Test {
 protected:
  HandlerTest()
      : m_dir(Testing::TempDir("qm-handler")),
        m_config(
            Config::FromJson({{"secret", "s"}, {"passwordOps", 1}, {"passwordMemBytes", 8192}, {"dataDir", m_dir}})),
        m_db(OpenDatabase("sqlite:" + m_dir + "/q.db", 2)),
        m_busy(*m_db),
        m_publisher(m_hub),
        m_mailer(m_dir + "/outbox") {
    // Goes to the database directly, so the schema's own writes never show in the counter.
    Migrate(*m_db);
    // The Api gets the wrapper, which lets a test make its transactions fail or count its writes.
    m_api = std::make_unique<Api>(m_config, m_busy, m_publisher, m_mailer);
  }
  ~HandlerTest() override {
    // Ends the Api while the database, hub and mailer it was built on still exist, and before its
    // folder is deleted.
    m_api.reset();
    std::filesystem::remove_all(m_dir);
  }

  // Carries password work through both of its steps. It is no use for a long-poll: a Hold fails
  // the expectation and std::get then throws.
  Response Call(const std::string& method, const std::string& path, const std::string& values,
                const std::string& token = {}, std::map<std::string, std::string> headers = {}) {
    Reply reply = Handle(method, path, values, token, std::move(headers));
    // Password work runs here, where the server would run it on its hashing threads and what
    // follows on its handler threads.
    if (auto* hashing = std::get_if<Hashing>(&reply)) return hashing->run()();
    EXPECT_TRUE(std::holds_alternative<Response>(reply)) << path;
    return std::get<Response>(reply);
  }

  // GET values travel as the query and those of any other method as the body. An empty token sends
  // no authorization header at all, which is how a caller who is not signed in is played.
  Reply Handle(const std::string& method, const std::string& path, const std::string& values,
               const std::string& token = {}, std::map<std::string, std::string> headers = {}) {
    Request r;
    r.method = method;
    r.path = path;
    (method == "GET" ? r.query : r.body) = values;
    if (method == "POST") headers["content-type"] = "application/x-www-form-urlencoded";
    if (!token.empty()) headers["authorization"] = "Bearer " + token;
    r.headers = std::move(headers);
    r.remoteAddress = "127.0.0.1";
    return m_api->Handle(r);
  }

  std::string Register(const std::string& name) {
    const std::string email = name + "@x.org", password = "password";
    // The signature covers name, email and password in that order, keyed with the same "s" the
    // configuration holds as its secret. The values are not URL-encoded, so names must be plain
    // letters or digits.
    auto r = Call("POST", "auth/register", "username=" + name + "&email=" + email + "&password=" + password, {},
                  {{"x-secret", Testing::Signature("s", {name, email, password})}});
    return Testing::FlatMap(r.body)["token"];
  }

  // Members are built in the order declared here, and the later ones depend on it: the
  // configuration and database need the folder, the wrapper needs the database, the publisher
  // needs the hub, and the Api needs nearly all of them.
  std::string m_dir;
  Config m_config;
  std::unique_ptr<Database> m_db;
  SometimesBusy m_busy;
  Hub m_hub;
  LocalPublisher m_publisher;
  OutboxMailer m_mailer;
  std::unique_ptr<Api> m_api;
};

TEST_F(HandlerTest, APollIsAHoldThatTheRoomsChangeReleases) {
  const std::string a = Register("alice"), b = Register("bob");
  // The room is reached by the same requests a client would send: friendship, invitation,
  // acceptance.
  Call("POST", "friend/add", "emailOrUsername=bob", a);
  Call("POST", "friend/confirm", "username=alice", b);
  auto id = Testing::FlatMap(
      Call("POST", "invitation/send", "recipientUsername=bob&avatarName=A&avatarNumber=0&gameFile=s/x", a).body)["id"];
  auto room = Testing::FlatMap(Call("POST", "invitation/accept", "id=" + id + "&avatarName=B", b).body)["room"];

  Reply reply = Handle("GET", "room/update", "id=" + room + "&requestId=1&", b);
  ASSERT_TRUE(std::holds_alternative<Hold>(reply));
  // Refers into reply, which therefore has to stay alive and unchanged to the end of the test.
  const Hold& hold = std::get<Hold>(reply);
  EXPECT_EQ(hold.topics, std::vector<std::string>{"room:" + room});
  // Nothing has changed yet, so the check has no answer to give; expire supplies the one a poll
  // gets when its time runs out.
  EXPECT_FALSE(hold.check());
  EXPECT_EQ(Testing::FlatMap(hold.expire().body)["updated"], "false");

  int woken = 0;
  // The test takes the server's part here by subscribing to the topics the hold names.
  m_hub.Subscribe(hold.topics, [&] { ++woken; });
  // The change reaches the hub before this call returns, so the count can be read at once without
  // waiting.
  EXPECT_EQ(Call("POST", "room/update", "id=" + room + "&requestId=1&punchlineId=4", a).status, 200);
  EXPECT_EQ(woken, 1);
  // Waking carries no data: the check itself finds the new state, with punchline 4 appearing in
  // the history as "4-".
  auto released = hold.check();
  ASSERT_TRUE(released);
  EXPECT_EQ(Testing::FlatMap(released->body)["history"], "4-");
}

TEST_F(HandlerTest, RoutingAndFailuresNeverThrow) {
  EXPECT_EQ(Call("GET", "nowhere", "").status, 404);
  // No token is sent, yet the answer is 405 and not 401: the method is judged before the caller.
  EXPECT_EQ(Call("DELETE", "rooms", "").status, 405);
  EXPECT_EQ(Call("GET", "rooms", "").status, 401);
  EXPECT_EQ(Call("GET", "rooms", "", "not-a-token").status, 401);
}

TEST_F(HandlerTest, ADatabaseBusyThroughEveryRetryIsAnswered503NeverAServerError) {
  const std::string a = Register("alice"), b = Register("bob");
  Call("POST", "friend/add", "emailOrUsername=bob", a);
  Call("POST", "friend/confirm", "username=alice", b);
  const std::string invitation = Testing::FlatMap(
      Call("POST", "invitation/send", "recipientUsername=bob&avatarName=A&avatarNumber=0&gameFile=s", a).body)["id"];
  const std::string room =
      Testing::FlatMap(Call("POST", "invitation/accept", "id=" + invitation + "&avatarName=B", b).body)["room"];
  // Switched on only now, because the accounts, friendship and room above need a working database.
  m_busy.busy = true;
  struct Case {
    const char* method;
    std::string path, values;
  };
  // Two reads and one write, since reading goes through a transaction as well and can meet the
  // same conflict.
  for (const Case& c : {Case{"GET", "room", "id=" + room + "&"}, Case{"GET", "rooms", ""},
                        Case{"POST", "room/update", "id=" + room + "&requestId=1&punchlineId=3"}}) {
    const Response r = Call(c.method, c.path, c.values, a);
    EXPECT_EQ(r.status, 503) << c.path;
    // The fixed text also shows that the database's own message is not passed on to the client.
    EXPECT_EQ(r.body, R"({"error":"Server busy"})") << c.path;
  }
  m_busy.busy = false;
  // The same requestId and punchline as in the failed attempt: the refused request must have left
  // no trace that would make this one look like a repeat.
  EXPECT_EQ(
      Testing::FlatMap(Call("POST", "room/update", "id=" + room + "&requestId=1&punchlineId=3", a).body)["updated"],
      "true");
}

// A password thread only hashes: the commit that follows (a sign-in's token, a new account or
// password) is the step it hands back, so that hashing never waits for the disk.
TEST_F(HandlerTest, PasswordWorkHashesAndLeavesItsWriteToTheStepThatFollows) {
  Register("alice");
  const std::string carol = Register("carol");
  // The mail that answers this request lands in the outbox folder as a file, and the code for the
  // reset form is taken from it.
  Call("POST", "account/password/reset", "email=alice@x.org&lang=en", {},
       {{"x-secret", Testing::Signature("s", {"alice@x.org", "en"})}});
  std::string code;
  for (const auto& mail : std::filesystem::directory_iterator(m_dir + "/outbox")) {
    std::stringstream text;
    text << std::ifstream(mail.path()).rdbuf();
    std::smatch m;
    const std::string body = text.str();
    // Mails without a code are passed over, so other messages in the outbox do no harm.
    if (std::regex_search(body, m, std::regex("code=([0-9a-f]+)"))) code = m[1];
  }
  // Stops here, as the reset form case would otherwise be sent with an empty code and fail for a
  // misleading reason.
  ASSERT_FALSE(code.empty());
  struct Case {
    const char* name;
    std::string path, values, token;
    std::map<std::string, std::string> headers;
    bool writes;         // a wrong password is answered without a write
    std::string answer;  // a member of the answer, or its text
  };
  // The order matters: both sign-in cases use alice's first password, so the reset that replaces
  // it comes last. The password change works on carol's account and leaves alice's alone.
  const Case cases[] = {
      {"register",
       "auth/register",
       "username=bob&email=bob@x.org&password=password",
       {},
       {{"x-secret", Testing::Signature("s", {"bob", "bob@x.org", "password"})}},
       true,
       "token"},
      {"sign-in", "auth/signin", "login=alice&password=password", {}, {}, true, "token"},
      {"wrong password", "auth/signin", "login=alice&password=wrong-one", {}, {}, false, "Wrong login or password"},
      {"password change", "account/password/update", "password=password&new=another-one", carol, {}, true, "{}"},
      {"reset form",
       "account/password/reset/confirm",
       "code=" + code + "&password=third-one",
       {},
       {},
       true,
       "Your password has been changed."},
  };
  for (const Case& c : cases) {
    // Handle is used instead of Call because Call would run both steps in one go and hide which of
    // them writes.
    Reply reply = Handle("POST", c.path, c.values, c.token, c.headers);
    ASSERT_TRUE(std::holds_alternative<Hashing>(reply)) << c.name;
    // Read before the hashing step, so each of the two steps can be compared with it in turn.
    const int before = m_busy.writes;
    Hashing::Then then = std::get<Hashing>(reply).run();
    EXPECT_EQ(m_busy.writes, before) << c.name << ": written on the password thread";
    const Response r = then();
    // Exactly one commit per successful case: a second transaction in the follow-up step would
    // fail the test as well.
    EXPECT_EQ(m_busy.writes, before + (c.writes ? 1 : 0)) << c.name;
    // This holds for the wrong password too, whose refusal is told in the body and not by the
    // status.
    EXPECT_EQ(r.status, 200) << c.name;
    // The expected answer may be a piece of the raw text, such as "{}", or the name of a member,
    // such as "token".
    const bool answered = r.body.find(c.answer) != std::string::npos || Testing::FlatMap(r.body).count(c.answer) == 1;
    EXPECT_TRUE(answered) << c.name << ": " << r.body;
  }
}

}  // namespace
}  // namespace Quillmark::Server
