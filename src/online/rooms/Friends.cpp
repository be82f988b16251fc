/*
 * Sends friend requests and confirmations, and builds the friend list from two replies. The two
 * sending functions share Send, which reports just the error text, empty on success. ListFriends
 * chains its requests: the callback of the first sorts the confirmed friends and carries them into
 * the second, which adds the pending ones.
 */
#include "online/rooms/Friends.h"

#include <algorithm>
#include <cctype>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/ServerResponse.h"

namespace Quillmark::Rooms {

namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes of non-ASCII names can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void Send(const char* endpoint, const std::string& value, FriendsDone done) {
  AsyncNetwork::instance().MakeRequest(
      endpoint, [done](const std::string& error, const ServerResponse&) { done(error); }, {value});
}

}  // namespace

void AddFriend(const std::string& nameOrEmail, FriendsDone done) { Send("AddFriend", nameOrEmail, std::move(done)); }

void ConfirmFriendship(const std::string& name, FriendsDone done) { Send("ConfirmFriendship", name, std::move(done)); }

void ListFriends(std::function<void(const std::string& error, const FriendList& list)> done) {
  AsyncNetwork::instance().MakeRequest(
      "GetConfirmedFriends",
      [done](const std::string& error, const ServerResponse& response) {
        if (!error.empty()) return done(error, {});
        const auto* confirmed = response.Get<Network::ConfirmedFriends>();
        if (!confirmed) return done("the server's friend list cannot be read", {});
        FriendList list;
        list.friends = confirmed->friends;
        // Being stable, the sort keeps names that differ only in case in the order the server
        // gave.
        std::stable_sort(list.friends.begin(), list.friends.end(),
                         [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
        // The list travels as the callback's own copy, mutable so that it can be filled. If this
        // request fails, the caller gets an empty list, without the confirmed friends already
        // received.
        AsyncNetwork::instance().MakeRequest(
            "GetWaitingFriends",
            [done, list](const std::string& waitingError, const ServerResponse& waiting) mutable {
              if (!waitingError.empty()) return done(waitingError, {});
              const auto* pending = waiting.Get<Network::WaitingFriends>();
              if (!pending) return done("the server's friend requests cannot be read", {});
              for (const auto& request : pending->friends)
                (request.invited ? list.sent : list.received).push_back(request.username);
              done({}, list);
            },
            {});
      },
      {});
}

}  // namespace Quillmark::Rooms
