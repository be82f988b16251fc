#pragma once

#include <string>

#include "online/notifications/NotificationsController.h"

namespace Quillmark {

// A desktop notification through the freedesktop notification service: the method Notify of
// org.freedesktop.Notifications on the session bus, called with libdbus on a worker thread (the
// bus may be slow to answer; the frame never waits for it). Without a session bus (no
// DBUS_SESSION_BUS_ADDRESS) nothing is shown and nothing fails; a bus that cannot be reached or
// refuses the call leaves one warning in the log.
class DesktopNotificationsController : public INotificationsController {
 public:
  static constexpr const char* s_title = "Verdane : Ember Cove";
  static constexpr const char* s_iconFile = "notif.ico";
  // How long the service is given to answer, in milliseconds.
  static constexpr int s_callTimeout = 2000;

  void AskForUserPermission() override {}
  void DisplayNotification(const std::string& message) override;

  // "file://" and the icon's path in the application's data folder.
  static std::string IconUri();
  // Sends one notification on the session bus at `address` and waits for the answer: the error text,
  // empty on success. Any thread.
  static std::string Notify(const std::string& address, const std::string& title, const std::string& message,
                            const std::string& icon);
};

}  // namespace Quillmark
