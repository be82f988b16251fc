#pragma once

#include "flow/menus/MenuEvent.h"
#include "online/menus/ConnectedAction.h"
#include "platform/ui/InputField.h"
#include "toolkit/lists/List.h"

// The friend list's actions: asking, confirming, removing a friend, and searching for a player.
namespace Helper::UI {

// Sends a friend request to the typed user name or e-mail address; on success a popup says so.
class AddFriend : public ConnectedAction {
 public:
  static constexpr const char* s_added = "Added friend";
  Platform::Ref<Platform::InputField> friendToAdd;
  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<AddFriend>& f);
};

// Accepts the friend request selected in `list`.
class ConfirmFriendship : public ConnectedAction {
 public:
  Platform::Ref<List> list;
  void Execute() override;
  static void Fields(Platform::FieldList<ConfirmFriendship>& f);
};

// Removes the friend selected in `friend` (a pending request included).
class RemoveFriend : public ConnectedAction {
 public:
  Platform::Ref<List> friendList;
  void Execute() override;
  static void Fields(Platform::FieldList<RemoveFriend>& f);
};

// Whether a player of the typed name or e-mail address exists: onFound or onNotFound.
class SearchFriend : public ConnectedAction {
 public:
  Platform::Ref<Platform::InputField> inputField;
  Quillmark::MenuEvent onFound;
  Quillmark::MenuEvent onNotFound;
  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<SearchFriend>& f);
};

}  // namespace Helper::UI
