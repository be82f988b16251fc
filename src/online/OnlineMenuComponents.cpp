/*
 * Registers the online menu classes under the names that scene and template files use, and
 * connects the account forms to the game server. The connection is a function handed to
 * ServerLookup: a form's question goes through it to AsyncNetwork as a request, and the reply
 * comes back through the answer callback as an error text and a yes or no. Both jobs are done by
 * one function, which has to run before a file naming these classes is loaded or a form asks its
 * first question.
 */
#include "online/OnlineMenuComponents.h"

#include "online/menus/AccountActions.h"
#include "online/menus/Activations.h"
#include "online/menus/FriendActions.h"
#include "online/menus/FriendResearchInput.h"
#include "online/menus/ListItems.h"
#include "online/menus/Pullers.h"
#include "online/menus/RoomActions.h"
#include "online/network/AsyncNetwork.h"
#include "online/notifications/InGameNotificationsDisplayer.h"
#include "online/reports/EndingReport.h"
#include "online/reports/SendBug.h"
#include "online/reports/VersionChecker.h"
#include "platform/resources/ComponentRegistry.h"
#include "toolkit/validation/InputValidation.h"

namespace Quillmark {

namespace {

// The account forms ask the game server whether a new user name or e-mail address is taken.
bool AskServer(const std::string& endpoint, const std::string& value, Helper::UI::ServerLookup::Answer answer) {
  // The result tells whether a request was started, not whether the value is taken: a return of 0
  // from MakeRequest becomes false, any other number true. The value travels as the request's one
  // argument. The callback holds its own copy of answer, so it stays valid even if the reply
  // arrives after this function has returned.
  return AsyncNetwork::instance().MakeRequest(endpoint,
                                              [answer](const std::string& error, const ServerResponse& response) {
                                                // Get yields a pointer, which is null when the
                                                // response holds no bool, so it has to be tested
                                                // before it is read.
                                                const bool* exists = response.Get<bool>();
                                                // A missing bool is reported as false, the same as a
                                                // server reply of false. The error text is passed on
                                                // unchanged beside it, so the receiver must look at
                                                // the error before taking false to mean that the
                                                // name or address is free.
                                                answer(error, exists && *exists);
                                              },
                                              {value}) != 0;
}

}  // namespace

// Called at the end of RegisterOnlineComponents, so the menu classes join the same registry as the
// network ones.
void RegisterOnlineMenuComponents() {
  auto& registry = Platform::ComponentRegistry::Shared();
  using namespace Helper::UI;
  // The forms reach the server through this hook instead of calling AsyncNetwork themselves. The
  // using directive above ends with this function, which is why AskServer spells out Helper::UI in
  // its signature.
  ServerLookup::Set(AskServer);
  registry.Register<Authenticate>("Authenticate");
  registry.Register<CreateAccount>("CreateAccount");
  registry.Register<ChangeEmail>("ChangeEmail");
  registry.Register<ChangePassword>("ChangePassword");
  registry.Register<ResetPassword>("ResetPassword");
  registry.Register<DeleteAccount>("DeleteAccount");
  registry.Register<RequireAuthAction>("RequireAuthAction");
  registry.Register<VerifyConnection>("VerifyConnection");
  registry.Register<SaveLoginCredentials>("SaveLoginCredentials");
  registry.Register<Logout>("Logout");
  registry.Register<DissociateDevice>("DissociateDevice");
  registry.Register<AutoLogin>("AutoLogin");
  registry.Register<Header>("Header");
  registry.Register<SetUsername>("SetUsername");
  registry.Register<SetResetPasswordLang>("SetResetPasswordLang");
  registry.Register<DisplayError>("DisplayError");
  registry.Register<NetworkActionEvents>("NetworkActionEvents");
  registry.Register<ConfirmEvent>("ConfirmEvent");
  // Short names such as List, Friend and Header share one flat set with those from
  // RegisterOnlineComponents, because the strings carry no namespace. Check both lists before
  // adding a class, so that two classes do not claim one name.
  registry.Register<List>("List");
  registry.Register<Friend>("Friend");
  registry.Register<FriendshipInvitation>("FriendshipInvitation");
  registry.Register<GameInvitation>("GameInvitation");
  registry.Register<Separator>("Separator");
  registry.Register<RoomItem>("RoomItem");
  registry.Register<RoomsPuller>("RoomsPuller");
  registry.Register<RoomSelectionListModule>("RoomSelectionListModule");
  registry.Register<NewsPanel>("NewsPanel");
  registry.Register<FriendsPuller>("FriendsPuller");
  registry.Register<FriendshipInvitationsPuller>("FriendshipInvitationsPuller");
  registry.Register<GameInvitationsPuller>("GameInvitationsPuller");
  registry.Register<FetchAction>("FetchAction");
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
  registry.Register<StartRandom>("StartRandom");
  registry.Register<RecupGameAction>("RecupGameAction");
  registry.Register<AddFriend>("AddFriend");
  registry.Register<ConfirmFriendship>("ConfirmFriendship");
  registry.Register<RemoveFriend>("RemoveFriend");
  registry.Register<SearchFriend>("SearchFriend");
  registry.Register<FriendResearchInput>("FriendResearchInput");
  registry.Register<HasInvitationsActivation>("HasInvitationsActivation");
  registry.Register<HasRequestsActivation>("HasRequestsActivation");
  registry.Register<HasNewMessagesActivation>("HasNewMessagesActivation");
  registry.Register<HasRequestsOrInvitationsActivation>("HasRequestsOrInvitationsActivation");
  registry.Register<NetworkInteractable>("NetworkInteractable");
  registry.Register<WaitForConnectionEvent>("WaitForConnectionEvent");
  registry.Register<OnEnableOfflineEvent>("OnEnableOfflineEvent");
  registry.Register<NetworkPanel>("NetworkPanel");
  registry.Register<RefreshButton>("RefreshButton");
  registry.Register<FriendInvitationActivationListModule>("FriendInvitationActivationListModule");
  registry.Register<GameInvitationActivationListModule>("GameInvitationActivationListModule");
  registry.Register<GameInvitationAcceptedPanel>("GameInvitationAcceptedPanel");
  registry.Register<InGameNotificationsDisplayer>("InGameNotificationsDisplayer");
  registry.Register<NotificationListener>("NotificationListener");
  registry.Register<AskUserPermissionToShowNotifications>("AskUserPermissionToShowNotifications");
  registry.Register<VersionChecker>("VersionChecker");
  registry.Register<SendBug>("SendBug");
  // To add a class, include its header above and give it a line here; without the line, files
  // cannot find it by name through this registry.
  registry.Register<EndingReport>("EndingReport");
}

}  // namespace Quillmark
