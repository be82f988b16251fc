#pragma once

#include <string>

namespace Quillmark {

// How the platform shows a notification outside the program (while it does not have the focus).
class INotificationsController {
 public:
  virtual ~INotificationsController() = default;
  virtual void AskForUserPermission() = 0;
  virtual void DisplayNotification(const std::string& message) = 0;
};

// Shows nothing: for a build whose system notifications come from elsewhere.
class DummyNotificationsController : public INotificationsController {
 public:
  void AskForUserPermission() override {}
  void DisplayNotification(const std::string&) override {}
};

}  // namespace Quillmark
