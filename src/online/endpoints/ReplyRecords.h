#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The reply records of the endpoints that answer with ordinary JSON, filled by member name:
// unknown members are ignored, missing ones (and nulls) keep their defaults, a member of another
// type makes the reply unreadable.
namespace Quillmark::Network {

struct AccountInfo {
  std::string username;
  std::string email;
};

struct ConfirmedFriends {
  std::vector<std::string> friends;  // user names
};

struct Friends {
  struct Data {
    std::string username;
    bool confirmed = false;
    bool invited = false;
  };
  std::vector<Data> friends;
};

struct WaitingFriends {
  struct Data {
    std::string username;
    bool confirmed = false;
    bool invited = false;  // the request was sent by this user
  };
  std::vector<Data> friends;
};

struct Invitations {
  struct Data {
    std::string id;
    std::string partnerUsername;
    int32_t avatarNumber = 0;  // the player number the inviter plays
    std::string avatarName;
    std::string gameFile;
    bool sent = false;  // sent by this user
  };
  std::vector<Data> invitations;
};

struct News {
  std::string message;
};

struct RoomData {
  int32_t avatarNumber = 0;  // the player number this user plays
  int32_t seed = 0;
  std::string gameFile;
  std::string user1AvatarName;
  std::string user2AvatarName;
  int32_t lastRequestId = 0;
  std::string history;  // punchline indices separated by "-"
};

struct Rooms {
  struct Data {
    std::string id;
    std::string partnerUsername;
    std::string user1AvatarName;
    std::string user2AvatarName;
    int32_t avatarNumber = 0;
    // Where the room stands ("yourTurn", "theirTurn", "partnerLeft", "finished") and how long ago it was last
    // played; empty and -1 from a server that does not say.
    std::string state;
    int32_t lastPlayedSecondsAgo = -1;
  };
  std::vector<Data> rooms;
};

struct UpdatedRooms {
  struct Room {
    std::string id;
  };
  std::vector<Room> rooms;
};

// Fills a record from a reply body; throws DecodeError (Query.h) when the body is not such a record.
template <class Record>
Record ReadRecord(const std::string& body);

}  // namespace Quillmark::Network
