// The request layer against the real server: signatures, tokens that expire or were never issued,
// a server that dies or stops answering, and who owns a request.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "online/endpoints/ReplyRecords.h"
#include "platform/core/GameObject.h"

namespace Quillmark::Testing {
namespace {

using Network::AccountInfo;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RequestLayerLiveTest : public OnlineTest {};

TEST_F(RequestLayerLiveTest, RegistrationIsSignedWithTheChosenServersSecret) {
  // Same address, other secret: the signature is the only thing that can make the server refuse.
  // SwitchServer below goes back by name to the entry the fixture registered.
  network().UseServer({"wrong", server().url(), "another-secret"});
  const Outcome refused = Call("Create", {"alice", "alice@example.org", "password1"});
  EXPECT_EQ(refused.error, "Invalid signature");
  EXPECT_FALSE(data().connected);
  network().SwitchServer("test");
  // The same three values go through now, so nothing but the secret stood in the way.
  const Outcome created = Call("Create", {"alice", "alice@example.org", "password1"});
  EXPECT_EQ(created.error, "");
  EXPECT_TRUE(data().connected);
  EXPECT_EQ(created.response.Text(), data().token);
}

TEST_F(RequestLayerLiveTest, ValuesWithReservedAndNonAsciiCharactersArriveIntact) {
  // Sent raw, "&" would split the value, "#" would end the URL and "%" would be decoded.
  const std::string email = "zoë&x=1#+%41@example.org";
  // Besides the reserved characters it has a space, a plus and a two-byte "ë", which a form and a
  // query string could each garble in their own way.
  const std::string password = "p&ss=w#rd ë+%";
  const Outcome created = Call("Create", {"zoe", email, password});
  ASSERT_EQ(created.error, "");
  // The password cannot be read back like the e-mail address, so signing in with it is the proof
  // that it arrived unchanged.
  EXPECT_EQ(Call("Authenticate", {"zoe", password}).error, "");
  const Outcome info = Call("GetInfo");
  // Get gives null when the reply holds another type, so this must stop the test before the
  // pointer is used.
  ASSERT_NE(info.response.Get<AccountInfo>(), nullptr) << info.error;
  EXPECT_EQ(info.response.Get<AccountInfo>()->email, email);
  const Outcome exists = Call("EmailExists", {email});
  ASSERT_NE(exists.response.Get<bool>(), nullptr) << exists.error;
  EXPECT_TRUE(*exists.response.Get<bool>());
}

TEST_F(RequestLayerLiveTest, AForgedOrMissingTokenIsRefusedWithTheStatusLine) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  std::string forged = data().token;
  // Changes just the last character, to "1" if it was "0" and to "0" otherwise, so the result
  // differs from the real token but keeps its length.
  forged.back() = forged.back() == '0' ? '1' : '0';
  data().token = forged;
  const Outcome outcome = Call("GetInfo");
  EXPECT_EQ(outcome.error, "HTTP/1.1 401 Unauthorized");
  EXPECT_FALSE(outcome.response.HasValue());
  // No token at all gets the same status line as a forged one.
  data().token.clear();
  EXPECT_EQ(Call("GetRooms").error, "HTTP/1.1 401 Unauthorized");
}

TEST_F(RequestLayerLiveTest, AServerKilledMidRequestGivesTheCallbackAnError) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  const Outcome lobby = Call("EnterWaitingRoom", {"Ann", "0", "Demo/Night"});
  ASSERT_EQ(lobby.error, "");
  auto held = std::make_shared<Outcome>();
  // Sent with MakeRequest because Call would wait for the answer. The server holds a waiting
  // room's poll open, which leaves time to kill it while the request is pending; the frames below
  // let the request get under way first.
  network().MakeRequest("CheckWaitingRoom", Recorder(held), {lobby.response.Text()});
  for (int i = 0; i < 20; ++i) m_app.Step();
  server().Kill();
  ASSERT_TRUE(StepUntil([&] { return held->calls > 0; }));
  EXPECT_EQ(held->calls, 1);
  EXPECT_NE(held->error, "");
  // It came from the broken connection, not from the request's time limit.
  EXPECT_NE(held->error, "The server did not answer in time");
  EXPECT_FALSE(held->response.HasValue());
}

TEST_F(RequestLayerLiveTest, AServerThatStopsAnsweringGivesTheTimeLimitsError) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  // The process stays but no longer answers, unlike Kill, so only the request's own time limit can
  // end the call. That limit must be shorter than the fixture's patience of 90 seconds, or Call
  // would come back with an empty error. Call reports a failure without leaving the test, so
  // Resume is reached either way.
  server().Pause();
  const Outcome outcome = Call("GetInfo");
  server().Resume();
  EXPECT_EQ(outcome.error, "The server did not answer in time");
}

TEST_F(RequestLayerLiveTest, AnUnknownEndpointSendsNothing) {
  bool called = false;
  // 0 stands for "nothing was sent". The callback is not told either, so a caller has to look at
  // the returned value; the frames below would show a late call.
  EXPECT_EQ(network().MakeRequest("NoSuchEndpoint", [&](const std::string&, const ServerResponse&) { called = true; }),
            0u);
  EXPECT_EQ(network().requestsInFlight(), 0u);
  m_app.Step(3);
  EXPECT_FALSE(called);
}

// A component with no behaviour: requests are tied to it by its address.
class Owner : public Platform::Component {};

TEST_F(RequestLayerLiveTest, ARequestEndsWithItsOwnerAndOnlyItsOwner) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  Platform::GameObject& first = Platform::GameObject::Create("First");
  Platform::GameObject& second = Platform::GameObject::Create("Second");
  const Owner& gone = first.AddComponent<Owner>();
  const Owner& kept = second.AddComponent<Owner>();
  auto lost = std::make_shared<Outcome>();
  auto cancelled = std::make_shared<Outcome>();
  auto answered = std::make_shared<Outcome>();
  // One request belongs to the object destroyed below and three to the one that stays. Despite its
  // name, cancelled is expected to be answered like any other request of a living owner. The last
  // two share one Outcome, so that one must reach two calls.
  network().MakeRequest("GetInfo", Recorder(lost), {}, &gone);
  network().MakeRequest("GetInfo", Recorder(cancelled), {}, &kept);
  network().MakeRequest("GetInfo", Recorder(answered), {}, &kept);
  network().MakeRequest("GetInfo", Recorder(answered), {}, &kept);
  Platform::Object::Destroy(&first);
  m_app.Step();
  ASSERT_TRUE(StepUntil([&] { return answered->calls == 2; }));
  EXPECT_EQ(answered->error, "");
  // Only when nothing is in flight does a count of 0 for lost mean that its callback was dropped
  // and not merely late.
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  EXPECT_EQ(lost->calls, 0);
  EXPECT_EQ(cancelled->calls, 1);

  auto mine = std::make_shared<Outcome>();
  auto other = std::make_shared<Outcome>();
  // The second half cancels by hand while the owner is still alive; the request sent without an
  // owner must come through untouched.
  network().MakeRequest("GetInfo", Recorder(mine), {}, &kept);
  network().MakeRequest("GetInfo", Recorder(other), {});
  network().CancelRequests(kept);
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  EXPECT_EQ(mine->calls, 0);
  EXPECT_EQ(other->calls, 1);
}

TEST_F(RequestLayerLiveTest, KillAllRequestsStopsEveryonesRequests) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  const Outcome lobby = Call("EnterWaitingRoom", {"Ann", "0", "Demo/Night"});
  ASSERT_EQ(lobby.error, "");
  Platform::GameObject& object = Platform::GameObject::Create("Owner");
  const Owner& owner = object.AddComponent<Owner>();
  // Held polls: the server answers them only when the hold ends.
  auto outcome = std::make_shared<Outcome>();
  // Requests 1 and 3 have an owner, and 0, 2 and 4 have none, so the kill is tried on both kinds.
  // All five record into one Outcome, where a single stray call would show.
  for (int i = 0; i < 5; ++i)
    network().MakeRequest("CheckWaitingRoom", Recorder(outcome), {lobby.response.Text()}, i % 2 ? &owner : nullptr);
  m_app.Step(10);
  // If a poll had been answered already, the kill below would prove nothing about it.
  ASSERT_EQ(outcome->calls, 0);
  network().KillAllRequests();
  // The count drops to zero at once, with no frame in between.
  EXPECT_EQ(network().requestsInFlight(), 0u);
  // A poll sent after them comes back after theirs would have.
  const Outcome later = Call("CheckWaitingRoom", {lobby.response.Text()});
  EXPECT_EQ(later.error, "");
  m_app.Step(5);
  EXPECT_EQ(outcome->calls, 0);
}

TEST_F(RequestLayerLiveTest, ManyRequestsInFlightEachCallBackOnce) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  constexpr int s_count = 200;
  std::vector<std::shared_ptr<Outcome>> outcomes;
  for (int i = 0; i < s_count; ++i) {
    outcomes.push_back(std::make_shared<Outcome>());
    // Two endpoints take turns, and the id passed is that of no room. The replies therefore
    // differ, account data for odd numbers and "Room not found" for even ones, and a reply handed
    // to the wrong callback would be noticed.
    network().MakeRequest(i % 2 ? "GetInfo" : "GetSaveHash", Recorder(outcomes.back()), {"0123abcd"});
  }
  // No frame has run since the first request was made, so all 200 must still be counted.
  EXPECT_EQ(network().requestsInFlight(), static_cast<size_t>(s_count));
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  for (int i = 0; i < s_count; ++i) {
    EXPECT_EQ(outcomes[i]->calls, 1);
    if (i % 2) {
      ASSERT_NE(outcomes[i]->response.Get<AccountInfo>(), nullptr) << outcomes[i]->error;
      EXPECT_EQ(outcomes[i]->response.Get<AccountInfo>()->username, "alice");
    } else {
      EXPECT_EQ(outcomes[i]->error, "Room not found");
    }
  }
}

// Tokens that last a few seconds, so the test can outlive one.
class ExpiringTokenTest : public OnlineTest {
 protected:
  // OnlineTest::SetUp passes these flags when it starts the server, so the lifetime holds for each
  // test of this suite.
  std::vector<std::string> ServerFlags() const override { return {"--tokenLifetimeSeconds", "3"}; }
  // Sleeps in real time because the server is a process with its own clock, which the simulated
  // frames do not move. The 4 seconds must stay longer than the 3 set above.
  static void OutliveTheToken() { std::this_thread::sleep_for(std::chrono::seconds(4)); }
};

// The password this run holds does not renew while there is a refresh credential: signing out
// everywhere revokes that, and must stop this run too.
TEST_F(ExpiringTokenTest, AnExpiredTokenIsRenewedOnceWithoutTheCallerNoticing) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  // With a password in memory there are two ways to renew, and the last check of this test tells
  // which one was taken.
  ASSERT_FALSE(data().password.empty());
  // Copied now because the renewal replaces both values in data().
  const std::string first = data().token, firstRefresh = data().refresh;
  OutliveTheToken();
  auto outcome = std::make_shared<Outcome>();
  network().MakeRequest("GetInfo", Recorder(outcome));
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_EQ(outcome->error, "");
  ASSERT_NE(outcome->response.Get<AccountInfo>(), nullptr);
  EXPECT_EQ(outcome->response.Get<AccountInfo>()->username, "alice");
  EXPECT_NE(data().token, first);
  EXPECT_TRUE(data().connected);
  EXPECT_EQ(Call("RenewSignIn", {firstRefresh}).error, "Invalid refresh credential") << "renewed by it, so spent";
}

TEST_F(ExpiringTokenTest, WithoutAPasswordTheRefreshCredentialRenewsOnceForEveryWaitingRequest) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  // As after a start that restored the stored sign-in: no password in memory.
  data().password.clear();
  const std::string firstToken = data().token, firstRefresh = data().refresh;
  ASSERT_FALSE(firstRefresh.empty());
  int kept = 0;
  // The handler is called for a renewal made by the request layer, so kept counts renewals and not
  // requests.
  network().KeepRenewedSignIn([&] { ++kept; });
  OutliveTheToken();
  std::vector<std::shared_ptr<Outcome>> outcomes;
  // All four go out with the same expired token before any frame runs, so they have to wait for
  // one shared renewal.
  for (int i = 0; i < 4; ++i) {
    outcomes.push_back(std::make_shared<Outcome>());
    network().MakeRequest("GetInfo", Recorder(outcomes.back()));
  }
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  for (const auto& outcome : outcomes) {
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->error, "");
  }
  // One renewal: a second would have spent the refresh credential the first one gave.
  EXPECT_EQ(kept, 1);
  EXPECT_NE(data().token, firstToken);
  EXPECT_NE(data().refresh, firstRefresh);
  EXPECT_TRUE(data().connected);
  EXPECT_EQ(Call("RenewSignIn", {firstRefresh}).error, "Invalid refresh credential");
}

TEST_F(ExpiringTokenTest, WithNothingToRenewWithAnExpiredTokenSendsThePlayerToSignIn) {
  struct Case {
    const char* what;
    bool spentRefresh;
  };
  for (const Case c : {Case{"a sign-in stored before refresh credentials", false},
                       Case{"a refresh credential spent by a copy of the folder", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run against the same server, so each needs an account name of its own.
    ASSERT_NO_FATAL_FAILURE(Register(c.spentRefresh ? "alice" : "bob"));
    data().password.clear();
    if (c.spentRefresh) {
      // Renews once directly, which spends the credential, and then puts the old pair back. This
      // run is left with a token that will expire and a credential the server no longer takes.
      const std::string token = data().token, refresh = data().refresh;
      ASSERT_EQ(Call("RenewSignIn", {refresh}).error, "");
      data().token = token;
      data().refresh = refresh;
    } else {
      data().refresh.clear();
    }
    int signInRequired = 0;
    // The listener holds a reference to a local of this loop pass, so it must be removed before
    // the pass ends. The checks in between use EXPECT, which does not return early and skip the
    // removal.
    const Platform::ListenerId listener = network().onSignInRequired.Add([&] { ++signInRequired; });
    OutliveTheToken();
    const Outcome outcome = Call("GetInfo");
    // An expired token is refused in the server's own words, while a forged one gets only the
    // status line. The failed sign-in is announced once, and the token is cleared.
    EXPECT_EQ(outcome.error, "Expired Authorization token");
    EXPECT_EQ(signInRequired, 1);
    EXPECT_FALSE(data().connected);
    EXPECT_EQ(data().token, "");
    EXPECT_EQ(network().requestsInFlight(), 0u);
    network().onSignInRequired.Remove(listener);
  }
}

}  // namespace
}  // namespace Quillmark::Testing
