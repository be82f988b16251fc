// Notifications, news, status, device association, and the report collectors (bug reports, ending
// counts) with the supported-version list.
#include "Context.h"
#include "Crypto.h"
#include "FlatReply.h"
#include "Migrations.h"
#include "Notifications.h"

namespace Quillmark::Server {

namespace {

// A friend request that is no longer waiting (accepted meanwhile, or withdrawn) would only ask the
// player about nothing: it is dropped instead of delivered.
bool Moot(Session& s, const std::string& me, const std::string& type, const std::string& requester) {
  if (type != "friend_request") return false;
  const auto them = FindUser(s, requester);
  return !them ||
         s.Exec("SELECT 1 FROM friendships WHERE requester = ? AND addressee = ? AND confirmed = 0", {*them, me})
             .rows.empty();
}

Reply Event(Context& ctx, const Call& call) {
  const std::string lang = call.Field("lang"), me = call.user->id;
  Context* context = &ctx;
  auto answer = [context, lang, me]() -> std::optional<Response> {
    std::optional<std::pair<std::string, std::string>> next;
    context->db.Transact(Access::Write, [&](Session& s) {
      next.reset();
      while (!next) {
        auto rows =
            s.Exec("SELECT id, type, subject FROM notifications WHERE user_id = ? ORDER BY created, id LIMIT 1", {me})
                .rows;
        if (rows.empty()) return;
        // Delivered once: a second device of the same account gets the next one.
        if (s.Exec("DELETE FROM notifications WHERE id = ?", {rows[0].Text(0)}).affected != 1) return;
        if (!Moot(s, me, rows[0].Text(1), rows[0].Text(2))) next = {{rows[0].Text(1), rows[0].Text(2)}};
      }
    });
    if (!next) return std::nullopt;
    return FlatReply()
        .Text("type", next->first)
        .Text("message", NotificationText(next->first, lang, next->second))
        .Build();
  };
  if (auto now = answer()) return *now;
  Hold hold;
  hold.topics = {UserTopic(me)};
  hold.limit = std::chrono::seconds(ctx.config.pollHoldSeconds);
  hold.check = answer;
  hold.expire = [] { return FlatReply().Text("type", "none").Text("message", "none").Build(); };
  return hold;
}

// A non-empty message in the database wins over the configured one. A missing row or an empty
// message falls back to the configuration, and a language unknown to both gets an empty message.
Reply News(Context& ctx, const Call& call) {
  std::string lang = Lower(call.Field("lang"));
  std::string message;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    auto rows = s.Exec("SELECT message FROM news WHERE lang = ?", {lang}).rows;
    message = rows.empty() ? std::string{} : rows[0].Text(0);
  });
  if (message.empty()) {
    auto it = ctx.config.news.find(lang);
    if (it != ctx.config.news.end()) message = it->second;
  }
  return JsonReply({{"message", message}});
}

// After a failed write, a write of its own tells whether the trouble is over (a full disk that was
// freed); until then the status is "degraded" with 503, which a load balancer understands. So it is
// when the database cannot be reached at all.
Reply Status(Context& ctx, const Call&) {
  try {
    ctx.db.Transact(Access::Read, [](Session& s) { s.Exec("SELECT 1"); });
    if (ctx.db.WriteTrouble()) ProbeWrite(ctx.db);
  } catch (const StorageUnavailable&) {
    Response degraded = JsonReply({{"status", "degraded"}});
    degraded.status = 503;
    return degraded;
  }
  return JsonReply({{"status", "ok"}});
}

// Accepts 1 to 200 bytes from 0x21 to 0x7E, that is, printable ASCII without the space. Reading
// them as unsigned char makes bytes from 0x80 up compare as large values and be refused.
bool ValidDeviceId(const std::string& id) {
  if (id.empty() || id.size() > 200) return false;
  for (unsigned char c : id)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

Reply Associate(Context& ctx, const Call& call) {
  const std::string device = call.Field("deviceId");
  if (!ValidDeviceId(device)) return ErrorReply("Invalid device id");
  bool taken = false;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    // A device id another account holds stays that account's until it lets it go (device/dissociate,
    // or deleting the account): an id is no proof of holding the device.
    auto rows = s.Exec("SELECT user_id FROM devices WHERE device_id = ?", {device}).rows;
    taken = !rows.empty() && rows[0].Text(0) != call.user->id;
    if (taken || !rows.empty()) return;
    s.Exec("INSERT INTO devices (device_id, user_id, created) VALUES (?, ?, ?)", {device, call.user->id, NowSeconds()});
  });
  if (taken) return ErrorReply("Invalid device id");
  return JsonReply(nlohmann::json::object());
}

// The user_id condition keeps an account from detaching a device that has since moved to another
// one. Nothing to delete is still a success, so the call can be repeated.
Reply Dissociate(Context& ctx, const Call& call) {
  const std::string device = call.Field("deviceId");
  ctx.db.Transact(Access::Write, [&](Session& s) {
    s.Exec("DELETE FROM devices WHERE device_id = ? AND user_id = ?", {device, call.user->id});
  });
  return JsonReply(nlohmann::json::object());
}

Response Refuse(int status, const std::string& text) {
  return TextReply(status, nlohmann::json{{"error", text}}.dump(), "application/json");
}

// The bug collector is not read by the request layer: its refusals are HTTP statuses.
Reply BugReport(Context& ctx, const Call& call) {
  // An empty token in the configuration closes the collector. Without that test, a request with no
  // token could match it.
  if (ctx.config.bugToken.empty() || !ConstantTimeEquals(call.Field("token"), ctx.config.bugToken))
    return Refuse(403, "Invalid token");
  const std::string app = call.Field("app"), author = call.Field("author"), title = call.Field("title"),
                    content = call.Field("content"), email = call.Field("email");
  // The limits are in bytes, and only the title is required. These checks come before the address
  // limiter, so a malformed report is refused without reaching it.
  if (app.size() > 64 || author.size() > 64 || title.empty() || title.size() > 200 || content.size() > 20000 ||
      email.size() > 254)
    return Refuse(400, "Missing title or a field too long");
  const std::string& address = call.request.remoteAddress;
  if (!ctx.bugsPerAddress.Allow(address)) return Refuse(429, "Too many attempts");
  const FilePart* file = call.form.File("file");
  // Counts the texts and the attached file. The figure is stored with the report and is what later
  // quota checks add up.
  const std::int64_t size = static_cast<std::int64_t>(app.size() + author.size() + title.size() + content.size() +
                                                      email.size() + (file ? file->data.size() : 0));
  const std::string id = NewId();
  bool stored = false;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    // Each day's reports hold at most bugBytesPerDay per address and per player; offline players
    // all sign "Offline" and count by address only.
    const std::int64_t since = NowSeconds() - 86400, quota = static_cast<std::int64_t>(ctx.config.bugBytesPerDay);
    // Sums the sizes from the last 24 hours, a sliding window and not a calendar day. The column
    // name is pasted into the SQL, so it must stay a literal from this function; the value is
    // bound. COALESCE turns the NULL sum of no rows into 0.
    auto used = [&](const char* column, const std::string& value) {
      return s
          .Exec(std::string("SELECT COALESCE(SUM(size), 0) FROM bug_reports WHERE created > ? AND ") + column + " = ?",
                {since, value})
          .rows.at(0)
          .Int(0);
    };
    // The new report counts towards the limit: with a quota of 1000 and 900 used, 100 bytes are
    // stored and 101 refused. Names are compared in lower case through author_key, so changing the
    // case of a name does not open a second quota.
    stored = used("address", address) + size <= quota &&
             (author == "Offline" || author.empty() || used("author_key", Lower(author)) + size <= quota);
    if (!stored) return;
    // A report without a file stores NULL, which keeps it apart from one with an empty file. Only
    // the exact text "True" marks the player as online.
    s.Exec(
        "INSERT INTO bug_reports (id, app, author, email, online, title, content, save, address, created, author_key,"
        " size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, app, author, email, std::int64_t{call.Field("type") == "True" ? 1 : 0}, title, content,
         file ? Value{Blob{file->data}} : Value{nullptr}, address, NowSeconds(), Lower(author), size});
  });
  if (!stored) return Refuse(429, "Too many attempts");
  return JsonReply({{"id", id}});
}

bool ValidEndingId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-'))
      return false;
  return true;
}

// The secret comes in the X-Ending-Secret header, so the addresses that proxies and logs keep do
// not hold it; older clients send it as the query's "secret".
Reply Ending(Context& ctx, const Call& call) {
  std::string secret = call.request.Header("x-ending-secret");
  if (secret.empty()) secret = call.Field("secret");
  if (ctx.config.endingSecret.empty() || !ConstantTimeEquals(secret, ctx.config.endingSecret))
    return Refuse(403, "Invalid secret");
  const std::string id = call.Field("id");
  if (!ValidEndingId(id)) return Refuse(400, "Invalid ending id");
  ctx.db.Transact(Access::Write, [&](Session& s) {
    s.Exec(
        "INSERT INTO ending_counts (ending_id, count) VALUES (?, 1)"
        " ON CONFLICT (ending_id) DO UPDATE SET count = ending_counts.count + 1",
        {id});
  });
  return JsonReply(nlohmann::json::object());
}

Reply Versions(Context& ctx, const Call&) { return JsonReply({{"versions", ctx.config.versions}}); }

}  // namespace

// The handlers under Auth::None do not touch call.user, and must not start to without a change
// here. BugReport and Ending check a shared token or secret of their own instead.
std::vector<Route> ServiceRoutes() {
  return {
      {"GET", "event", Auth::Token, Event},
      {"GET", "get-news", Auth::None, News},
      {"GET", "status", Auth::None, Status},
      {"POST", "device/associate", Auth::Token, Associate},
      {"POST", "device/dissociate", Auth::Token, Dissociate},
      {"POST", "bugs", Auth::None, BugReport},
      {"GET", "ending", Auth::None, Ending},
      {"GET", "versions", Auth::None, Versions},
  };
}

}  // namespace Quillmark::Server
