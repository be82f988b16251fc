// Friends, game invitations, the waiting room and notifications over HTTP.
#include <future>
#include <thread>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

using SocialTest = ApiTest;

// Alice asks bob and carl, then each account's view of the same requests is checked. The steps
// share one database state and run in order: bob confirms first, carl answers with a request of
// his own, and alice removes bob at the end.
TEST_P(SocialTest, FriendRequestsAndTheirLists) {
  const std::string alice = Register("alice"), bob = Register("bob"), carl = Register("carl");
  struct Case {
    std::string who, error;
  };
  // Bob is addressed by his mail address here and as "BOB" in the table below. The "already sent"
  // answer there shows that both forms reach one account, whatever the letter case.
  EXPECT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "bob@example.org"}}, alice)), "");
  // The rows depend on the request just sent, so they can't move above it. The row with quotes has
  // to be looked up as a plain name that nobody bears; any other answer would mean it had changed
  // the query.
  for (const Case& c : std::vector<Case>{{"nobody", "User not found"},
                                         {"alice", "You cannot add yourself"},
                                         {"BOB", "Friend request already sent"},
                                         {"' OR ''='", "User not found"}})
    EXPECT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", c.who}}, alice)), c.error) << c.who;
  EXPECT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "carl"}}, alice)), "");

  // The check counts received requests only: alice has two of her own waiting and still gets
  // "false".
  EXPECT_EQ(FlatMap(client().Get("friends/pending/check", "", bob).body)["value"], "true");
  EXPECT_EQ(FlatMap(client().Get("friends/pending/check", "", alice).body)["value"], "false");
  auto waiting = Json(client().Get("friends/unconfirmed", "", alice))["friends"];
  // An ASSERT, because the next line indexes the list, which must hold bob and carl. "invited" is
  // seen from the caller: true where the caller sent the request, false in bob's list below, where
  // he received it.
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0], (nlohmann::json{{"username", "bob"}, {"confirmed", false}, {"invited", true}}));
  auto received = Json(client().Get("friends/unconfirmed", "", bob))["friends"];
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["invited"], false);

  // A confirmation needs a request from the named user to the caller. Carl has one from alice but
  // never asked bob, so this fails and changes nothing for alice's request, which bob confirms
  // next.
  EXPECT_EQ(Error(client().Post("friend/confirm", {{"username", "carl"}}, bob)), "Friend request not found");
  EXPECT_EQ(Error(client().Post("friend/confirm", {{"username", "alice"}}, bob)), "");
  EXPECT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "alice"}}, bob)), "Already friends");
  EXPECT_EQ(Json(client().Get("friends/confirmed", "", alice))["friends"], nlohmann::json::array({"bob"}));
  EXPECT_EQ(Json(client().Get("friends/confirmed", "", bob))["friends"], nlohmann::json::array({"alice"}));
  // The plain list joins both kinds: bob, confirmed, and carl, still pending, make 2.
  auto all = Json(client().Get("friends", "", alice))["friends"];
  EXPECT_EQ(all.size(), 2u);

  // A request in both directions is a confirmation.
  EXPECT_EQ(Error(client().Post("friend/add", {{"emailOrUsername", "alice"}}, carl)), "");
  EXPECT_EQ(Json(client().Get("friends/confirmed", "", carl))["friends"], nlohmann::json::array({"alice"}));

  // One side's removal ends the friendship for both, so bob's list is empty as well, and a
  // repeated removal is an error rather than a silent success.
  EXPECT_EQ(Error(client().Post("friend/remove", {{"username", "bob"}}, alice)), "");
  EXPECT_EQ(Error(client().Post("friend/remove", {{"username", "bob"}}, alice)), "Friend not found");
  EXPECT_EQ(Json(client().Get("friends/confirmed", "", bob))["friends"].size(), 0u);
}

// Follows one invitation from the refused attempts through both users' lists to the room it turns
// into. The refused attempts must leave nothing behind, since alice's list is expected to hold
// exactly one entry afterwards.
TEST_P(SocialTest, InvitationsGoToConfirmedFriendsOnly) {
  const std::string alice = Register("alice"), bob = Register("bob");
  // Alice is the sender in every call; only the recipient, her player number and the story file
  // vary.
  auto invite = [&](const std::string& to, const std::string& number, const std::string& file) {
    return client().Post(
        "invitation/send",
        {{"recipientUsername", to}, {"avatarName", "Ada"}, {"avatarNumber", number}, {"gameFile", file}}, alice);
  };
  // The same answer as for the unknown name below: a user who is not a confirmed friend can't be
  // told from one who does not exist.
  EXPECT_EQ(Error(invite("bob", "0", "stories/demo")), "Friend not found");
  BeFriends("alice", alice, "bob", bob);
  // The recipient and story are valid by now, so the number alone causes this refusal; 0 and 1 are
  // the numbers the tests play with.
  EXPECT_EQ(Error(invite("bob", "2", "stories/demo")), "Invalid player number");
  EXPECT_EQ(Error(invite("bob", "0", "../../etc/passwd")), "Invalid story file");
  EXPECT_EQ(Error(invite("nobody", "0", "stories/demo")), "Friend not found");
  auto r = invite("bob", "1", "stories/demo");
  // Copied out of the temporary map that FlatMap returns; a reference would dangle after this
  // line. The length is asserted because every later request is built from this id.
  const std::string id = FlatMap(r.body)["id"];
  ASSERT_EQ(id.size(), 32u) << r.body;

  EXPECT_EQ(FlatMap(client().Get("invitations/pending/check", "", bob).body)["value"], "true");
  EXPECT_EQ(FlatMap(client().Get("invitations/pending/check", "", alice).body)["value"], "false");
  auto mine = Json(client().Get("invitations", "", alice))["invitations"];
  ASSERT_EQ(mine.size(), 1u);
  // Compares the whole object, so an added or missing field fails too. The number was sent as form
  // text "1" and must come back as a JSON number. The partner is the other user, while avatar name
  // and number are those of the inviter.
  EXPECT_EQ(mine[0], (nlohmann::json{{"id", id},
                                     {"partnerUsername", "bob"},
                                     {"avatarNumber", 1},
                                     {"avatarName", "Ada"},
                                     {"gameFile", "stories/demo"},
                                     {"sent", true}}));
  auto theirs = Json(client().Get("invitations", "", bob))["invitations"];
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0]["partnerUsername"], "alice");
  EXPECT_EQ(theirs[0]["sent"], false);

  // Only the recipient accepts; the inviter, who plays number 1 here, is the second seat.
  EXPECT_EQ(Error(client().Post("invitation/accept", {{"id", id}, {"avatarName", "Bea"}}, alice)),
            "Invitation not found");
  // Alice took number 1, which leaves 0 for bob. Seats follow the numbers and not who invited
  // whom: number 0 is user1 (Bea), number 1 is user2 (Ada).
  auto accepted = FlatMap(client().Post("invitation/accept", {{"id", id}, {"avatarName", "Bea"}}, bob).body);
  const std::string room = accepted["room"];
  auto data = Json(client().Get("room", "id=" + room + "&", alice));
  EXPECT_EQ(data["avatarNumber"], 1);
  EXPECT_EQ(data["user1AvatarName"], "Bea");
  EXPECT_EQ(data["user2AvatarName"], "Ada");
  // Acceptance uses the invitation up, so it can't open a second room. The inviter can still fetch
  // the room by the old id, which is how she learns of it, although the invitation has left bob's
  // list.
  EXPECT_EQ(Error(client().Post("invitation/accept", {{"id", id}, {"avatarName", "Bea"}}, bob)),
            "Invitation not found");
  EXPECT_EQ(FlatMap(client().Get("invitation/reply", "id=" + id + "&", alice).body)["room"], room);
  EXPECT_EQ(Json(client().Get("invitations", "", bob))["invitations"].size(), 0u);
}

// Covers the ends of a reply poll: the hold runs out (room "null"), the invitation is accepted
// (the room), or it is deleted (an error). Game serves only as a holder for the two tokens here;
// no game is started by NewGame.
TEST_P(SocialTest, TheInvitationReplyPollWaitsThenAnswersTheRoomOrTheRefusal) {
  Game g;
  g.tokenA = Register("alice");
  g.tokenB = Register("bob");
  BeFriends("alice", g.tokenA, "bob", g.tokenB);
  // Sends the same invitation each time and returns its id. It is called again only after the
  // previous one was accepted or deleted.
  auto send = [&] {
    return FlatMap(client()
                       .Post("invitation/send",
                             {{"recipientUsername", "bob"},
                              {"avatarName", "Ada"},
                              {"avatarNumber", "0"},
                              {"gameFile", "stories/demo"}},
                             g.tokenA)
                       .body)["id"];
  };
  const std::string first = send();
  // Nobody has answered yet, so this call blocks for the whole hold, then gives JSON null, which
  // FlatMap returns as the text "null". The recipient may not ask at all: the reply belongs to the
  // inviter.
  EXPECT_EQ(FlatMap(client().Get("invitation/reply", "id=" + first + "&", g.tokenA).body)["room"], "null");
  EXPECT_EQ(Error(client().Get("invitation/reply", "id=" + first + "&", g.tokenB)), "Invitation not found");

  auto held =
      std::async(std::launch::async, [&] { return client().Get("invitation/reply", "id=" + first + "&", g.tokenA); });
  // Gives the poll time to reach the server and be held. Were the acceptance first, the poll would
  // find the room ready and the wake-up would go untested. The pause must also stay shorter than
  // the hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto room =
      FlatMap(client().Post("invitation/accept", {{"id", first}, {"avatarName", "Bea"}}, g.tokenB).body)["room"];
  EXPECT_EQ(FlatMap(held.get().body)["room"], room);

  const std::string second = send();
  auto refused =
      std::async(std::launch::async, [&] { return client().Get("invitation/reply", "id=" + second + "&", g.tokenA); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The recipient's deletion is the refusal. It must wake the inviter's poll with an error, since
  // "null" would tell her to go on waiting.
  EXPECT_EQ(Error(client().Post("invitation/delete", {{"id", second}}, g.tokenB)), "");
  EXPECT_EQ(Error(refused.get()), "Invitation not found");
  // The refusal removed the invitation for both sides, so nothing is left for the inviter to
  // withdraw.
  EXPECT_EQ(Error(client().Post("invitation/delete", {{"id", second}}, g.tokenA)), "Invitation not found");

  // A third account can neither delete the invitation nor learn that it exists. Alice's own
  // deletion succeeding right after proves that the failed attempt left it in place.
  const std::string third = send();
  EXPECT_EQ(Error(client().Post("invitation/delete", {{"id", third}}, Register("mallory"))), "Invitation not found");
  EXPECT_EQ(Error(client().Post("invitation/delete", {{"id", third}}, g.tokenA)), "");
}

// Bob received the invitation and is the one who ends the friendship, so alice must learn of it in
// two ways: her held reply poll fails and a notification is queued for her.
TEST_P(SocialTest, RemovingAFriendEndsTheInvitationsBetweenThemAndTellsTheInviter) {
  const std::string alice = Register("alice"), bob = Register("bob");
  BeFriends("alice", alice, "bob", bob);
  const std::string id = FlatMap(client()
                                     .Post("invitation/send",
                                           {{"recipientUsername", "bob"},
                                            {"avatarName", "Ada"},
                                            {"avatarNumber", "0"},
                                            {"gameFile", "stories/demo"}},
                                           alice)
                                     .body)["id"];
  // The friend request and the invitation are waiting for bob; alice has nothing yet.
  while (FlatMap(client().Get("event", "lang=en&", bob).body)["type"] != "none") {
  }
  auto held = std::async(std::launch::async, [&] { return client().Get("invitation/reply", "id=" + id + "&", alice); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Here bob is the caller and alice the friend named, the reverse of the invitation's direction.
  // The removal has to find invitations whichever of the two sent them.
  EXPECT_EQ(Error(client().Post("friend/remove", {{"username", "alice"}}, bob)), "");
  // Woken by the removal: the end of the hold would answer the room "null" instead.
  EXPECT_EQ(Error(held.get()), "Invitation not found");
  // This has to be the first event in alice's queue: the removal reaches her as a declined
  // invitation, under the name of the friend who removed her.
  auto told = FlatMap(client().Get("event", "lang=en&", alice).body);
  EXPECT_EQ(told["type"], "invitation_refused");
  EXPECT_EQ(told["message"], "bob declined your invitation");
  EXPECT_EQ(Json(client().Get("invitations", "", alice))["invitations"].size(), 0u);
}

// Two calls lead to a pairing: "find" answers at once whether somebody suitable waits, and "enter"
// takes a place and returns an id to poll with "check".
TEST_P(SocialTest, TheWaitingRoomPairsOtherPlayerNumbersOnTheSameStory) {
  const std::string alice = Register("alice"), bob = Register("bob"), carl = Register("carl");
  // Builds the form fields shared by both calls. It captures nothing, since the token that says
  // who is asking is passed to Post separately.
  auto wish = [](const std::string& name, const std::string& number, const std::string& file) {
    return std::vector<std::pair<std::string, std::string>>{
        {"avatarName", name}, {"avatarNumber", number}, {"gameFile", file}};
  };
  EXPECT_EQ(FlatMap(client().Post("lobby/find", wish("Ada", "0", "stories/demo"), alice).body)["found"], "false");
  auto entered = FlatMap(client().Post("lobby/enter", wish("Ada", "0", "stories/demo"), alice).body);
  const std::string waiting = entered["id"];
  ASSERT_FALSE(waiting.empty());
  // With no partner yet the check lasts until the hold ends and answers "null". The id works for
  // the account that entered and for nobody else.
  EXPECT_EQ(FlatMap(client().Get("lobby/check", "id=" + waiting + "&", alice).body)["room"], "null");
  EXPECT_EQ(Error(client().Get("lobby/check", "id=" + waiting + "&", bob)), "Waiting room not found");

  // Same number, or another story: no pairing.
  EXPECT_EQ(FlatMap(client().Post("lobby/find", wish("Cid", "0", "stories/demo"), carl).body)["found"], "false");
  EXPECT_EQ(FlatMap(client().Post("lobby/find", wish("Cid", "1", "stories/other"), carl).body)["found"], "false");
  // 5 is refused as a number, which differs from a valid wish that merely finds nobody: that one
  // answers found "false" without an error.
  EXPECT_EQ(Error(client().Post("lobby/find", wish("Cid", "5", "stories/demo"), carl)), "Invalid player number");

  auto held = std::async(std::launch::async, [&] { return client().Get("lobby/check", "id=" + waiting + "&", alice); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Number 1 on the same story complements alice's waiting number 0. Bob gets the room in this
  // very reply, and alice's held check wakes with the same one.
  auto found = FlatMap(client().Post("lobby/find", wish("Bea", "1", "stories/demo"), bob).body);
  EXPECT_EQ(found["found"], "true");
  EXPECT_EQ(FlatMap(held.get().body)["room"], found["room"]);
  auto data = Json(client().Get("room", "id=" + found["room"] + "&", bob));
  EXPECT_EQ(data["avatarNumber"], 1);
  EXPECT_EQ(data["user1AvatarName"], "Ada");
  EXPECT_EQ(data["user2AvatarName"], "Bea");
  // The pairing consumed alice's place: carl now makes the same wish that worked for bob and finds
  // nobody.
  EXPECT_EQ(FlatMap(client().Post("lobby/find", wish("Cid", "1", "stories/demo"), carl).body)["found"], "false");
}

// Neither player calls "find". The two entries go one after the other, and the second must itself
// notice the first; otherwise both would wait for a partner who is already there.
TEST_P(SocialTest, TwoPlayersEnteringAtOnceArePairedOnEntry) {
  const std::string alice = Register("alice"), bob = Register("bob");
  auto a = FlatMap(client()
                       .Post("lobby/enter", {{"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", "s/x"}}, alice)
                       .body)["id"];
  auto b = FlatMap(client()
                       .Post("lobby/enter", {{"avatarName", "Bea"}, {"avatarNumber", "1"}, {"gameFile", "s/x"}}, bob)
                       .body)["id"];
  auto roomA = FlatMap(client().Get("lobby/check", "id=" + a + "&", alice).body)["room"];
  auto roomB = FlatMap(client().Get("lobby/check", "id=" + b + "&", bob).body)["room"];
  // Needed before the comparison: two unpaired players would both read "null", and the equality
  // alone would pass.
  EXPECT_NE(roomA, "null");
  EXPECT_EQ(roomA, roomB);
  // Leaving after the pairing has already taken the place is no error.
  EXPECT_EQ(Error(client().Post("lobby/exit", {}, alice)), "");
}

// The exit names no id, so the account's token decides whose wait ends. Afterwards the old id
// gives an error instead of "null", and a matching wish from bob no longer pairs with alice.
TEST_P(SocialTest, ExitingTheWaitingRoomEndsTheWait) {
  const std::string alice = Register("alice"), bob = Register("bob");
  auto a = FlatMap(client()
                       .Post("lobby/enter", {{"avatarName", "Ada"}, {"avatarNumber", "0"}, {"gameFile", "s/x"}}, alice)
                       .body)["id"];
  EXPECT_EQ(Error(client().Post("lobby/exit", {}, alice)), "");
  EXPECT_EQ(Error(client().Get("lobby/check", "id=" + a + "&", alice)), "Waiting room not found");
  EXPECT_EQ(FlatMap(client()
                        .Post("lobby/find", {{"avatarName", "Bea"}, {"avatarNumber", "1"}, {"gameFile", "s/x"}}, bob)
                        .body)["found"],
            "false");
}

TEST_P(SocialTest, NotificationsAreQueuedLocalisedAndDeliveredOnce) {
  Game g = NewGame();  // alice asked bob to be friends, invited him, he accepted
  auto next = [&](const std::string& token, const std::string& lang) {
    auto flat = FlatMap(client().Get("event", "lang=" + lang + "&", token).body);
    EXPECT_EQ(flat.count("__repeated__"), 0u);
    return std::pair{flat["type"], flat["message"]};
  };
  // The friend request was accepted before bob asked: it is not told.
  EXPECT_EQ(next(g.tokenB, "fr"),
            (std::pair<std::string, std::string>{"invitation", "alice vous invite à une partie"}));
  EXPECT_EQ(next(g.tokenA, "de").first, "invitation_accepted");
  EXPECT_EQ(next(g.tokenB, "en").first, "none");

  auto held = std::async(std::launch::async, [&] { return next(g.tokenB, "en"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FullUpdate(g.tokenA, g.room, 1, 3, MakeUpload("x"));
  EXPECT_EQ(held.get(), (std::pair<std::string, std::string>{"new_message", "New message from alice"}));
  // Several moves before the partner looks give one waiting notification.
  FullUpdate(g.tokenA, g.room, 2, 4, MakeUpload("y"));
  FullUpdate(g.tokenA, g.room, 3, 5, MakeUpload("z"));
  EXPECT_EQ(next(g.tokenB, "es").first, "new_message");
  client().Post("room/leave", {{"id", g.room}}, g.tokenA);
  EXPECT_EQ(next(g.tokenB, "es"), (std::pair<std::string, std::string>{"partner_left", "alice dejó tu partida"}));
  EXPECT_EQ(next(g.tokenB, "en").first, "none");
}

// Runs every test above once per database, so both must agree on list order, letter case and error
// texts.
INSTANTIATE_TEST_SUITE_P(Backends, SocialTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
