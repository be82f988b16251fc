#include "Api.h"

#include <chrono>
#include <iostream>

#include "Context.h"
#include "Crypto.h"

namespace Quillmark::Server {

namespace {

// Built on the first call and never changed afterwards, so the Route pointers that FindRoute
// returns stay valid for the life of the process.
const std::vector<Route>& AllRoutes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> all;
    // The order matters if two routes share path and method: FindRoute returns the first.
    for (auto part : {AccountRoutes(), SocialRoutes(), LobbyRoutes(), RoomRoutes(), ServiceRoutes()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return routes;
}

// The bearer token's user; a missing or unknown token is a 401, an expired one the error text that
// makes the client sign in again.
std::variant<User, Response> Authorize(Context& ctx, const Request& request) {
  const std::string header = request.Header("authorization");
  const std::string prefix = "Bearer ";
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return Unauthorized();
  const std::string hash = Sha256Hex(header.substr(prefix.size()));
  const auto rows = ctx.db
                        .Query(
                            "SELECT u.id, u.username, u.email, t.expires FROM tokens t JOIN users u ON u.id = t.user_id"
                            " WHERE t.token_hash = ?",
                            {hash})
                        .rows;
  if (rows.empty()) return Unauthorized();
  if (rows[0].Int(3) <= NowSeconds()) return ErrorReply("Expired Authorization token");
  return User{rows[0].Text(0), rows[0].Text(1), rows[0].Text(2), hash};
}

}  // namespace

Context::Context(const Config& c, Database& d, Publisher& p, Mailer& m)
    : config(c),
      db(d),
      publisher(p),
      mailer(m),
      signInPerAddress(c.signInPerAddress),
      signInPerAccount(c.signInPerAccount),
      signInPerDevice(c.signInPerDevice),
      resetConfirmPerAddress(c.resetConfirmPerAddress),
      // A reset code is used once; a few tries allow for a mistyped password.
      resetConfirmPerCode({5, 3600}),
      registerPerAddress(c.registerPerAddress),
      existsPerAddress(c.existsPerAddress),
      bugsPerAddress(c.bugsPerAddress),
      dummyPasswordHash(HashPassword(RandomHex(16), {c.passwordOps, c.passwordMemBytes})) {}

Api::Api(const Config& config, Database& db, Publisher& publisher, Mailer& mailer)
    : m_context(std::make_unique<Context>(config, db, publisher, mailer)) {}

// Defined here, where Context is a complete type; the header just declares it, and unique_ptr
// cannot delete an incomplete type.
Api::~Api() = default;

namespace {

// The route of the request; `pathKnown` tells a wrong method from an unknown path.
const Route* FindRoute(const Request& request, bool& pathKnown) {
  pathKnown = false;
  for (const Route& r : AllRoutes()) {
    // A known path with another method sets pathKnown and keeps searching, as the same path may be
    // listed again for a different method. Ending with null and pathKnown true is what Handle
    // answers with 405.
    if (request.path != r.path) continue;
    pathKnown = true;
    if (request.method == r.method) return &r;
  }
  return nullptr;
}

}  // namespace

// The answer to a handler that threw: 503 for a conflict that outlasted the retries, else 500. The
// log names the path only, never the query or body. A database message may name a user name, never
// a password or token: those are stored only as hashes.
Response Failed(const std::string& method, const std::string& path, const std::exception& e) {
  const bool busy = dynamic_cast<const TransientError*>(&e) != nullptr;
  std::cerr << "quillmark-server: " << method << " /" << path << (busy ? " busy: " : " failed: ") << e.what() << "\n";
  return busy ? BusyReply() : TextReply(500, R"({"error":"Server error"})", "application/json");
}

Reply Api::Handle(const Request& request) const {
  bool pathKnown;
  const Route* route = FindRoute(request, pathKnown);
  if (!route)
    return pathKnown ? TextReply(405, R"({"error":"Method not allowed"})", "application/json")
                     : TextReply(404, R"({"error":"Not found"})", "application/json");
  try {
    std::string formError;
    auto form = Form::From(request, formError);
    if (!form) {
      if (route->auth == Auth::TokenStatus)
        return TextReply(400, nlohmann::json{{"error", formError}}.dump(), "application/json");
      return ErrorReply(formError);
    }
    Call call{request, *form, std::nullopt};
    if (route->auth != Auth::None) {
      auto who = Authorize(*m_context, request);
      if (auto* response = std::get_if<Response>(&who)) {
        if (route->auth == Auth::TokenStatus && response->status == 200) return Unauthorized();
        return *response;
      }
      call.user = std::get<User>(std::move(who));
    }
    Reply reply = route->handler(*m_context, call);
    if (auto* hold = std::get_if<Hold>(&reply); hold && call.user) hold->owner = call.user->id;
    if (auto* hashing = std::get_if<Hashing>(&reply))
      hashing->run = [run = std::move(hashing->run), method = request.method, path = request.path]() -> Hashing::Then {
        try {
          return [then = run(), method, path] {
            try {
              return then();
            } catch (const std::exception& e) {
              return Failed(method, path, e);
            }
          };
        } catch (const std::exception& e) {
          return Hashing::Answer(Failed(method, path, e));
        }
      };
    return reply;
  } catch (const std::exception& e) {
    return Failed(request.method, request.path, e);
  }
}

// Wall-clock time, since these values are stored and compared again after a restart, as with token
// expiry.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Used for notification times. Do not compare it with values from NowSeconds, which are a million
// times smaller.
std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string NewId() { return RandomHex(16); }

// Changes ASCII letters alone and leaves UTF-8 bytes as they are. Its results serve as lookup
// keys, so a change here would stop stored keys from matching.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// '@' is not accepted, while ValidEmail requires it, so no text passes both checks. FindUser
// compares one key with both columns and benefits from that.
bool ValidUsername(const std::string& s) {
  if (s.size() < 3 || s.size() > 24) return false;
  for (unsigned char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-'))
      return false;
  return true;
}

bool ValidEmail(const std::string& s) {
  if (s.size() < 3 || s.size() > 254) return false;
  auto at = s.find('@');
  // Exactly one '@' with something on both sides: "a@b" passes, "@b", "a@" and "a@b@c" do not.
  if (at == std::string::npos || at == 0 || at + 1 >= s.size() || s.find('@', at + 1) != std::string::npos)
    return false;
  for (unsigned char c : s)
    if (c <= ' ' || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '(' || c == ')' || c == ',' || c == ';' ||
        c == '\\')
      return false;
  return true;
}

// Lengths are in bytes, so three two-byte UTF-8 letters already reach the minimum of 6.
bool ValidPassword(const std::string& s) { return s.size() >= 6 && s.size() <= 128; }

bool ValidGameFile(const std::string& s) {
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "../a".
  if (s.empty() || s.size() > 200 || s.find("..") != std::string::npos || s.front() == '/') return false;
  for (unsigned char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-' || c == '/'))
      return false;
  return true;
}

bool ValidId(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::int64_t> ParseInt(const std::string& s) {
  // Eleven characters are enough for "-2147483648", and whatever passes also fits stoll's 64 bits.
  // "99999999999" gets this far and is refused by the range check below.
  if (s.empty() || s.size() > 11) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  // A lone "-" has no digits, and stoll would throw on it.
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  std::int64_t v = std::stoll(s);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}

std::optional<int> ParsePlayerNumber(const std::string& s) {
  if (s == "0") return 0;
  if (s == "1") return 1;
  return std::nullopt;
}

// Writes through the caller's session, so the notification belongs to the same transaction as the
// change it reports. An empty roomId is stored as NULL.
void Notify(Session& s, const std::string& userId, const std::string& type, const std::string& subject,
            const std::string& roomId) {
  s.Exec("INSERT INTO notifications (id, user_id, type, subject, room_id, created) VALUES (?, ?, ?, ?, ?, ?)",
         {NewId(), userId, type, subject, roomId.empty() ? Value{nullptr} : Value{roomId}, NowMicros()});
}

std::optional<std::string> FindUser(Session& s, const std::string& usernameOrEmail) {
  const std::string key = Lower(usernameOrEmail);
  auto rows = s.Exec("SELECT id FROM users WHERE username_key = ? OR email_key = ?", {key, key}).rows;
  if (rows.empty()) return std::nullopt;
  return rows[0].Text(0);
}

}  // namespace Quillmark::Server
