#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "online/notifications/NotificationsController.h"

#include "platform/core/ProcessService.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// One notification: a type ("new_message", "invitation", ...) and its text.
struct Notification {
  std::string type;
  std::string message;
};

// The process-wide hub every notification goes through: the in-game banner, the listeners by type
// and the frontends subscribe to it; while the program does not have the input focus the platform's
// controller also shows it outside (a desktop notification). Main thread only.
class NotificationsCenter : public Platform::ProcessService<NotificationsCenter> {
 public:
  static constexpr std::string_view s_objectName = "Notifications Center";

  // Calls every listener with the notification, then, without the focus, the controller.
  void Send(const std::string& type, const std::string& message);
  void AskForUserPermission();
  // Replaces the controller chosen at creation (the desktop one on this platform).
  void SetController(std::unique_ptr<INotificationsController> controller);

  Platform::EventList<const Notification&> onNotificationReceived;

 protected:
  void OnServiceAwake() override;

 private:
  std::unique_ptr<INotificationsController> m_controller;
};

}  // namespace Quillmark
