/*
 * Sends the friend menus' requests. Each Execute first calls BeginConnected and stops there when
 * offline, then passes a single value, typed or selected, to MakeRequest. Adding and searching
 * also override Callback, running the base handling first and then reacting to a reply without an
 * error.
 */
#include "online/menus/FriendActions.h"

#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/menus/MenuValues.h"

namespace Helper::UI {

void AddFriend::Fields(Platform::FieldList<AddFriend>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, friendToAdd);
}

void AddFriend::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("AddFriend", {Typed(friendToAdd)});
}

void AddFriend::Callback(const std::string& error, const Quillmark::ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (error.empty()) Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage(s_added));
}

void ConfirmFriendship::Fields(Platform::FieldList<ConfirmFriendship>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, list);
}

void ConfirmFriendship::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("ConfirmFriendship", {Selected(list)});
}

void RemoveFriend::Fields(Platform::FieldList<RemoveFriend>& f) {
  NetworkAction::Fields(f);
  // Registered by hand because `friend` is a C++ keyword and cannot name the member, while the
  // authored field uses that name.
  f.Add("friend", &RemoveFriend::friendList);
}

void RemoveFriend::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("DeleteFriend", {Selected(friendList)});
}

void SearchFriend::Fields(Platform::FieldList<SearchFriend>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, inputField);
  QM_FIELD(f, onFound);
  QM_FIELD(f, onNotFound);
}

void SearchFriend::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("SearchFriend", {Typed(inputField)});
}

void SearchFriend::Callback(const std::string& error, const Quillmark::ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (!error.empty()) return;
  // A reply without a bool counts as not found; an error raises neither event.
  const bool* found = response.Get<bool>();
  if (found && *found)
    onFound.Invoke();
  else
    onNotFound.Invoke();
}

}  // namespace Helper::UI
