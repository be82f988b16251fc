#include "online/OnlineMenuComponents.h"

#include "online/notifications/InGameNotificationsDisplayer.h"
#include "online/reports/VersionChecker.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterOnlineMenuComponents() {
  auto& registry = Platform::ComponentRegistry::Shared();
  registry.Register<InGameNotificationsDisplayer>("InGameNotificationsDisplayer");
  registry.Register<NotificationListener>("NotificationListener");
  registry.Register<AskUserPermissionToShowNotifications>("AskUserPermissionToShowNotifications");
  registry.Register<VersionChecker>("VersionChecker");
}

}  // namespace Quillmark
