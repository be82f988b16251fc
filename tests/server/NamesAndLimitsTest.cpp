// What the server holds players to: character names that show as what they say, one pending
// invitation between two players, device ids that stay their account's, a waiting room that
// pairs only players still waiting (on the side they chose, or either), and no notification of a
// friend request that no longer waits.
#include <chrono>
#include <future>
#include <thread>

#include "ApiFixture.h"
#include "support/CharacterNameCases.h"

namespace Quillmark::Server::Testing {
namespace {

using NamesAndLimitsTest = ApiTest;
using Quillmark::Testing::CharacterNameCase;
using Quillmark::Testing::CharacterNameCases;

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields Wish(const std::string& name, const std::string& side, const std::string& file = "stories/demo") {
  return {{"avatarName", name}, {"avatarNumber", side}, {"gameFile", file}};
}

TEST_P(NamesAndLimitsTest, CharacterNamesAreRefusedWhenTheyHideMoveOrBlankTheText) {
  const std::string alice = Register("alice"), bob = Register("bob");
  BeFriends("alice", alice, "bob", bob);
  for (const CharacterNameCase& c : CharacterNameCases()) {
    const std::string error = Error(client().Post("lobby/find", Wish(c.name, "0"), alice));
    EXPECT_EQ(error, c.valid ? "" : "Invalid character name") << c.why;
    const std::string invited = Error(client().Post(
        "invitation/send",
        {{"recipientUsername", "bob"}, {"avatarName", c.name}, {"avatarNumber", "0"}, {"gameFile", "stories/demo"}},
        alice));
    EXPECT_EQ(invited, c.valid ? "" : "Invalid character name") << c.why;
  }
}

TEST_P(NamesAndLimitsTest, ANewInvitationReplacesThePendingOneBetweenTheTwo) {
  const std::string alice = Register("alice"), bob = Register("bob"), carl = Register("carl");
  BeFriends("alice", alice, "bob", bob);
  BeFriends("alice", alice, "carl", carl);
  auto invite = [&](const std::string& from, const std::string& to, const std::string& name) {
    return FlatMap(
        client()
            .Post(
                "invitation/send",
                {{"recipientUsername", to}, {"avatarName", name}, {"avatarNumber", "0"}, {"gameFile", "stories/demo"}},
                from)
            .body)["id"];
  };
  const std::string first = invite(alice, "bob", "Ada");
  const std::string toCarl = invite(alice, "carl", "Ada");
  // The inviter waiting on the first one hears it is gone once the second replaces it.
  auto waiting =
      std::async(std::launch::async, [&] { return client().Get("invitation/reply", "id=" + first + "&", alice); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string second = invite(alice, "bob", "Ada II");
  EXPECT_EQ(Error(waiting.get()), "Invitation not found");
  auto received = Json(client().Get("invitations", "", bob))["invitations"];
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["id"], second);
  EXPECT_EQ(received[0]["avatarName"], "Ada II");
  // The other way round replaces it too; the invitation to someone else stays.
  const std::string back = invite(bob, "alice", "Bea");
  received = Json(client().Get("invitations", "", bob))["invitations"];
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["id"], back);
  EXPECT_EQ(Json(client().Get("invitations", "", carl))["invitations"][0]["id"], toCarl);
  EXPECT_EQ(Error(client().Post("invitation/accept", {{"id", second}, {"avatarName", "Bea"}}, bob)),
            "Invitation not found");
}

TEST_P(NamesAndLimitsTest, ADeviceIdStaysWithItsAccountUntilItLetsGo) {
  const std::string alice = Register("alice"), bob = Register("bob");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "phone-1"}}, alice)), "");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "phone-1"}}, alice)), "");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "phone-1"}}, bob)), "Invalid device id");
  // Bob's dissociation does not free alice's device either.
  EXPECT_EQ(Error(client().Post("device/dissociate", {{"deviceId", "phone-1"}}, bob)), "");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "phone-1"}}, bob)), "Invalid device id");
  EXPECT_EQ(Error(client().Post("device/dissociate", {{"deviceId", "phone-1"}}, alice)), "");
  EXPECT_EQ(Error(client().Post("device/associate", {{"deviceId", "phone-1"}}, bob)), "");
}

TEST_P(NamesAndLimitsTest, PlayersWhoLetTheServerChooseGetEachASide) {
  const std::string alice = Register("alice"), bob = Register("bob"), carl = Register("carl"), dina = Register("dina");
  // Both ask for either side: the first to wait plays 0.
  const std::string waiting = FlatMap(client().Post("lobby/enter", Wish("Ada", "any"), alice).body)["id"];
  ASSERT_FALSE(waiting.empty());
  auto found = FlatMap(client().Post("lobby/find", Wish("Bea", "any"), bob).body);
  ASSERT_EQ(found["found"], "true");
  EXPECT_EQ(FlatMap(client().Get("lobby/check", "id=" + waiting + "&", alice).body)["room"], found["room"]);
  EXPECT_EQ(Json(client().Get("room", "id=" + found["room"] + "&", alice))["avatarNumber"], 0);
  EXPECT_EQ(Json(client().Get("room", "id=" + found["room"] + "&", bob))["avatarNumber"], 1);
  // Either side meets a chosen one, whichever came first.
  FlatMap(client().Post("lobby/enter", Wish("Cid", "0"), carl).body);
  auto paired = FlatMap(client().Post("lobby/find", Wish("Dee", "any"), dina).body);
  ASSERT_EQ(paired["found"], "true");
  EXPECT_EQ(Json(client().Get("room", "id=" + paired["room"] + "&", dina))["avatarNumber"], 1);
  EXPECT_EQ(Error(client().Post("lobby/find", Wish("Dee", "2"), dina)), "Invalid player number");
}

TEST_P(NamesAndLimitsTest, AFriendRequestNoLongerWaitingIsNotNotified) {
  const std::string alice = Register("alice"), bob = Register("bob"), carl = Register("carl");
  // Accepted before Bob's game asked for news, and withdrawn before Carl's: neither is told.
  BeFriends("alice", alice, "bob", bob);
  ASSERT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "carl"}}, alice)), "");
  ASSERT_EQ(Error(client().Post("friend/remove", {{"username", "carl"}}, alice)), "");
  ASSERT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "carl"}}, bob)), "");
  ASSERT_EQ(
      Error(client().Post(
          "invitation/send",
          {{"recipientUsername", "bob"}, {"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", "stories/demo"}},
          alice)),
      "");
  EXPECT_EQ(FlatMap(client().Get("event", "lang=en&", bob).body)["type"], "invitation");
  // Bob's request to Carl still waits: that one is told.
  auto told = FlatMap(client().Get("event", "lang=en&", carl).body);
  EXPECT_EQ(told["type"], "friend_request");
  EXPECT_NE(told["message"].find("bob"), std::string::npos) << told["message"];
}

class ShortHolds : public ApiTest {
  std::vector<std::string> ExtraFlags() const override { return {"--pollHoldSeconds", "1"}; }
};

TEST_P(ShortHolds, AWaiterWhosePollLapsedIsNotPairedUntilItPollsAgain) {
  const std::string alice = Register("alice"), bob = Register("bob");
  const std::string waiting = FlatMap(client().Post("lobby/enter", Wish("Ada", "0"), alice).body)["id"];
  ASSERT_FALSE(waiting.empty());
  // Alice's game is gone without a word: no poll for longer than a hold (and the server's clock
  // counts whole seconds).
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  EXPECT_EQ(FlatMap(client().Post("lobby/find", Wish("Bea", "1"), bob).body)["found"], "false");
  // A game back from a lost connection polls again and is paired.
  auto held = std::async(std::launch::async, [&] { return client().Get("lobby/check", "id=" + waiting + "&", alice); });
  std::map<std::string, std::string> found;
  while (found["found"] != "true") {
    found = FlatMap(client().Post("lobby/find", Wish("Bea", "1"), bob).body);
    if (found["found"] != "true") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  held.get();
  EXPECT_EQ(FlatMap(client().Get("lobby/check", "id=" + waiting + "&", alice).body)["room"], found["room"]);
}

INSTANTIATE_TEST_SUITE_P(Backends, NamesAndLimitsTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, ShortHolds, ::testing::Values("sqlite"));

}  // namespace
}  // namespace Quillmark::Server::Testing
