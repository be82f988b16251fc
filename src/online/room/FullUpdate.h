#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark {

// The upload of a whole game state to the room ("room/fullupdate", a multipart form with the bearer
// token), made with a client of its own and waited for on the calling thread: it runs on the save
// thread, never on the main thread. Everything it needs is copied in, so it touches no game state.
class FullUpdate {
 public:
  static constexpr int s_attempts = 5;
  static constexpr long s_timeLimitSeconds = 30;

  struct Request {
    std::string baseUrl;
    std::string token;
    std::string room;
    int32_t requestId = 0;
    int32_t punchlineId = 0;
    std::string hash;
    std::vector<uint8_t> file;
    // Kept in memory by a sign-in of this run; empty when the token came from the credentials file.
    std::string login;
    std::string password;
    std::string deviceKey;
    // Asks the request layer to renew the sign-in whose token this is (by its refresh credential),
    // waiting for it; the new token, or nothing. Preferred to the password when set.
    std::function<std::optional<std::string>(const std::string& expired)> renew;
  };

  // One HTTP exchange: status 0 when it failed without a reply (then `transportError` says why).
  struct Reply {
    long status = 0;
    std::string reason;
    std::string body;
    std::string transportError;
    bool success() const { return status >= 200 && status < 300; }
  };

  struct Outcome {
    // Empty when the server answered the update (accepted or refused); else the reason phrase of the
    // last reply ("HTTP/1.1 500 Internal Server Error"), or "An error has occured" without a reply.
    std::string error;
    bool updated = false;
    // The room's counter after this update, or its current one when the update was refused.
    int32_t requestId = 0;
    // Refused: the partner's moves since the counter that was sent.
    std::vector<int32_t> partnerMoves;
    // Set when the sign-in was renewed on the way (a 401): the token later requests must carry.
    std::optional<std::string> newToken;
    // A 401 that no sign-in could cure: the player must sign in again.
    bool signInRequired = false;
    // No reply, or a server failure, at every attempt: not a refusal, the move may go through once
    // the server answers again.
    bool unanswered = false;
  };

  using Sleep = std::function<void(double seconds)>;
  using Send = std::function<Reply(const Request&)>;

  // Up to s_attempts attempts, waiting 0.5 s before the second and doubling after; only a failure
  // without a reply or a 5xx status is tried again. A 401 renews the sign-in once (through `renew`,
  // else with the login and password kept in memory) and repeats the attempt.
  static Outcome Run(Request request, const Sleep& sleep, const Send& send = Attempt);

  // One attempt over HTTP, with a time limit of s_timeLimitSeconds.
  static Reply Attempt(const Request& request);
  // Reads the reply record {requestId, lastestPunchlineIds, updated}; throws std::runtime_error.
  static void ReadBody(const std::string& body, Outcome& outcome);
  // "auth/signin" with the login, password and device key; the new token, or nothing.
  static std::optional<std::string> SignIn(const std::string& baseUrl, const std::string& login,
                                           const std::string& password, const std::string& deviceKey);
};

}  // namespace Quillmark
