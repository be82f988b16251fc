#pragma once

#include <string>
#include <string_view>

#include "platform/core/ProcessService.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// One notification: a type ("new_message", "invitation", ...) and its text.
struct Notification {
  std::string type;
  std::string message;
};

// The process-wide hub every notification goes through: the in-game banner, the listeners by type
// and the frontends subscribe to it. Main thread only.
class NotificationsCenter : public Platform::ProcessService<NotificationsCenter> {
 public:
  static constexpr std::string_view s_objectName = "Notifications Center";

  // Calls every listener with the notification.
  void Send(const std::string& type, const std::string& message);

  Platform::EventList<const Notification&> onNotificationReceived;
};

}  // namespace Quillmark
