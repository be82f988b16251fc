// Friends (requests, confirmation, removal, lists) and game invitations between confirmed friends.
#include "Context.h"
#include "FlatReply.h"

namespace Quillmark::Server {

namespace {

// Returns an empty string when no user has this id, so callers need no separate error path. It
// reads through the caller's session and so belongs to the same transaction.
std::string UsernameOf(Session& s, const std::string& id) {
  auto rows = s.Exec("SELECT username FROM users WHERE id = ?", {id}).rows;
  return rows.empty() ? std::string{} : rows[0].Text(0);
}

// The addressee is not kept: a caller knows both ids, so comparing requester with one of them
// tells which way the request went.
struct Link {
  std::string requester;
  bool confirmed;
};

// The friendship between two users in either direction, if any.
std::optional<Link> FindLink(Session& s, const std::string& a, const std::string& b) {
  auto rows = s.Exec(
                   "SELECT requester, confirmed FROM friendships WHERE (requester = ? AND addressee = ?)"
                   " OR (requester = ? AND addressee = ?)",
                   {a, b, b, a})
                  .rows;
  if (rows.empty()) return std::nullopt;
  return Link{rows[0].Text(0), rows[0].Int(1) != 0};
}

// Outcomes are passed out of the transaction through error and topics, and the reply is built only
// after it ends. The checks and the insert share one write transaction, so the link that was
// looked up is the one acted on.
Reply AddFriend(Context& ctx, const Call& call) {
  const std::string target = call.Field("emailOrUsername");
  std::string error;
  std::vector<std::string> topics;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    // The database may run this body again after a transient error, so whatever an earlier run
    // left in the captured variables is dropped first.
    error.clear();
    topics.clear();
    auto other = FindUser(s, target);
    if (!other) {
      error = "User not found";
      return;
    }
    if (*other == call.user->id) {
      error = "You cannot add yourself";
      return;
    }
    // Three cases follow from the link: confirmed is refused, pending from this user is refused as
    // a repeat, and pending from the other user becomes a confirmation. Only with no link at all
    // is a row inserted, which keeps one row per pair.
    auto link = FindLink(s, call.user->id, *other);
    if (link && link->confirmed) {
      error = "Already friends";
      return;
    }
    if (link && link->requester == call.user->id) {
      error = "Friend request already sent";
      return;
    }
    // The earlier returns leave only a pending request sent by the other user. If B asked A and A
    // now adds B, the stored row is (B, A), hence the other user is bound as requester in the
    // update.
    if (link) {
      // Both asked: that is a confirmation.
      s.Exec("UPDATE friendships SET confirmed = 1 WHERE requester = ? AND addressee = ?", {*other, call.user->id});
      return;
    }
    s.Exec("INSERT INTO friendships (requester, addressee, confirmed, created) VALUES (?, ?, 0, ?)",
           {call.user->id, *other, NowSeconds()});
    Notify(s, *other, "friend_request", call.user->username);
    topics.push_back(UserTopic(*other));
  });
  if (!error.empty()) return ErrorReply(error);
  // Published after Transact has returned, so a listener that wakes and reads the database finds
  // the new request. The list is empty when the call confirmed an existing request.
  ctx.publisher.Publish(topics);
  return JsonReply(nlohmann::json::object());
}

Reply ConfirmFriend(Context& ctx, const Call& call) {
  const std::string name = call.Field("username");
  bool done = false;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    auto other = FindUser(s, name);
    // The row must name the other user as requester and the caller as addressee, so nobody can
    // confirm a request they sent themselves. Because confirmed = 0 is part of the condition,
    // confirming a second time changes no row and is answered as not found.
    done =
        other && s.Exec("UPDATE friendships SET confirmed = 1 WHERE requester = ? AND addressee = ? AND confirmed = 0",
                        {*other, call.user->id})
                         .affected == 1;
  });
  if (!done) return ErrorReply("Friend request not found");
  return JsonReply(nlohmann::json::object());
}

// Handles pending requests as well as confirmed friendships: the delete ignores the confirmed flag
// and the direction, so it also serves to refuse or withdraw a request.
Reply RemoveFriend(Context& ctx, const Call& call) {
  const std::string name = call.Field("username");
  const std::string& me = call.user->id;
  bool done = false;
  std::vector<std::string> topics;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    topics.clear();
    auto other = FindUser(s, name);
    if (!other) {
      done = false;
      return;
    }
    done =
        s.Exec("DELETE FROM friendships WHERE (requester = ? AND addressee = ?) OR (requester = ? AND addressee = ?)",
               {me, *other, *other, me})
            .affected > 0;
    // Pending game invitations between them go with the friendship. An inviter waiting for the
    // answer is woken (the invitation is gone) and told, as for a refusal.
    const std::string between =
        " FROM invitations WHERE room_id IS NULL AND ((sender = ? AND recipient = ?) OR"
        " (sender = ? AND recipient = ?))";
    // The ids and senders are read before the delete below, since they are needed for the topics
    // and notices. If the other user sent one invitation with id X, this adds the topic
    // "invitation:X" and one refusal notice; an invitation the caller sent adds only its topic.
    for (const auto& row : s.Exec("SELECT id, sender" + between, {me, *other, *other, me}).rows) {
      topics.push_back("invitation:" + row.Text(0));
      if (row.Text(1) == *other) Notify(s, *other, "invitation_refused", call.user->username);
    }
    // Without pending invitations there is nothing more to delete, and the other user's topic is
    // not published either.
    if (topics.empty()) return;
    s.Exec("DELETE" + between, {me, *other, *other, me});
    topics.push_back(UserTopic(*other));
  });
  if (!done) return ErrorReply("Friend not found");
  ctx.publisher.Publish(topics);
  return JsonReply(nlohmann::json::object());
}

struct FriendRow {
  std::string username;
  bool confirmed;
  bool invited;  // this user sent the request
};

// Returns confirmed and pending links in both directions, ordered by username_key; the list routes
// filter this one result. The CASE joins the user at the other end: for A, a row (A, B) yields B
// with invited true, and a row (C, A) yields C with invited false.
std::vector<FriendRow> Friends(Context& ctx, const std::string& me) {
  std::vector<FriendRow> out;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    out.clear();
    auto rows = s.Exec(
                     "SELECT u.username, f.confirmed, f.requester FROM friendships f"
                     " JOIN users u ON u.id = CASE WHEN f.requester = ? THEN f.addressee ELSE f.requester END"
                     " WHERE f.requester = ? OR f.addressee = ? ORDER BY u.username_key",
                     {me, me, me})
                    .rows;
    for (const auto& r : rows) out.push_back({r.Text(0), r.Int(1) != 0, r.Text(2) == me});
  });
  return out;
}

// With pendingOnly, requests sent and received are both kept; the invited flag lets the client
// tell them apart.
nlohmann::json FriendEntries(const std::vector<FriendRow>& rows, bool pendingOnly) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& f : rows)
    if (!pendingOnly || !f.confirmed)
      list.push_back({{"username", f.username}, {"confirmed", f.confirmed}, {"invited", f.invited}});
  return list;
}

Reply ListFriends(Context& ctx, const Call& call) {
  return JsonReply({{"friends", FriendEntries(Friends(ctx, call.user->id), false)}});
}

Reply ListWaitingFriends(Context& ctx, const Call& call) {
  return JsonReply({{"friends", FriendEntries(Friends(ctx, call.user->id), true)}});
}

Reply ListConfirmedFriends(Context& ctx, const Call& call) {
  nlohmann::json names = nlohmann::json::array();
  for (const auto& f : Friends(ctx, call.user->id))
    if (f.confirmed) names.push_back(f.username);
  return JsonReply({{"friends", names}});
}

// Counts only requests the caller has received and not yet confirmed. Requests the caller sent
// appear in the unconfirmed list but do not make this true.
Reply PendingFriends(Context& ctx, const Call& call) {
  bool any = false;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    any = !s.Exec("SELECT 1 FROM friendships WHERE addressee = ? AND confirmed = 0", {call.user->id}).rows.empty();
  });
  return FlatReply().Bool("value", any).Build();
}

Reply Invite(Context& ctx, const Call& call) {
  const std::string recipient = call.Field("recipientUsername"), name = call.Field("avatarName"),
                    file = call.Field("gameFile");
  // Parsed first but checked second, so a bad name is reported before a bad number. All three
  // fields are validated before the write transaction starts, so bad input never joins the queue
  // of writes.
  auto number = ParsePlayerNumber(call.Field("avatarNumber"));
  if (!ValidAvatarName(name)) return ErrorReply("Invalid character name");
  if (!number) return ErrorReply("Invalid player number");
  if (!ValidGameFile(file)) return ErrorReply("Invalid story file");
  std::string error, id;
  std::vector<std::string> topics;
  ctx.db.Transact(Access::Write, [&](Session& s) {
    error.clear();
    topics.clear();
    auto other = FindUser(s, recipient);
    auto link = other ? FindLink(s, call.user->id, *other) : std::nullopt;
    // An unknown user, a stranger and an unconfirmed friend all get the same answer. The link is
    // tested inside the write transaction that inserts the invitation.
    if (!other || !link || !link->confirmed) {
      error = "Friend not found";
      return;
    }
    // One pending invitation between two players: a new one replaces the one before, whichever of
    // the two sent it, and an inviter still waiting on the old one is answered "Invitation not found".
    for (const auto& row : s.Exec("SELECT id FROM invitations WHERE room_id IS NULL AND ((sender = ? AND recipient = ?)"
                                  " OR (sender = ? AND recipient = ?))",
                                  {call.user->id, *other, *other, call.user->id})
                               .rows)
      if (s.Exec("DELETE FROM invitations WHERE id = ? AND room_id IS NULL", {row.Text(0)}).affected == 1)
        topics.push_back("invitation:" + row.Text(0));
    // A rerun of the body takes a fresh id, and the reply carries the one from the run that was
    // committed.
    id = NewId();
    // A NULL room_id is what marks an invitation as pending: the other queries here filter on it,
    // and accepting fills it in.
    s.Exec(
        "INSERT INTO invitations (id, sender, recipient, avatar_name, avatar_number, game_file, room_id, created)"
        " VALUES (?, ?, ?, ?, ?, ?, NULL, ?)",
        {id, call.user->id, *other, name, std::int64_t{*number}, file, NowSeconds()});
    Notify(s, *other, "invitation", call.user->username);
    topics.push_back(UserTopic(*other));
  });
  if (!error.empty()) return ErrorReply(error);
  ctx.publisher.Publish(topics);
  return FlatReply().Text("id", id).Build();
}

// Lists pending invitations in both directions, oldest first. The partner is whichever end is not
// the caller, and sent tells whether the caller is the inviter.
Reply ListInvitations(Context& ctx, const Call& call) {
  nlohmann::json list = nlohmann::json::array();
  const std::string& me = call.user->id;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    list = nlohmann::json::array();
    auto rows = s.Exec(
                     "SELECT i.id, u.username, i.avatar_number, i.avatar_name, i.game_file, i.sender FROM invitations i"
                     " JOIN users u ON u.id = CASE WHEN i.sender = ? THEN i.recipient ELSE i.sender END"
                     " WHERE (i.sender = ? OR i.recipient = ?) AND i.room_id IS NULL ORDER BY i.created",
                     {me, me, me})
                    .rows;
    for (const auto& r : rows)
      list.push_back({{"id", r.Text(0)},
                      {"partnerUsername", r.Text(1)},
                      {"avatarNumber", r.Int(2)},
                      {"avatarName", r.Text(3)},
                      {"gameFile", r.Text(4)},
                      {"sent", r.Text(5) == me}});
  });
  return JsonReply({{"invitations", list}});
}

// Looks only at invitations addressed to the caller, so one the caller sent and is waiting on does
// not count.
Reply PendingInvitations(Context& ctx, const Call& call) {
  bool any = false;
  ctx.db.Transact(Access::Read, [&](Session& s) {
    any = !s.Exec("SELECT 1 FROM invitations WHERE recipient = ? AND room_id IS NULL", {call.user->id}).rows.empty();
  });
  return FlatReply().Bool("value", any).Build();
}

Reply Accept(Context& ctx, const Call& call) {
  const std::string id = call.Field("id"), name = call.Field("avatarName");
  if (!ValidAvatarName(name)) return ErrorReply("Invalid character name");
  std::string room;
  std::vector<std::string> topics;
  // A malformed id skips the database altogether; room then stays empty and the answer is the same
  // as for an unknown invitation.
  if (ValidId(id))
    ctx.db.Transact(Access::Write, [&](Session& s) {
      room.clear();
      topics.clear();
      // Matching on the recipient means only the invited player can accept, and matching on a NULL
      // room_id means only once.
      auto rows = s.Exec(
                       "SELECT sender, avatar_name, avatar_number, game_file FROM invitations"
                       " WHERE id = ? AND recipient = ? AND room_id IS NULL",
                       {id, call.user->id})
                      .rows;
      if (rows.empty()) return;
      const std::string sender = rows[0].Text(0);
      const Seat inviter{sender, UsernameOf(s, sender), rows[0].Text(1)};
      const Seat me{call.user->id, call.user->username, name};
      // The number stored by the inviter decides the order of the seats: with 0 the inviter is
      // passed to CreateRoom first, with 1 the accepting player is.
      const bool inviterFirst = rows[0].Int(2) == 0;
      const std::string created =
          CreateRoom(s, rows[0].Text(3), inviterFirst ? inviter : me, inviterFirst ? me : inviter);
      // Compare-and-set: an invitation accepted twice at once makes one room only.
      if (s.Exec("UPDATE invitations SET room_id = ? WHERE id = ? AND room_id IS NULL", {created, id}).affected != 1) {
        // Returning normally from the body commits it, so a room made for an invitation that is
        // already taken has to be deleted by hand. The player rows go before the room they refer
        // to.
        s.Exec("DELETE FROM room_players WHERE room_id = ?", {created});
        s.Exec("DELETE FROM rooms WHERE id = ?", {created});
        return;
      }
      Notify(s, sender, "invitation_accepted", call.user->username, created);
      // The first topic wakes an inviter held in InvitationReply, the second reaches the inviter's
      // other listeners.
      topics = {"invitation:" + id, UserTopic(sender)};
      // Set last, so an empty room after the transaction means that no invitation was accepted.
      room = created;
    });
  if (room.empty()) return ErrorReply("Invitation not found");
  ctx.publisher.Publish(topics);
  return FlatReply().Text("room", room).Build();
}

// Serves both sides: the recipient refuses with it and the sender withdraws. Either way the row
// disappears, which a waiting inviter sees as "Invitation not found".
Reply DeleteInvitation(Context& ctx, const Call& call) {
  const std::string id = call.Field("id");
  bool done = false;
  std::vector<std::string> topics;
  if (ValidId(id))
    ctx.db.Transact(Access::Write, [&](Session& s) {
      topics.clear();
      auto rows = s.Exec(
                       "SELECT sender, recipient FROM invitations WHERE id = ? AND room_id IS NULL"
                       " AND (sender = ? OR recipient = ?)",
                       {id, call.user->id, call.user->id})
                      .rows;
      // Compare-and-set: an invitation accepted meanwhile stays accepted.
      done = !rows.empty() && s.Exec("DELETE FROM invitations WHERE id = ? AND room_id IS NULL", {id}).affected == 1;
      if (!done) return;
      const std::string other = rows[0].Text(0) == call.user->id ? rows[0].Text(1) : rows[0].Text(0);
      // Only a refusal by the recipient leaves a notice. When the sender withdraws, the
      // recipient's topic is published without one.
      if (rows[0].Text(1) == call.user->id) Notify(s, other, "invitation_refused", call.user->username);
      topics = {"invitation:" + id, UserTopic(other)};
    });
  if (!done) return ErrorReply("Invitation not found");
  ctx.publisher.Publish(topics);
  return JsonReply(nlohmann::json::object());
}

// The inviter waits here for the answer: the room id once accepted, "Invitation not found" once
// refused or withdrawn, "null" at the end of the hold.
Reply InvitationReply(Context& ctx, const Call& call) {
  const std::string id = call.Field("id"), me = call.user->id;
  Context* context = &ctx;
  // Captures copies of the ids because the hold runs this check after the handler has returned;
  // the context is held by pointer and must outlive the hold. An empty result means the invitation
  // is still pending and the wait goes on.
  auto answer = [context, id, me]() -> std::optional<Response> {
    std::optional<std::string> room;
    bool found = false;
    if (ValidId(id))
      context->db.Transact(Access::Read, [&](Session& s) {
        // Matching on the sender keeps the answer to the inviter; for anyone else the invitation
        // is not found. Here room_id is selected, not filtered on, since an accepted invitation
        // must still be found.
        auto rows = s.Exec("SELECT room_id FROM invitations WHERE id = ? AND sender = ?", {id, me}).rows;
        found = !rows.empty();
        room = found && !rows[0].Null(0) ? std::optional(rows[0].Text(0)) : std::nullopt;
      });
    if (!found) return ErrorReply("Invitation not found");
    if (room) return FlatReply().Text("room", *room).Build();
    return std::nullopt;
  };
  // An answer that is already there is returned at once, without holding the request.
  if (auto now = answer()) return *now;
  Hold hold;
  // This must be the same string that Invite, Accept, DeleteInvitation and RemoveFriend publish,
  // or the hold would not wake when the invitation changes.
  hold.topics = {"invitation:" + id};
  hold.limit = std::chrono::seconds(ctx.config.pollHoldSeconds);
  hold.check = answer;
  hold.expire = [] { return FlatReply().Text("room", "null").Build(); };
  return hold;
}

}  // namespace

// Each route asks for Auth::Token, and the handlers rely on it: they use call.user without testing
// it. Routes that change data are POST, those that only read are GET.
std::vector<Route> SocialRoutes() {
  return {
      {"POST", "friend/add", Auth::Token, AddFriend},
      {"POST", "friend/confirm", Auth::Token, ConfirmFriend},
      {"POST", "friend/remove", Auth::Token, RemoveFriend},
      {"GET", "friends", Auth::Token, ListFriends},
      {"GET", "friends/confirmed", Auth::Token, ListConfirmedFriends},
      {"GET", "friends/unconfirmed", Auth::Token, ListWaitingFriends},
      {"GET", "friends/pending/check", Auth::Token, PendingFriends},
      {"POST", "invitation/send", Auth::Token, Invite},
      {"GET", "invitations", Auth::Token, ListInvitations},
      {"GET", "invitations/pending/check", Auth::Token, PendingInvitations},
      {"POST", "invitation/accept", Auth::Token, Accept},
      {"POST", "invitation/delete", Auth::Token, DeleteInvitation},
      {"GET", "invitation/reply", Auth::Token, InvitationReply},
  };
}

}  // namespace Quillmark::Server
