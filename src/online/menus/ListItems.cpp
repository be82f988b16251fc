/*
 * Fills list entries from untyped data: each Initialize unpacks the one type it expects and shows
 * a text made from it, and selectable entries then reset their selection feedback.
 */
#include "online/menus/ListItems.h"

#include "platform/ui/Text.h"

namespace Helper::UI {

namespace {

// The pointer form of any_cast yields null on a type mismatch instead of throwing, so wrong or
// empty data gives a default T.
template <class T>
T Take(const std::any& data) {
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

void RoomItem::Initialize(const std::any& value) {
  data = Take<Quillmark::Network::Rooms::Data>(value);
  // Partner "Ann" with characters "Bo" and "Cy" reads "Ann (Bo, Cy)".
  ShowText(data.partnerUsername + " (" + data.user1AvatarName + ", " + data.user2AvatarName + ")");
  OnOtherItemSelection();
}

void Separator::Initialize(const std::any& value) { ShowText(Take<std::string>(value)); }

}  // namespace Helper::UI
