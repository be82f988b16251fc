// The client against replies our server never gives: a token that never stops expiring, replies
// the decoders cannot read, status lines of other servers.
#include <gtest/gtest.h>

#include "CannedServer.h"
#include "OnlineFixture.h"
#include "online/endpoints/ReplyRecords.h"

namespace Quillmark::Testing {
namespace {

// Points the shared network client at a canned server and drives it by stepping the application.
// The client is one instance for the process, so each test sets its own server list first.
class BrokenServerTest : public ::testing::Test {
 protected:
  void Use(const CannedServer& server) { network().SetServers({{"canned", server.url(), "s"}}); }
  AsyncNetwork& network() { return AsyncNetwork::instance(); }

  // Makes one request and steps the application until nothing is in flight or 60 seconds have
  // passed. The callback shares ownership of the outcome, so it still has a place to write if it
  // runs after the wait has given up. Counting the calls lets a test tell no answer (0) and a
  // repeated answer (2) from the single one it expects.
  Outcome Call(const std::string& type, std::vector<std::string> values = {}) {
    auto outcome = std::make_shared<Outcome>();
    network().MakeRequest(
        type,
        [outcome](const std::string& error, const ServerResponse& response) {
          ++outcome->calls;
          outcome->error = error;
          outcome->response = response;
        },
        std::move(values));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (network().requestsInFlight() > 0 && std::chrono::steady_clock::now() < until) {
      m_app.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return *outcome;
  }

  Platform::LogCapture m_log;
  Platform::Application m_app;
};

TEST_F(BrokenServerTest, ATokenThatKeepsExpiringIsRenewedThreeTimesThenReported) {
  // Sign-in succeeds, but every other request is called expired, even with the fresh token. Only
  // the client's own limit can end the cycle.
  CannedServer server([](const CannedServer::Request& request) {
    if (request.Has("POST /auth/signin")) return CannedServer::Json(R"({"token": "fresh"})");
    return CannedServer::Json(R"({"error": "Expired Authorization token"})");
  });
  Use(server);
  NetworkData::instance().username = "alice";
  NetworkData::instance().password = "password1";
  const Outcome outcome = Call("GetInfo");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error, "Expired Authorization token");
  int signIns = 0, infos = 0;
  for (const auto& request : server.requests()) {
    signIns += request.Has("POST /auth/signin") ? 1 : 0;
    infos += request.Has("GET /account/info") ? 1 : 0;
  }
  EXPECT_EQ(signIns, AsyncNetwork::s_maxRenewals);
  // One GetInfo is the first attempt and one more follows each renewal: with a limit of 3 that
  // makes 3 sign-ins and 4 GetInfo requests.
  EXPECT_EQ(infos, AsyncNetwork::s_maxRenewals + 1);
  EXPECT_TRUE(server.requests().back().Has("Authorization: Bearer fresh"));
}

TEST_F(BrokenServerTest, RequestsThatExpireTogetherWaitForOneSignIn) {
  CannedServer server([](const CannedServer::Request& request) {
    if (request.Has("POST /auth/signin")) return CannedServer::Json(R"({"token": "fresh"})");
    // The order of the checks matters: sign-in is answered first, then whatever carries the new
    // token, and what is left, such as a request with "old", is told that it expired.
    if (request.Has("Authorization: Bearer fresh")) return CannedServer::Json(R"({"username": "alice"})");
    return CannedServer::Json(R"({"error": "Expired Authorization token"})");
  });
  Use(server);
  NetworkData& data = NetworkData::instance();
  data.username = "alice";
  data.password = "password1";
  data.token = "old";
  std::vector<std::string> names;
  // All five requests are made before the loop below steps the application, so they belong to one
  // burst. Each answered record adds a name, and five names show that no caller was dropped while
  // the token was renewed.
  for (int i = 0; i < 5; ++i)
    network().MakeRequest("GetInfo", [&](const std::string& error, const ServerResponse& response) {
      EXPECT_EQ(error, "");
      if (const auto* info = response.Get<Network::AccountInfo>()) names.push_back(info->username);
    });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (network().requestsInFlight() > 0 && std::chrono::steady_clock::now() < until) {
    m_app.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_EQ(names, std::vector<std::string>(5, "alice"));
  int signIns = 0;
  for (const auto& request : server.requests()) signIns += request.Has("POST /auth/signin") ? 1 : 0;
  EXPECT_EQ(signIns, 1);
}

TEST_F(BrokenServerTest, RepliesThatCannotBeReadReachTheCallerAsAnError) {
  CannedServer server([](const CannedServer::Request& request) {
    // Three ways to be unreadable: a count that is no number, two members called hash that collide
    // once nesting is ignored, and a body that is not JSON at all.
    if (request.Has("/rooms/count")) return CannedServer::Json(R"({"count": "many"})");
    if (request.Has("/save/hash")) return CannedServer::Json(R"({"a": {"hash": "1"}, "b": {"hash": "2"}})");
    return CannedServer::Json("<html>not a record</html>");
  });
  Use(server);
  for (const char* endpoint : {"GetRoomsNumber", "GetSaveHash", "GetRooms"}) {
    const Outcome outcome = Call(endpoint, {"r1"});
    EXPECT_EQ(outcome.calls, 1) << endpoint;
    EXPECT_EQ(outcome.error, "Invalid server reply") << endpoint;
  }
}

TEST_F(BrokenServerTest, TheReasonPhraseIsTakenFromTheStatusLine) {
  CannedServer server([](const CannedServer::Request& request) {
    if (request.Has("/account/info")) return CannedServer::Json("{}", "HTTP/1.1 418 I'm a teapot");
    // The body has an error member on purpose: with a status of 400 or more the status line must
    // win over it.
    return CannedServer::Json(R"({"error": "ignored"})", "HTTP/1.1 503 Service Unavailable");
  });
  Use(server);
  EXPECT_EQ(Call("GetInfo").error, "HTTP/1.1 418 I'm a teapot");
  EXPECT_EQ(Call("GetRooms").error, "HTTP/1.1 503 Service Unavailable");
}

TEST_F(BrokenServerTest, AStatusLineWithoutAReasonGetsTheStandardPhrase) {
  // The line stops after the code, so the word Unauthorized in the result has to come from the
  // client.
  CannedServer server([](const CannedServer::Request&) { return CannedServer::Json("{}", "HTTP/1.1 401"); });
  Use(server);
  EXPECT_EQ(Call("GetInfo").error, "HTTP/1.1 401 Unauthorized");
}

TEST_F(BrokenServerTest, AServerThatClosesWithoutAReplyIsATransportError) {
  // With an empty reply the server sends no bytes and just closes the connection.
  CannedServer server([](const CannedServer::Request&) { return std::string(); });
  Use(server);
  const Outcome outcome = Call("GetInfo");
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_NE(outcome.error.find("Cannot reach the server"), std::string::npos) << outcome.error;
}

TEST_F(BrokenServerTest, AServerAddressThatCannotBeReachedGivesAnError) {
  // No server is started here: the first text is not a URL, and the other two use schemes other
  // than HTTP. The callback must still run once for each.
  for (const char* url : {"not a url", "ftp://127.0.0.1/", "file:///etc/"}) {
    network().SetServers({{"bad", url, ""}});
    const Outcome outcome = Call("CheckStatus");
    EXPECT_EQ(outcome.calls, 1) << url;
    EXPECT_NE(outcome.error.find("Cannot reach the server"), std::string::npos) << url << ": " << outcome.error;
  }
}

}  // namespace
}  // namespace Quillmark::Testing
