#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flow/menus/MenuEvent.h"
#include "flow/menus/MenuItem.h"
#include "online/menus/ConnectedAction.h"
#include "online/menus/ValueEvent.h"
#include "online/ui/NetworkLoop.h"
#include "platform/ui/InputField.h"
#include "toolkit/lists/List.h"

// The menu actions that get a player into a room or out of one: the waiting room, inviting a
// friend, accepting, refusing and withdrawing invitations, the room list, news, and turning a room
// into the offline game.
namespace Helper::UI {

// The story of the engine setting "Loader Data" (the story a new game starts), empty without one.
std::string LoaderStoryFile();

// A partner waiting for this story takes this seat at once (onRoomFound with the room id, also put
// in NetworkData.room); otherwise this player enters the waiting room (onWaitingRoomEntered with its
// id, and the `waitingRoom` loop, when set, is launched with it). An error raises onError only.
class EnterWaitingRoom : public ConnectedAction {
 public:
  Platform::Ref<Platform::InputField> playerName;
  Platform::Ref<Quillmark::MenuItem> player;
  Platform::Ref<Quillmark::Network::CheckWaitingRoom> waitingRoom;
  StringEvent onRoomFound;
  StringEvent onWaitingRoomEntered;

  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<EnterWaitingRoom>& f);

 private:
  void Entered(const std::string& error, const Quillmark::ServerResponse& response);
  std::vector<std::string> m_values;
};

// Leaves the waiting room; the `waitingRoom` loop, when set, stops asking.
class ExitWaitingRoom : public ConnectedAction {
 public:
  std::string id;
  Platform::Ref<Quillmark::Network::CheckWaitingRoom> waitingRoom;
  Quillmark::MenuEvent onWaitingRoomExited;

  void SetId(const std::string& value) { id = value; }
  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<ExitWaitingRoom>& f);
};

// Invites the friend selected in `m_friend` to play this story; the reply is the invitation's id,
// which the `invitationLoop`, when set, then waits on.
class StartFriend : public ConnectedAction {
 public:
  Platform::Ref<Quillmark::MenuItem> m_player;
  Platform::Ref<Platform::InputField> m_name;
  Platform::Ref<List> m_friend;
  Platform::Ref<Quillmark::Network::CheckInvitation> invitationLoop;
  StringEvent onInvitationSent;

  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<StartFriend>& f);
};

// Accepts the invitation `id` with the typed character name; the room id is put in NetworkData.room.
class AcceptInvitation : public ConnectedAction {
 public:
  std::string id;
  std::string file;
  Platform::Ref<Platform::InputField> officerName;

  void Execute() override;
  static void Fields(Platform::FieldList<AcceptInvitation>& f);
};

// Withdraws the invitation `id` (without one, that of the `loop` waiting on its answer, which stops).
class CancelInvitation : public ConnectedAction {
 public:
  std::string id;
  Platform::Ref<Quillmark::Network::CheckInvitation> loop;
  void SetID(const std::string& value) { id = value; }
  void Execute() override;
  static void Fields(Platform::FieldList<CancelInvitation>& f);
};

// Refuses or withdraws the invitation selected in `list`.
class DeleteInvitation : public ConnectedAction {
 public:
  Platform::Ref<List> list;
  void Execute() override;
  static void Fields(Platform::FieldList<DeleteInvitation>& f);
};

class GetRooms : public ConnectedAction {
 public:
  void Execute() override;
  static void Fields(Platform::FieldList<GetRooms>& f) { NetworkAction::Fields(f); }
};

// Leaves the room of NetworkData.room on the server, once the player has said yes to leaving.
class CloseSelectedRoom : public ConnectedAction {
 public:
  static constexpr const char* s_noRoom = "No room currently selected";
  static constexpr const char* s_question = "Leave game question";
  // The rooms list's state of a room whose story ended; such a room is left without asking.
  static constexpr std::string_view s_finished = "finished";
  void Execute() override;
  static void Fields(Platform::FieldList<CloseSelectedRoom>& f) { NetworkAction::Fields(f); }
};

// The news of the current language; no connection needed.
class GetNews : public NetworkAction {
 public:
  void Execute() override;
  static void Fields(Platform::FieldList<GetNews>& f) { NetworkAction::Fields(f); }
};

// Gives the invitation-reply loop the id of the invitation to wait on.
class SetCheckInvitationLoopId : public Platform::MenuAction {
 public:
  Platform::Ref<Quillmark::Network::CheckInvitation> checkInvitation;
  std::string id;
  void SetID(const std::string& value) { id = value; }
  void Execute() override;
  static void Fields(Platform::FieldList<SetCheckInvitationLoopId>& f);
};

// The new game's way to a random partner: it sends nothing itself (the seat and the character's
// name are chosen where the waiting room is entered, in the online menus); its callback raises
// onFindPartner, which takes the player there.
class StartRandom : public NetworkAction {
 public:
  Quillmark::MenuEvent onFindPartner;

  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<StartRandom>& f);
};

// Recovers the room of NetworkData.room as the offline game: its save and checkpoints become the
// offline game's and the room is left on the server (the reply is not waited for). An offline game
// already saved is replaced only once the player agrees ("ReplaceOfflineGame", asked half a second
// on, once the menu that led here has settled); declining reports "Error". onResponse follows a
// conversion; a room that cannot be converted is said in a popup and reported on onError.
class RecupGameAction : public NetworkAction {
 public:
  static constexpr const char* s_declined = "Error";
  static constexpr double s_questionWait = 0.5;
  void Execute() override;
  static void Fields(Platform::FieldList<RecupGameAction>& f) { NetworkAction::Fields(f); }

 private:
  Platform::Task AskToReplace();
  void Convert();
};

// Makes the room of NetworkData.room the offline game: its save becomes "offline.save" and its
// checkpoints the offline game's, the room is left on the server, and the game goes on offline in
// the scene `gameScene`. An offline game already saved is replaced only once the player agrees
// ("ReplaceOfflineGame"). A room without a save changes nothing and says why.
class ContinueOffline : public Platform::MenuAction {
 public:
  static constexpr const char* s_question = "ReplaceOfflineGame";
  std::string gameScene = "Game";
  void Execute() override;
  static void Fields(Platform::FieldList<ContinueOffline>& f);
  // The conversion itself, once agreed; the error text, empty on success.
  std::string Convert();
};

}  // namespace Helper::UI
