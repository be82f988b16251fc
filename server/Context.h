#pragma once
// What every endpoint handler shares: services, the caller, and the checks of incoming values.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Config.h"
#include "Database.h"
#include "Form.h"
#include "Http.h"
#include "Hub.h"
#include "LimitLog.h"
#include "Mailer.h"
#include "RateLimiter.h"
#include "WatchedDatabase.h"

namespace Quillmark::Server {

struct Context {
  const Config& config;
  WatchedDatabase db;  // the handlers' database, its writes watched for `status`
  Publisher& publisher;
  Mailer& mailer;
  RateLimiter signInPerAddress;
  RateLimiter signInPerAccount;
  RateLimiter signInPerDevice;
  RateLimiter resetConfirmPerAddress;
  RateLimiter resetConfirmPerCode;
  RateLimiter registerPerAddress;
  RateLimiter existsPerAddress;
  RateLimiter bugsPerAddress;
  std::string dummyPasswordHash;  // verified against for unknown logins, so they take as long
  LimitLog lockouts;              // the accounts whose sign-ins are turned away

  Context(const Config& c, Database& d, Publisher& p, Mailer& m);
};

struct User {
  std::string id;
  std::string username;
  std::string email;
  std::string tokenHash;  // of the token this request came with
};

// One request being handled: its values and, for endpoints that need it, the signed-in user.
struct Call {
  const Request& request;
  const Form& form;
  std::optional<User> user;

  // The field's value, or the empty string when absent.
  std::string Field(const std::string& name) const { return form.Get(name).value_or(std::string{}); }
};

using Handler = Reply (*)(Context&, const Call&);

enum class Auth {
  None,
  Token,        // a bearer token is needed; an expired one gets the error that makes the client sign in again
  TokenStatus,  // the same, but every refusal is an HTTP status: for the full update, whose client
                // reads any 2xx body as the update's outcome
};

struct Route {
  const char* method;
  const char* path;
  Auth auth;
  Handler handler;
};

std::vector<Route> AccountRoutes();
std::vector<Route> SocialRoutes();
std::vector<Route> LobbyRoutes();
std::vector<Route> RoomRoutes();
std::vector<Route> ServiceRoutes();

std::int64_t NowSeconds();
std::int64_t NowMicros();
std::string NewId();  // 32 hex digits: inside the client's flat-map character set

bool ValidUsername(const std::string& s);
bool ValidEmail(const std::string& s);
bool ValidPassword(const std::string& s);
bool ValidAvatarName(const std::string& s);
bool ValidGameFile(const std::string& s);
bool ValidId(const std::string& s);
std::optional<int> ParsePlayerNumber(const std::string& s);
std::optional<std::int64_t> ParseInt(const std::string& s);
std::string Lower(const std::string& s);

// Queues a notification for `userId` about `subject` (a user name), inside the caller's transaction;
// the caller publishes "user:" + userId after the commit.
void Notify(Session& s, const std::string& userId, const std::string& type, const std::string& subject,
            const std::string& roomId = {});
// The user's id by user name or e-mail (case-insensitive), or nothing.
std::optional<std::string> FindUser(Session& s, const std::string& usernameOrEmail);
// The room's topic, woken on every change of the room.
inline std::string RoomTopic(const std::string& id) { return "room:" + id; }
inline std::string UserTopic(const std::string& id) { return "user:" + id; }

struct Seat {
  std::string userId;
  std::string username;
  std::string avatarName;
};

// A new room for two seats (player numbers 0 and 1), counter 1, a fresh seed; returns its id.
std::string CreateRoom(Session& s, const std::string& gameFile, const Seat& player0, const Seat& player1);

// Marks the user's seat in the room as left and tells the partner; removes the room once both have
// left. Adds the topics to publish after the commit. False when the user has no seat there.
bool LeaveRoom(Session& s, const std::string& roomId, const std::string& userId, const std::string& username,
               std::vector<std::string>& topics);

}  // namespace Quillmark::Server
