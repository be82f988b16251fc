/*
 * Passes each message to the subscribed listeners first and then, if the program lacks the input
 * focus, to the platform's controller, which is created when the service awakes.
 */
#include "online/notifications/NotificationsCenter.h"

#include "online/notifications/DesktopNotifications.h"
#include "platform/input/Focus.h"

namespace Quillmark {

void NotificationsCenter::OnServiceAwake() { m_controller = std::make_unique<DesktopNotificationsController>(); }

void NotificationsCenter::Send(const std::string& type, const std::string& message) {
  onNotificationReceived.Invoke(Notification{type, message});
  if (!Platform::Focus::Has() && m_controller) m_controller->DisplayNotification(message);
}

void NotificationsCenter::AskForUserPermission() {
  if (m_controller) m_controller->AskForUserPermission();
}

// Takes ownership and destroys the previous controller. Null is accepted: Send and
// AskForUserPermission then skip the controller.
void NotificationsCenter::SetController(std::unique_ptr<INotificationsController> controller) {
  m_controller = std::move(controller);
}

}  // namespace Quillmark
