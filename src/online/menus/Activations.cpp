/*
 * Switches objects, buttons and panels by connection, server reply or list selection. The waiting
 * components start a task when enabled that holds until NetworkData is connected, and stop it when
 * disabled; ConditionalNetworkActivation then sends its request and sets its targets from the
 * answer. NetworkPanel and RefreshButton follow the fetch, error and response events of a
 * NetworkPuller while they are enabled. The list modules react to the selected item, and
 * RoomSelectionListModule also writes the chosen room into NetworkData for others to use.
 */
#include "online/menus/Activations.h"

#include "flow/menus/ContinuePanel.h"
#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/endpoints/ReplyRecords.h"
#include "online/menus/ListItems.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/rooms/InstalledStory.h"
#include "online/ui/ServerResponseInterpreter.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"

namespace Helper::UI {

using Quillmark::AsyncNetwork;
using Quillmark::NetworkData;
using Quillmark::RequestCallback;
using Quillmark::ServerResponse;

namespace {

bool Connected() { return NetworkData::instance().connected; }

// A reply that holds no bool counts as "no", the same as false.
bool Answer(const ServerResponse& response) {
  const bool* value = response.Get<bool>();
  return value && *value;
}

}  // namespace

void ConditionalNetworkActivation::SetTargetsActive(bool value) {
  for (auto& target : targets)
    if (target) target->SetActive(value);
}

// Passing `this` as the owner ties the request to CancelRequests in OnDestroy, which is what lets
// callbacks capture the component directly.
void ConditionalNetworkActivation::Send(std::string_view endpoint, RequestCallback callback) {
  AsyncNetwork::instance().MakeRequest(endpoint, std::move(callback), {}, this);
}

void ConditionalNetworkActivation::OnEnable() { m_waiting = StartTask(WaitThenRequest()); }

// Stops the wait alone. A request already sent goes on, and its answer may still set the targets
// while this component is disabled.
void ConditionalNetworkActivation::OnDisable() { StopTask(m_waiting); }

void ConditionalNetworkActivation::OnDestroy() {
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

// Each enabling waits and asks anew. What is asked is up to Request, which may chain several calls
// before it uses the callback given here.
Platform::Task ConditionalNetworkActivation::WaitThenRequest() {
  Platform::WaitUntil connected(Connected);
  co_await connected;
  Request([this](const std::string& error, const ServerResponse& response) { Callback(error, response); });
}

// On an error the targets keep their state, so a failed request does not hide something shown
// earlier.
void HasInvitationsActivation::Callback(const std::string& error, const ServerResponse& response) {
  if (error.empty()) SetTargetsActive(Answer(response));
}

void HasNewMessagesActivation::Callback(const std::string& error, const ServerResponse& response) {
  if (!error.empty()) return;
  const auto* rooms = response.Get<Quillmark::Network::UpdatedRooms>();
  // A reply of another type gives a null `rooms` and turns the targets off, just as an empty list
  // does.
  SetTargetsActive(rooms && !rooms->rooms.empty());
}

// Asks two questions in turn. A true for invitations shows the targets and ends there; a false
// hides them and asks about friendship requests. An error leaves them as they are and still asks
// the second question, whose outcome goes to the callback handed in.
void HasRequestsOrInvitationsActivation::Request(RequestCallback callback) {
  Send("HasInvitations", [this, callback](const std::string& error, const ServerResponse& response) {
    if (error.empty()) {
      SetTargetsActive(Answer(response));
      if (Answer(response)) return;
    }
    Send("HasFriendshipRequests", callback);
  });
}

void NetworkInteractable::Fields(Platform::FieldList<NetworkInteractable>& f) { QM_FIELD(f, target); }

void NetworkInteractable::Awake() {
  // The button must be found before Show(false), which falls back on it when there is no target.
  m_button = Platform::Ref<Platform::Button>(GetComponent<Platform::Button>());
  Show(false);
}

// A target takes precedence: with one set, the button beside this component is left untouched.
void NetworkInteractable::Show(bool shown) {
  if (target)
    target->SetActive(shown);
  else if (m_button)
    m_button->interactable = shown;
}

void NetworkInteractable::OnEnable() { m_waiting = StartTask(WaitForConnection()); }

void NetworkInteractable::OnDisable() { StopTask(m_waiting); }

Platform::Task NetworkInteractable::WaitForConnection() {
  Platform::WaitUntil connected(Connected);
  co_await connected;
  Show(true);
}

void WaitForConnectionEvent::Fields(Platform::FieldList<WaitForConnectionEvent>& f) { QM_FIELD(f, onConnection); }

void WaitForConnectionEvent::OnEnable() { m_waiting = StartTask(WaitForConnection()); }

void WaitForConnectionEvent::OnDisable() { StopTask(m_waiting); }

// Raised once for each enabling that lives to see a connection; disabling earlier drops the event.
Platform::Task WaitForConnectionEvent::WaitForConnection() {
  Platform::WaitUntil connected(Connected);
  co_await connected;
  onConnection.Invoke();
}

void OnEnableOfflineEvent::Fields(Platform::FieldList<OnEnableOfflineEvent>& f) { QM_FIELD(f, onEvent); }

// Looks at the connection at the moment of enabling; losing it later raises nothing here.
void OnEnableOfflineEvent::OnEnable() {
  if (!Connected()) onEvent.Invoke();
}

void NetworkPanel::Fields(Platform::FieldList<NetworkPanel>& f) {
  QM_FIELD(f, waitingPanel);
  QM_FIELD(f, errorPanel);
  QM_FIELD(f, panel);
}

void NetworkPanel::Awake() { m_puller = Platform::Ref<NetworkPuller>(GetComponent<NetworkPuller>()); }

// The three listeners live from enabling to disabling, and their ids are kept for removal. A fetch
// that began before enabling has not switched these panels to waiting.
void NetworkPanel::OnEnable() {
  if (!m_puller) return;
  auto show = [](const Platform::Ref<Platform::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
  };
  m_fetch = m_puller->onFetchData.Add([this, show] {
    show(waitingPanel, true);
    show(panel, false);
    show(errorPanel, false);
  });
  // The content panel needs no hiding here, because onFetchData hid it when the fetch began.
  m_error = m_puller->onServerError.Add([this, show](const std::string&) {
    show(waitingPanel, false);
    show(errorPanel, true);
  });
  m_response = m_puller->onServerResponse.Add([this, show](const ServerResponse&) {
    show(waitingPanel, false);
    show(panel, true);
  });
}

// Without the removal, each further enabling would add another set of listeners.
void NetworkPanel::OnDisable() {
  if (!m_puller) return;
  m_puller->onFetchData.Remove(m_fetch);
  m_puller->onServerError.Remove(m_error);
  m_puller->onServerResponse.Remove(m_response);
}

void RefreshButton::Fields(Platform::FieldList<RefreshButton>& f) { QM_FIELD(f, puller); }

void RefreshButton::Awake() {
  m_button = Platform::Ref<Platform::Button>(GetComponent<Platform::Button>());
  // The click listener lasts from Awake to OnDestroy, unlike the puller's listeners, which come
  // and go with enabling.
  if (m_button)
    m_click = m_button->onClick.Add([this] {
      if (puller) puller->Fetch();
    });
}

// Locks the button while a fetch runs, so a second click cannot start another. Error and response
// both unlock it; handling just one of them would leave it locked after the other.
void RefreshButton::OnEnable() {
  if (!puller || !m_button) return;
  auto interactable = [this](bool value) {
    if (m_button) m_button->interactable = value;
  };
  m_fetch = puller->onFetchData.Add([interactable] { interactable(false); });
  m_error = puller->onServerError.Add([interactable](const std::string&) { interactable(true); });
  m_response = puller->onServerResponse.Add([interactable](const ServerResponse&) { interactable(true); });
}

void RefreshButton::OnDisable() {
  if (!puller) return;
  puller->onFetchData.Remove(m_fetch);
  puller->onServerError.Remove(m_error);
  puller->onServerResponse.Remove(m_response);
}

void RefreshButton::OnDestroy() {
  if (m_button) m_button->onClick.Remove(m_click);
}

void InvitationActivationListModule::Start() {
  if (!list || !list->selected()) gameObject().SetActive(false);
}

// Handles the empty selection for the subclasses, which call this first. Their dynamic_cast of a
// null item yields null, so the hiding done here stands.
void InvitationActivationListModule::OnSelection(ListItem* item) {
  if (!item) gameObject().SetActive(false);
}

// A Received module shows for sent == false and hides for sent == true; the other type does the
// reverse.
void InvitationActivationListModule::ShowFor(bool sent) {
  gameObject().SetActive(type == Type::Received ? !sent : sent);
}

void FriendInvitationActivationListModule::Fields(Platform::FieldList<FriendInvitationActivationListModule>& f) {
  InvitationActivationListModule::Fields(f);
}

void FriendInvitationActivationListModule::OnSelection(ListItem* item) {
  InvitationActivationListModule::OnSelection(item);
  // For friendship requests `invited` plays the part that `sent` plays for game invitations. An
  // item of another class leaves the visibility as it was.
  if (auto* request = dynamic_cast<FriendshipInvitation*>(item)) ShowFor(request->data.invited);
}

void GameInvitationActivationListModule::Fields(Platform::FieldList<GameInvitationActivationListModule>& f) {
  InvitationActivationListModule::Fields(f);
}

void GameInvitationActivationListModule::OnSelection(ListItem* item) {
  InvitationActivationListModule::OnSelection(item);
  if (auto* invitation = dynamic_cast<GameInvitation*>(item)) ShowFor(invitation->data.sent);
}

void RoomSelectionListModule::Start() {
  if (!list || !list->selected()) gameObject().SetActive(false);
}

void RoomSelectionListModule::OnSelection(ListItem* item) {
  const auto room = item ? item->GetValue() : std::nullopt;
  // The room is stored before the object is activated, so whatever wakes with it finds the new
  // choice. Clearing the selection hides the object but keeps the last room in NetworkData.
  if (room) NetworkData::instance().room = *room;
  gameObject().SetActive(room.has_value());
  // In the start menu's continue panel the chosen room's names and sides replace the offline game's.
  if (auto* panel = GetComponentInParent<Quillmark::ContinuePanel>(true)) {
    // Online values need both a RoomItem and a room value; everything else, a cleared selection
    // included, returns the panel to the offline game.
    if (const auto* entry = dynamic_cast<const RoomItem*>(item); entry && room)
      panel->SetOnlineValues({entry->data.id, entry->data.partnerUsername, entry->data.user1AvatarName,
                              entry->data.user2AvatarName, entry->data.avatarNumber});
    else
      panel->SetOfflineValues();
  }
}

void NewsPanel::Fields(Platform::FieldList<NewsPanel>& f) {
  QM_FIELD(f, text);
  QM_FIELD(f, panel);
}

// Hides the panel until a message arrives. The listeners are attached here so that they are in
// place before OnEnable asks for the news.
void NewsPanel::Awake() {
  if (panel) panel->SetActive(false);
  auto* interpreter = GetComponent<GetNewsInterpreter>();
  if (!interpreter) return;
  interpreter->onMessageSent.Add([this](const std::string& message) {
    if (text) text->SetText(message);
    if (panel) panel->SetActive(true);
  });
  interpreter->onNoMessageSent.Add([this] {
    if (panel) panel->SetActive(false);
  });
}

void NewsPanel::OnEnable() {
  if (auto* news = GetComponent<GetNews>()) news->Execute();
}

void GameInvitationAcceptedPanel::Fields(Platform::FieldList<GameInvitationAcceptedPanel>& f) {
  ListModule::Fields(f);
  QM_FIELD(f, partnerName);
  QM_FIELD(f, username);
  QM_FIELD(f, player);
  QM_FIELD(f, partner);
  QM_FIELD(f, action);
}

void GameInvitationAcceptedPanel::OnSelection(ListItem* item) {
  auto* invitation = dynamic_cast<GameInvitation*>(item);
  // An invitation this user sent, or no invitation at all, leaves the panel as it was last filled.
  if (!invitation || invitation->data.sent) return;
  const auto& data = invitation->data;
  const bool installed = Quillmark::Rooms::StoryInstalled(data.gameFile);
  // Without the story the action is left with no id and its button cannot be pressed; the popup
  // below tells the player why.
  if (action) {
    action->file = "";
    action->id = installed ? data.id : std::string();
    if (auto* button = action->GetComponent<Platform::Button>()) button->interactable = installed;
  }
  if (!installed) Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage(s_notInstalled));
  if (partnerName) partnerName->SetText(data.avatarName);
  if (username) {
    // The text as authored (its own text component may fill it after this panel wakes).
    if (m_usernameTemplate.empty()) m_usernameTemplate = username->text();
    // The first "Username", 8 characters long, is the placeholder: "Username invites you" with
    // partner "Ann" becomes "Ann invites you". Text without it is replaced whole by the name.
    // Working from the kept template matters, since after one selection the label no longer holds
    // the placeholder.
    std::string text = m_usernameTemplate.empty() ? std::string("Username") : m_usernameTemplate;
    if (const size_t at = text.find("Username"); at != std::string::npos)
      text.replace(at, 8, data.partnerUsername);
    else
      text = data.partnerUsername;
    username->SetText(text);
  }
  // The inviter plays avatarNumber; the one who accepts plays the other.
  const bool inviterIsRecruit = data.avatarNumber == 1;
  using Character = Quillmark::SetCharacter::Character;
  // With avatarNumber 1 the inviter is the Recruit, so this player gets OldCop and the partner
  // Recruit. Any other number, 2 or the default 0 for instance, gives the reverse.
  if (player) player->Set(inviterIsRecruit ? Character::OldCop : Character::Recruit);
  if (partner) partner->Set(inviterIsRecruit ? Character::Recruit : Character::OldCop);
}

}  // namespace Helper::UI
