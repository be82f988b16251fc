#pragma once

#include <string>
#include <vector>

#include "flow/menus/MenuEvent.h"
#include "flow/menus/SetCharacter.h"
#include "online/menus/Pullers.h"
#include "online/menus/RoomActions.h"
#include "online/network/ServerResponse.h"
#include "platform/core/Component.h"
#include "platform/core/TaskHandle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "toolkit/lists/List.h"

// The small components that show, hide or enable parts of the online menus according to the
// connection and to what the server reports.
namespace Helper::UI {

// Once connected (it waits while enabled), asks the server one question and shows or hides
// `targets` by the answer. Errors change nothing.
class ConditionalNetworkActivation : public Platform::Component {
 public:
  std::vector<Platform::Ref<Platform::GameObject>> targets;

  void SetTargetsActive(bool value);

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    f.Add("targets", &ConditionalNetworkActivation::targets);
  }

 protected:
  virtual void Request(Quillmark::RequestCallback callback) = 0;
  virtual void Callback(const std::string& error, const Quillmark::ServerResponse& response) = 0;
  void Send(std::string_view endpoint, Quillmark::RequestCallback callback);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Platform::Task WaitThenRequest();
  Platform::TaskHandle m_waiting;
};

// Shows the targets while a game invitation waits for this player.
class HasInvitationsActivation : public ConditionalNetworkActivation {
 public:
  static void Fields(Platform::FieldList<HasInvitationsActivation>& f) { ConditionalNetworkActivation::Fields(f); }

 protected:
  void Request(Quillmark::RequestCallback callback) override { Send("HasInvitations", std::move(callback)); }
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
};

// Shows the targets while a friend request waits for this player.
class HasRequestsActivation : public HasInvitationsActivation {
 public:
  static void Fields(Platform::FieldList<HasRequestsActivation>& f) { ConditionalNetworkActivation::Fields(f); }

 protected:
  void Request(Quillmark::RequestCallback callback) override { Send("HasFriendshipRequests", std::move(callback)); }
};

// Shows the targets while a room has moves this player has not seen.
class HasNewMessagesActivation : public ConditionalNetworkActivation {
 public:
  static void Fields(Platform::FieldList<HasNewMessagesActivation>& f) { ConditionalNetworkActivation::Fields(f); }

 protected:
  void Request(Quillmark::RequestCallback callback) override { Send("HasNewMessages", std::move(callback)); }
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
};

// Shows the targets while an invitation or, when there is none, a friend request waits: one
// question when an invitation waits, two otherwise.
class HasRequestsOrInvitationsActivation : public HasInvitationsActivation {
 public:
  static void Fields(Platform::FieldList<HasRequestsOrInvitationsActivation>& f) {
    ConditionalNetworkActivation::Fields(f);
  }

 protected:
  void Request(Quillmark::RequestCallback callback) override;
};

// Hides `target` (or, without one, disables the button of its object) until the client is connected.
class NetworkInteractable : public Platform::Component {
 public:
  Platform::Ref<Platform::GameObject> target;
  static void Fields(Platform::FieldList<NetworkInteractable>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Platform::Task WaitForConnection();
  void Show(bool shown);
  Platform::Ref<Platform::Button> m_button;
  Platform::TaskHandle m_waiting;
};

// Raises onConnection once the client is connected (waiting while enabled).
class WaitForConnectionEvent : public Platform::Component {
 public:
  Quillmark::MenuEvent onConnection;
  static void Fields(Platform::FieldList<WaitForConnectionEvent>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Platform::Task WaitForConnection();
  Platform::TaskHandle m_waiting;
};

// Raises onEvent when enabled without a connection.
class OnEnableOfflineEvent : public Platform::Component {
 public:
  Quillmark::MenuEvent onEvent;
  static void Fields(Platform::FieldList<OnEnableOfflineEvent>& f);

 protected:
  void OnEnable() override;
};

// Shows the waiting panel while the puller on its object fetches, then the panel or the error panel.
class NetworkPanel : public Platform::Component {
 public:
  Platform::Ref<Platform::GameObject> waitingPanel;
  Platform::Ref<Platform::GameObject> errorPanel;
  Platform::Ref<Platform::GameObject> panel;
  static void Fields(Platform::FieldList<NetworkPanel>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Platform::Ref<NetworkPuller> m_puller;
  Platform::ListenerId m_fetch = 0, m_error = 0, m_response = 0;
};

// Its button fetches `puller` again; not interactable while a fetch runs.
class RefreshButton : public Platform::Component {
 public:
  Platform::Ref<NetworkPuller> puller;
  static void Fields(Platform::FieldList<RefreshButton>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Platform::Button> m_button;
  Platform::ListenerId m_click = 0, m_fetch = 0, m_error = 0, m_response = 0;
};

// Shown for a selection of its kind only; hidden when the selection is cleared, and at start while
// nothing is selected (its object is authored shown, so that it wakes and hears the list).
class InvitationActivationListModule : public ListModule {
 public:
  enum class Type : int32_t { Received = 0, Sent = 1 };
  Type type = Type::Received;

  void OnSelection(ListItem* item) override;
  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    ListModule::Fields(f);
    // Authored as "invitationType": "type" names the component in scene files.
    f.Add("invitationType", &InvitationActivationListModule::type);
  }

 protected:
  void Start() override;
  // Shows itself when the item is of its type (received or sent as `sent` says).
  void ShowFor(bool sent);
};

class FriendInvitationActivationListModule : public InvitationActivationListModule {
 public:
  void OnSelection(ListItem* item) override;
  static void Fields(Platform::FieldList<FriendInvitationActivationListModule>& f);
};

class GameInvitationActivationListModule : public InvitationActivationListModule {
 public:
  void OnSelection(ListItem* item) override;
  static void Fields(Platform::FieldList<GameInvitationActivationListModule>& f);
};

// The actions of a selected room: the room becomes NetworkData.room (the room the continue, leave
// and continue-offline actions act on) and the object is shown; hidden while nothing is selected.
class RoomSelectionListModule : public ListModule {
 public:
  void OnSelection(ListItem* item) override;
  static void Fields(Platform::FieldList<RoomSelectionListModule>& f) { ListModule::Fields(f); }

 protected:
  void Start() override;
};

// The news of the server in the current language, asked each time it is shown (with the GetNews
// action and its interpreter beside it): `text` shows the message, `panel` is shown only when there
// is one.
class NewsPanel : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> text;
  Platform::Ref<Platform::GameObject> panel;
  static void Fields(Platform::FieldList<NewsPanel>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
};

// The panel of a received invitation, filled when it is selected: the inviter's character and
// user name, the characters each plays, and the accept action's invitation. An invitation to a story
// this game does not have cannot be accepted: the panel says so ("Story not installed") and the
// accept button stays off.
class GameInvitationAcceptedPanel : public ListModule {
 public:
  static constexpr const char* s_notInstalled = "Story not installed";
  Platform::Ref<Platform::Text> partnerName;
  Platform::Ref<Platform::Text> username;
  Platform::Ref<Quillmark::SetCharacter> player;
  Platform::Ref<Quillmark::SetCharacter> partner;
  Platform::Ref<AcceptInvitation> action;

  void OnSelection(ListItem* item) override;
  static void Fields(Platform::FieldList<GameInvitationAcceptedPanel>& f);

 private:
  std::string m_usernameTemplate;
};

}  // namespace Helper::UI
