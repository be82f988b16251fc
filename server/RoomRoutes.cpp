// Rooms: lists, room data, saves, leaving, the held room poll and the moves (full update).
#include "Context.h"
#include "Crypto.h"
#include "FlatReply.h"

namespace Quillmark::Server {

namespace {

// One row of room_players. CreateRoom gives the two players the numbers 0 and 1. The row outlives
// a departure, flagged by left, until the other player has gone too.
struct SeatRow {
  int number;
  bool left;
};

// Returns the row even when the player has left, so a caller must test left itself, as ActiveSeat
// and LeaveRoom do.
std::optional<SeatRow> FindSeat(Session& s, const std::string& roomId, const std::string& userId) {
  auto rows =
      s.Exec("SELECT player_number, left_room FROM room_players WHERE room_id = ? AND user_id = ?", {roomId, userId})
          .rows;
  if (rows.empty()) return std::nullopt;
  return SeatRow{static_cast<int>(rows[0].Int(0)), rows[0].Int(1) != 0};
}

// The seat of a player who has not left, or nothing: another user's room is never reachable.
std::optional<int> ActiveSeat(Session& s, const std::string& roomId, const std::string& userId) {
  // The id comes straight from the request in the handlers below. A malformed one ends here
  // without a query and is answered like a room that does not exist.
  if (!ValidId(roomId)) return std::nullopt;
  auto seat = FindSeat(s, roomId, userId);
  if (!seat || seat->left) return std::nullopt;
  return seat->number;
}

// Joins the punchlines in counter order, each followed by a dash: moves 12, 5 and 7 give
// "12-5-7-", and a room without moves gives an empty string. The order is the order of play, so
// the ORDER BY must stay.
std::string History(Session& s, const std::string& roomId) {
  std::string out;
  for (const auto& row : s.Exec("SELECT punchline FROM moves WHERE room_id = ? ORDER BY counter", {roomId}).rows)
    out += row.Text(0) + "-";
  return out;
}

// Where a room stands for the player listing it: "finished" (a player's game reached the story's
// end), "partnerLeft" (the game is over for the partner),
// "yourTurn" when the partner made the last move (or nobody moved and this player is number 0,
// who begins), "theirTurn" otherwise. The story may give a player two turns in a row: the list
// tells who moved last, which is what the server knows.
std::string RoomState(bool finished, bool partnerLeft, const std::optional<std::string>& lastMover,
                      const std::string& me, std::int64_t myNumber) {
  if (finished) return "finished";
  if (partnerLeft) return "partnerLeft";
  if (!lastMover) return myNumber == 0 ? "yourTurn" : "theirTurn";
  return *lastMover == me ? "theirTurn" : "yourTurn";
}

Reply ListRooms(Context& ctx, const Call& call) {
  nlohmann::json rooms = nlohmann::json::array();
  ctx.db.Transact(Access::Read, [&](Session& s) {
    rooms = nlohmann::json::array();
    auto rows =
        s.Exec(
             "SELECT me.room_id, me.player_number, other.username, p0.avatar_name, p1.avatar_name, r.updated,"
             " other.left_room,"
             " (SELECT m.user_id FROM moves m WHERE m.room_id = me.room_id ORDER BY m.counter DESC LIMIT 1), r.finished"
             " FROM room_players me"
             " JOIN room_players other ON other.room_id = me.room_id AND other.player_number <> me.player_number"
             " JOIN room_players p0 ON p0.room_id = me.room_id AND p0.player_number = 0"
             " JOIN room_players p1 ON p1.room_id = me.room_id AND p1.player_number = 1"
             " JOIN rooms r ON r.id = me.room_id"
             " WHERE me.user_id = ? AND me.left_room = 0 ORDER BY r.updated DESC",
             {call.user->id})
            .rows;
    const std::int64_t now = NowSeconds();
    for (const auto& r : rows)
      rooms.push_back(
          {{"id", r.Text(0)},
           {"partnerUsername", r.Text(2)},
           {"user1AvatarName", r.Text(3)},
           {"user2AvatarName", r.Text(4)},
           {"avatarNumber", r.Int(1)},
           {"state", RoomState(r.Int(8) != 0, r.Int(6) != 0, r.Null(7) ? std::optional<std::string>() : r.Text(7),
                               call.user->id, r.Int(1))},
           {"lastPlayedSecondsAgo", std::max<std::int64_t>(0, now - r.Int(5))}});
  });
  return JsonReply({{"rooms", rooms}});
}

Reply CountRooms(Context& ctx, const Call& call) {
  std::int64_t count = 0;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    // COUNT(*) yields one row even when nothing matches, so rows[0] exists for a user without
    // rooms.
    count =
        s.Exec("SELECT COUNT(*) FROM room_players WHERE user_id = ? AND left_room = 0", {call.user->id}).rows[0].Int(0);
  });
  return FlatReply().Int("count", count).Build();
}

// Lists the rooms whose counter has passed what this user has seen. A new room starts with both at
// 1 and is not listed; after the partner's first move it stands at 2 against 1 and is. The user's
// own moves do not count, because ApplyMove advances the mover's seen_counter too.
Reply UpdatedRooms(Context& ctx, const Call& call) {
  nlohmann::json rooms = nlohmann::json::array();
  ctx.db.Transact(Access::Read, [&](Session& s) {
    rooms = nlohmann::json::array();
    for (const auto& r : s.Exec("SELECT me.room_id FROM room_players me JOIN rooms r ON r.id = me.room_id"
                                " WHERE me.user_id = ? AND me.left_room = 0 AND r.counter > me.seen_counter",
                                {call.user->id})
                             .rows)
      rooms.push_back({{"id", r.Text(0)}});
  });
  return JsonReply({{"rooms", rooms}});
}

// Marks the room seen by the user up to `counter` (never lowering it), in a transaction of its own
// apart from reading the room: reading a room's history inside a serializable write would lock
// the pages it read, which other rooms' moves share, and fail those moves.
void MarkSeen(Context& ctx, const std::string& roomId, const std::string& userId, std::int64_t counter) {
  ctx.db.Transact(Access::RowGuarded, [&](Session& s) {
    s.Exec("UPDATE room_players SET seen_counter = ? WHERE room_id = ? AND user_id = ? AND seen_counter < ?",
           {counter, roomId, userId, counter});
  });
}

Reply RoomData(Context& ctx, const Call& call) {
  const std::string id = call.Field("id");
  std::optional<nlohmann::json> data;
  std::int64_t counter = 0;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    data.reset();
    auto seat = ActiveSeat(s, id, call.user->id);
    if (!seat) return;
    auto room = s.Exec("SELECT seed, game_file, counter FROM rooms WHERE id = ?", {id}).rows.at(0);
    auto names =
        s.Exec("SELECT player_number, avatar_name FROM room_players WHERE room_id = ? ORDER BY player_number", {id})
            .rows;
    data = nlohmann::json{{"avatarNumber", *seat},
                          {"seed", room.Int(0)},
                          {"gameFile", room.Text(1)},
                          {"user1AvatarName", names.at(0).Text(1)},
                          {"user2AvatarName", names.at(1).Text(1)},
                          {"lastRequestId", room.Int(2)},
                          {"history", History(s, id)}};
    counter = room.Int(2);
  });
  if (!data) return ErrorReply("Room not found");
  MarkSeen(ctx, id, call.user->id, counter);
  return JsonReply(*data);
}

Reply Leave(Context& ctx, const Call& call) {
  const std::string id = call.Field("id");
  std::vector<std::string> topics;
  bool found = false;
  if (ValidId(id))
    ctx.db.Transact(Access::Write, [&](Session& s) {
      // LeaveRoom appends to topics, so the list is emptied before it is filled.
      topics.clear();
      found = LeaveRoom(s, id, call.user->id, call.user->username, topics);
    });
  if (!found) return ErrorReply("Room not found");
  // Published after the transaction has returned, so that a held poll woken by it reads the room
  // as it is after the departure.
  ctx.publisher.Publish(topics);
  return JsonReply(nlohmann::json::object());
}

// A player tells that the room's story reached its end on their device. Only a player still in the
// room may say so; saying it again changes nothing.
Reply Finish(Context& ctx, const Call& call) {
  const std::string id = call.Field("id");
  bool found = false;
  ctx.db.Transact(Access::RowGuarded, [&](Session& s) {
    found = ActiveSeat(s, id, call.user->id).has_value();
    if (found) s.Exec("UPDATE rooms SET finished = 1 WHERE id = ? AND finished = 0", {id});
  });
  if (!found) return ErrorReply("Room not found");
  return JsonReply(nlohmann::json::object());
}

// Answers with the stored bytes, which are the compressed upload from FullUpdate and not the
// inflated save.
Reply Save(Context& ctx, const Call& call) {
  const std::string id = call.Field("room");
  std::optional<std::string> save;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    save.reset();
    if (!ActiveSeat(s, id, call.user->id)) return;
    save = s.Exec("SELECT save FROM rooms WHERE id = ?", {id}).rows.at(0).Text(0);
  });
  if (!save) return ErrorReply("Room not found");
  return BytesReply(std::move(*save));
}

// The hash belongs to the last stored save, not to the last move: UpdateRoom advances the counter
// but leaves save and hash as they were.
Reply SaveHash(Context& ctx, const Call& call) {
  const std::string id = call.Field("room");
  std::optional<std::string> hash;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    hash.reset();
    if (!ActiveSeat(s, id, call.user->id)) return;
    hash = s.Exec("SELECT hash FROM rooms WHERE id = ?", {id}).rows.at(0).Text(0);
  });
  if (!hash) return ErrorReply("Room not found");
  // A room without a save answers "null": the client reads an absent member as a broken reply.
  return FlatReply().Text("hash", hash->empty() ? "null" : *hash).Build();
}

// The defaults describe a room the user cannot reach. When found is false the other members carry
// no information.
struct PollState {
  bool found = false;
  std::int64_t counter = 0;
  bool partnerLeft = false;
  std::string history;
};

// Reads seat, counter, partner and history in one transaction, so they belong to the same state of
// the room. known is the counter the client already has.
PollState ReadPoll(Context& ctx, const std::string& id, const std::string& userId, std::int64_t known) {
  PollState st;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    st = {};
    auto seat = ActiveSeat(s, id, userId);
    if (!seat) return;
    st.found = true;
    st.counter = s.Exec("SELECT counter FROM rooms WHERE id = ?", {id}).rows.at(0).Int(0);
    auto other =
        s.Exec("SELECT left_room FROM room_players WHERE room_id = ? AND player_number <> ?", {id, std::int64_t{*seat}})
            .rows;
    // A missing partner row counts as a departure, the same as a set flag.
    st.partnerLeft = other.empty() || other[0].Int(0) != 0;
    // The history is loaded only when there is something new: with known at 3 and the counter
    // still 3 it stays empty, which spares the query on each idle check.
    if (st.counter > known) st.history = History(s, id);
  });
  return st;
}

// What a held poll asks, shared by its check and its expiry: one copy per held poll.
struct PollQuery {
  Context& context;
  std::string id, user;
  std::int64_t requestId;
};

std::optional<Response> PollAnswer(const PollQuery& q) {
  PollState st = ReadPoll(q.context, q.id, q.user, q.requestId);
  if (!st.found) return ErrorReply("Room not found");
  // Moves come before the partner's leaving, so that the last of them is still replayed.
  if (st.counter > q.requestId) {
    MarkSeen(q.context, q.id, q.user, st.counter);
    return FlatReply()
        .Bool("updated", true)
        .Bool("partnerLeft", false)
        .Int("requestId", st.counter)
        .Text("history", st.history)
        .Build();
  }
  if (st.partnerLeft)
    return FlatReply().Bool("updated", true).Bool("partnerLeft", true).Int("requestId", st.counter).Build();
  return std::nullopt;
}

Reply Poll(Context& ctx, const Call& call) {
  auto known = ParseInt(call.Field("requestId"));
  if (!known) return ErrorReply("Invalid request id");
  auto query = std::make_shared<const PollQuery>(PollQuery{ctx, call.Field("id"), call.user->id, *known});
  if (auto now = PollAnswer(*query)) return *now;
  Hold hold;
  hold.topics = {RoomTopic(query->id)};
  hold.limit = std::chrono::seconds(ctx.config.pollHoldSeconds);
  hold.check = [query] { return PollAnswer(*query); };
  hold.expire = [query] {
    PollState st = ReadPoll(query->context, query->id, query->user, query->requestId);
    return FlatReply()
        .Bool("updated", false)
        .Bool("partnerLeft", false)
        .Int("requestId", st.found ? st.counter : query->requestId)
        .Build();
  };
  return hold;
}

struct Move {
  std::string roomId;
  // The room's counter as the client knew it when the move was made, not a number the client makes
  // up.
  std::int64_t requestId;
  std::int64_t punchline;
  std::string hash;                 // empty for a move without a save
  std::optional<std::string> save;  // compressed, as uploaded
};

// found is false when the user has no active seat. If accepted, counter is the one that follows
// the move; if refused, it is the room's current counter and partnerMoves lists what was played
// from requestId on.
struct MoveOutcome {
  bool found = false;
  bool accepted = false;
  std::int64_t counter = 0;
  std::vector<std::int64_t> partnerMoves;
};

// Accepts the move only when it was made against the room's current counter: the counter, save,
// hash and history entry change together in one transaction, guarded by a compare-and-set on the
// counter so that two servers on one database cannot both accept. The room's row and the mover's
// seat are updated by every move, so the transaction is guarded by them: two moves of one room,
// or a move and its player leaving, never both commit; a room's moves never wait on another's.
MoveOutcome ApplyMove(Context& ctx, const User& user, const Move& move, std::vector<std::string>& topics) {
  MoveOutcome out;
  ctx.db.Transact(Access::RowGuarded, [&](Session& s) {
    out = {};
    topics.clear();
    // The mover's seat, if they have not left, and the room's counter: one statement, since the
    // one writer (SQLite) or a round trip per statement (PostgreSQL) is what every move waits on.
    if (!ValidId(move.roomId)) return;
    const auto seats = s.Exec(
                            "SELECT p.player_number, r.counter FROM room_players p JOIN rooms r ON r.id = p.room_id"
                            " WHERE p.room_id = ? AND p.user_id = ? AND p.left_room = 0",
                            {move.roomId, user.id})
                           .rows;
    if (seats.empty()) return;
    out.found = true;
    const std::int64_t seat = seats[0].Int(0), counter = seats[0].Int(1);
    if (move.requestId == counter) {
      Result updated = move.save
                           ? s.Exec(
                                 "UPDATE rooms SET counter = counter + 1, save = ?, hash = ?, updated = ? WHERE id = ? "
                                 "AND counter = ?",
                                 {Blob{*move.save}, move.hash, NowSeconds(), move.roomId, counter})
                           : s.Exec("UPDATE rooms SET counter = counter + 1, updated = ? WHERE id = ? AND counter = ?",
                                    {NowSeconds(), move.roomId, counter});
      if (updated.affected == 1) {
        s.Exec("INSERT INTO moves (room_id, counter, punchline, hash, user_id) VALUES (?, ?, ?, ?, ?)",
               {move.roomId, counter, move.punchline, move.hash, user.id});
        s.Exec("UPDATE room_players SET seen_counter = ? WHERE room_id = ? AND user_id = ?",
               {counter + 1, move.roomId, user.id});
        // The partner still in the room, and whether a "new message" of this room waits for them
        // already: one waiting is enough.
        auto partner = s.Exec(
                            "SELECT p.user_id, (SELECT 1 FROM notifications n WHERE n.user_id = p.user_id"
                            " AND n.type = 'new_message' AND n.room_id = p.room_id LIMIT 1)"
                            " FROM room_players p WHERE p.room_id = ? AND p.player_number <> ? AND p.left_room = 0",
                            {move.roomId, seat})
                           .rows;
        if (!partner.empty()) {
          const std::string partnerId = partner[0].Text(0);
          if (partner[0].Null(1)) Notify(s, partnerId, "new_message", user.username, move.roomId);
          topics.push_back(UserTopic(partnerId));
        }
        topics.push_back(RoomTopic(move.roomId));
        out.accepted = true;
        out.counter = counter + 1;
        return;
      }
    }
    const std::int64_t now = s.Exec("SELECT counter FROM rooms WHERE id = ?", {move.roomId}).rows.at(0).Int(0);
    if (move.requestId < now && move.requestId >= 1) {
      auto earlier = s.Exec("SELECT punchline, hash, user_id FROM moves WHERE room_id = ? AND counter = ?",
                            {move.roomId, move.requestId})
                         .rows;
      // The same upload again (its reply was lost): answer as the first time.
      if (!earlier.empty() && earlier[0].Int(0) == move.punchline && earlier[0].Text(1) == move.hash &&
          earlier[0].Text(2) == user.id) {
        out.accepted = true;
        out.counter = move.requestId + 1;
        return;
      }
    }
    out.counter = now;
    for (const auto& row : s.Exec("SELECT punchline FROM moves WHERE room_id = ? AND counter >= ? ORDER BY counter",
                                  {move.roomId, move.requestId})
                               .rows)
      out.partnerMoves.push_back(row.Int(0));
  });
  return out;
}

Response StatusError(int status, const std::string& text) {
  return TextReply(status, nlohmann::json{{"error", text}}.dump(), "application/json");
}

// Forty characters is the length of a SHA-1 digest in hex. Upper case is refused here, so
// FullUpdate lowers the field first.
bool ValidHash(const std::string& h) {
  if (h.size() != 40) return false;
  for (char c : h)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A move that brings its save. The form is checked first, then the file is inflated and hashed,
// and only then does ApplyMove open a transaction, so a bad upload costs no database work.
Reply FullUpdate(Context& ctx, const Call& call) {
  Move move;
  move.roomId = call.Field("id");
  auto requestId = ParseInt(call.Field("requestId"));
  auto punchline = ParseInt(call.Field("punchlineId"));
  move.hash = Lower(call.Field("hash"));
  const FilePart* file = call.form.File("file");
  if (!ValidId(move.roomId)) return StatusError(404, "Room not found");
  if (!requestId || !punchline || *punchline < 0) return StatusError(400, "Invalid request id or punchline id");
  if (!ValidHash(move.hash)) return StatusError(400, "Invalid hash");
  if (!file || file->data.empty()) return StatusError(400, "Missing save file");
  InflateFailure why{};
  // The limit applies to the inflated size, so a small upload that expands beyond maxSaveBytes is
  // refused. why separates that case, answered with 413, from broken data, answered with 400.
  auto inflated = InflateRaw(file->data, ctx.config.maxSaveBytes, &why);
  if (!inflated && why == InflateFailure::TooLarge) return StatusError(413, "Save file is too large");
  if (!inflated) return StatusError(400, "Save file is not valid compressed data");
  // The hash is taken over the inflated save, so a client must hash before it compresses.
  if (Sha1Hex(*inflated) != move.hash) return StatusError(400, "Hash does not match the save file");
  move.requestId = *requestId;
  move.punchline = *punchline;
  move.save = file->data;
  std::vector<std::string> topics;
  MoveOutcome out = ApplyMove(ctx, *call.user, move, topics);
  if (!out.found) return StatusError(404, "Room not found");
  ctx.publisher.Publish(topics);
  // A refused move is still a normal reply: updated is false, requestId holds the current counter
  // and the list holds the moves to catch up on.
  return JsonReply({{"requestId", out.counter},
                    {"lastestPunchlineIds", out.accepted ? std::vector<std::int64_t>{} : out.partnerMoves},
                    {"updated", out.accepted}});
}

// A move without a save: move.save and move.hash stay empty, which makes ApplyMove keep the stored
// ones. A refusal returns the counter but not the missed moves, unlike FullUpdate.
Reply UpdateRoom(Context& ctx, const Call& call) {
  Move move;
  move.roomId = call.Field("id");
  auto requestId = ParseInt(call.Field("requestId"));
  auto punchline = ParseInt(call.Field("punchlineId"));
  if (!requestId || !punchline || *punchline < 0) return ErrorReply("Invalid request id or punchline id");
  move.requestId = *requestId;
  move.punchline = *punchline;
  std::vector<std::string> topics;
  MoveOutcome out = ApplyMove(ctx, *call.user, move, topics);
  if (!out.found) return ErrorReply("Room not found");
  ctx.publisher.Publish(topics);
  return FlatReply().Bool("updated", out.accepted).Int("requestId", out.counter).Build();
}

}  // namespace

// Runs in the caller's transaction, so the room and its two seats appear together with whatever
// else the caller writes. The counter and both seen counters start at 1, so the new room does not
// show up as updated.
std::string CreateRoom(Session& s, const std::string& gameFile, const Seat& player0, const Seat& player1) {
  const std::string id = NewId();
  const std::int64_t now = NowSeconds();
  s.Exec(
      "INSERT INTO rooms (id, game_file, seed, counter, save, hash, created, updated) VALUES (?, ?, ?, 1, NULL, '', ?, "
      "?)",
      {id, gameFile, std::int64_t{RandomSeed()}, now, now});
  std::int64_t number = 0;
  // The order of this list decides the player numbers: player0 gets 0 and player1 gets 1.
  for (const Seat* seat : {&player0, &player1})
    s.Exec(
        "INSERT INTO room_players (room_id, player_number, user_id, username, avatar_name, left_room, seen_counter)"
        " VALUES (?, ?, ?, ?, ?, 0, 1)",
        {id, number++, seat->userId, seat->username, seat->avatarName});
  return id;
}

bool LeaveRoom(Session& s, const std::string& roomId, const std::string& userId, const std::string& username,
               std::vector<std::string>& topics) {
  auto seat = FindSeat(s, roomId, userId);
  if (!seat || seat->left) return false;
  s.Exec("UPDATE room_players SET left_room = 1 WHERE room_id = ? AND user_id = ?", {roomId, userId});
  auto other = s.Exec("SELECT user_id, left_room FROM room_players WHERE room_id = ? AND player_number <> ?",
                      {roomId, std::int64_t{seat->number}})
                   .rows;
  s.Exec("DELETE FROM notifications WHERE user_id = ? AND room_id = ?", {userId, roomId});
  if (other.empty() || other[0].Int(1) != 0) {
    s.Exec("DELETE FROM moves WHERE room_id = ?", {roomId});
    s.Exec("DELETE FROM room_players WHERE room_id = ?", {roomId});
    s.Exec("DELETE FROM rooms WHERE id = ?", {roomId});
  } else if (s.Exec("SELECT finished FROM rooms WHERE id = ?", {roomId}).rows.at(0).Int(0) == 0) {
    // Only a game still going on is left: removing a finished one from one's list tells nobody.
    Notify(s, other[0].Text(0), "partner_left", username, roomId);
    topics.push_back(UserTopic(other[0].Text(0)));
  }
  topics.push_back(RoomTopic(roomId));
  return true;
}

std::vector<Route> RoomRoutes() {
  return {
      {"GET", "rooms", Auth::Token, ListRooms},
      {"GET", "rooms/count", Auth::Token, CountRooms},
      {"GET", "rooms/updated", Auth::Token, UpdatedRooms},
      {"GET", "room", Auth::Token, RoomData},
      {"POST", "room/leave", Auth::Token, Leave},
      {"POST", "room/finish", Auth::Token, Finish},
      {"GET", "save", Auth::Token, Save},
      {"GET", "save/hash", Auth::Token, SaveHash},
      {"GET", "room/update", Auth::Token, Poll},
      {"POST", "room/update", Auth::Token, UpdateRoom},
      {"POST", "room/fullupdate", Auth::TokenStatus, FullUpdate},
  };
}

}  // namespace Quillmark::Server
