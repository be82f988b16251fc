/*
 * Describes each endpoint as a constant row handed to Endpoint, or to RecordEndpoint when the
 * reply is a typed record, so a default-constructed object is complete. The getters answer from
 * that row, and its reply kind says what the decoder returns. Fields left out of a row take the
 * EndpointRow defaults: no authentication, no parameters, a timeout of 5, no secret and an empty
 * reply. The classes that override HandleResponse or the payload hooks write to NetworkData; the
 * others leave any result to their caller. MakeEndpoints hands over ownership of the whole set.
 */
#pragma once

#include <memory>
#include <vector>

#include "online/endpoints/Endpoint.h"

// The game server's endpoints, one class per endpoint, named "Query_" and the endpoint name that
// callers pass to AsyncNetwork::MakeRequest. Each class is its row: method, path, authentication,
// parameters, time limit, signature and reply; only the ones with side effects on NetworkData
// have code of their own (Endpoints.cpp).
namespace Quillmark::Network {

// Its own HandleResponse replaces the base decoding but still reads the member named in the row,
// so changing .member changes both the returned text and the room kept in NetworkData.
class Query_AcceptInvitation final : public Endpoint {
 public:
  // The designators must keep the field order of EndpointRow or the row does not compile. Name,
  // method, path and member are kept as string views, so they must be literals or other text that
  // outlives the endpoint; the parameter names are held as strings.
  Query_AcceptInvitation()
      : Endpoint({.name = "Query_AcceptInvitation",
                  .method = "POST",
                  .path = "invitation/accept",
                  .auth = true,
                  .parameters = {"id", "avatarName"},
                  .reply = Reply::FlatText,
                  .member = "room"}) {}
  // Declaring this override hides any other HandleResponse overloads of Query; the using line
  // makes them visible again. The same pair appears in each class below that overrides it.
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
};

// No reply kind is given, so the result is the empty text and the body is not read; the caller
// learns only that the request succeeded.
class Query_AddFriend final : public Endpoint {
 public:
  Query_AddFriend()
      : Endpoint({.name = "Query_AddFriend",
                  .method = "POST",
                  .path = "friend/add",
                  .auth = true,
                  .parameters = {"emailOrUsername"}}) {}
};

// The deviceId sent here is a separate field from the deviceKey that Query_Authenticate adds to
// its form.
class Query_AssociateDevice final : public Endpoint {
 public:
  Query_AssociateDevice()
      : Endpoint({.name = "Query_AssociateDevice",
                  .method = "POST",
                  .path = "device/associate",
                  .auth = true,
                  .parameters = {"deviceId"}}) {}
};

// Needs no authentication, because its reply is what supplies the token. The login and password
// are kept while the payload is generated; the token, refresh credential and device key are kept
// when the reply arrives. The timeout of 15 is three times the default.
class Query_Authenticate final : public Endpoint {
 public:
  Query_Authenticate()
      : Endpoint({.name = "Query_Authenticate",
                  .method = "POST",
                  .path = "auth/signin",
                  .parameters = {"login", "password"},
                  .timeout = 15,
                  .reply = Reply::FlatText,
                  .member = "token"}) {}
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
  // KeepLogin reads index 0 as the login and index 1 as the password, so reordering .parameters
  // means changing the index passed there too.
  void OnPayloadGeneration(const std::vector<std::string>& values) override;
  // The device key of NetworkData, when the device has one.
  void AddFields(Form& form) const override;
};

// No hook writes NetworkData here, so a login kept there at sign-in is not changed by this class.
class Query_ChangeEmail final : public Endpoint {
 public:
  Query_ChangeEmail()
      : Endpoint({.name = "Query_ChangeEmail",
                  .method = "POST",
                  .path = "account/email/update",
                  .auth = true,
                  .parameters = {"email"}}) {}
};

// Sends two passwords under the names "password" and "new". Updating the password kept in
// NetworkData is left to the caller.
class Query_ChangePassword final : public Endpoint {
 public:
  Query_ChangePassword()
      : Endpoint({.name = "Query_ChangePassword",
                  .method = "POST",
                  .path = "account/password/update",
                  .auth = true,
                  .parameters = {"password", "new"}}) {}
};

// Returns the room as text but does not store it, unlike Query_AcceptInvitation. The timeout of 30
// is six times the default.
class Query_CheckInvitation final : public Endpoint {
 public:
  Query_CheckInvitation()
      : Endpoint({.name = "Query_CheckInvitation",
                  .method = "GET",
                  .path = "invitation/reply",
                  .auth = true,
                  .parameters = {"id"},
                  .timeout = 30,
                  .reply = Reply::FlatText,
                  .member = "room"}) {}
};

// Shares the path room/update with Query_UpdateRoom; the HTTP method tells the two apart, GET here
// and POST there.
class Query_CheckRoomUpdate final : public Endpoint {
 public:
  Query_CheckRoomUpdate()
      : Endpoint({.name = "Query_CheckRoomUpdate",
                  .method = "GET",
                  .path = "room/update",
                  .auth = true,
                  .parameters = {"id", "requestId"},
                  .timeout = 30,
                  .reply = Reply::WholeMap}) {}
  // Returns the whole map, and also keeps its requestId as the current request when the reply has
  // one.
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
};

// Asks for no authentication, so it can run before any sign-in; with an empty reply, only success
// or failure carries meaning.
class Query_CheckStatus final : public Endpoint {
 public:
  Query_CheckStatus() : Endpoint({.name = "Query_CheckStatus", .method = "GET", .path = "status", .timeout = 10}) {}
};

// Takes an id and answers with a room, like Query_CheckInvitation, and likewise leaves storing
// that room to the caller.
class Query_CheckWaitingRoom final : public Endpoint {
 public:
  Query_CheckWaitingRoom()
      : Endpoint({.name = "Query_CheckWaitingRoom",
                  .method = "GET",
                  .path = "lobby/check",
                  .auth = true,
                  .parameters = {"id"},
                  .timeout = 30,
                  .reply = Reply::FlatText,
                  .member = "room"}) {}
};

// Takes a username only, where Query_AddFriend accepts an email or a username.
class Query_ConfirmFriendship final : public Endpoint {
 public:
  Query_ConfirmFriendship()
      : Endpoint({.name = "Query_ConfirmFriendship",
                  .method = "POST",
                  .path = "friend/confirm",
                  .auth = true,
                  .parameters = {"username"}}) {}
};

// The reply carries a token, so registering also signs the device in, with no separate
// Query_Authenticate. The row sets the secret flag, which the sign-in row does not.
class Query_Create final : public Endpoint {
 public:
  Query_Create()
      : Endpoint({.name = "Query_Create",
                  .method = "POST",
                  .path = "auth/register",
                  .parameters = {"username", "email", "password"},
                  .timeout = 15,
                  .secret = true,
                  .reply = Reply::FlatText,
                  .member = "token"}) {}
  // Ends in the same TakeToken as a sign-in, so NetworkData is marked connected afterwards.
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
  // The password is the third value here, index 2, because the email stands between it and the
  // username.
  void OnPayloadGeneration(const std::vector<std::string>& values) override;
};

// Sends no parameters, so the authentication alone tells the server which account is meant. The
// sign-in kept in NetworkData is not cleared here.
class Query_DeleteAccount final : public Endpoint {
 public:
  Query_DeleteAccount()
      : Endpoint({.name = "Query_DeleteAccount", .method = "POST", .path = "account/delete", .auth = true}) {}
};

class Query_DeleteFriend final : public Endpoint {
 public:
  Query_DeleteFriend()
      : Endpoint({.name = "Query_DeleteFriend",
                  .method = "POST",
                  .path = "friend/remove",
                  .auth = true,
                  .parameters = {"username"}}) {}
};

// Identifies the invitation by id alone, and answers with the empty text.
class Query_DeleteInvitation final : public Endpoint {
 public:
  Query_DeleteInvitation()
      : Endpoint({.name = "Query_DeleteInvitation",
                  .method = "POST",
                  .path = "invitation/delete",
                  .auth = true,
                  .parameters = {"id"}}) {}
};

// The path is room/leave, and the room kept in NetworkData is not reset by this class.
class Query_DeleteRoom final : public Endpoint {
 public:
  Query_DeleteRoom()
      : Endpoint(
            {.name = "Query_DeleteRoom", .method = "POST", .path = "room/leave", .auth = true, .parameters = {"id"}}) {}
};

// The story of the room reached its end on this device; a server that does not know the request
// answers 404, which changes nothing for the game.
class Query_FinishRoom final : public Endpoint {
 public:
  Query_FinishRoom()
      : Endpoint(
            {.name = "Query_FinishRoom", .method = "POST", .path = "room/finish", .auth = true, .parameters = {"id"}}) {
  }
};

class Query_DissociateDevice final : public Endpoint {
 public:
  Query_DissociateDevice()
      : Endpoint({.name = "Query_DissociateDevice",
                  .method = "POST",
                  .path = "device/dissociate",
                  .auth = true,
                  .parameters = {"deviceId"}}) {}
};

// Has the same method, path, parameter and reply as Query_UsernameExists; only the name used to
// ask for it differs. Without authentication, it can be asked before an account exists.
class Query_EmailExists final : public Endpoint {
 public:
  Query_EmailExists()
      : Endpoint({.name = "Query_EmailExists",
                  .method = "GET",
                  .path = "account/exists",
                  .parameters = {"emailOrUsername"},
                  .reply = Reply::FlatBool,
                  .member = "result"}) {}
};

// The returned id is not stored anywhere by this class, so a caller that needs it later must keep
// it.
class Query_EnterWaitingRoom final : public Endpoint {
 public:
  Query_EnterWaitingRoom()
      : Endpoint({.name = "Query_EnterWaitingRoom",
                  .method = "POST",
                  .path = "lobby/enter",
                  .auth = true,
                  .parameters = {"avatarName", "avatarNumber", "gameFile"},
                  .reply = Reply::FlatText,
                  .member = "id"}) {}
};

// Unlike Query_CheckWaitingRoom it sends no id; the server has only the authentication to go by.
class Query_ExitWaitingRoom final : public Endpoint {
 public:
  Query_ExitWaitingRoom()
      : Endpoint({.name = "Query_ExitWaitingRoom", .method = "POST", .path = "lobby/exit", .auth = true}) {}
};

// Sends the same three parameters as Query_EnterWaitingRoom but answers with the whole map, from
// which the caller picks the members.
class Query_FindWaitingRoom final : public Endpoint {
 public:
  Query_FindWaitingRoom()
      : Endpoint({.name = "Query_FindWaitingRoom",
                  .method = "POST",
                  .path = "lobby/find",
                  .auth = true,
                  .parameters = {"avatarName", "avatarNumber", "gameFile"},
                  .reply = Reply::WholeMap}) {}
};

// The template argument chooses the decoder: RecordEndpoint goes straight to ReadRecord and does
// not consult Reply::Record. A change of record type must therefore be made in the base class and
// in the constructor's initializer.
class Query_GetConfirmedFriends final : public RecordEndpoint<ConfirmedFriends> {
 public:
  Query_GetConfirmedFriends()
      : RecordEndpoint<ConfirmedFriends>({.name = "Query_GetConfirmedFriends",
                                          .method = "GET",
                                          .path = "friends/confirmed",
                                          .auth = true,
                                          .reply = Reply::Record}) {}
};

// Each entry carries the confirmed and invited flags beside the username, so one reply covers
// friends in either state.
class Query_GetFriends final : public RecordEndpoint<Friends> {
 public:
  Query_GetFriends()
      : RecordEndpoint<Friends>(
            {.name = "Query_GetFriends", .method = "GET", .path = "friends", .auth = true, .reply = Reply::Record}) {}
};

// A username or email missing from the reply keeps its default and raises no error.
class Query_GetInfo final : public RecordEndpoint<AccountInfo> {
 public:
  Query_GetInfo()
      : RecordEndpoint<AccountInfo>(
            {.name = "Query_GetInfo", .method = "GET", .path = "account/info", .auth = true, .reply = Reply::Record}) {}
};

class Query_GetInvitations final : public RecordEndpoint<Invitations> {
 public:
  Query_GetInvitations()
      : RecordEndpoint<Invitations>({.name = "Query_GetInvitations",
                                     .method = "GET",
                                     .path = "invitations",
                                     .auth = true,
                                     .reply = Reply::Record}) {}
};

// The one record endpoint that asks for no authentication, so news can be fetched while signed
// out.
class Query_GetNews final : public RecordEndpoint<News> {
 public:
  Query_GetNews()
      : RecordEndpoint<News>({.name = "Query_GetNews",
                              .method = "GET",
                              .path = "get-news",
                              .parameters = {"lang"},
                              .reply = Reply::Record}) {}
};

// Reads a single room by id, from the path room; Query_GetRooms reads the list from rooms.
class Query_GetRoomData final : public RecordEndpoint<RoomData> {
 public:
  Query_GetRoomData()
      : RecordEndpoint<RoomData>({.name = "Query_GetRoomData",
                                  .method = "GET",
                                  .path = "room",
                                  .auth = true,
                                  .parameters = {"id"},
                                  .reply = Reply::Record}) {}
};

class Query_GetRooms final : public RecordEndpoint<Rooms> {
 public:
  Query_GetRooms()
      : RecordEndpoint<Rooms>(
            {.name = "Query_GetRooms", .method = "GET", .path = "rooms", .auth = true, .reply = Reply::Record}) {}
};

// The count must be a decimal 32-bit integer; it is the only row with the FlatInt kind.
class Query_GetRoomsNumber final : public Endpoint {
 public:
  Query_GetRoomsNumber()
      : Endpoint({.name = "Query_GetRoomsNumber",
                  .method = "GET",
                  .path = "rooms/count",
                  .auth = true,
                  .parameters = {""},
                  .reply = Reply::FlatInt,
                  .member = "count"}) {}
};

// The body is returned byte for byte, so it need not be text or JSON. The room is passed as
// "room", not as "id" as in the room endpoints above.
class Query_GetSave final : public Endpoint {
 public:
  Query_GetSave()
      : Endpoint({.name = "Query_GetSave",
                  .method = "GET",
                  .path = "save",
                  .auth = true,
                  .parameters = {"room"},
                  .reply = Reply::RawBytes}) {}
};

// Returns the hash as text; comparing it with a local save is left to the caller.
class Query_GetSaveHash final : public Endpoint {
 public:
  Query_GetSaveHash()
      : Endpoint({.name = "Query_GetSaveHash",
                  .method = "GET",
                  .path = "save/hash",
                  .auth = true,
                  .parameters = {"room"},
                  .reply = Reply::FlatText,
                  .member = "hash"}) {}
};

// Uses its own record type, though its entries are filled from the same members as those of
// Query_GetFriends.
class Query_GetWaitingFriends final : public RecordEndpoint<WaitingFriends> {
 public:
  Query_GetWaitingFriends()
      : RecordEndpoint<WaitingFriends>({.name = "Query_GetWaitingFriends",
                                        .method = "GET",
                                        .path = "friends/unconfirmed",
                                        .auth = true,
                                        .reply = Reply::Record}) {}
};

// The answer is read from "value", while the account/exists endpoints use "result"; a text such as
// "True" counts too, since letter case is ignored.
class Query_HasFriendshipRequests final : public Endpoint {
 public:
  Query_HasFriendshipRequests()
      : Endpoint({.name = "Query_HasFriendshipRequests",
                  .method = "GET",
                  .path = "friends/pending/check",
                  .auth = true,
                  .reply = Reply::FlatBool,
                  .member = "value"}) {}
};

class Query_HasInvitations final : public Endpoint {
 public:
  Query_HasInvitations()
      : Endpoint({.name = "Query_HasInvitations",
                  .method = "GET",
                  .path = "invitations/pending/check",
                  .auth = true,
                  .reply = Reply::FlatBool,
                  .member = "value"}) {}
};

// Answers with a list of room ids and not with true or false; an empty list means that no room was
// reported.
class Query_HasNewMessages final : public RecordEndpoint<UpdatedRooms> {
 public:
  Query_HasNewMessages()
      : RecordEndpoint<UpdatedRooms>({.name = "Query_HasNewMessages",
                                      .method = "GET",
                                      .path = "rooms/updated",
                                      .auth = true,
                                      .reply = Reply::Record}) {}
};

// Takes the avatar and game file parameters of Query_EnterWaitingRoom, with the recipient's
// username in front.
class Query_InviteFriend final : public Endpoint {
 public:
  Query_InviteFriend()
      : Endpoint({.name = "Query_InviteFriend",
                  .method = "POST",
                  .path = "invitation/send",
                  .auth = true,
                  .parameters = {"recipientUsername", "avatarName", "avatarNumber", "gameFile"},
                  .reply = Reply::FlatText,
                  .member = "id"}) {}
};

// Its timeout of 30 matches the three Check endpoints that wait on a room or an invitation. The
// reply comes back as the whole map, and nothing is stored.
class Query_ListenForNotifications final : public Endpoint {
 public:
  Query_ListenForNotifications()
      : Endpoint({.name = "Query_ListenForNotifications",
                  .method = "GET",
                  .path = "event",
                  .auth = true,
                  .parameters = {"lang"},
                  .timeout = 30,
                  .reply = Reply::WholeMap}) {}
};

// Exchanges the refresh credential of the sign-in for a new token and a new refresh credential.
class Query_RenewSignIn final : public Endpoint {
 public:
  // Does not require authentication: the refresh credential travels as an ordinary parameter and
  // stands in for the token being replaced.
  Query_RenewSignIn()
      : Endpoint({.name = "Query_RenewSignIn",
                  .method = "POST",
                  .path = "auth/refresh",
                  .parameters = {"refresh"},
                  .timeout = 15,
                  .reply = Reply::FlatText,
                  .member = "token"}) {}
  // Overwrites the stored refresh credential along with the token, so the next renewal has to read
  // it from NetworkData again and not reuse an earlier copy.
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
};

// Works without a sign-in and sets the secret flag, as only Query_Create does besides.
class Query_ResetPassword final : public Endpoint {
 public:
  Query_ResetPassword()
      : Endpoint({.name = "Query_ResetPassword",
                  .method = "POST",
                  .path = "account/password/reset",
                  .parameters = {"email", "lang"},
                  .secret = true}) {}
};

// Revokes this device's token and refresh credential on the server.
class Query_SignOut final : public Endpoint {
 public:
  // Has no hook, so the token, refresh credential and connected flag in NetworkData stay until
  // other code clears them.
  Query_SignOut() : Endpoint({.name = "Query_SignOut", .method = "POST", .path = "auth/signout", .auth = true}) {}
};

// Revokes every token and refresh credential of the account, this device's included.
class Query_SignOutEverywhere final : public Endpoint {
 public:
  Query_SignOutEverywhere()
      : Endpoint({.name = "Query_SignOutEverywhere", .method = "POST", .path = "auth/signout/all", .auth = true}) {}
};

// Asks the same question as Query_EmailExists on the same path, but as a signed-in user.
class Query_SearchFriend final : public Endpoint {
 public:
  Query_SearchFriend()
      : Endpoint({.name = "Query_SearchFriend",
                  .method = "GET",
                  .path = "account/exists",
                  .auth = true,
                  .parameters = {"emailOrUsername"},
                  .reply = Reply::FlatBool,
                  .member = "result"}) {}
};

class Query_UpdateRoom final : public Endpoint {
 public:
  Query_UpdateRoom()
      : Endpoint({.name = "Query_UpdateRoom",
                  .method = "POST",
                  .path = "room/update",
                  .auth = true,
                  .parameters = {"id", "requestId", "punchlineId"},
                  .reply = Reply::WholeMap}) {}
  // Here requestId is required: a reply without it throws DecodeError, and the stored request
  // keeps its value.
  ServerResponse HandleResponse(const std::string& res) override;
  using Query::HandleResponse;
};

class Query_UsernameExists final : public Endpoint {
 public:
  Query_UsernameExists()
      : Endpoint({.name = "Query_UsernameExists",
                  .method = "GET",
                  .path = "account/exists",
                  .parameters = {"emailOrUsername"},
                  .reply = Reply::FlatBool,
                  .member = "result"}) {}
};

// One instance of every endpoint class.
std::vector<std::unique_ptr<Query>> MakeEndpoints();

}  // namespace Quillmark::Network
