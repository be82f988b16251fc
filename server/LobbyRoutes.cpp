// The waiting room: players looking for a random partner on the same story, with the other player
// number, are paired into a new room. A player may also ask for either side ("any"): paired with
// someone who chose a side it takes the other, and of two who both let the server choose, the one
// who waited longer plays number 0.
#include "Context.h"
#include "FlatReply.h"

namespace Quillmark::Server {

namespace {

constexpr int kAnySide = -1;

struct Wish {
  std::string avatarName;
  int avatarNumber;  // 0, 1 or kAnySide
  std::string gameFile;
};

std::optional<Wish> ReadWish(const Call& call, std::string& error) {
  Wish w{call.Field("avatarName"), 0, call.Field("gameFile")};
  const std::string side = call.Field("avatarNumber");
  auto number = side == "any" ? std::optional(kAnySide) : ParsePlayerNumber(side);
  if (!ValidAvatarName(w.avatarName))
    error = "Invalid character name";
  else if (!number)
    error = "Invalid player number";
  else if (!ValidGameFile(w.gameFile))
    error = "Invalid story file";
  else {
    w.avatarNumber = *number;
    return w;
  }
  return std::nullopt;
}

// A waiter's poll marks it seen when it starts and when its hold ends, and a waiting game polls
// again at once: a waiter unseen for longer than a hold has no poll alive (the game was closed
// without leaving) and is not paired with anyone. It is kept, so that a game back from a lost
// connection still finds its entry.
std::int64_t FreshSince(const Context& ctx) { return NowSeconds() - ctx.config.pollHoldSeconds - 1; }

bool MarkSeen(Session& s, const std::string& id, const std::string& userId) {
  return s.Exec("UPDATE lobby SET seen = ? WHERE id = ? AND user_id = ?", {NowSeconds(), id, userId}).affected == 1;
}

// Pairs the caller with the longest-waiting fitting partner; returns the room and the partner's
// waiting-room entry, or nothing when nobody fits.
std::optional<std::pair<std::string, std::string>> Match(Context& ctx, Session& s, const User& me, const Wish& wish) {
  // The sides a waiter may have chosen to fit this wish.
  const std::vector<std::int64_t> fitting = wish.avatarNumber == kAnySide
                                                ? std::vector<std::int64_t>{0, 1, kAnySide}
                                                : std::vector<std::int64_t>{1 - wish.avatarNumber, kAnySide, kAnySide};
  auto candidates = s.Exec(
                         "SELECT l.id, l.user_id, l.avatar_name, u.username, l.avatar_number FROM lobby l"
                         " JOIN users u ON u.id = l.user_id WHERE l.game_file = ? AND l.avatar_number IN (?, ?, ?)"
                         " AND l.room_id IS NULL AND l.user_id <> ? AND l.seen >= ? ORDER BY l.created LIMIT 5",
                         {wish.gameFile, fitting[0], fitting[1], fitting[2], me.id, FreshSince(ctx)})
                        .rows;
  for (const auto& c : candidates) {
    const Seat mine{me.id, me.username, wish.avatarName};
    const Seat theirs{c.Text(1), c.Text(3), c.Text(2)};
    const int waiterSide = static_cast<int>(c.Int(4));
    const int mySide = wish.avatarNumber != kAnySide ? wish.avatarNumber : waiterSide == kAnySide ? 1 : 1 - waiterSide;
    const std::string room =
        mySide == 0 ? CreateRoom(s, wish.gameFile, mine, theirs) : CreateRoom(s, wish.gameFile, theirs, mine);
    // Compare-and-set: a waiter taken by another server at the same moment is skipped.
    if (s.Exec("UPDATE lobby SET room_id = ? WHERE id = ? AND room_id IS NULL", {room, c.Text(0)}).affected == 1) {
      return std::make_pair(room, c.Text(0));
    }
    s.Exec("DELETE FROM room_players WHERE room_id = ?", {room});
    s.Exec("DELETE FROM rooms WHERE id = ?", {room});
  }
  return std::nullopt;
}

Reply Find(Context& ctx, const Call& call) {
  std::string error;
  auto wish = ReadWish(call, error);
  if (!wish) return ErrorReply(error);
  std::optional<std::pair<std::string, std::string>> found;
  ctx.db.Transact(Access::Write, [&](Session& s) { found = Match(ctx, s, *call.user, *wish); });
  if (!found) return FlatReply().Bool("found", false).Build();
  ctx.publisher.Publish({"lobby:" + found->second});
  return FlatReply().Bool("found", true).Text("room", found->first).Build();
}

// Enters the waiting room. A partner who entered meanwhile (both found nobody at the same moment)
// is paired at once: the entry then already holds the room, and the first check answers it.
Reply Enter(Context& ctx, const Call& call) {
  std::string error;
  auto wish = ReadWish(call, error);
  if (!wish) return ErrorReply(error);
  std::string id = NewId();
  std::optional<std::pair<std::string, std::string>> found;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    // Matched entries stay a day, so that a check whose reply was lost can be answered again.
    s.Exec("DELETE FROM lobby WHERE user_id = ? AND (room_id IS NULL OR created < ?)",
           {call.user->id, NowMicros() - 86400LL * 1000000});
    found = Match(ctx, s, *call.user, *wish);
    s.Exec(
        "INSERT INTO lobby (id, user_id, avatar_name, avatar_number, game_file, room_id, seen, created)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, call.user->id, wish->avatarName, std::int64_t{wish->avatarNumber}, wish->gameFile,
         found ? Value{found->first} : Value{nullptr}, NowSeconds(), NowMicros()});
  });
  if (found) ctx.publisher.Publish({"lobby:" + found->second});
  return FlatReply().Text("id", id).Build();
}

Reply Exit(Context& ctx, const Call& call) {
  ctx.db.Transact(Access::Write, [&](Session& s) {
    s.Exec("DELETE FROM lobby WHERE user_id = ? AND room_id IS NULL", {call.user->id});
  });
  return JsonReply(nlohmann::json::object());
}

Reply Check(Context& ctx, const Call& call) {
  const std::string id = call.Field("id"), me = call.user->id;
  if (!ValidId(id)) return ErrorReply("Waiting room not found");
  Context* context = &ctx;
  auto answer = [context, id, me]() -> std::optional<Response> {
    std::optional<std::string> room;
    bool found = false;
    context->db.Transact(Access::Write, [&](Session& s) {
      found = MarkSeen(s, id, me);
      if (!found) return;
      auto rows = s.Exec("SELECT room_id FROM lobby WHERE id = ?", {id}).rows;
      room = rows[0].Null(0) ? std::nullopt : std::optional(rows[0].Text(0));
    });
    if (!found) return ErrorReply("Waiting room not found");
    if (room) return FlatReply().Text("room", *room).Build();
    return std::nullopt;
  };
  if (auto now = answer()) return *now;
  Hold hold;
  hold.topics = {"lobby:" + id};
  hold.limit = std::chrono::seconds(ctx.config.pollHoldSeconds);
  hold.check = answer;
  hold.expire = [context, id, me] {
    context->db.Transact(Access::Write, [&](Session& s) { MarkSeen(s, id, me); });
    return FlatReply().Text("room", "null").Build();
  };
  return hold;
}

}  // namespace

std::vector<Route> LobbyRoutes() {
  return {
      {"POST", "lobby/find", Auth::Token, Find},
      {"POST", "lobby/enter", Auth::Token, Enter},
      {"POST", "lobby/exit", Auth::Token, Exit},
      {"GET", "lobby/check", Auth::Token, Check},
  };
}

}  // namespace Quillmark::Server
