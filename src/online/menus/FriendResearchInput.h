#pragma once

#include <string>
#include <vector>

#include "online/menus/ValueEvent.h"
#include "online/network/ServerResponse.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TaskHandle.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "toolkit/lists/List.h"

namespace Helper::UI {

// The text field (on the same object) where a friend's name is typed, with the player's friends
// offered as it is typed. Typing has ended once the text stays unchanged for `endEditDelay` seconds
// or the edit is ended: onEndOfEdit is raised with the text and, when connected, the friend list
// is asked for; the friends whose name holds the typed text (in any case) and is not that text are
// offered in `suggestions`, which is shown only while it has some. Choosing one puts it in the field
// and selects that friend in `friendList`, as does typing a friend's whole name.
class FriendResearchInput : public Platform::Component {
 public:
  Platform::Ref<Platform::Dropdown> suggestions;
  Platform::Ref<List> friendList;
  float endEditDelay = 0.5f;
  StringEvent onEndOfEdit;

  // The suggestion step, given the server's friend list for the text typed.
  void Suggest(const Quillmark::ServerResponse& reply);
  // The friends to offer for `typed`, in the order given.
  static std::vector<std::string> Matching(const std::vector<std::string>& friends, const std::string& typed);

  static void Fields(Platform::FieldList<FriendResearchInput>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void EndOfEdit();
  void Choose(int index);
  void SelectFriend(const std::string& name);
  Platform::Task WaitForTheEnd();
  Platform::Task KeepFocus();

  Platform::Ref<Platform::InputField> m_field;
  Platform::TaskHandle m_typing;
  std::string m_friendsOf;  // the text the last friend list was asked for
  bool m_choosing = false;
};

}  // namespace Helper::UI
