/*
 * Gives an HTTP test a scratch directory, an empty database and a running server process, with
 * helpers that talk to it as a client would. SetUp creates them in that order and TearDown
 * destroys the server object before deleting the directory. Start may be called again within a
 * test to bring up another process on the same database. The helpers build on one another: a game
 * takes two registrations, a friendship and an accepted invitation, and the tokens it returns
 * authenticate the later calls.
 */
#pragma once
// The HTTP suites run once against SQLite and once against PostgreSQL: each test gets a fresh
// database and its own server process on a free loopback port.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Crypto.h"
#include "TestServer.h"

namespace Quillmark::Server::Testing {

// Key for the signature that RegisterRaw sends; the access log test also checks that it is not
// written there.
inline const char* kSecret = "test-secret";

struct Game {
  std::string room;
  std::string tokenA;  // plays number 0
  std::string tokenB;  // plays number 1
};

struct Upload {
  std::string bytes;  // the serialized game data
  std::string compressed;
  // Taken over the uncompressed bytes, although the compressed form is what gets sent.
  std::string hash;
};

inline Upload MakeUpload(const std::string& bytes) { return {bytes, DeflateRaw(bytes), Sha1Hex(bytes)}; }

class ApiTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    m_dir = TempDir("qm-server");
    m_db = NewDatabase();
    // The skip returns from SetUp, so m_server and m_client stay null; TearDown still runs and
    // copes with that.
    if (m_db.empty()) GTEST_SKIP() << "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
    Start(ExtraFlags());
  }

  void TearDown() override {
    m_server.reset();
    // With an error code a failed removal does not throw out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  virtual std::vector<std::string> ExtraFlags() const { return {}; }

  // A new empty database of the suite's kind; empty when PostgreSQL is not available.
  std::string NewDatabase() {
    // The counter gives each call its own file: quillmark1.db, then quillmark2.db.
    if (GetParam() == "sqlite") return "sqlite:" + m_dir + "/quillmark" + std::to_string(++m_databases) + ".db";
    PostgresCluster* pg = PostgresCluster::Shared();
    return pg ? pg->CreateDatabase() : std::string{};
  }

  void Start(const std::vector<std::string>& flags) {
    // On a restart the new process is constructed before the assignment destroys the old object,
    // so a test ends the old process first. The client is rebuilt because the port may differ.
    m_server = std::make_unique<ServerProcess>(m_dir, m_db, flags);
    m_client = std::make_unique<Client>(m_server->port());
  }

  const Client& client() const { return *m_client; }

  HttpResult RegisterRaw(const std::string& name, const std::string& email, const std::string& password) {
    // The signature covers name, email and password in this order.
    return client().Post("auth/register", {{"username", name}, {"email", email}, {"password", password}}, {},
                         {"X-Secret: " + Signature(kSecret, {name, email, password})});
  }

  std::string Register(const std::string& name) {
    auto r = RegisterRaw(name, name + "@example.org", "password-" + name);
    EXPECT_EQ(r.status, 200);
    auto token = FlatMap(r.body)["token"];
    EXPECT_EQ(token.size(), 64u) << r.body;
    return token;
  }

  static std::string Error(const HttpResult& r) {
    // Parsing without exceptions turns an unreadable body into a discarded value, so "" means no
    // error field was found, not that the body was valid JSON.
    auto json = nlohmann::json::parse(r.body, nullptr, false);
    return json.is_object() && json.contains("error") ? json["error"].get<std::string>() : std::string{};
  }

  static nlohmann::json Json(const HttpResult& r) { return nlohmann::json::parse(r.body, nullptr, false); }

  void BeFriends(const std::string& a, const std::string& tokenA, const std::string& b, const std::string& tokenB) {
    // A failed ASSERT leaves only this helper; the calling test carries on, already marked as
    // failed.
    ASSERT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", b}}, tokenA)), "");
    ASSERT_EQ(Error(client().Post("friend/confirm", {{"username", a}}, tokenB)), "");
  }

  // Two friends in a new room through an invitation: the inviter plays number 0.
  Game NewGame(const std::string& a = "alice", const std::string& b = "bob") {
    // Braced initialisers run left to right, so a is registered before b.
    Game g{"", Register(a), Register(b)};
    BeFriends(a, g.tokenA, b, g.tokenB);
    auto invite = client().Post(
        "invitation/send",
        {{"recipientUsername", b}, {"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", "stories/demo"}},
        g.tokenA);
    auto id = FlatMap(invite.body)["id"];
    auto accepted = client().Post("invitation/accept", {{"id", id}, {"avatarName", "Bea"}}, g.tokenB);
    g.room = FlatMap(accepted.body)["room"];
    EXPECT_FALSE(g.room.empty()) << accepted.body;
    return g;
  }

  HttpResult FullUpdate(const std::string& token, const std::string& room, int requestId, int punchline,
                        const Upload& u) {
    return client().PostMultipart("room/fullupdate",
                                  {{"id", room, std::nullopt},
                                   {"requestId", std::to_string(requestId), std::nullopt},
                                   {"punchlineId", std::to_string(punchline), std::nullopt},
                                   {"hash", u.hash, std::nullopt},
                                   {"file", u.compressed, room}},
                                  token);
  }

  std::string m_dir;
  std::string m_db;
  int m_databases = 0;
  std::unique_ptr<ServerProcess> m_server;
  std::unique_ptr<Client> m_client;
};

}  // namespace Quillmark::Server::Testing
