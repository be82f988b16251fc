/*
 * Ties string names to the online client's C++ classes in the shared component registry, so that
 * scene and template files can refer to them by name. One call covers both halves: it registers
 * the network and server classes itself, then hands over to the menu half.
 */
#include "online/OnlineComponents.h"

#include "online/OnlineMenuComponents.h"
#include "online/servers/ServerActions.h"
#include "online/ui/NetworkLoop.h"
#include "online/ui/ServerResponseInterpreter.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterOnlineComponents() {
  auto& registry = Platform::ComponentRegistry::Shared();
  // Names drop the namespace: Network::CheckInvitation becomes plain CheckInvitation. When a class
  // is renamed in C++, keep its string, or files that use the old name stop matching.
  registry.Register<Helper::UI::NetworkAction>("NetworkAction");
  registry.Register<Network::CheckInvitation>("CheckInvitation");
  registry.Register<Network::CheckWaitingRoom>("CheckWaitingRoom");
  registry.Register<Network::ListenForNotifications>("ListenForNotifications");
  registry.Register<SwitchServer>("SwitchServer");
  registry.Register<SaveServerIntoFile>("SaveServerIntoFile");
  registry.Register<SetServerFromFile>("SetServerFromFile");
  registry.Register<ServerSetting>("ServerSetting");
  registry.Register<GetServerIdFromFile>("GetServerIdFromFile");
  registry.Register<Network::GetTheFatestServer>("GetTheFatestServer");
  registry.Register<Network::GetTheFatestServerSync>("GetTheFatestServerSync");
  registry.Register<CheckInvitationInterpreter>("CheckInvitationInterpreter");
  registry.Register<CheckWaitingRoomInterpreter>("CheckWaitingRoomInterpreter");
  registry.Register<GetNewsInterpreter>("GetNewsInterpreter");
  registry.Register<GetRoomsInterpreter>("GetRoomsInterpreter");
  registry.Register<ListenForNotificationInterpreter>("ListenForNotificationInterpreter");
  RegisterOnlineMenuComponents();
}

}  // namespace Quillmark
