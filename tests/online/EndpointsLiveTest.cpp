// Every endpoint of the catalogue against the real server, once answering and once refusing, with
// the reply decoded into the type its callers read.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>

#include "OnlineFixture.h"
#include "formats/Deflate.h"
#include "formats/Digest.h"
#include "online/endpoints/ReplyRecords.h"

namespace Quillmark::Testing {
namespace {

using namespace Network;

// curl takes any return value other than the number of bytes offered as a failed write and aborts
// the transfer. Without a callback it would print the reply to standard output.
size_t Ignore(char*, size_t size, size_t count, void*) { return size * count; }

// The full room update is sent outside the request layer (by the online save); the test sends one
// so that the room has a save to fetch.
long FullUpdate(const std::string& url, const std::string& token, const std::string& room, int requestId,
                const std::vector<uint8_t>& compressed, const std::string& hash) {
  // Sends a multipart form and returns the HTTP status, or 0 when the transfer itself failed.
  CURL* curl = curl_easy_init();
  curl_mime* mime = curl_mime_init(curl);
  auto field = [&](const char* name, const std::string& value) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, name);
    // curl_mime_data copies the bytes, so temporaries such as the text of requestId may be gone
    // before the form is sent. The explicit size lets a value contain zero bytes.
    curl_mime_data(part, value.data(), value.size());
  };
  field("id", room);
  field("requestId", std::to_string(requestId));
  field("punchlineId", "5");
  field("hash", hash);
  curl_mimepart* file = curl_mime_addpart(mime);
  curl_mime_name(file, "file");
  curl_mime_data(file, reinterpret_cast<const char*>(compressed.data()), compressed.size());
  // Having a file name is what marks the part as an uploaded file and not a plain form field.
  curl_mime_filename(file, room.c_str());
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  // Joined without a separator, so url has to end in a slash.
  const std::string target = url + "room/fullupdate";
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Ignore);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  long status = 0;
  // The status is read only after a completed transfer. Otherwise it stays 0, which cannot be
  // mistaken for a 200.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The request uses the header list and the form while it runs, so both are freed only after it.
  curl_slist_free_all(headers);
  curl_mime_free(mime);
  curl_easy_cleanup(curl);
  return status;
}

// Lets one client act as several accounts by keeping the token of each user and swapping it in.
// The helpers wrap a call with the checks that belong to a success, a refusal, or a refusal for an
// unknown token.
class EndpointsLiveTest : public OnlineTest {
 protected:
  static constexpr const char* s_unauthorized = "HTTP/1.1 401 Unauthorized";

  // Changes the token and nothing else: the user name and password in the shared data stay as the
  // last sign-in left them. A user who was not signed up makes at() throw.
  void As(const std::string& user) { data().token = m_tokens.at(user); }
  void Signup(const std::string& user) {
    Register(user);
    m_tokens[user] = data().token;
  }

  // The request succeeds; its decoded response.
  ServerResponse Ok(const std::string& type, std::vector<std::string> values = {}) {
    const Outcome outcome = Call(type, std::move(values));
    EXPECT_EQ(outcome.error, "") << type;
    EXPECT_EQ(outcome.calls, 1) << type;
    EXPECT_TRUE(outcome.response.HasValue()) << type;
    return outcome.response;
  }
  // The request fails with this error and no response.
  void Fails(const std::string& type, std::vector<std::string> values, const std::string& error) {
    const Outcome outcome = Call(type, std::move(values));
    EXPECT_EQ(outcome.error, error) << type;
    EXPECT_FALSE(outcome.response.HasValue()) << type;
  }
  // The request of an endpoint behind authentication, with a token the server never issued.
  void FailsForged(const std::string& type, std::vector<std::string> values = {}) {
    // The forged token has the 64 characters of an issued one. The real token is put back
    // afterwards, so the steps that follow still act as the same user.
    const std::string kept = data().token;
    data().token = std::string(64, 'f');
    Fails(type, std::move(values), s_unauthorized);
    data().token = kept;
  }

  std::map<std::string, std::string> m_tokens;
};

// One long test, because the steps build on each other's state on the server: accounts are needed
// for a friendship, the friendship comes before an invitation, the accepted invitation makes the
// room, and the room receives the moves and the save. Moving a step changes what the later ones
// find. Many endpoints are asked once for an answer and then for a refusal.
TEST_F(EndpointsLiveTest, EveryEndpointAnswersAndRefusesAsDescribed) {
  // Accounts.
  Signup("alice");
  EXPECT_TRUE(data().connected);
  EXPECT_EQ(data().username, "alice");
  EXPECT_EQ(data().password, "password1");
  EXPECT_EQ(m_tokens["alice"].size(), 64u);
  Fails("Create", {"alice", "other@example.org", "password1"}, "Username already taken");
  Signup("bob");
  EXPECT_EQ(Ok("Authenticate", {"alice", "password1"}).Text().size(), 64u);
  // The data held bob's token until this sign-in. The kept copy is refreshed so that a later
  // switch to alice uses the token just issued.
  m_tokens["alice"] = data().token;
  Fails("Authenticate", {"alice", "nope-nope"}, "Wrong login or password");
  // A refused sign-in still leaves the new password in the shared data, since it is stored when
  // the request is built.
  EXPECT_EQ(data().password, "nope-nope");
  EXPECT_EQ(*Ok("UsernameExists", {"alice"}).Get<bool>(), true);
  EXPECT_EQ(*Ok("UsernameExists", {"nobody"}).Get<bool>(), false);
  // A lone ff byte is not valid UTF-8, which makes it a simple way to have a text refused.
  Fails("UsernameExists", {"\xff"}, "Invalid text");
  EXPECT_EQ(*Ok("EmailExists", {"bob@example.org"}).Get<bool>(), true);
  Fails("EmailExists", {"\xfe"}, "Invalid text");

  // Friends.
  As("alice");
  EXPECT_EQ(*Ok("SearchFriend", {"bob"}).Get<bool>(), true);
  // The path is also open without a token: a token it does not know is not a refusal there.
  Fails("SearchFriend", {"\xff"}, "Invalid text");
  EXPECT_EQ(Ok("AddFriend", {"bob"}).Text(), "");
  Fails("AddFriend", {"alice"}, "You cannot add yourself");
  As("bob");
  EXPECT_EQ(*Ok("HasFriendshipRequests").Get<bool>(), true);
  FailsForged("HasFriendshipRequests");
  const auto waiting = Ok("GetWaitingFriends");
  ASSERT_NE(waiting.Get<WaitingFriends>(), nullptr);
  ASSERT_EQ(waiting.Get<WaitingFriends>()->friends.size(), 1u);
  EXPECT_EQ(waiting.Get<WaitingFriends>()->friends[0].username, "alice");
  FailsForged("GetWaitingFriends");
  const auto notification = Ok("ListenForNotifications", {"en"});
  ASSERT_NE(notification.Map(), nullptr);
  EXPECT_EQ(notification.Map()->at("type"), "friend_request");
  FailsForged("ListenForNotifications", {"en"});
  Ok("ConfirmFriendship", {"alice"});
  // The first confirmation used up the request, so the same call now finds none.
  Fails("ConfirmFriendship", {"alice"}, "Friend request not found");
  As("alice");
  const auto confirmed = Ok("GetConfirmedFriends");
  ASSERT_NE(confirmed.Get<ConfirmedFriends>(), nullptr);
  EXPECT_EQ(confirmed.Get<ConfirmedFriends>()->friends, std::vector<std::string>{"bob"});
  FailsForged("GetConfirmedFriends");
  const auto friends = Ok("GetFriends");
  ASSERT_NE(friends.Get<Friends>(), nullptr);
  ASSERT_EQ(friends.Get<Friends>()->friends.size(), 1u);
  EXPECT_TRUE(friends.Get<Friends>()->friends[0].confirmed);
  FailsForged("GetFriends");

  // Invitations and the room they make.
  const std::string invitation = Ok("InviteFriend", {"bob", "Mara", "0", "Demo/Night"}).Text();
  EXPECT_FALSE(invitation.empty());
  Fails("InviteFriend", {"bob", "Mara", "7", "Demo/Night"}, "Invalid player number");
  // While the invitation is open the answer is the text "null". After bob accepts it, the same
  // call returns the id of the room.
  EXPECT_EQ(Ok("CheckInvitation", {invitation}).Text(), "null");
  Fails("CheckInvitation", {"0123abcd"}, "Invitation not found");
  As("bob");
  EXPECT_EQ(*Ok("HasInvitations").Get<bool>(), true);
  FailsForged("HasInvitations");
  const auto invitations = Ok("GetInvitations");
  ASSERT_NE(invitations.Get<Invitations>(), nullptr);
  ASSERT_EQ(invitations.Get<Invitations>()->invitations.size(), 1u);
  EXPECT_EQ(invitations.Get<Invitations>()->invitations[0].id, invitation);
  EXPECT_EQ(invitations.Get<Invitations>()->invitations[0].avatarName, "Mara");
  FailsForged("GetInvitations");
  const std::string room = Ok("AcceptInvitation", {invitation, "Jon", "Demo/Night"}).Text();
  EXPECT_FALSE(room.empty());
  // Accepting also stores the room in the shared data, besides returning it to the caller.
  EXPECT_EQ(data().room, room);
  // An invitation can be accepted once. The one who sent it can still look it up afterwards, as
  // alice does next.
  Fails("AcceptInvitation", {invitation, "Jon"}, "Invitation not found");
  As("alice");
  EXPECT_EQ(Ok("CheckInvitation", {invitation}).Text(), room);
  EXPECT_EQ(*Ok("GetRoomsNumber").Get<int32_t>(), 1);
  FailsForged("GetRoomsNumber");
  const auto rooms = Ok("GetRooms");
  ASSERT_NE(rooms.Get<Rooms>(), nullptr);
  ASSERT_EQ(rooms.Get<Rooms>()->rooms.size(), 1u);
  EXPECT_EQ(rooms.Get<Rooms>()->rooms[0].partnerUsername, "bob");
  FailsForged("GetRooms");
  const auto roomData = Ok("GetRoomData", {room});
  ASSERT_NE(roomData.Get<RoomData>(), nullptr);
  EXPECT_EQ(roomData.Get<RoomData>()->gameFile, "Demo/Night");
  EXPECT_EQ(roomData.Get<RoomData>()->user1AvatarName, "Mara");
  EXPECT_EQ(roomData.Get<RoomData>()->user2AvatarName, "Jon");
  Fails("GetRoomData", {"0123abcd"}, "Room not found");
  // The room exists but has no save yet, so the hash is "null". An unknown room is an error
  // instead.
  EXPECT_EQ(Ok("GetSaveHash", {room}).Text(), "null");
  Fails("GetSaveHash", {"0123abcd"}, "Room not found");

  // Moves: one without a save, then a full update with one.
  data().request = 1;
  const auto moved = Ok("UpdateRoom", {room, "1", "3"});
  ASSERT_NE(moved.Map(), nullptr);
  EXPECT_EQ(moved.Map()->at("updated"), "true");
  // The reply moves the counter from 1 to 2, and the full update below is sent with that 2.
  EXPECT_EQ(data().request, 2);
  Fails("UpdateRoom", {"0123abcd", "1", "3"}, "Room not found");
  const std::string save = "the whole game state";
  const std::span<const uint8_t> saveBytes(reinterpret_cast<const uint8_t*>(save.data()), save.size());
  const auto compressed = Deflate::Compress(saveBytes);
  // The hash is taken over the uncompressed bytes, although the compressed ones are sent. An
  // assertion, because the steps below need the save to be there.
  ASSERT_EQ(FullUpdate(server().url(), data().token, room, 2, compressed, Digest::Sha1Hex(saveBytes)), 200);
  const auto bytes = Ok("GetSave", {room});
  ASSERT_NE(bytes.Get<std::vector<uint8_t>>(), nullptr);
  // The save comes back still compressed, byte for byte as it was uploaded.
  EXPECT_EQ(*bytes.Get<std::vector<uint8_t>>(), compressed);
  Fails("GetSave", {"0123abcd"}, "Room not found");
  As("bob");
  const auto updated = Ok("HasNewMessages");
  ASSERT_NE(updated.Get<UpdatedRooms>(), nullptr);
  ASSERT_EQ(updated.Get<UpdatedRooms>()->rooms.size(), 1u);
  EXPECT_EQ(updated.Get<UpdatedRooms>()->rooms[0].id, room);
  FailsForged("HasNewMessages");
  data().request = 1;
  // The counter was set back to 1 because alice's moves had advanced the one both users share
  // here. From there bob receives both moves: 3 from UpdateRoom and 5 from the punchlineId of the
  // full update, hence "3-5-", and the counter ends at 3.
  const auto poll = Ok("CheckRoomUpdate", {room, "1"});
  ASSERT_NE(poll.Map(), nullptr);
  EXPECT_EQ(poll.Map()->at("updated"), "true");
  EXPECT_EQ(poll.Map()->at("history"), "3-5-");
  EXPECT_EQ(data().request, 3);
  Fails("CheckRoomUpdate", {"0123abcd", "1"}, "Room not found");
  Ok("DeleteRoom", {room});
  Fails("DeleteRoom", {"0123abcd"}, "Room not found");

  // An invitation withdrawn, then the friendship.
  As("alice");
  const std::string second = Ok("InviteFriend", {"bob", "Mara", "1", "Demo/Night"}).Text();
  Ok("DeleteInvitation", {second});
  // The same id again: the invitation was withdrawn a moment ago and is no longer known.
  Fails("DeleteInvitation", {second}, "Invitation not found");
  Ok("DeleteFriend", {"bob"});
  Fails("DeleteFriend", {"bob"}, "Friend not found");

  // The waiting room.
  Signup("carol");
  // Looking for a partner does not enter the waiting room: nobody is there yet, so found is false.
  // Entering is a separate request, and its reply is the id that is checked below.
  const auto find = Ok("FindWaitingRoom", {"Ann", "0", "Demo/Night"});
  ASSERT_NE(find.Map(), nullptr);
  EXPECT_EQ(find.Map()->at("found"), "false");
  Fails("FindWaitingRoom", {"Ann", "0", "../secret"}, "Invalid story file");
  const std::string lobby = Ok("EnterWaitingRoom", {"Ann", "0", "Demo/Night"}).Text();
  EXPECT_FALSE(lobby.empty());
  Fails("EnterWaitingRoom", {"Ann", "9", "Demo/Night"}, "Invalid player number");
  // The answer is "null" while no partner has come, in the same way as for an open invitation.
  EXPECT_EQ(Ok("CheckWaitingRoom", {lobby}).Text(), "null");
  Fails("CheckWaitingRoom", {"0123abcd"}, "Waiting room not found");
  Ok("ExitWaitingRoom");
  FailsForged("ExitWaitingRoom");

  // Services and the account.
  EXPECT_NE(Ok("GetNews", {"en"}).Get<News>(), nullptr);
  Fails("GetNews", {"\xff"}, "Invalid text");
  Ok("AssociateDevice", {"device-0123"});
  Fails("AssociateDevice", {""}, "Invalid device id");
  Ok("DissociateDevice", {"device-0123"});
  FailsForged("DissociateDevice", {"device-0123"});
  const auto info = Ok("GetInfo");
  ASSERT_NE(info.Get<AccountInfo>(), nullptr);
  EXPECT_EQ(info.Get<AccountInfo>()->username, "carol");
  EXPECT_EQ(info.Get<AccountInfo>()->email, "carol@example.org");
  FailsForged("GetInfo");
  Ok("ChangeEmail", {"carol2@example.org"});
  Fails("ChangeEmail", {"not-an-address"}, "Invalid email");
  Ok("ChangePassword", {"password1", "password2"});
  // The old password is offered again, and the change above has just made it wrong.
  Fails("ChangePassword", {"password1", "password3"}, "Wrong password");
  Ok("ResetPassword", {"carol2@example.org", "en"});
  // Same address, but another secret: the request reaches the same server and is refused for its
  // signature alone.
  network().UseServer({"", server().url(), "not-the-secret"});
  Fails("ResetPassword", {"carol2@example.org", "en"}, "Invalid signature");
  // Goes back to the first server of the list, so that the remaining calls are made with the right
  // secret.
  network().SwitchServer(0);
  Ok("DeleteAccount");
  // The token went with the account, so the second deletion is refused as unauthorized and not as
  // a missing account.
  Fails("DeleteAccount", {}, s_unauthorized);
  EXPECT_EQ(Ok("CheckStatus").Text(), "");
  // Has to come last, since nothing can be answered after it. The caller must still be called
  // once, with an error.
  server().Kill();
  const Outcome down = Call("CheckStatus");
  EXPECT_EQ(down.calls, 1);
  EXPECT_NE(down.error, "");
}

}  // namespace
}  // namespace Quillmark::Testing
