#include "online/OnlineMenuComponents.h"

#include "online/menus/Activations.h"
#include "online/menus/FriendActions.h"
#include "online/menus/ListItems.h"
#include "online/menus/Pullers.h"
#include "online/menus/RoomActions.h"
#include "online/notifications/InGameNotificationsDisplayer.h"
#include "online/reports/VersionChecker.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterOnlineMenuComponents() {
  auto& registry = Platform::ComponentRegistry::Shared();
  using namespace Helper::UI;
  registry.Register<List>("List");
  registry.Register<Friend>("Friend");
  registry.Register<FriendshipInvitation>("FriendshipInvitation");
  registry.Register<GameInvitation>("GameInvitation");
  registry.Register<Separator>("Separator");
  registry.Register<FriendsPuller>("FriendsPuller");
  registry.Register<FriendshipInvitationsPuller>("FriendshipInvitationsPuller");
  registry.Register<GameInvitationsPuller>("GameInvitationsPuller");
  registry.Register<EnterWaitingRoom>("EnterWaitingRoom");
  registry.Register<ExitWaitingRoom>("ExitWaitingRoom");
  registry.Register<StartFriend>("StartFriend");
  registry.Register<AcceptInvitation>("AcceptInvitation");
  registry.Register<CancelInvitation>("CancelInvitation");
  registry.Register<DeleteInvitation>("DeleteInvitation");
  registry.Register<GetRooms>("GetRooms");
  registry.Register<CloseSelectedRoom>("CloseSelectedRoom");
  registry.Register<GetNews>("GetNews");
  registry.Register<SetCheckInvitationLoopId>("SetCheckInvitationLoopId");
  registry.Register<ContinueOffline>("ContinueOffline");
  registry.Register<AddFriend>("AddFriend");
  registry.Register<ConfirmFriendship>("ConfirmFriendship");
  registry.Register<RemoveFriend>("RemoveFriend");
  registry.Register<SearchFriend>("SearchFriend");
  registry.Register<HasInvitationsActivation>("HasInvitationsActivation");
  registry.Register<HasRequestsActivation>("HasRequestsActivation");
  registry.Register<HasNewMessagesActivation>("HasNewMessagesActivation");
  registry.Register<HasRequestsOrInvitationsActivation>("HasRequestsOrInvitationsActivation");
  registry.Register<NetworkInteractable>("NetworkInteractable");
  registry.Register<WaitForConnectionEvent>("WaitForConnectionEvent");
  registry.Register<OnEnableOfflineEvent>("OnEnableOfflineEvent");
  registry.Register<NetworkPanel>("NetworkPanel");
  registry.Register<RefreshButton>("RefreshButton");
  registry.Register<OnlineOnlyButton>("OnlineOnlyButton");
  registry.Register<FriendInvitationActivationListModule>("FriendInvitationActivationListModule");
  registry.Register<GameInvitationActivationListModule>("GameInvitationActivationListModule");
  registry.Register<GameInvitationAcceptedPanel>("GameInvitationAcceptedPanel");
  registry.Register<InGameNotificationsDisplayer>("InGameNotificationsDisplayer");
  registry.Register<NotificationListener>("NotificationListener");
  registry.Register<AskUserPermissionToShowNotifications>("AskUserPermissionToShowNotifications");
  registry.Register<VersionChecker>("VersionChecker");
}

}  // namespace Quillmark
