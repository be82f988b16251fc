/*
 * Runs each way into a room as a chain of requests, whose callbacks send the next request,
 * schedule a repeat or end the chain through the caller's `found`. Successful chains pass through
 * Found, which clears the pending state and stores the room in NetworkData. The chains' callbacks
 * watch m_alive through a weak pointer, so destroying the entry or calling Withdraw silences them.
 * m_inWaitingRoom and m_invitation record what the server still holds for this player, and
 * Withdraw undoes just that.
 */
#include "online/rooms/RoomEntry.h"

#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "online/room/Delay.h"
#include "online/rooms/InstalledStory.h"

namespace Quillmark::Rooms {

namespace {

// The server's text "null" counts as no id, like an empty reply, so the polls go on asking and
// Found never stores it as a room.
bool IsRoomId(const std::string& text) { return !text.empty() && text != "null"; }

}  // namespace

// The weak pointer is taken when the wait begins, so a Withdraw during the pause cancels `then`,
// which usually holds a bare `this`.
void RoomEntry::Later(double seconds, std::function<void()> then) {
  Delay::After(seconds, [alive = std::weak_ptr<const bool>(m_alive), then = std::move(then)] {
    if (!alive.expired()) then();
  });
}

// A success resets the backoff and returns false; a lasting error returns false too and is left to
// the caller, who therefore tests `error` again afterwards. On true the repeat is already
// scheduled, and the caller must return without calling `found`.
bool RoomEntry::Retried(const std::string& error, std::function<void()> again) {
  if (error.empty() || !Retry::IsTransient(error)) {
    if (error.empty()) m_backoff.Reset();
    return false;
  }
  Later(m_backoff.Next(), std::move(again));
  return true;
}

// The state is settled before `found` runs, so a callback that asks pending() is told there is
// nothing left to undo.
void RoomEntry::Found(const std::string& room, const RoomFound& found) {
  m_inWaitingRoom = false;
  m_invitation.clear();
  NetworkData::instance().room = room;
  found({}, room);
}

void RoomEntry::Invite(const std::string& friendName, const Seat& seat, RoomFound found, Waiting waiting) {
  AsyncNetwork::instance().MakeRequest(
      "InviteFriend",
      [this, alive = std::weak_ptr<const bool>(m_alive), friendName, seat, found, waiting](
          const std::string& error, const ServerResponse& response) {
        // This check has to stay ahead of any use of `this`, which may point to a destroyed entry
        // by the time the answer arrives.
        if (alive.expired()) return;
        if (Retried(error, [=, this] { Invite(friendName, seat, found, waiting); })) return;
        if (!error.empty()) return found(error, {});
        if (waiting) waiting("waiting for " + friendName + " to answer the invitation");
        // The reply's text is the invitation's id, kept so that Withdraw can delete the invitation
        // while its answer is awaited.
        m_invitation = response.Text();
        PollInvitationReply(
            response.Text(), [this, friendName, found](const std::string& pollError, const std::string& room) {
              // Found has cleared this on success, but a poll that ends in an error comes straight
              // here, and the id must not stay pending then either.
              m_invitation.clear();
              found(pollError == "Invitation not found" ? friendName + " declined the invitation" : pollError, room);
            });
      },
      {friendName, seat.character, std::to_string(seat.player), seat.story});
}

// One request per call: a transient error repeats it after a pause, another error ends the wait,
// and a room id goes to Found.
void RoomEntry::PollInvitationReply(const std::string& id, RoomFound found) {
  AsyncNetwork::instance().MakeRequest("CheckInvitation",
                                       [this, alive = std::weak_ptr<const bool>(m_alive), id, found](
                                           const std::string& error, const ServerResponse& response) {
                                         if (alive.expired()) return;
                                         if (Retried(error, [=, this] { PollInvitationReply(id, found); })) return;
                                         if (!error.empty()) return found(error, {});
                                         if (IsRoomId(response.Text())) return Found(response.Text(), found);
                                         // The held request ended without an answer: ask again at once.
                                         PollInvitationReply(id, found);
                                       },
                                       {id});
}

void RoomEntry::AcceptInvitation(const std::string& character, RoomFound found, Waiting waiting) {
  LookForInvitation(character, std::move(found), std::move(waiting));
}

// One round of the search. It calls itself again until a received invitation turns up, then
// accepts that one and takes the room id from the reply.
void RoomEntry::LookForInvitation(const std::string& character, RoomFound found, Waiting waiting) {
  AsyncNetwork::instance().MakeRequest(
      "GetInvitations",
      [this, alive = std::weak_ptr<const bool>(m_alive), character, found, waiting](const std::string& error,
                                                                                    const ServerResponse& response) {
        if (alive.expired()) return;
        if (Retried(error, [=, this] { LookForInvitation(character, found, waiting); })) return;
        if (!error.empty()) return found(error, {});
        const auto* list = response.Get<Network::Invitations>();
        if (!list) return found("the server's invitation list cannot be read", {});
        const Network::Invitations::Data* received = nullptr;
        // The list also holds invitations this player sent. The first received one is taken, so
        // the choice rests on the order of the server's list.
        for (const auto& invitation : list->invitations)
          if (!invitation.sent) {
            received = &invitation;
            break;
          }
        if (!received) {
          if (waiting) waiting("waiting for a game invitation");
          // The later rounds get an empty Waiting, so the caller is not told again every second
          // that nothing has arrived.
          Later(s_invitationCheckPause, [=, this] { LookForInvitation(character, found, Waiting{}); });
          return;
        }
        // Accepted, it would make a room that this game cannot play: it stays, to be accepted on a
        // game that has the story.
        if (!StoryInstalled(received->gameFile))
          return found(std::string(s_notInstalled) + ": " + received->partnerUsername + " invited you to " +
                           received->gameFile + ", which this game does not have",
                       {});
        // `received` points into the list's response, so the inviter's name is copied for the
        // later answer. This answer does not go through Retried: a transient error here ends the
        // entry with its text.
        AsyncNetwork::instance().MakeRequest("AcceptInvitation",
                                             [this, alive, found, inviter = received->partnerUsername](
                                                 const std::string& acceptError, const ServerResponse& accepted) {
                                               if (alive.expired()) return;
                                               if (acceptError == "Invitation not found")
                                                 return found(inviter + " withdrew the invitation", {});
                                               if (!acceptError.empty()) return found(acceptError, {});
                                               if (!IsRoomId(accepted.Text()))
                                                 return found("the accepted invitation gave no room", {});
                                               Found(accepted.Text(), found);
                                             },
                                             {received->id, character, received->gameFile});
      },
      {});
}

// Works in two steps: "FindWaitingRoom" looks for a partner already there, and only if it names no
// room does "EnterWaitingRoom" put this player in line and start the poll.
void RoomEntry::WaitingRoom(const Seat& seat, RoomFound found, Waiting waiting) {
  // Both requests send the same values. A seat with player 1 sends "1", or "any" when eitherSide
  // is set.
  const std::vector<std::string> values = {seat.character, seat.eitherSide ? "any" : std::to_string(seat.player),
                                           seat.story};
  AsyncNetwork::instance().MakeRequest(
      "FindWaitingRoom",
      [this, alive = std::weak_ptr<const bool>(m_alive), seat, values, found, waiting](const std::string& error,
                                                                                       const ServerResponse& response) {
        if (alive.expired()) return;
        if (Retried(error, [=, this] { WaitingRoom(seat, found, waiting); })) return;
        if (error == "Invalid player number" && seat.eitherSide) {
          // A server that lets nobody choose either side: this seat's own side, then.
          Seat chosen = seat;
          // With this cleared the next call sends the player number, and the same error then ends
          // the entry instead of coming back to this branch.
          chosen.eitherSide = false;
          return WaitingRoom(chosen, found, waiting);
        }
        if (!error.empty()) return found(error, {});
        const auto* map = response.Get<FlatMap>();
        // A reply that is no map, lacks "found" = "true" or has no usable room id counts as no
        // partner, and the player goes on to enter.
        if (map) {
          const auto isFound = map->find("found");
          const auto room = map->find("room");
          if (isFound != map->end() && isFound->second == "true" && room != map->end() && IsRoomId(room->second))
            return Found(room->second, found);
        }
        AsyncNetwork::instance().MakeRequest(
            "EnterWaitingRoom",
            [this, alive, found, waiting](const std::string& enterError, const ServerResponse& entered) {
              if (alive.expired()) return;
              if (!enterError.empty()) return found(enterError, {});
              // A waiting-room error gives no id: waiting then would wait for nothing.
              if (!IsRoomId(entered.Text())) return found("the waiting room gave no id", {});
              // Set only once the server has given an id, so Withdraw does not leave a waiting
              // room that was never entered.
              m_inWaitingRoom = true;
              if (waiting) waiting("waiting for a partner in the waiting room");
              PollWaitingRoom(entered.Text(), found);
            },
            values);
      },
      values);
}

void RoomEntry::PollWaitingRoom(const std::string& id, RoomFound found) {
  AsyncNetwork::instance().MakeRequest("CheckWaitingRoom",
                                       [this, alive = std::weak_ptr<const bool>(m_alive), id, found](
                                           const std::string& error, const ServerResponse& response) {
                                         if (alive.expired()) return;
                                         if (Retried(error, [=, this] { PollWaitingRoom(id, found); })) return;
                                         // m_inWaitingRoom stays set on this path, so pending()
                                         // remains true and Withdraw still sends
                                         // "ExitWaitingRoom".
                                         if (!error.empty()) return found(error, {});
                                         if (IsRoomId(response.Text())) return Found(response.Text(), found);
                                         PollWaitingRoom(id, found);
                                       },
                                       {id});
}

void RoomEntry::Withdraw(std::function<void()> done) {
  // The entry's own callbacks stop here: only the answers to the withdrawal are awaited.
  m_alive = std::make_shared<const bool>(true);
  // Counted before anything is sent, so that the first answer cannot finish early: with both a
  // waiting room and an invitation it starts at 2, and `done` runs on the second answer.
  auto remaining = std::make_shared<int>((m_inWaitingRoom ? 1 : 0) + (m_invitation.empty() ? 0 : 1));
  if (*remaining == 0) return done();
  // Captures neither `this` nor m_alive, so `done` is still called if the entry is destroyed
  // meanwhile. An error counts as an answer too; otherwise a failed withdrawal would keep the
  // caller waiting.
  auto answered = [remaining, done](const std::string&, const ServerResponse&) {
    if (--*remaining == 0) done();
  };
  AsyncNetwork& network = AsyncNetwork::instance();
  if (m_inWaitingRoom) network.MakeRequest("ExitWaitingRoom", answered, {});
  if (!m_invitation.empty()) network.MakeRequest("DeleteInvitation", answered, {m_invitation});
  // Forgotten without waiting for the answers: pending() is false from here on, and a second
  // Withdraw calls its `done` at once.
  m_inWaitingRoom = false;
  m_invitation.clear();
}

// Only the request's success matters. The reply's content is not read, and the id passed in is the
// one Found stores.
void RoomEntry::Continue(const std::string& room, RoomFound found) {
  AsyncNetwork::instance().MakeRequest(
      "GetRoomData",
      [this, alive = std::weak_ptr<const bool>(m_alive), room, found](const std::string& error, const ServerResponse&) {
        if (alive.expired()) return;
        if (Retried(error, [=, this] { Continue(room, found); })) return;
        if (!error.empty()) return found(error, {});
        Found(room, found);
      },
      {room});
}

}  // namespace Quillmark::Rooms
