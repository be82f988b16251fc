/*
 * Translates the two general events of a NetworkAction into specific ones for the menus. The base
 * class subscribes in Awake, and its listeners call the virtual OnResponse and OnError, so a
 * subclass only overrides these and needs no subscription of its own. Some handlers also store the
 * room in NetworkData or pass a notification on.
 */
#include "online/ui/ServerResponseInterpreter.h"

#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/network/NetworkData.h"
#include "online/notifications/NotificationsCenter.h"
#include "online/ui/NetworkLoop.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"

using Quillmark::NetworkData;
using Quillmark::ServerResponse;

void ServerResponseInterpreter::Awake() {
  Helper::UI::NetworkAction* action = GetComponent<Helper::UI::NetworkAction>();
  if (!action) {
    Platform::Log::Warning("A response interpreter has no network action beside it", name());
    // m_action stays empty here, so OnDestroy has nothing to remove.
    return;
  }
  m_action = action;
  m_onResponse = action->onResponse.Add([this](const ServerResponse& response) { OnResponse(response); });
  m_onError = action->onError.Add([this](const std::string& error) { OnError(error); });
}

void ServerResponseInterpreter::OnDestroy() {
  // The listeners capture this, so they must go before the interpreter does. If the action is
  // already gone, there is no list left to remove them from.
  if (Helper::UI::NetworkAction* action = m_action.Get()) {
    action->onResponse.Remove(m_onResponse);
    action->onError.Remove(m_onError);
  }
}

void CheckInvitationInterpreter::Awake() {
  // The base Awake makes the subscriptions; without this call neither handler would run.
  ServerResponseInterpreter::Awake();
  m_loop = GetComponent<Quillmark::Network::CheckInvitation>();
}

void CheckInvitationInterpreter::OnResponse(const ServerResponse& response) {
  ServerResponseInterpreter::OnResponse(response);
  // Stored before the event, so that its listeners can already read the room.
  NetworkData::instance().room = response.Text();
  onInvitationAccepted.Invoke();
}

void CheckInvitationInterpreter::OnError(const std::string& error) {
  ServerResponseInterpreter::OnError(error);
  if (error != s_refused) return;
  // A popup that cannot be shown is only logged: the loop must still stop and the refusal still be
  // raised.
  try {
    Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage("Invitation refusal"));
  } catch (const std::exception& fault) {
    Platform::Log::Error(fault.what(), name());
  }
  // Stopped before the event is raised, so a listener that launches the loop again does not have
  // its new run cancelled.
  if (auto* loop = m_loop.Get()) loop->Cancel();
  onInvitationRefused.Invoke();
}

void CheckWaitingRoomInterpreter::OnResponse(const ServerResponse& response) {
  ServerResponseInterpreter::OnResponse(response);
  NetworkData::instance().room = response.Text();
  onPartnerFound.Invoke();
}

void GetNewsInterpreter::OnResponse(const ServerResponse& response) {
  ServerResponseInterpreter::OnResponse(response);
  const auto* news = response.Get<Quillmark::Network::News>();
  // A reply that holds no News record counts as no message, just like an empty text.
  if (!news || news->message.empty())
    onNoMessageSent.Invoke();
  else
    onMessageSent.Invoke(news->message);
}

void GetRoomsInterpreter::OnResponse(const ServerResponse& response) {
  ServerResponseInterpreter::OnResponse(response);
  const auto* rooms = response.Get<Quillmark::Network::Rooms>();
  // A single room is raised as one record and two or more as the whole list, so exactly one of the
  // three events fires for each response.
  if (!rooms || rooms->rooms.empty())
    onNoRoomFound.Invoke();
  else if (rooms->rooms.size() == 1)
    onRoomFound.Invoke(rooms->rooms.front());
  else
    onRoomsFound.Invoke(rooms->rooms);
}

void ListenForNotificationInterpreter::OnResponse(const ServerResponse& response) {
  ServerResponseInterpreter::OnResponse(response);
  const Quillmark::FlatMap* map = response.Map();
  if (!map) return;
  const auto type = map->find("type");
  const auto message = map->find("message");
  // The loop accepts a reply by its "type" alone, so one without "message" can get this far and is
  // dropped here.
  if (type == map->end() || message == map->end()) return;
  Quillmark::NotificationsCenter::instance().Send(type->second, message->second);
}
