#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Quillmark::Rooms {

// The friends of the signed-in player, as the server keeps them.
struct FriendList {
  // Confirmed friends, ordered by name without regard to case.
  std::vector<std::string> friends;
  // Pending requests: received ones (to accept) and sent ones (waiting for the other player).
  std::vector<std::string> received;
  std::vector<std::string> sent;
};

using FriendsDone = std::function<void(const std::string& error)>;

// Asks a player (user name or e-mail address) to be friends; a request both ways confirms it.
void AddFriend(const std::string& nameOrEmail, FriendsDone done);
// Accepts the friend request this player received from `name`.
void ConfirmFriendship(const std::string& name, FriendsDone done);
// The confirmed friends and the pending requests (two requests, one after the other).
void ListFriends(std::function<void(const std::string& error, const FriendList& list)> done);

}  // namespace Quillmark::Rooms
