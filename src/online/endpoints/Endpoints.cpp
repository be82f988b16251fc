/*
 * Implements the endpoints that leave something behind in the shared NetworkData, and builds the
 * set of all endpoints. Sign-in and registration keep the credentials while the payload is
 * generated, then pass the reply to TakeToken; a renewal only does the second part. The room
 * endpoints store the room or the request id taken from the reply. Values are decoded before they
 * are assigned, so a decode that throws leaves the stored value as it was.
 */
#include "online/endpoints/Endpoints.h"

#include "online/network/NetworkData.h"

namespace Quillmark::Network {

namespace {

// The login and password are kept before the request is sent, so a failed sign-in keeps them too.
void KeepLogin(const std::vector<std::string>& values, size_t passwordIndex) {
  // The password index is the highest one read, so this test covers values[0] as well: for index
  // 2, a list of two values stores nothing.
  if (values.size() <= passwordIndex) return;
  NetworkData& data = NetworkData::instance();
  data.username = values[0];
  data.password = values[passwordIndex];
}

// The token, and the refresh credential beside it (a server that gives none leaves it empty: the
// sign-in then renews by password only). A reply to a password carries the device key too, which
// a renewal's reply leaves as it was.
std::string TakeToken(std::string token, const FlatMap& reply) {
  const auto refresh = reply.find("refresh");
  NetworkData& data = NetworkData::instance();
  data.token = token;
  // Assigned in both cases, so a refresh credential of an earlier sign-in cannot stay beside the
  // new token.
  data.refresh = refresh != reply.end() ? refresh->second : std::string();
  if (const auto key = reply.find("deviceKey"); key != reply.end()) data.deviceKey = key->second;
  data.connected = true;
  return token;
}

}  // namespace

ServerResponse Query_AcceptInvitation::HandleResponse(const std::string& res) {
  std::string room = FlatMember(res, member());
  NetworkData::instance().room = room;
  return room;
}

// Index 1 follows the row's parameters, login then password.
void Query_Authenticate::OnPayloadGeneration(const std::vector<std::string>& values) { KeepLogin(values, 1); }

// The key comes from NetworkData and not from the caller's values; without one the field is left
// out, not sent blank.
void Query_Authenticate::AddFields(Form& form) const {
  const std::string& key = NetworkData::instance().deviceKey;
  if (!key.empty()) form.emplace_back("deviceKey", key);
}

// Both arguments are decoded before TakeToken starts, so NetworkData never holds half of a reply
// that failed to decode.
ServerResponse Query_Authenticate::HandleResponse(const std::string& res) {
  return TakeToken(FlatMember(res, member()), FromJsonToDictionary(res));
}

// A reply without requestId is accepted and keeps the stored request; Query_UpdateRoom treats the
// same case as an error.
ServerResponse Query_CheckRoomUpdate::HandleResponse(const std::string& res) {
  FlatMap map = FromJsonToDictionary(res);
  if (const auto found = map.find("requestId"); found != map.end())
    NetworkData::instance().request = ParseInt("requestId", found->second);
  return map;
}

// Index 2 skips the email, which is not kept; the username becomes the login.
void Query_Create::OnPayloadGeneration(const std::vector<std::string>& values) { KeepLogin(values, 2); }

ServerResponse Query_Create::HandleResponse(const std::string& res) {
  return TakeToken(FlatMember(res, member()), FromJsonToDictionary(res));
}

// No payload hook here, so the kept username and password survive a renewal.
ServerResponse Query_RenewSignIn::HandleResponse(const std::string& res) {
  return TakeToken(FlatMember(res, member()), FromJsonToDictionary(res));
}

ServerResponse Query_UpdateRoom::HandleResponse(const std::string& res) {
  FlatMap map = FromJsonToDictionary(res);
  const auto found = map.find("requestId");
  if (found == map.end()) throw DecodeError("the reply has no member \"requestId\"");
  NetworkData::instance().request = ParseInt("requestId", found->second);
  return map;
}

namespace {

// The comma fold appends in the order of the type list; each type needs a default constructor.
template <class... Q>
std::vector<std::unique_ptr<Query>> Make() {
  std::vector<std::unique_ptr<Query>> queries;
  queries.reserve(sizeof...(Q));
  (queries.push_back(std::make_unique<Q>()), ...);
  return queries;
}

}  // namespace

// The list is written by hand: a new class in Endpoints.h is not created until it is named here.
std::vector<std::unique_ptr<Query>> MakeEndpoints() {
  return Make<Query_AcceptInvitation, Query_AddFriend, Query_AssociateDevice, Query_Authenticate, Query_ChangeEmail,
              Query_ChangePassword, Query_CheckInvitation, Query_CheckRoomUpdate, Query_CheckStatus,
              Query_CheckWaitingRoom, Query_ConfirmFriendship, Query_Create, Query_DeleteAccount, Query_DeleteFriend,
              Query_DeleteInvitation, Query_DeleteRoom, Query_FinishRoom, Query_DissociateDevice, Query_EmailExists,
              Query_EnterWaitingRoom, Query_ExitWaitingRoom, Query_FindWaitingRoom, Query_GetConfirmedFriends,
              Query_GetFriends, Query_GetInfo, Query_GetInvitations, Query_GetNews, Query_GetRoomData, Query_GetRooms,
              Query_GetRoomsNumber, Query_GetSave, Query_GetSaveHash, Query_GetWaitingFriends,
              Query_HasFriendshipRequests, Query_HasInvitations, Query_HasNewMessages, Query_InviteFriend,
              Query_ListenForNotifications, Query_RenewSignIn, Query_ResetPassword, Query_SearchFriend, Query_SignOut,
              Query_SignOutEverywhere, Query_UpdateRoom, Query_UsernameExists>();
}

}  // namespace Quillmark::Network
