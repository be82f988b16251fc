#include "online/room/CheckRoomUpdate.h"

#include <filesystem>

#include "engine/settings/PlayerSettings.h"
#include "engine/system/GameSystem.h"
#include "flow/menus/OnlineToOffline.h"
#include "flow/popup/Popup.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveIo.h"
#include "flow/scenes/ApplicationManager.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "online/room/RoomHistory.h"
#include "online/room/RoomStatus.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

namespace {

// Moves `from` over `to` in one step: `to` is replaced only once `from` is safely in its place.
bool MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) Platform::Log::Error("Cannot move " + from.string() + " to " + to.string() + ": " + error.message());
  return !error;
}

}  // namespace

void CheckRoomUpdate::Requires(Platform::RequirementList& requirements) { requirements.Need<GameSystem>("GameSystem"); }

void CheckRoomUpdate::Start() { m_game = Platform::FindObjectOfType<GameSystem>(); }

void CheckRoomUpdate::OnDeadEnd(bool) {
  // The story offers nothing more: the room is listed as finished for both players. A game
  // resumed at its end says it again, which changes nothing; an older server's refusal neither.
  if (!online() || m_finishTold) return;
  const std::string room = NetworkData::instance().room;
  if (room.empty()) return;
  m_finishTold = true;
  ++s_finishing;
  AsyncNetwork::instance().MakeRequest(
      "FinishRoom",
      [](const std::string& error, const ServerResponse&) {
        --s_finishing;
        if (!error.empty()) Platform::Log::Warning("The server was not told that the game is finished: " + error);
      },
      {room});
}

void CheckRoomUpdate::OnDestroy() {
  if (AsyncNetwork* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
  // The polling task ends with the component, before it could say it no longer waits.
  if (RoomStatus* status = RoomStatus::TryInstance(); status && m_polling) status->SetWait(RoomStatus::Wait::None);
}

void CheckRoomUpdate::MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) {
  FictionStateObject::MoveNext(objects, isThisPlayerTurn, autoSelect);
  if (online() && !autoSelect && !isThisPlayerTurn && !m_stopped && !m_polling) StartTask(Check());
}

Platform::Task CheckRoomUpdate::Check() {
  m_polling = true;
  co_await Platform::WaitSeconds(s_safeWait);
  m_updated = false;
  m_lastRequestID = NetworkData::instance().request;
  RoomStatus::instance().SetWait(RoomStatus::Wait::PartnerChoosing);
  while (!m_updated && !m_stopped) {
    m_called.Start();
    m_failed = false;
    const NetworkData& network = NetworkData::instance();
    AsyncNetwork::instance().MakeRequest(
        "CheckRoomUpdate",
        [this](const std::string& error, const ServerResponse& response) { Callback(error, response); },
        {network.room, std::to_string(network.request)}, this);
    co_await m_called;
    // A failing server is asked again after a pause, not at once.
    if (m_failed) {
      if (!m_stopped) RoomStatus::instance().SetWait(RoomStatus::Wait::ConnectionLost);
      co_await Platform::WaitSeconds(m_backoff.Next());
    } else {
      m_backoff.Reset();
      if (!m_updated && !m_stopped) RoomStatus::instance().SetWait(RoomStatus::Wait::PartnerChoosing);
    }
  }
  RoomStatus::instance().SetWait(RoomStatus::Wait::None);
  m_polling = false;
}

void CheckRoomUpdate::Callback(const std::string& error, const ServerResponse& response) {
  m_called.MarkAsCompleted();
  if (!error.empty()) {
    m_failed = true;
    // The server no longer knows this device's token: asking again cannot help.
    if (error.find("401") != std::string::npos && NetworkData::instance().connected) {
      AsyncNetwork::instance().Disconnect();
      AsyncNetwork::instance().onSignInRequired.Invoke();
    }
    return;
  }
  const auto* map = response.Get<FlatMap>();
  if (!map) {
    m_failed = true;
    return;
  }
  const auto member = [map](const char* name) {
    const auto found = map->find(name);
    return found == map->end() ? std::string() : found->second;
  };
  if (member("updated") != "true") return;
  if (member("partnerLeft") == "true") {
    m_stopped = true;
    Popup::instance().Activate(HardCodedMessages::GetMessage("PartnerQuit"), Popup::Type::ValidationBox,
                               [self = Platform::Ref<CheckRoomUpdate>(this)](bool result) {
                                 if (CheckRoomUpdate* live = self.Get()) live->OfflineCheck(result);
                               });
    return;
  }
  const std::vector<int32_t> moves =
      RoomHistory::NewMoves(member("history"), m_lastRequestID, NetworkData::instance().request);
  GameSystem* game = m_game.Get();
  // Ending the polling without a move to replay would leave the game waiting for the partner for
  // good: the next poll, with the counter this reply gave, waits for a real move instead.
  if (moves.empty() || !game) return;
  m_updated = true;
  game->AddToQueue(moves);
  game->MoveNext(game->last());
}

void CheckRoomUpdate::OfflineCheck(bool result) {
  if (!result) return LeaveTheRoomsGame();
  if (std::filesystem::exists(Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName)) {
    StartTask(AskToReplace());
    return;
  }
  CreateOfflineSave();
}

Platform::Task CheckRoomUpdate::AskToReplace() {
  co_await Platform::WaitSeconds(s_questionWait);
  Popup::instance().Activate(HardCodedMessages::GetMessage("ReplaceOfflineGame"), Popup::Type::ValidationBox,
                             [self = Platform::Ref<CheckRoomUpdate>(this)](bool replace) {
                               CheckRoomUpdate* live = self.Get();
                               if (!live) return;
                               if (replace)
                                 live->CreateOfflineSave();
                               else
                                 live->LeaveTheRoomsGame();
                             });
}

void CheckRoomUpdate::LeaveTheRoomsGame() {
  // Nobody plays this room any more: the room's save stays on this device, and the player is
  // taken to the menu rather than left before a conversation that cannot go on.
  ApplicationManager::instance().LoadScene(std::string(s_menuScene));
}

void CheckRoomUpdate::CreateOfflineSave() {
  const std::filesystem::path folder = Platform::DataFolders::PersistentPath();
  const std::string room = NetworkData::instance().room;
  // The room's last save may still be on its way to the disk.
  SaveIo::WaitIdle();
  const std::filesystem::path roomSave = folder / (room + ".save");
  const std::filesystem::path offlineSave = folder / OfflineDataManager::s_saveFileName;
  if (std::filesystem::exists(roomSave)) {
    if (!MoveOver(roomSave, offlineSave)) return;
  } else {
    // Nothing was played in the room yet: the offline game starts over, as the player agreed.
    std::error_code ignored;
    std::filesystem::remove(offlineSave, ignored);
  }
  // The room's checkpoints go with its save.
  if (const std::string error = MoveRoomCheckpointsToOffline(room); !error.empty()) Platform::Log::Error(error);
  AsyncNetwork::instance().MakeRequest("DeleteRoom", nullptr, {room});
  PlayerSettings::instance().Add("Online", Nrbf::Value(false));
  // The game scene again, now offline: it resumes the moved save against the bot.
  ApplicationManager::instance().LoadScene(Platform::SceneManager::GetActiveScene().name());
}

}  // namespace Quillmark
