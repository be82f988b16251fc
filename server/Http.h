#pragma once
// Plain request and reply values: request handling works on these, never on socket types, so every
// endpoint can be tested without a network.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillmark::Server {

struct Request {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // without the query, without a leading "/"
  std::string query;                           // raw text after "?"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;

  // Empty when the header is absent.
  std::string Header(const std::string& lowerName) const;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // The server's own failure text of a status-200 error reply ("Too many attempts"), which the
  // access log shows beside the status, since the status alone would say 200.
  std::string refusal;
};

// A long-poll: the session waits on `topics` until `check` yields a reply or the deadline passes,
// then answers `expire()`. Both callbacks may run on any worker thread, several times.
struct Hold {
  std::string owner;  // the account holding it: each account holds a bounded number at once
  std::vector<std::string> topics;
  std::chrono::milliseconds limit{25000};
  std::function<std::optional<Response>()> check;
  std::function<Response()> expire;
};

// Password work (Argon2id: about half a second and 64 MiB): the handler's cheap checks have passed,
// and `run` hashes on the password threads, which are shared fairly between client addresses and
// never hold up the other requests. What follows the hashing (the database write of a sign-in's
// token, of a new password) is the step `run` returns, which runs on the handler threads: a
// password thread only hashes, and never waits for a commit. When the threads' queue has no room,
// `busy` is the answer instead.
struct Hashing {
  using Then = std::function<Response()>;
  std::function<Then()> run;
  Response busy;

  // The step of a hashing that has its answer already (a wrong password).
  static Then Answer(Response response) {
    return [response = std::move(response)] { return response; };
  }
};

using Reply = std::variant<Response, Hold, Hashing>;

Response JsonReply(const nlohmann::json& body);
// The server's own failures: status 200 with {"error": text}, which is what the client decodes.
Response ErrorReply(const std::string& text);
// A bad or missing token: status 401, which the client treats as a token that is no longer accepted.
Response Unauthorized();
// The database stayed busy through every retry: status 503, which the game reports as a failure
// to try again rather than as a fault of the server.
Response BusyReply();
Response BytesReply(std::string bytes);
Response TextReply(int status, std::string text, std::string contentType = "text/plain; charset=utf-8");

}  // namespace Quillmark::Server
