/*
 * Turns a JSON reply body into a typed record. ReadRecord parses the text, FillRecord insists on
 * an object, and the Members specialization for the record names its fields. Member looks each one
 * up and passes it to the Fill overload for its type; lists of records lead back to FillRecord. A
 * missing or null member keeps its default, while a value of the wrong type throws DecodeError.
 */
#include "online/endpoints/ReplyRecords.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "online/network/Query.h"

namespace Quillmark::Network {

namespace {

using nlohmann::json;

// Being noreturn, it lets the Fill functions carry on below a failed check without an else. For a
// list element, the name reported is that of the list.
[[noreturn]] void Wrong(std::string_view member, std::string_view expected) {
  throw DecodeError("the member \"" + std::string(member) + "\" is not " + std::string(expected));
}

void Fill(const json& j, std::string_view member, std::string& out) {
  if (!j.is_string()) Wrong(member, "a text");
  out = j.get<std::string>();
}

// Only a JSON boolean passes; the text "true" is refused here, unlike in the flat-map replies.
void Fill(const json& j, std::string_view member, bool& out) {
  if (!j.is_boolean()) Wrong(member, "true or false");
  out = j.get<bool>();
}

// A number written with a fraction, such as 2.0, is refused even when its value is whole.
void Fill(const json& j, std::string_view member, int32_t& out) {
  if (!j.is_number_integer()) Wrong(member, "a whole number");
  // Large unsigned values are compared before any signed conversion, which could wrap them into
  // range: 2147483647 passes and 2147483648 throws.
  if (j.is_number_unsigned()) {
    const auto value = j.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) Wrong(member, "a 32-bit integer");
    out = static_cast<int32_t>(value);
    return;
  }
  // Negative numbers arrive here: -2147483648 still fits, -2147483649 throws.
  const auto value = j.get<int64_t>();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    Wrong(member, "a 32-bit integer");
  out = static_cast<int32_t>(value);
}

// Declared ahead because lists and records call each other.
template <class T>
void Fill(const json& j, std::string_view member, std::vector<T>& out);

// A record nested in an array, or the reply itself.
template <class T>
void FillRecord(const json& j, std::string_view member, T& out);

// Replaces the old content. A null element is not skipped as a null member is: it fails the type
// check.
template <class T>
void Fill(const json& j, std::string_view member, std::vector<T>& out) {
  if (!j.is_array()) Wrong(member, "a list");
  out.clear();
  out.reserve(j.size());
  for (const json& item : j) {
    T value{};
    // std::string is a class too, so it must be excluded by name or it would be treated as a
    // record.
    if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string>)
      FillRecord(item, member, value);
    else
      Fill(item, member, value);
    out.push_back(std::move(value));
  }
}

// One member by name: absent or null keeps the default.
template <class T>
void Member(const json& object, std::string_view name, T& out) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return;
  Fill(*found, name, out);
}

// Has no general definition, so each record type needs a specialization of its own.
template <class T>
void Members(const json& j, T& out);

template <>
void Members(const json& j, AccountInfo& r) {
  Member(j, "username", r.username);
  Member(j, "email", r.email);
}
template <>
void Members(const json& j, ConfirmedFriends& r) {
  Member(j, "friends", r.friends);
}
// The two friend records have the same members.
template <class Data>
void FriendMembers(const json& j, Data& r) {
  Member(j, "username", r.username);
  Member(j, "confirmed", r.confirmed);
  Member(j, "invited", r.invited);
}
template <>
void Members(const json& j, Friends::Data& r) {
  FriendMembers(j, r);
}
template <>
void Members(const json& j, Friends& r) {
  Member(j, "friends", r.friends);
}
template <>
void Members(const json& j, WaitingFriends::Data& r) {
  FriendMembers(j, r);
}
template <>
void Members(const json& j, WaitingFriends& r) {
  Member(j, "friends", r.friends);
}
template <>
void Members(const json& j, Invitations::Data& r) {
  Member(j, "id", r.id);
  Member(j, "partnerUsername", r.partnerUsername);
  Member(j, "avatarNumber", r.avatarNumber);
  Member(j, "avatarName", r.avatarName);
  Member(j, "gameFile", r.gameFile);
  Member(j, "sent", r.sent);
}
template <>
void Members(const json& j, Invitations& r) {
  Member(j, "invitations", r.invitations);
}
template <>
void Members(const json& j, News& r) {
  Member(j, "message", r.message);
}
template <>
void Members(const json& j, RoomData& r) {
  Member(j, "avatarNumber", r.avatarNumber);
  Member(j, "seed", r.seed);
  Member(j, "gameFile", r.gameFile);
  Member(j, "user1AvatarName", r.user1AvatarName);
  Member(j, "user2AvatarName", r.user2AvatarName);
  Member(j, "lastRequestId", r.lastRequestId);
  Member(j, "history", r.history);
}
template <>
void Members(const json& j, Rooms::Data& r) {
  Member(j, "id", r.id);
  Member(j, "partnerUsername", r.partnerUsername);
  Member(j, "user1AvatarName", r.user1AvatarName);
  Member(j, "user2AvatarName", r.user2AvatarName);
  Member(j, "avatarNumber", r.avatarNumber);
  Member(j, "state", r.state);
  Member(j, "lastPlayedSecondsAgo", r.lastPlayedSecondsAgo);
}
template <>
void Members(const json& j, Rooms& r) {
  Member(j, "rooms", r.rooms);
}
template <>
void Members(const json& j, UpdatedRooms::Room& r) {
  Member(j, "id", r.id);
}
template <>
void Members(const json& j, UpdatedRooms& r) {
  Member(j, "rooms", r.rooms);
}

// Serves both the reply itself and each record in a list; a bare array as the reply is refused.
template <class T>
void FillRecord(const json& j, std::string_view member, T& out) {
  if (!j.is_object()) Wrong(member, "a record");
  Members(j, out);
}

}  // namespace

template <class Record>
Record ReadRecord(const std::string& body) {
  // The false turns off the parser's exceptions; malformed text gives a discarded value, reported
  // below as DecodeError.
  const json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) throw DecodeError("the reply is not JSON");
  Record record{};
  FillRecord(j, "reply", record);
  return record;
}

// The template body lives in this source file, so each record type must be instantiated here for
// other files to link against it.
template AccountInfo ReadRecord<AccountInfo>(const std::string&);
template ConfirmedFriends ReadRecord<ConfirmedFriends>(const std::string&);
template Friends ReadRecord<Friends>(const std::string&);
template WaitingFriends ReadRecord<WaitingFriends>(const std::string&);
template Invitations ReadRecord<Invitations>(const std::string&);
template News ReadRecord<News>(const std::string&);
template RoomData ReadRecord<RoomData>(const std::string&);
template Rooms ReadRecord<Rooms>(const std::string&);
template UpdatedRooms ReadRecord<UpdatedRooms>(const std::string&);

}  // namespace Quillmark::Network
