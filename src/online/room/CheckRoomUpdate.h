#pragma once

#include <string_view>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/FictionStateObject.h"
#include "online/room/Retry.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Ref.h"
#include "platform/core/TaskHandle.h"

namespace Platform {
class RequirementList;
}

namespace Quillmark {

class GameSystem;
class ServerResponse;

// The participant that, during the partner's turns of an online game, asks the server again and
// again whether the room has moved on, and hands the partner's moves to the game system to replay.
// When the partner has left it offers to go on alone: the room's save becomes the offline game
// (by rename over "offline.save") and the scene is reloaded to play it against the bot; declined
// (or declined to replace the offline game already saved), the player goes to the menu scene.
// At the story's end it tells the server that the room is finished. Main thread only.
class CheckRoomUpdate : public FictionStateObject {
 public:
  static constexpr double s_safeWait = 0.2;
  static constexpr double s_questionWait = 0.5;
  static constexpr std::string_view s_menuScene = "Start";

  // The game whose moves it sends and receives.
  static void Requires(Platform::RequirementList& requirements);

  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnDeadEnd(bool ending) override;
  // How many "the room is finished" requests await their answer (a run that ends waits for them).
  static int finishing() { return s_finishing; }

  // The reply to one poll: the partner's moves are queued, or the partner's leaving is told.
  void Callback(const std::string& error, const ServerResponse& response);
  // The answer to "PartnerQuit": true goes on offline, false goes to the menu.
  void OfflineCheck(bool result);
  // The room's save becomes the offline game, the room is left, and the scene reloads offline.
  void CreateOfflineSave();

  bool polling() const { return m_polling; }
  bool stopped() const { return m_stopped; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Platform::Task Check();
  Platform::Task AskToReplace();
  void LeaveTheRoomsGame();

  static inline int s_finishing = 0;

  Platform::Ref<GameSystem> m_game;
  int32_t m_lastRequestID = 0;
  bool m_updated = false;
  bool m_stopped = false;
  bool m_polling = false;
  bool m_failed = false;
  bool m_finishTold = false;
  Platform::AsyncOperation m_called;
  Retry::Backoff m_backoff;
};

}  // namespace Quillmark
