#pragma once

#include <string>
#include <vector>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/ServerResponse.h"
#include "online/ui/NetworkAction.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Quillmark::Network {
class CheckInvitation;
}

// Reacts to the replies of the NetworkAction on the same object: OnResponse for a decoded
// response, OnError for an error text. Subclasses turn them into the events the menus connect.
class ServerResponseInterpreter : public Platform::Component {
 public:
  virtual void OnResponse(const Quillmark::ServerResponse& response) { (void)response; }
  virtual void OnError(const std::string& error) { (void)error; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Helper::UI::NetworkAction> m_action;
  Platform::ListenerId m_onResponse = 0, m_onError = 0;
};

// Beside the invitation-reply loop: the partner accepted (the room id is stored) or refused.
class CheckInvitationInterpreter : public ServerResponseInterpreter {
 public:
  static constexpr const char* s_refused = "Invitation not found";
  Platform::EventList<> onInvitationAccepted;
  Platform::EventList<> onInvitationRefused;

  void OnResponse(const Quillmark::ServerResponse& response) override;
  // A refusal shows the popup "Invitation refusal" and stops the loop; other errors are passed over
  // (the loop asks again).
  void OnError(const std::string& error) override;

 protected:
  void Awake() override;

 private:
  Platform::Ref<Quillmark::Network::CheckInvitation> m_loop;
};

// Beside the waiting-room loop: a partner was found (the room id is stored).
class CheckWaitingRoomInterpreter : public ServerResponseInterpreter {
 public:
  Platform::EventList<> onPartnerFound;
  void OnResponse(const Quillmark::ServerResponse& response) override;
};

// Beside the news action: the news text, or that there is none.
class GetNewsInterpreter : public ServerResponseInterpreter {
 public:
  Platform::EventList<const std::string&> onMessageSent;
  Platform::EventList<> onNoMessageSent;
  void OnResponse(const Quillmark::ServerResponse& response) override;
};

// Beside the room-list action: no room, exactly one, or several.
class GetRoomsInterpreter : public ServerResponseInterpreter {
 public:
  Platform::EventList<> onNoRoomFound;
  Platform::EventList<const Quillmark::Network::Rooms::Data&> onRoomFound;
  Platform::EventList<const std::vector<Quillmark::Network::Rooms::Data>&> onRoomsFound;
  void OnResponse(const Quillmark::ServerResponse& response) override;
};

// Beside the notification loop: hands each notification of the server to the notifications center.
// A reply without "type" or "message" is not a notification.
class ListenForNotificationInterpreter : public ServerResponseInterpreter {
 public:
  void OnResponse(const Quillmark::ServerResponse& response) override;
};
