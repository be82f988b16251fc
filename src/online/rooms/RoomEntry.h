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

// The local player's side of a new room: the character name, the player number and the story.
struct Seat {
  std::string character;
  int32_t player = 0;
  std::string story;
};

// Getting into a room: inviting a friend and waiting for the answer, accepting an invitation, the
// waiting room, continuing a room. One entry at a time; its callbacks and waits stop when it is
// destroyed (a waiter that stops asking is dropped from the waiting room by the server). Main
// thread only; needs the request component and a sign-in.
class RoomEntry {
 public:
  RoomEntry() = default;
  RoomEntry(const RoomEntry&) = delete;
  RoomEntry& operator=(const RoomEntry&) = delete;

  // "InviteFriend", then the invitation's answer asked for again and again: a room id once the
  // friend accepts; "Invitation not found" when the friend refuses or the invitation is gone.
  void Invite(const std::string& friendName, const Seat& seat, RoomFound found, Waiting waiting = {});
  // The oldest game invitation received (waiting for one to arrive when there is none), accepted
  // with this character name.
  void AcceptInvitation(const std::string& character, RoomFound found, Waiting waiting = {});
  // A partner waiting for this story takes this seat at once; otherwise this player waits in the
  // waiting room until one comes.
  void WaitingRoom(const Seat& seat, RoomFound found, Waiting waiting = {});
  // Leaves the waiting room (when the entry is abandoned while waiting there).
  void ExitWaitingRoom();
  // An existing room of this player: checked with "GetRoomData".
  void Continue(const std::string& room, RoomFound found);

  static constexpr double s_invitationCheckPause = 1.0;

 private:
  void PollInvitationReply(const std::string& id, RoomFound found);
  void LookForInvitation(const std::string& character, RoomFound found, Waiting waiting);
  void PollWaitingRoom(const std::string& id, RoomFound found);
  void Found(const std::string& room, const RoomFound& found);
  // Sends again after the backoff's pause when the error is transient; true when it did.
  bool Retried(const std::string& error, std::function<void()> again);
  void Later(double seconds, std::function<void()> then);

  bool m_inWaitingRoom = false;
  Retry::Backoff m_backoff;
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace Quillmark::Rooms
