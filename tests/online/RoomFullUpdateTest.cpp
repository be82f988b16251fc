/*
 * Checks the upload of a player's move and save to a shared room, first with scripted replies and
 * then against a real server. FullUpdate::Run takes the wait and the attempt as functions, so the
 * retry rules can be tested without a network or real pauses. The live tests sign in two accounts,
 * match them in one room and send through Run's default attempt. What ties the uploads together is
 * the room's counter: an accepted update raises it by one, and an update sent with a counter
 * already used is refused along with the partner's move. The order of uploads within a test
 * therefore matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "flow/save/DataManagerUtility.h"
#include "formats/Digest.h"
#include "online/room/FullUpdate.h"

namespace {

using Quillmark::FullUpdate;

// Replies in order, then the last one again; remembers the waits and the attempts.
struct Script {
  // Needs at least one entry, since Run falls back on the last one.
  std::vector<long> statuses;
  std::vector<double> sleeps;
  int attempts = 0;

  FullUpdate::Outcome Run() {
    FullUpdate::Request request;
    return FullUpdate::Run(
        request, [this](double seconds) { sleeps.push_back(seconds); },
        [this](const FullUpdate::Request&) {
          // The index stops at the last status, so for {400} an unwanted second attempt would get
          // 400 again and show up in the count instead of reading past the end.
          const long status = statuses[std::min<size_t>(static_cast<size_t>(attempts), statuses.size() - 1)];
          ++attempts;
          FullUpdate::Reply reply;
          reply.status = status;
          // Status 0 means no HTTP reply came. The transport's own text is not what the outcome
          // reports: the cases below expect a general message.
          if (status == 0) reply.transportError = "Couldn't connect to server";
          reply.reason = "HTTP/1.1 " + std::to_string(status) + " Reason";
          // The spelling "lastestPunchlineIds" is part of the reply format and must stay as it is.
          if (reply.success()) reply.body = R"({"requestId": 5, "lastestPunchlineIds": [], "updated": true})";
          return reply;
        });
  }
};

TEST(RoomFullUpdateRetries, OnlyAMissingReplyOrAServerFailureIsTriedAgain) {
  struct Case {
    std::vector<long> statuses;
    int attempts;
    std::string error;
    bool unanswered = false;
  };
  // Five attempts are the limit: four times 500 and then 200 still succeeds, while five times 502
  // ends with the last status line and unanswered set. A 4xx is an answer and final, also after a
  // failure: {503, 404} stops at the second attempt.
  const Case cases[] = {
      {{500, 500, 500, 500, 200}, 5, ""},
      {{0, 0, 0, 0, 0}, 5, "An error has occured", true},
      {{502, 502, 502, 502, 502}, 5, "HTTP/1.1 502 Reason", true},
      {{400}, 1, "HTTP/1.1 400 Reason"},
      {{403}, 1, "HTTP/1.1 403 Reason"},
      {{404}, 1, "HTTP/1.1 404 Reason"},
      {{413}, 1, "HTTP/1.1 413 Reason"},
      {{503, 404}, 2, "HTTP/1.1 404 Reason"},
      {{0, 200}, 2, ""},
  };
  for (const Case& c : cases) {
    Script script;
    script.statuses = c.statuses;
    const FullUpdate::Outcome outcome = script.Run();
    const std::string label = ::testing::PrintToString(c.statuses);
    EXPECT_EQ(script.attempts, c.attempts) << label;
    EXPECT_EQ(outcome.error, c.error) << label;
    EXPECT_EQ(outcome.updated, c.error.empty()) << label;
    EXPECT_EQ(outcome.unanswered, c.unanswered) << label;
    // The waits before the second and later attempts: 0.5 s doubling.
    std::vector<double> waits;
    // Five attempts give waits of 0.5, 1, 2 and 4 seconds and a single attempt gives none, so
    // there is no pause after the last failure. These values are exact in binary, which lets the
    // lists be compared with ==.
    for (int i = 1; i < c.attempts; ++i) waits.push_back(0.5 * (1 << (i - 1)));
    EXPECT_EQ(script.sleeps, waits) << label;
  }
}

TEST(RoomFullUpdateReply, ARefusalCarriesTheServersCounterAndThePartnersMoves) {
  FullUpdate::Outcome outcome;
  // A refusal is a well-formed reply and not an error. The counter is required and must be a
  // number: a body without it, or with "7" as text, throws, as does one that is not an object.
  FullUpdate::ReadBody(R"({"requestId": 7, "lastestPunchlineIds": [4, 9], "updated": false})", outcome);
  EXPECT_FALSE(outcome.updated);
  EXPECT_EQ(outcome.requestId, 7);
  EXPECT_EQ(outcome.partnerMoves, (std::vector<int32_t>{4, 9}));
  for (const char* broken : {"", "[]", R"({"updated": true})", R"({"requestId": "7", "updated": true})", "{"})
    EXPECT_THROW(FullUpdate::ReadBody(broken, outcome), std::runtime_error) << broken;
}

// Two accounts sharing one room of a real server.
class RoomFullUpdateLive : public Quillmark::Testing::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The skip in the base SetUp returns only from that function. Without this check the code
    // below would use a server that was never created.
    if (IsSkipped()) return;
    Register("bruno");
    // data() keeps only the latest sign-in, so Bruno's token is copied before Alma registers.
    tokenB = data().token;
    // Bruno looks for a partner while nobody is waiting and then waits himself, in the role "1".
    // Alma's search for the role "0" in the same story is then matched with him and returns the
    // room.
    ASSERT_EQ(Call("FindWaitingRoom", {"Bruno", "1", "Demo/Night"}).error, "");
    ASSERT_EQ(Call("EnterWaitingRoom", {"Bruno", "1", "Demo/Night"}).error, "");
    Register("alma", "password-a");
    tokenA = data().token;
    const auto found = Call("FindWaitingRoom", {"Alma", "0", "Demo/Night"});
    ASSERT_EQ(found.error, "");
    room = found.response.Map()->at("room");
  }

  // Builds a complete request whose save text depends on the punchline, so uploads with different
  // punchlines differ in content. The hash is taken over the plain bytes, while the file is sent
  // compressed.
  FullUpdate::Request Upload(const std::string& token, int32_t requestId, int32_t punchline) {
    FullUpdate::Request request;
    request.baseUrl = server().url();
    request.token = token;
    request.room = room;
    request.requestId = requestId;
    request.punchlineId = punchline;
    const std::string save = "save after " + std::to_string(punchline);
    const std::vector<uint8_t> bytes(save.begin(), save.end());
    request.hash = Quillmark::Digest::Sha1Hex(bytes);
    request.file = Quillmark::DataManagerUtility::Compress(bytes);
    return request;
  }

  // Waits take no time here, so retries follow at once; the attempts themselves are real.
  static FullUpdate::Outcome Send(FullUpdate::Request request) {
    return FullUpdate::Run(std::move(request), [](double) {});
  }

  std::string tokenA, tokenB, room;
};

TEST_F(RoomFullUpdateLive, TheSecondUpdateOnOneCounterIsRefusedWithTheFirstOnesMove) {
  // The counter starts at 1. Alma's update with 1 is accepted and moves it to 2, so Bruno's with 1
  // comes too late and gets 2 and her move 3 back. Sent again with 2, his update is accepted and
  // the counter becomes 3.
  const FullUpdate::Outcome first = Send(Upload(tokenA, 1, 3));
  ASSERT_EQ(first.error, "");
  EXPECT_TRUE(first.updated);
  EXPECT_EQ(first.requestId, 2);

  const FullUpdate::Outcome second = Send(Upload(tokenB, 1, 4));
  // Losing the race is no error: error stays empty and only updated tells the two outcomes apart.
  ASSERT_EQ(second.error, "");
  EXPECT_FALSE(second.updated);
  EXPECT_EQ(second.requestId, 2) << "a refusal must give the counter to send next";
  EXPECT_EQ(second.partnerMoves, std::vector<int32_t>{3});

  // With the server's counter the refused device's next move goes through.
  const FullUpdate::Outcome third = Send(Upload(tokenB, second.requestId, 5));
  EXPECT_TRUE(third.updated);
  EXPECT_EQ(third.requestId, 3);
}

TEST_F(RoomFullUpdateLive, ARefusedSignInIsRenewedWithThePasswordOfThisRun) {
  // "0000" is no token of this server, so the first attempt is refused and the login and password
  // set here are used to get a new one. The caller receives it in newToken and has to keep it.
  FullUpdate::Request request = Upload("0000", 1, 3);
  request.login = "alma";
  request.password = "password-a";
  const FullUpdate::Outcome renewed = Send(request);
  EXPECT_EQ(renewed.error, "");
  EXPECT_TRUE(renewed.updated);
  ASSERT_TRUE(renewed.newToken.has_value());
  EXPECT_NE(*renewed.newToken, "0000");

  // Without a password nothing can renew it: the player must sign in.
  const FullUpdate::Outcome refused = Send(Upload("0000", 2, 4));
  EXPECT_EQ(refused.error, "HTTP/1.1 401 Unauthorized");
  EXPECT_TRUE(refused.signInRequired);
  EXPECT_FALSE(refused.newToken.has_value());
}

// Where the request layer can renew (by the refresh credential, which signing out everywhere
// revokes), the password this run holds does not sign the device back in behind the player's back.
TEST_F(RoomFullUpdateLive, TheRequestLayersRenewalComesBeforeThePasswordOfThisRun) {
  for (const bool renewable : {true, false}) {
    SCOPED_TRACE(renewable ? "the renewal gives a token" : "the renewal is refused");
    // The first pass is accepted and raises the counter to 2, which is why the second pass sends
    // 2.
    FullUpdate::Request request = Upload("0000", renewable ? 1 : 2, renewable ? 3 : 4);
    // The password is right in both passes, so the refusal in the second one shows that it is not
    // used as a fallback once a renew function is set.
    request.login = "alma";
    request.password = "password-a";
    std::vector<std::string> asked;
    // Gets the token that was refused and returns a new one, or nothing if it cannot renew. It
    // must be asked exactly once, even when it returns nothing.
    request.renew = [&](const std::string& expired) -> std::optional<std::string> {
      asked.push_back(expired);
      if (renewable) return tokenA;
      return std::nullopt;
    };
    const FullUpdate::Outcome outcome = Send(request);
    EXPECT_EQ(asked, std::vector<std::string>{"0000"});
    EXPECT_EQ(outcome.updated, renewable);
    EXPECT_EQ(outcome.signInRequired, !renewable);
    EXPECT_EQ(outcome.newToken, renewable ? std::optional<std::string>(tokenA) : std::nullopt);
  }
}

TEST_F(RoomFullUpdateLive, AnUnknownRoomIsFinalAndAStoppedServerGivesNoReply) {
  FullUpdate::Request request = Upload(tokenA, 1, 3);
  request.room = "0123456789abcdef0123456789abcdef";
  int attempts = 0;
  // Passes a function of its own only to count, and hands each request on to the real attempt.
  const FullUpdate::Outcome missing = FullUpdate::Run(
      request, [](double) {},
      [&attempts](const FullUpdate::Request& r) {
        ++attempts;
        return FullUpdate::Attempt(r);
      });
  EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(attempts, 1);

  // From here no attempt can get a reply, so Run uses up its attempts and gives the general
  // message instead of a status line.
  server().Kill();
  const FullUpdate::Outcome gone = Send(Upload(tokenA, 1, 3));
  EXPECT_EQ(gone.error, "An error has occured");
}

}  // namespace
