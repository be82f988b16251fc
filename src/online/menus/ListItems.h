#pragma once

#include <any>
#include <optional>
#include <string>

#include "online/endpoints/ReplyRecords.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "toolkit/lists/List.h"

// The entries of the online menus' lists: friends, friend requests, game invitations, and the
// separators between received and sent ones. Each shows its text in the first text of its object.
namespace Helper::UI {

// Shows its text in the first Text of its object or children; `selectedFeedback` is shown only
// while the entry is selected.
class TextListItem : public ListItem {
 public:
  Platform::Ref<Platform::GameObject> selectedFeedback;

  void OnItemSelection() override { ShowFeedback(true); }
  void OnOtherItemSelection() override { ShowFeedback(false); }

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    f.Add("selectedFeedback", &TextListItem::selectedFeedback);
  }

 protected:
  void Awake() override { ShowFeedback(false); }
  void ShowText(const std::string& text);

 private:
  void ShowFeedback(bool shown);
};

// A user name.
class Friend : public TextListItem {
 public:
  void Initialize(const std::any& data) override;
  std::optional<std::string> GetValue() const override { return m_username; }
  const std::string& username() const { return m_username; }
  static void Fields(Platform::FieldList<Friend>& f) { TextListItem::Fields(f); }

 private:
  std::string m_username;
};

// A friend request, received or sent; its value is the other player's user name.
class FriendshipInvitation : public TextListItem {
 public:
  Quillmark::Network::WaitingFriends::Data data;
  void Initialize(const std::any& value) override;
  std::optional<std::string> GetValue() const override { return data.username; }
  static void Fields(Platform::FieldList<FriendshipInvitation>& f) { TextListItem::Fields(f); }
};

// A game invitation, received or sent; its value is the invitation's id.
class GameInvitation : public TextListItem {
 public:
  Quillmark::Network::Invitations::Data data;
  void Initialize(const std::any& value) override;
  std::optional<std::string> GetValue() const override { return data.id; }
  static void Fields(Platform::FieldList<GameInvitation>& f) { TextListItem::Fields(f); }
};

// A room of this player: the partner's user name and the two characters; its value is the room id.
class RoomItem : public TextListItem {
 public:
  Quillmark::Network::Rooms::Data data;
  void Initialize(const std::any& value) override;
  // "bob (Ada, Bea) · your turn · 5 min ago": who, the characters, and where the room stands when
  // the server says (the interface texts "Room yourTurn", "Room theirTurn", "Room partnerLeft", "Room finished").
  static std::string Describe(const Quillmark::Network::Rooms::Data& room);
  std::optional<std::string> GetValue() const override { return data.id; }
  static void Fields(Platform::FieldList<RoomItem>& f) { TextListItem::Fields(f); }
};

// A heading between groups; it cannot be selected.
class Separator : public TextListItem {
 public:
  void Initialize(const std::any& value) override;
  std::optional<std::string> GetValue() const override { return std::nullopt; }
};

}  // namespace Helper::UI
