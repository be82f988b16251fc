/*
 * Turns menu choices about rooms, invitations and news into named server requests whose values are
 * positional, so their order in each list matters. The connected actions stop when BeginConnected
 * refuses; replies then pass through Callback, where the overrides run the NetworkAction part
 * before raising their own events. NetworkData.room is the shared state: EnterWaitingRoom fills
 * it, while closing a room and both offline conversions read it. Those conversions write the local
 * save before asking the server to delete the room.
 */
#include "online/menus/RoomActions.h"

#include <filesystem>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/Language.h"
#include "engine/settings/PlayerSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/OnlineToOffline.h"
#include "flow/popup/Popup.h"
#include "flow/scenes/ApplicationManager.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/menus/ListItems.h"
#include "online/menus/MenuValues.h"
#include "online/network/NetworkData.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/SceneManager.h"
#include "platform/system/DataFolders.h"

namespace Helper::UI {

using Quillmark::AsyncNetwork;
using Quillmark::NetworkData;
using Quillmark::ServerResponse;

// A missing record and a SettingsError both end as an empty string, so callers send an empty story
// value instead of failing.
std::string LoaderStoryFile() {
  try {
    if (auto data = Quillmark::EngineSettings::instance().FindRecord<Quillmark::GameLoaderData>("Loader Data"))
      return data->file;
  } catch (const Quillmark::SettingsError&) {
  }
  return "";
}

void EnterWaitingRoom::Fields(Platform::FieldList<EnterWaitingRoom>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, playerName);
  QM_FIELD(f, player);
  QM_FIELD(f, waitingRoom);
  QM_FIELD(f, onRoomFound);
  QM_FIELD(f, onWaitingRoomEntered);
}

// The name, seat and story are kept in m_values because the same three go out again, in the same
// order, if the search finds no partner.
void EnterWaitingRoom::Execute() {
  if (!BeginConnected()) return;
  m_values = {Typed(playerName), PlayerIndex(player), LoaderStoryFile()};
  MakeRequest("FindWaitingRoom", m_values);
}

// Handles the reply to FindWaitingRoom. A partner found ends the action with the room id; any
// other successful reply leads to a second request, EnterWaitingRoom, answered in Entered.
void EnterWaitingRoom::Callback(const std::string& error, const ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (!error.empty()) return;
  // The reply may not be a map, in which case the pointer is null and the search counts as having
  // found nobody.
  const Quillmark::FlatMap* reply = response.Map();
  const auto found = reply ? reply->find("found") : Quillmark::FlatMap::const_iterator{};
  // Two spellings are accepted, "true" and "True"; any other text, such as "1", leads to the
  // waiting room.
  if (reply && found != reply->end() && (found->second == "true" || found->second == "True")) {
    const auto room = reply->find("room");
    // The room is stored before the event, so listeners and menu actions run by onRoomFound can
    // already read it. A reply without "room" replaces the previous id with an empty one.
    NetworkData::instance().room = room != reply->end() ? room->second : std::string();
    onRoomFound.Invoke(NetworkData::instance().room);
    return;
  }
  // Sent through AsyncNetwork directly so that the reply reaches Entered; Callback would read it
  // as another search result. Passing this as owner drops the request if the action is destroyed,
  // which the captured pointer relies on.
  AsyncNetwork::instance().MakeRequest(
      "EnterWaitingRoom", [this](const std::string& e, const ServerResponse& r) { Entered(e, r); }, m_values, this);
}

// This reply bypasses NetworkAction::Callback, so the error has to be raised here.
void EnterWaitingRoom::Entered(const std::string& error, const ServerResponse& response) {
  // Without an id there is no waiting room to wait in.
  if (!error.empty()) return onError.Invoke(error);
  const std::string id = response.Text();
  onWaitingRoomEntered.Invoke(id);
  if (waitingRoom) waitingRoom->Launch({}, {id});
}

void ExitWaitingRoom::Fields(Platform::FieldList<ExitWaitingRoom>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, id);
  QM_FIELD(f, waitingRoom);
  QM_FIELD(f, onWaitingRoomExited);
}

void ExitWaitingRoom::Execute() {
  if (!BeginConnected()) return;
  // The loop stops before the request leaves and is not restarted if the server then reports an
  // error. When BeginConnected refuses, the loop is left running.
  if (waitingRoom) waitingRoom->Cancel();
  MakeRequest("ExitWaitingRoom", {});
}

void ExitWaitingRoom::Callback(const std::string& error, const ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (error.empty()) onWaitingRoomExited.Invoke();
}

void StartFriend::Fields(Platform::FieldList<StartFriend>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, m_player);
  QM_FIELD(f, m_name);
  QM_FIELD(f, m_friend);
  QM_FIELD(f, invitationLoop);
  QM_FIELD(f, onInvitationSent);
}

void StartFriend::Execute() {
  if (!BeginConnected()) return;
  // The friend comes first, followed by name, seat and story in the order EnterWaitingRoom uses.
  MakeRequest("InviteFriend", {Selected(m_friend), Typed(m_name), PlayerIndex(m_player), LoaderStoryFile()});
}

// The reply text is the invitation's id; it goes to the listeners first and then to the loop that
// waits for the friend's answer.
void StartFriend::Callback(const std::string& error, const ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (!error.empty()) return;
  onInvitationSent.Invoke(response.Text());
  if (invitationLoop) invitationLoop->Launch({}, {response.Text()});
}

void AcceptInvitation::Fields(Platform::FieldList<AcceptInvitation>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, id);
  QM_FIELD(f, file);
  QM_FIELD(f, officerName);
}

// The story sent is the invitation's own `file`, not the one LoaderStoryFile would give.
void AcceptInvitation::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("AcceptInvitation", {id, Typed(officerName), file});
}

void CancelInvitation::Fields(Platform::FieldList<CancelInvitation>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, id);
  QM_FIELD(f, loop);
}

// An id set on the action wins over the loop's: with id "7" and a loop waiting on "9", "7" is
// deleted, and the loop is stopped all the same. The loop's id is read before Cancel, so the
// result does not depend on what Cancel leaves behind.
void CancelInvitation::Execute() {
  if (!BeginConnected()) return;
  std::string invitation = id;
  if (loop) {
    if (invitation.empty()) invitation = loop->id;
    loop->Cancel();
  }
  MakeRequest("DeleteInvitation", {invitation});
}

void DeleteInvitation::Fields(Platform::FieldList<DeleteInvitation>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, list);
}

// Uses the same request as CancelInvitation, but takes the id from the list selection and touches
// no loop.
void DeleteInvitation::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("DeleteInvitation", {Selected(list)});
}

void GetRooms::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("GetRooms", {});
}

void CloseSelectedRoom::Execute() {
  if (!BeginConnected()) return;
  // A copy, also captured by the popup's answer below, so the room deleted is the one selected
  // when the question was asked, even if the selection changes meanwhile.
  const std::string room = NetworkData::instance().room;
  if (room.empty()) return onError.Invoke(s_noRoom);
  // A finished game has nothing left to lose: it is removed at once.
  for (const RoomItem* item : Platform::FindObjectsOfType<RoomItem>())
    if (item->data.id == room && item->data.state == s_finished) {
      MakeRequest("DeleteRoom", {room});
      return;
    }
  // Leaving cannot be undone: the partner is told and the room is gone for this player.
  Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage(s_question),
                                        Quillmark::Popup::Type::ValidationBox,
                                        [ref = Platform::Ref<CloseSelectedRoom>(this), room](bool leave) {
                                          // The action may be destroyed while the popup is open;
                                          // the answer is then ignored.
                                          CloseSelectedRoom* self = ref.Get();
                                          if (!self) return;
                                          // Refusing sends nothing, so no reply will come to
                                          // refresh the button; it is updated here instead.
                                          if (!leave) return self->UpdateButton();
                                          self->MakeRequest("DeleteRoom", {room});
                                        });
}

// Starts with NetworkAction::Execute instead of BeginConnected, since news needs no connection.
void GetNews::Execute() {
  NetworkAction::Execute();
  MakeRequest("GetNews", {Quillmark::Language::instance().langAbbreviation()});
}

void SetCheckInvitationLoopId::Fields(Platform::FieldList<SetCheckInvitationLoopId>& f) {
  QM_FIELD(f, checkInvitation);
  QM_FIELD(f, id);
}

// Stores the id without launching the loop; a missing loop is ignored.
void SetCheckInvitationLoopId::Execute() {
  if (checkInvitation) checkInvitation->id = id;
}

// The conversion comes first: if it fails, its error is returned while the room, the setting and
// the scene are untouched.
std::string ContinueOffline::Convert() {
  const std::string room = NetworkData::instance().room;
  if (room.empty()) return CloseSelectedRoom::s_noRoom;
  if (std::string error = Quillmark::ConvertRoomSaveToOffline(room); !error.empty()) return error;
  // No callback is given, so neither success nor failure of the deletion affects the offline game.
  AsyncNetwork::instance().MakeRequest("DeleteRoom", {}, {room});
  // Must precede LoadScene, so that the game scene finds the setting already off.
  Quillmark::PlayerSettings::instance().Add("Online", Quillmark::Nrbf::Value(false));
  Quillmark::ApplicationManager::instance().LoadScene(gameScene);
  return "";
}

void StartRandom::Fields(Platform::FieldList<StartRandom>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, onFindPartner);
}

// Callback runs inside this call, so onFindPartner has been raised by the time Execute returns.
void StartRandom::Execute() {
  NetworkAction::Execute();
  // Nothing to ask the server: the waiting room is entered from the online menus.
  Callback("", Quillmark::ServerResponse{});
}

void StartRandom::Callback(const std::string& error, const ServerResponse& response) {
  NetworkAction::Callback(error, response);
  if (error.empty()) onFindPartner.Invoke();
}

// Replacing an existing "offline.save" needs consent; without one the conversion runs immediately.
// Both ways report through Callback.
void RecupGameAction::Execute() {
  NetworkAction::Execute();
  if (std::filesystem::exists(Platform::DataFolders::PersistentPath() / "offline.save"))
    StartTask(AskToReplace());
  else
    Convert();
}

// The coroutine ends once the popup is shown; the answer arrives later through the lambda, which
// checks that the action still exists. A refusal is reported as an error so that the action still
// completes.
Platform::Task RecupGameAction::AskToReplace() {
  co_await Platform::WaitSeconds(s_questionWait);
  Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage(ContinueOffline::s_question),
                                        Quillmark::Popup::Type::ValidationBox,
                                        [ref = Platform::Ref<RecupGameAction>(this)](bool agreed) {
                                          RecupGameAction* self = ref.Get();
                                          if (!self) return;
                                          if (agreed)
                                            self->Convert();
                                          else
                                            self->Callback(s_declined, ServerResponse{});
                                        });
}

// An empty room id short-circuits to s_noRoom and never reaches the conversion. Unlike
// ContinueOffline::Convert, success changes neither the "Online" setting nor the scene; what
// follows is left to the listeners.
void RecupGameAction::Convert() {
  const std::string room = NetworkData::instance().room;
  std::string error = room.empty() ? CloseSelectedRoom::s_noRoom : Quillmark::ConvertRoomSaveToOffline(room);
  if (!error.empty()) {
    Quillmark::Popup::instance().Activate(InterfaceText(error));
    return Callback(error, ServerResponse{});
  }
  AsyncNetwork::instance().MakeRequest("DeleteRoom", {}, {room});
  Callback("", ServerResponse{});
}

void ContinueOffline::Fields(Platform::FieldList<ContinueOffline>& f) { QM_FIELD(f, gameScene); }

// One lambda serves both paths: called directly with true when there is no offline save, or handed
// to the popup as its answer. Refusal, or an action destroyed in the meantime, changes nothing.
void ContinueOffline::Execute() {
  auto convert = [ref = Platform::Ref<ContinueOffline>(this)](bool agreed) {
    if (!agreed || !ref) return;
    if (std::string error = ref->Convert(); !error.empty()) Quillmark::Popup::instance().Activate(error);
  };
  if (!std::filesystem::exists(Platform::DataFolders::PersistentPath() / "offline.save")) return convert(true);
  Quillmark::Popup::instance().Activate(Quillmark::HardCodedMessages::GetMessage(s_question),
                                        Quillmark::Popup::Type::ValidationBox, convert);
}

}  // namespace Helper::UI
