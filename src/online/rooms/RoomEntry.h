#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "online/room/Retry.h"
#include "platform/core/Ref.h"

namespace Quillmark::Rooms {

// The end of a way into a room: the room id (also put in NetworkData.room), or an error text.
using RoomFound = std::function<void(const std::string& error, const std::string& room)>;
// Told once while waiting (for the partner, for the invitation's answer).
using Waiting = std::function<void(const std::string& what)>;

// The local player's side of a new room: the character name, the player number and the story. In
// the waiting room `eitherSide` lets the server give this player whichever side the partner leaves
// (a server that cannot gives `player`).
struct Seat {
  std::string character;
  int32_t player = 0;
  std::string story;
  bool eitherSide = false;
};

// Getting into a room: inviting a friend and waiting for the answer, accepting an invitation, the
// waiting room, continuing a room. One entry at a time; its callbacks and waits stop when it is
// destroyed. An entry given up on the way (the player quits while waiting) calls Withdraw, so that
// nobody is paired with, or waits for, a player who has gone. Main thread only; needs the request
// component and a sign-in.
class RoomEntry {
 public:
  RoomEntry() = default;
  RoomEntry(const RoomEntry&) = delete;
  RoomEntry& operator=(const RoomEntry&) = delete;

  // "InviteFriend", then the invitation's answer asked for again and again: a room id once the
  // friend accepts; "Invitation not found" when the friend refuses or the invitation is gone.
  void Invite(const std::string& friendName, const Seat& seat, RoomFound found, Waiting waiting = {});
  // The oldest game invitation received (waiting for one to arrive when there is none), accepted
  // with this character name. An invitation to a story this game does not have is not accepted
  // ("Story not installed"); one withdrawn meanwhile ends with "NAME withdrew the invitation".
  void AcceptInvitation(const std::string& character, RoomFound found, Waiting waiting = {});
  // A partner waiting for this story takes this seat at once; otherwise this player waits in the
  // waiting room until one comes.
  void WaitingRoom(const Seat& seat, RoomFound found, Waiting waiting = {});
  // Gives the entry up: leaves the waiting room, or withdraws the invitation still waiting for its
  // answer; `done` once the server has answered (at once when there is nothing to undo). The entry's
  // other callbacks stop.
  void Withdraw(std::function<void()> done);
  // Whether Withdraw has something to undo.
  bool pending() const { return m_inWaitingRoom || !m_invitation.empty(); }
  // An existing room of this player: checked with "GetRoomData".
  void Continue(const std::string& room, RoomFound found);

  static constexpr double s_invitationCheckPause = 1.0;
  static constexpr const char* s_notInstalled = "Story not installed";

 private:
  void PollInvitationReply(const std::string& id, RoomFound found);
  void LookForInvitation(const std::string& character, RoomFound found, Waiting waiting);
  void PollWaitingRoom(const std::string& id, RoomFound found);
  void Found(const std::string& room, const RoomFound& found);
  // Sends again after the backoff's pause when the error is transient; true when it did.
  bool Retried(const std::string& error, std::function<void()> again);
  void Later(double seconds, std::function<void()> then);

  bool m_inWaitingRoom = false;
  std::string m_invitation;  // sent, its answer not yet known
  Retry::Backoff m_backoff;
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace Quillmark::Rooms
