/*
 * Turns the untyped data handed to a list entry into its stored value and its label. Apart from
 * the separator, an entry also switches its selection feedback off when it is filled, so it starts
 * out looking unselected.
 */
#include "online/menus/ListItems.h"

#include "online/menus/MenuValues.h"
#include "platform/ui/Text.h"

namespace Helper::UI {

namespace {

template <class T>
T Take(const std::any& data) {
  // The pointer form of any_cast gives null instead of throwing. The type must match exactly: a
  // const char* is not taken as a std::string and yields an empty one.
  const T* value = std::any_cast<T>(&data);
  return value ? *value : T{};
}

}  // namespace

void TextListItem::ShowText(const std::string& text) {
  if (auto* label = GetComponentInChildren<Platform::Text>(true)) label->SetText(text);
}

void TextListItem::ShowFeedback(bool shown) {
  if (selectedFeedback) selectedFeedback->SetActive(shown);
}

void Friend::Initialize(const std::any& data) {
  m_username = Take<std::string>(data);
  ShowText(m_username);
  OnOtherItemSelection();
}

void FriendshipInvitation::Initialize(const std::any& value) {
  data = Take<Quillmark::Network::WaitingFriends::Data>(value);
  ShowText(data.username);
  OnOtherItemSelection();
}

void GameInvitation::Initialize(const std::any& value) {
  data = Take<Quillmark::Network::Invitations::Data>(value);
  ShowText(data.partnerUsername);
  OnOtherItemSelection();
}

std::string RoomItem::Describe(const Quillmark::Network::Rooms::Data& room) {
  std::string text = room.partnerUsername + " (" + room.user1AvatarName + ", " + room.user2AvatarName + ")";
  if (!room.state.empty()) text += " · " + InterfaceText("Room " + room.state);
  if (room.lastPlayedSecondsAgo >= 0) {
    // Integer division drops the rest, and the largest unit above zero is shown: 7260 seconds are
    // 121 minutes, 2 hours and 0 days, so the hours text is used with 2. A negative age shows no
    // time at all.
    const int32_t minutes = room.lastPlayedSecondsAgo / 60, hours = minutes / 60, days = hours / 24;
    const auto ago = [](const char* key, int32_t count) {
      std::string said = InterfaceText(key);
      if (const size_t at = said.find("{0}"); at != std::string::npos) said.replace(at, 3, std::to_string(count));
      return said;
    };
    text += " · " + (days > 0    ? ago("Played days ago", days)
                     : hours > 0 ? ago("Played hours ago", hours)
                                 : ago("Played minutes ago", minutes));
  }
  return text;
}

void RoomItem::Initialize(const std::any& value) {
  data = Take<Quillmark::Network::Rooms::Data>(value);
  ShowText(Describe(data));
  OnOtherItemSelection();
}

void Separator::Initialize(const std::any& value) { ShowText(Take<std::string>(value)); }

}  // namespace Helper::UI
