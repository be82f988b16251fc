// Registration, sign-in, account details, password reset and account deletion.
#include <sstream>

#include "Context.h"
#include "Crypto.h"
#include "FlatReply.h"

namespace Quillmark::Server {

namespace {

constexpr std::int64_t kResetLifetimeSeconds = 3600;
// An expired token keeps answering "Expired Authorization token" (which makes its device sign in
// again) this long after its expiry; only then is it forgotten and answered as unknown.
constexpr std::int64_t kExpiredTokenKeptSeconds = 365LL * 24 * 3600;
// The device keys an account keeps (the most recently used), and how long an unused one is kept.
constexpr std::int64_t kDeviceKeysPerAccount = 20;
constexpr std::int64_t kDeviceKeyKeptSeconds = 365LL * 24 * 3600;
// A refresh credential renews its device's sign-in this long after it was issued or last used.
constexpr std::int64_t kRefreshLifetimeSeconds = 365LL * 24 * 3600;

// The prefix keeps these limiter keys apart from the "login:" keys of unknown logins. SignIn and
// ChangePassword both use it, so password guesses through either count against the same account.
std::string AccountKey(const std::string& userId) { return "user:" + userId; }

PasswordCost Cost(const Context& ctx) { return {ctx.config.passwordOps, ctx.config.passwordMemBytes}; }

// Hashes the secret, ":::" and the values joined without separators, so the order in which a
// handler lists its fields is part of the agreement with the client. The header is lowered first,
// so its hex digits may come in either case.
bool SignatureMatches(const Context& ctx, const Call& call, const std::vector<std::string>& values) {
  std::string text = ctx.config.secret + ":::";
  for (const auto& v : values) text += v;
  return ConstantTimeEquals(Lower(call.request.Header("x-secret")), Sha256Hex(text));
}

// Runs inside the caller's write transaction. It first drops this user's tokens that expired at
// least 365 days ago, then stores only the hash of the new one: the plain token exists nowhere but
// in the returned string, so it must reach the client in this reply.
std::string IssueToken(Session& s, const Context& ctx, const std::string& userId) {
  const std::int64_t now = NowSeconds();
  s.Exec("DELETE FROM tokens WHERE user_id = ? AND expires <= ?", {userId, now - kExpiredTokenKeptSeconds});
  std::string token = RandomHex(32);
  s.Exec("INSERT INTO tokens (token_hash, user_id, expires) VALUES (?, ?, ?)",
         {Sha256Hex(token), userId, now + ctx.config.tokenLifetimeSeconds});
  return token;
}

// What a sign-in gives a device: the bearer token, and the refresh credential that exchanges it for
// a new one once it has expired (`auth/refresh`), so the device need not ask for the password.
struct Grant {
  std::string token;
  std::string refresh;
};

Grant IssueGrant(Session& s, const Context& ctx, const std::string& userId) {
  Grant grant{IssueToken(s, ctx, userId), RandomHex(32)};
  const std::int64_t now = NowSeconds();
  s.Exec("DELETE FROM refresh_tokens WHERE user_id = ? AND expires <= ?", {userId, now});
  s.Exec("INSERT INTO refresh_tokens (refresh_hash, user_id, token_hash, expires) VALUES (?, ?, ?, ?)",
         {Sha256Hex(grant.refresh), userId, Sha256Hex(grant.token), now + kRefreshLifetimeSeconds});
  return grant;
}

// Older games read the member "token" only; "refresh" is for those that renew, "deviceKey" (after a
// password was checked) for those that send it with their next sign-in.
Response GrantReply(const Grant& grant, const std::string& deviceKey = {}) {
  FlatReply reply;
  reply.Text("token", grant.token).Text("refresh", grant.refresh);
  if (!deviceKey.empty()) reply.Text("deviceKey", deviceKey);
  return reply.Build();
}

// A device that signed in is told apart from a stranger's guesses by a key of its own: random, sent
// back with its later sign-ins, stored here as its hash only.
std::string IssueDeviceKey(Session& s, const std::string& userId) {
  const std::int64_t now = NowSeconds();
  std::string key = RandomHex(32);
  s.Exec("INSERT INTO device_keys (key_hash, user_id, created, used) VALUES (?, ?, ?, ?)",
         {Sha256Hex(key), userId, now, now});
  s.Exec(
      "DELETE FROM device_keys WHERE user_id = ? AND (used < ? OR key_hash NOT IN"
      " (SELECT key_hash FROM device_keys WHERE user_id = ? ORDER BY used DESC LIMIT ?))",
      {userId, now - kDeviceKeyKeptSeconds, userId, kDeviceKeysPerAccount});
  return key;
}

const Response& TooManyAttempts() {
  static const Response reply = ErrorReply("Too many attempts");
  return reply;
}

// Stores the account with its password's hash (made on a password thread) and signs it in.
Response CreateAccount(Context& ctx, const std::string& username, const std::string& email, const std::string& hash) {
  Grant grant;
  std::string deviceKey, error;
  try {
    ctx.db.Transact(Access::Write, [&](Session& s) {
      error.clear();
      if (!s.Exec("SELECT 1 FROM users WHERE username_key = ?", {Lower(username)}).rows.empty()) {
        error = "Username already taken";
        return;
      }
      if (!s.Exec("SELECT 1 FROM users WHERE email_key = ?", {Lower(email)}).rows.empty()) {
        error = "Email already used";
        return;
      }
      const std::string id = NewId();
      s.Exec(
          "INSERT INTO users (id, username, username_key, email, email_key, password_hash, created)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)",
          {id, username, Lower(username), email, Lower(email), hash, NowSeconds()});
      grant = IssueGrant(s, ctx, id);
      deviceKey = IssueDeviceKey(s, id);
    });
  } catch (const ConstraintViolation&) {
    return ErrorReply("Username already taken");  // lost a race with the same name or e-mail
  }
  if (!error.empty()) return ErrorReply(error);
  return GrantReply(grant, deviceKey);
}

Reply Register(Context& ctx, const Call& call) {
  const std::string username = call.Field("username"), email = call.Field("email"), password = call.Field("password");
  if (!SignatureMatches(ctx, call, {username, email, password})) return ErrorReply("Invalid signature");
  if (!ctx.registerPerAddress.Allow(call.request.remoteAddress)) return TooManyAttempts();
  if (!ValidUsername(username)) return ErrorReply("Invalid username");
  if (!ValidEmail(email)) return ErrorReply("Invalid email");
  if (!ValidPassword(password)) return ErrorReply("Invalid password");
  return Hashing{[&ctx, username, email, password]() -> Hashing::Then {
                   std::string hash = HashPassword(password, Cost(ctx));
                   return [&ctx, username, email, hash = std::move(hash)] {
                     return CreateAccount(ctx, username, email, hash);
                   };
                 },
                 TooManyAttempts()};
}

struct Account {
  std::string id;
  std::string username;
  std::string passwordHash;
};

// What a sign-in with the right password gives: a token, and the device's key (the one it came
// with, or a new one for a device the account does not know yet).
Response SignedIn(Context& ctx, const std::string& userId, const std::string& knownDeviceKey) {
  Grant grant;
  std::string deviceKey;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    grant = IssueGrant(s, ctx, userId);
    if (knownDeviceKey.empty()) {
      deviceKey = IssueDeviceKey(s, userId);
    } else {
      deviceKey = knownDeviceKey;
      s.Exec("UPDATE device_keys SET used = ? WHERE key_hash = ?", {NowSeconds(), Sha256Hex(knownDeviceKey)});
    }
  });
  return GrantReply(grant, deviceKey);
}

// The password check, on a password thread; an unknown account is checked against a dummy hash,
// so that it takes as long.
Hashing::Then CheckPassword(Context& ctx, const std::optional<Account>& account, const std::string& password,
                            const std::string& knownDeviceKey) {
  const bool ok = VerifyPassword(password, account ? account->passwordHash : ctx.dummyPasswordHash);
  if (!account || !ok) return Hashing::Answer(ErrorReply("Wrong login or password"));
  return [&ctx, id = account->id, knownDeviceKey] { return SignedIn(ctx, id, knownDeviceKey); };
}

// Sign-ins are limited per address, and per account so that a password cannot be guessed from
// many addresses; a device that holds a key of the account (it signed in before) has a limit of its
// own instead of the account's, so that strangers' failures never lock the account's owner out.
Reply SignIn(Context& ctx, const Call& call) {
  const std::string login = call.Field("login"), password = call.Field("password"), deviceKey = call.Field("deviceKey");
  if (!ctx.signInPerAddress.Allow(call.request.remoteAddress)) return TooManyAttempts();
  std::optional<Account> account;
  bool knownDevice = false;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    account.reset();
    knownDevice = false;
    auto id = FindUser(s, login);
    if (!id) return;
    auto rows = s.Exec("SELECT username, password_hash FROM users WHERE id = ?", {*id}).rows;
    if (rows.empty()) return;
    account = Account{*id, rows[0].Text(0), rows[0].Text(1)};
    if (ValidId(deviceKey))
      knownDevice = !s.Exec("SELECT 1 FROM device_keys WHERE key_hash = ? AND user_id = ?", {Sha256Hex(deviceKey), *id})
                         .rows.empty();
  });
  if (knownDevice) {
    if (!ctx.signInPerDevice.Allow(Sha256Hex(deviceKey))) return TooManyAttempts();
    // The account's attempts count together whether they name it by user name or by e-mail.
  } else if (!ctx.signInPerAccount.Allow(account ? AccountKey(account->id) : "login:" + Lower(login))) {
    // User names are restricted to a safe set; a login that names no account is left unnamed.
    ctx.lockouts.Reached(account ? "sign-ins of the account " + account->username + " (signInPerAccount)"
                                 : "sign-ins of unknown logins (signInPerAccount)");
    return TooManyAttempts();
  }
  return Hashing{[&ctx, account, password, key = knownDevice ? deviceKey : std::string{}] {
                   return CheckPassword(ctx, account, password, key);
                 },
                 TooManyAttempts()};
}

// Exchanges a refresh credential for a new token and a new refresh credential; the one used is
// spent, and the token issued with it answers "Expired Authorization token" from now on.
Reply Refresh(Context& ctx, const Call& call) {
  const std::string refresh = call.Field("refresh");
  std::optional<Grant> grant;
  if (ValidId(refresh))
    ctx.db.Transact(Access::Write, [&](Session& s) {
      grant.reset();
      const std::string hash = Sha256Hex(refresh);
      const std::int64_t now = NowSeconds();
      auto rows =
          s.Exec("SELECT user_id, token_hash FROM refresh_tokens WHERE refresh_hash = ? AND expires > ?", {hash, now})
              .rows;
      // Compare-and-set: a credential used twice at once renews once.
      if (rows.empty() || s.Exec("DELETE FROM refresh_tokens WHERE refresh_hash = ?", {hash}).affected != 1) return;
      s.Exec("UPDATE tokens SET expires = ? WHERE token_hash = ? AND expires > ?", {now, rows[0].Text(1), now});
      grant = IssueGrant(s, ctx, rows[0].Text(0));
    });
  if (!grant) return ErrorReply("Invalid refresh credential");
  return GrantReply(*grant);
}

// Signs this device out: its token and its refresh credential stop working.
Reply SignOut(Context& ctx, const Call& call) {
  ctx.db.Transact(Access::Write, [&](Session& s) {
    s.Exec("DELETE FROM refresh_tokens WHERE token_hash = ?", {call.user->tokenHash});
    s.Exec("DELETE FROM tokens WHERE token_hash = ?", {call.user->tokenHash});
  });
  return JsonReply(nlohmann::json::object());
}

// Signs every device of the account out, this one included.
Reply SignOutEverywhere(Context& ctx, const Call& call) {
  ctx.db.Transact(Access::Write, [&](Session& s) {
    s.Exec("DELETE FROM refresh_tokens WHERE user_id = ?", {call.user->id});
    s.Exec("DELETE FROM tokens WHERE user_id = ?", {call.user->id});
  });
  return JsonReply(nlohmann::json::object());
}

Reply Exists(Context& ctx, const Call& call) {
  if (!ctx.existsPerAddress.Allow(call.request.remoteAddress)) return ErrorReply("Too many attempts");
  const std::string value = call.Field("emailOrUsername");
  bool found = false;
  ctx.db.Transact(Access::Read, [&](Session& s) { found = FindUser(s, value).has_value(); });
  return FlatReply().Bool("result", found).Build();
}

// Answers from call.user without a query, so its route has to require a token.
Reply Info(Context&, const Call& call) {
  return JsonReply({{"username", call.user->username}, {"email", call.user->email}});
}

Reply ChangeEmail(Context& ctx, const Call& call) {
  const std::string email = call.Field("email");
  if (!ValidEmail(email)) return ErrorReply("Invalid email");
  bool taken = false;
  try {
    ctx.db.Transact(Access::Write, [&](Session& s) {
      auto rows = s.Exec("SELECT id FROM users WHERE email_key = ?", {Lower(email)}).rows;
      // The user's own row does not count as taken, so someone may change just the letter case of
      // their address.
      taken = !rows.empty() && rows[0].Text(0) != call.user->id;
      if (taken) return;
      s.Exec("UPDATE users SET email = ?, email_key = ? WHERE id = ?", {email, Lower(email), call.user->id});
    });
  } catch (const ConstraintViolation&) {
    // Another request can claim the address at the same moment; the key conflict then ends in the
    // same reply as the check above.
    taken = true;
  }
  if (taken) return ErrorReply("Email already used");
  return JsonReply(nlohmann::json::object());
}

Reply ChangePassword(Context& ctx, const Call& call) {
  const std::string current = call.Field("password"), next = call.Field("new");
  std::string stored;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    auto rows = s.Exec("SELECT password_hash FROM users WHERE id = ?", {call.user->id}).rows;
    stored = rows.empty() ? std::string{} : rows[0].Text(0);
  });
  if (!ctx.signInPerAccount.Allow(AccountKey(call.user->id))) return TooManyAttempts();
  if (stored.empty()) return ErrorReply("Wrong password");
  return Hashing{
      [&ctx, user = *call.user, current, next, stored]() -> Hashing::Then {
        if (!VerifyPassword(current, stored)) return Hashing::Answer(ErrorReply("Wrong password"));
        if (!ValidPassword(next)) return Hashing::Answer(ErrorReply("Invalid password"));
        std::string hash = HashPassword(next, Cost(ctx));
        return [&ctx, user, hash = std::move(hash)] {
          ctx.db.Transact(Access::Write, [&](Session& s) {
            s.Exec("UPDATE users SET password_hash = ? WHERE id = ?", {hash, user.id});
            // The other devices are signed out: whoever knew the old password keeps no way in.
            s.Exec("DELETE FROM tokens WHERE user_id = ? AND token_hash <> ?", {user.id, user.tokenHash});
            s.Exec("DELETE FROM refresh_tokens WHERE user_id = ? AND token_hash <> ?", {user.id, user.tokenHash});
            s.Exec("DELETE FROM password_resets WHERE user_id = ?", {user.id});
          });
          return JsonReply(nlohmann::json::object());
        };
      },
      TooManyAttempts()};
}

Reply ResetPassword(Context& ctx, const Call& call) {
  const std::string email = call.Field("email"), lang = call.Field("lang");
  if (!SignatureMatches(ctx, call, {email, lang})) return ErrorReply("Invalid signature");
  if (!ctx.registerPerAddress.Allow("reset:" + call.request.remoteAddress)) return TooManyAttempts();
  std::string code, address;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    code.clear();
    auto rows = s.Exec("SELECT id, email FROM users WHERE email_key = ?", {Lower(email)}).rows;
    if (rows.empty()) return;
    code = RandomHex(24);
    address = rows[0].Text(1);
    s.Exec("DELETE FROM password_resets WHERE user_id = ? OR expires <= ?", {rows[0].Text(0), NowSeconds()});
    s.Exec("INSERT INTO password_resets (code_hash, user_id, expires) VALUES (?, ?, ?)",
           {Sha256Hex(code), rows[0].Text(0), NowSeconds() + kResetLifetimeSeconds});
  });
  // The same answer whether or not the address is known.
  if (code.empty()) return JsonReply(nlohmann::json::object());
  std::ostringstream body;
  body << "Someone asked to reset the password of your Quillmark account.\n\n"
       << "To choose a new password, open this link within one hour:\n"
       << ctx.config.publicUrl << (ctx.config.publicUrl.empty() || ctx.config.publicUrl.back() == '/' ? "" : "/")
       << "account/password/reset/form?code=" << code << "\n\n"
       << "If you did not ask for this, ignore this message.\n";
  ctx.mailer.Send({address, "Your Quillmark password", body.str()});
  return JsonReply(nlohmann::json::object());
}

// Inserts the text as it stands, so callers pass finished HTML.
std::string Page(const std::string& text) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quillmark</title></head><body>" + text +
         "</body></html>";
}

Reply ResetForm(Context&, const Call& call) {
  const std::string code = call.Field("code");
  // The code is placed in the page's markup below, so its form is checked first. The database is
  // not asked: a well-formed but expired code still shows the form and is refused by ResetConfirm.
  if (!ValidId(code)) return TextReply(400, Page("<p>This link is not valid.</p>"), "text/html; charset=utf-8");
  // The relative action "confirm" resolves beside "form", to account/password/reset/confirm, so
  // the two routes must keep the same parent path.
  return TextReply(
      200,
      Page("<form method=\"post\" action=\"confirm\"><input type=\"hidden\" name=\"code\" value=\"" + code +
           "\"><label>New password <input type=\"password\" name=\"password\" minlength=\"6\"></label>"
           "<button type=\"submit\">Save</button></form>"),
      "text/html; charset=utf-8");
}

Response Html(int status, const std::string& text) {
  return TextReply(status, Page("<p>" + text + "</p>"), "text/html; charset=utf-8");
}

Response ResetBusy() { return Html(503, "Too many attempts at the moment. Please try again in a minute."); }

// The reset form's answer. The code is checked before anything is hashed, so that made-up codes
// cost a lookup and never a place in the hashing queue; the attempts are limited per address and
// per code.
Reply ResetConfirm(Context& ctx, const Call& call) {
  const std::string code = call.Field("code"), password = call.Field("password");
  if (!ctx.resetConfirmPerAddress.Allow(call.request.remoteAddress))
    return Html(429, "Too many attempts. Please try again later.");
  const std::string codeHash = Sha256Hex(code);
  bool known = false;
  if (ValidId(code))
    ctx.db.Transact(Access::Read, [&](Session& s) {
      known = !s.Exec("SELECT 1 FROM password_resets WHERE code_hash = ? AND expires > ?", {codeHash, NowSeconds()})
                   .rows.empty();
    });
  if (!known) return Html(400, "This link has expired.");
  if (!ctx.resetConfirmPerCode.Allow(codeHash)) return Html(429, "Too many attempts. Please try again later.");
  if (!ValidPassword(password)) return Html(400, "The password needs 6 to 128 characters.");
  return Hashing{[&ctx, codeHash, password]() -> Hashing::Then {
                   std::string hash = HashPassword(password, Cost(ctx));
                   return [&ctx, codeHash, hash = std::move(hash)] {
                     bool done = false;
                     // Checked again: the code may have been used or replaced meanwhile.
                     ctx.db.Transact(Access::Write, [&](Session& s) {
                       auto rows = s.Exec("SELECT user_id FROM password_resets WHERE code_hash = ? AND expires > ?",
                                          {codeHash, NowSeconds()})
                                       .rows;
                       done = !rows.empty();
                       if (!done) return;
                       const std::string user = rows[0].Text(0);
                       s.Exec("UPDATE users SET password_hash = ? WHERE id = ?", {hash, user});
                       s.Exec("DELETE FROM password_resets WHERE user_id = ?", {user});
                       // Whoever knew the old password is signed out everywhere, and the account
                       // forgets its devices: they are given new keys as they sign in again.
                       s.Exec("DELETE FROM tokens WHERE user_id = ?", {user});
                       s.Exec("DELETE FROM refresh_tokens WHERE user_id = ?", {user});
                       s.Exec("DELETE FROM device_keys WHERE user_id = ?", {user});
                     });
                     return done ? Html(200, "Your password has been changed.") : Html(400, "This link has expired.");
                   };
                 },
                 ResetBusy()};
}

Reply DeleteAccount(Context& ctx, const Call& call) {
  std::vector<std::string> topics;
  const std::string& me = call.user->id;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    topics.clear();
    for (const auto& row : s.Exec("SELECT room_id FROM room_players WHERE user_id = ? AND left_room = 0", {me}).rows)
      LeaveRoom(s, row.Text(0), me, call.user->username, topics);
    for (const auto& row : s.Exec("SELECT id FROM invitations WHERE sender = ? OR recipient = ?", {me, me}).rows)
      topics.push_back("invitation:" + row.Text(0));
    s.Exec("DELETE FROM invitations WHERE sender = ? OR recipient = ?", {me, me});
    s.Exec("DELETE FROM friendships WHERE requester = ? OR addressee = ?", {me, me});
    s.Exec("DELETE FROM lobby WHERE user_id = ?", {me});
    s.Exec("DELETE FROM tokens WHERE user_id = ?", {me});
    s.Exec("DELETE FROM refresh_tokens WHERE user_id = ?", {me});
    s.Exec("DELETE FROM password_resets WHERE user_id = ?", {me});
    s.Exec("DELETE FROM devices WHERE user_id = ?", {me});
    s.Exec("DELETE FROM device_keys WHERE user_id = ?", {me});
    s.Exec("DELETE FROM notifications WHERE user_id = ?", {me});
    s.Exec("DELETE FROM users WHERE id = ?", {me});
  });
  ctx.publisher.Publish(topics);
  return JsonReply(nlohmann::json::object());
}

}  // namespace

std::vector<Route> AccountRoutes() {
  return {
      {"POST", "auth/register", Auth::None, Register},
      {"POST", "auth/signin", Auth::None, SignIn},
      {"POST", "auth/refresh", Auth::None, Refresh},
      {"POST", "auth/signout", Auth::Token, SignOut},
      {"POST", "auth/signout/all", Auth::Token, SignOutEverywhere},
      {"GET", "account/exists", Auth::None, Exists},
      {"GET", "account/info", Auth::Token, Info},
      {"POST", "account/email/update", Auth::Token, ChangeEmail},
      {"POST", "account/password/update", Auth::Token, ChangePassword},
      {"POST", "account/password/reset", Auth::None, ResetPassword},
      {"GET", "account/password/reset/form", Auth::None, ResetForm},
      {"POST", "account/password/reset/confirm", Auth::None, ResetConfirm},
      {"POST", "account/delete", Auth::Token, DeleteAccount},
  };
}

}  // namespace Quillmark::Server
