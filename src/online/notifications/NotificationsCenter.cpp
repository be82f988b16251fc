#include "online/notifications/NotificationsCenter.h"

namespace Quillmark {

void NotificationsCenter::Send(const std::string& type, const std::string& message) {
  onNotificationReceived.Invoke(Notification{type, message});
}

}  // namespace Quillmark
