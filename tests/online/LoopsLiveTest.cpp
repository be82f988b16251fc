// The repeating requests and their interpreters against the real server.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "online/notifications/NotificationsCenter.h"
#include "online/ui/NetworkLoop.h"
#include "online/ui/ServerResponseInterpreter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Quillmark::Testing {
namespace {

using Network::CheckInvitation;
using Network::CheckWaitingRoom;
using Network::ListenForNotifications;
using Network::NetworkLoop;

// The client under test plays one account while a second player acts through server().Post with a
// token from Other. Those posts block and step no frames, so the client notices their effect only
// in the next steps.
class LoopsLiveTest : public OnlineTest {
 protected:
  template <class Loop, class Interpreter>
  std::pair<Loop*, Interpreter*> Make(const char* name) {
    // The loop and its interpreter share one object, which is the only link made between them
    // here.
    Platform::GameObject& object = Platform::GameObject::Create(name);
    Loop& loop = object.AddComponent<Loop>();
    Interpreter& interpreter = object.AddComponent<Interpreter>();
    return {&loop, &interpreter};
  }
  // Registers another account and comes back to the current one; the other's token.
  std::string Other(const std::string& name) {
    // Register leaves the new account's token in data(), so the current one is saved first and put
    // back afterwards. Without that, the client's next requests would go out as the other player.
    const std::string kept = data().token;
    Register(name);
    const std::string token = data().token;
    data().token = kept;
    return token;
  }
};

TEST_F(LoopsLiveTest, AWaitingRoomLoopStartedBeforeSignInWaitsThenFindsThePartner) {
  auto [loop, interpreter] = Make<CheckWaitingRoom, CheckWaitingRoomInterpreter>("Waiting");
  int found = 0;
  interpreter->onPartnerFound.Add([&] { ++found; });
  // Nobody is signed in yet, so ten frames must neither start the loop nor send a request. The
  // launch stays pending and takes effect after Register below.
  loop->launchAtStart = true;
  m_app.Step(10);
  EXPECT_FALSE(loop->isLooping());
  EXPECT_EQ(network().requestsInFlight(), 0u);

  ASSERT_NO_FATAL_FAILURE(Register("carol"));
  const Outcome lobby = Call("EnterWaitingRoom", {"Ann", "0", "Demo/Night"});
  ASSERT_EQ(lobby.error, "");
  // The lobby's reply text is the waiting room's id, which the loop needs for its question.
  loop->id = lobby.response.Text();
  ASSERT_TRUE(StepUntil([&] { return loop->isLooping(); }));
  // A held poll or two answer "null" before anyone comes.
  m_app.Step(30);
  const std::string partner = Other("dave");
  // The partner asks for the same game file, "Demo/Night", which is what lets the server pair the
  // two. The reply is checked first, so that a failed match shows up here and not as a timeout
  // below.
  const std::string reply =
      server().Post("lobby/find", {{"avatarName", "Ben"}, {"avatarNumber", "1"}, {"gameFile", "Demo/Night"}}, partner);
  ASSERT_EQ(Network::Query::FromJsonToDictionary(reply)["found"], "true") << reply;
  ASSERT_TRUE(StepUntil([&] { return found > 0; }));
  // StepUntil stops at the first find, so a count of 1 means that the earlier "null" answers
  // raised nothing.
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(data().room.empty());
  EXPECT_NE(data().room, "null");
  // The room kept in data() has to appear in the partner's reply too: both players must be sent to
  // the same room.
  EXPECT_NE(reply.find(data().room), std::string::npos);
  m_app.Step(3);
  EXPECT_FALSE(loop->isLooping());
}

TEST_F(LoopsLiveTest, ARefusedInvitationShowsTheRefusalAndStopsTheLoop) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  // The friendship needs both sides before an invitation: alice asks, then bob confirms with his
  // own token.
  const std::string bob = Other("bob");
  ASSERT_EQ(Call("AddFriend", {"bob"}).error, "");
  server().Post("friend/confirm", {{"username", "alice"}}, bob);
  const Outcome invitation = Call("InviteFriend", {"bob", "Mara", "0", "Demo/Night"});
  ASSERT_EQ(invitation.error, "");

  auto [loop, interpreter] = Make<CheckInvitation, CheckInvitationInterpreter>("Invitation");
  int accepted = 0, refused = 0;
  interpreter->onInvitationAccepted.Add([&] { ++accepted; });
  interpreter->onInvitationRefused.Add([&] { ++refused; });
  loop->Launch({}, {invitation.response.Text()});
  // Ten frames let the loop get its question under way, so the refusal comes while it is already
  // asking.
  m_app.Step(10);
  // Deleting the invitation with the invited player's token is how a refusal reaches the server.
  server().Post("invitation/delete", {{"id", invitation.response.Text()}}, bob);
  ASSERT_TRUE(StepUntil([&] { return refused > 0; }));
  EXPECT_EQ(accepted, 0);
  EXPECT_FALSE(loop->isLooping());
  // A loop that had not really stopped would ask again within these 60 frames, and would either
  // raise a second refusal or leave a request in flight.
  m_app.Step(60);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(network().requestsInFlight(), 0u);
}

TEST_F(LoopsLiveTest, AnAcceptedInvitationGivesTheRoom) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  const std::string bob = Other("bob");
  ASSERT_EQ(Call("AddFriend", {"bob"}).error, "");
  server().Post("friend/confirm", {{"username", "alice"}}, bob);
  const std::string id = Call("InviteFriend", {"bob", "Mara", "0", "Demo/Night"}).response.Text();
  auto [loop, interpreter] = Make<CheckInvitation, CheckInvitationInterpreter>("Invitation");
  int accepted = 0;
  interpreter->onInvitationAccepted.Add([&] { ++accepted; });
  // The id is set as a field and the loop started with Execute; the refusal test passes it to
  // Launch instead. Both ways have to work.
  loop->id = id;
  loop->Execute();
  m_app.Step(10);
  const std::string reply = server().Post("invitation/accept", {{"id", id}, {"avatarName", "Jon"}}, bob);
  ASSERT_TRUE(StepUntil([&] { return accepted > 0; }));
  EXPECT_NE(reply.find(data().room), std::string::npos) << reply;
}

TEST_F(LoopsLiveTest, NotificationsReachTheCenterUntilTheLoopIsDisabled) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  const std::string bob = Other("bob");
  auto [loop, interpreter] = Make<ListenForNotifications, ListenForNotificationInterpreter>("Notifications");
  (void)interpreter;
  std::vector<Notification> received;
  // The test listens on the center, not on the interpreter, so a notification must pass through
  // both the loop and the interpreter to be counted.
  NotificationsCenter::instance().onNotificationReceived.Add(
      [&](const Notification& notification) { received.push_back(notification); });
  // Set before Execute: an infinite loop goes on asking after an answer, which is why isLooping is
  // still true once the notification has arrived.
  loop->infinite = true;
  loop->Execute();
  server().Post("friend/add", {{"emailOrUsername", "alice"}}, bob);
  ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].type, "friend_request");
  EXPECT_NE(received[0].message.find("bob"), std::string::npos) << received[0].message;
  EXPECT_TRUE(loop->isLooping());
  // Disabling takes effect without a frame step: the held request is already gone when the next
  // two lines look.
  loop->SetEnabled(false);
  EXPECT_FALSE(loop->isLooping());
  EXPECT_EQ(network().requestsInFlight(), 0u);
}

TEST_F(LoopsLiveTest, ASignOutDropsTheHeldRequestAndTheLoopWaitsForTheNextSignIn) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  const std::string bob = Other("bob");
  auto [loop, interpreter] = Make<ListenForNotifications, ListenForNotificationInterpreter>("Notifications");
  (void)interpreter;
  std::vector<Notification> received;
  NotificationsCenter::instance().onNotificationReceived.Add(
      [&](const Notification& notification) { received.push_back(notification); });
  loop->infinite = true;
  loop->Execute();
  m_app.Step(5);
  // One request is held open by the server, since there is no notification yet to answer it with.
  EXPECT_EQ(network().requestsInFlight(), 1u);
  // Kept before Disconnect so that the same account can be signed in again by hand further down.
  const std::string alice = data().token;
  network().Disconnect();
  // Unlike disabling the loop, signing out is given some frames to drop the request.
  ASSERT_TRUE(StepUntil([&] { return network().requestsInFlight() == 0; }));
  // The server holds the dropped poll until its hold ends (2 s here); a notification made before
  // then would go to that closed connection.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // Meant for alice, who has gone: nobody asks for it while no one is signed in.
  server().Post("friend/add", {{"emailOrUsername", "alice"}}, bob);
  // Still looping but silent: without a sign-in the loop waits instead of asking or giving up.
  m_app.Step(120);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(loop->isLooping());
  // The sign-in is restored directly in data(), with no call to the server. The loop resumes by
  // itself and fetches the notification the server has kept for alice.
  data().token = alice;
  data().connected = true;
  ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].type, "friend_request");
}

TEST_F(LoopsLiveTest, ErrorsMakeTheLoopWaitLongerEachTimeUpToEightSeconds) {
  ASSERT_NO_FATAL_FAILURE(Register("alice"));
  Platform::GameObject& object = Platform::GameObject::Create("Loop");
  auto& loop = object.AddComponent<CheckWaitingRoom>();
  std::vector<double> errorTimes;
  loop.onError.Add([&](const std::string& error) {
    EXPECT_EQ(error, "Waiting room not found");
    errorTimes.push_back(Platform::Time::time());
  });
  // No waiting room has this id, so each request is answered with the same error.
  loop.Launch({}, {"0123abcd"});
  // Seven errors give the six gaps that are compared below.
  ASSERT_TRUE(StepUntil([&] { return errorTimes.size() >= 7; }));
  EXPECT_EQ(loop.backoff(), NetworkLoop::s_maxBackoff);
  // On the simulated clock: each retry waited at least the wait of its turn.
  const double waits[] = {0.5, 1, 2, 4, 8, 8};
  // The wait doubles from 0.5 and stops at 8: the sixth would be 16 without the ceiling. The
  // comparison is "at least" because frame steps and the request's own time add to each gap.
  // Together the waits come to 23.5 simulated seconds.
  for (size_t i = 0; i < 6; ++i) EXPECT_GE(errorTimes[i + 1] - errorTimes[i], waits[i]) << i;
}

}  // namespace
}  // namespace Quillmark::Testing
