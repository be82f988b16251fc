#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/save/ADataManager.h"
#include "online/room/FullUpdate.h"
#include "online/room/Retry.h"

namespace Quillmark {

class ServerResponse;

// The save-data manager of online games: the room's save "{room}.save" in the persistent folder,
// every save uploaded to the room as a full update, and at load the local file or the server's copy
// chosen by comparing their hashes. Made by the game loader once NetworkData.room holds the room.
// Main thread only; the upload runs on the save thread and its outcome comes back on the main
// thread.
class OnlineDataManager final : public ADataManager {
 public:
  static constexpr const char* s_requestIdKey = "RequestID";
  static constexpr const char* s_noReplyError = "An error has occured";

  // The room of NetworkData and the platform's persistent folder.
  OnlineDataManager();
  OnlineDataManager(std::filesystem::path persistentFolder, const std::string& room);

  // Registers the factory the game loader uses for online games.
  static void Register();

  // The room's data: online, its story file, this player's number and its seed; "Name1" and
  // "Name2" into the player settings; the counter starts at 1. A transport failure is tried again
  // after a pause; a refusal ("Room not found") lets the game loader's next step fail with it.
  void PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) override;
  // The local save when the server's hash is empty or the same, else the server's copy when it is
  // this player's own; a copy the partner uploaded shows the partner's side of the conversation, so
  // the game is then played again from the start through the room's history instead.
  // Calls `callback` with null when the server refuses (the game is not opened).
  void Load(TableCallback callback) override;
  // Uploads `data` after the selection of punchline `punchlineId` (see FullUpdate); on acceptance
  // writes the save file and takes the new counter; refused, takes the server's counter and hands
  // back the partner's moves under "punchlines" with the error "Already been updated".
  void Save(std::int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) override;

  // The SHA-1 hex digest of the room's save file's game data; empty when there is none.
  std::string GetLocalHash() const;
  static bool IsHashEmptyOrEqualToLocalHash(const std::string& remoteHash, const std::string& localHash);
  // NetworkData.request = "RequestID" + 1 when the table has it.
  static void SetRequestIdFrom(const GameDataTable& data);
  // The inflated, decoded table of a compressed save. Throws std::runtime_error.
  static std::shared_ptr<GameDataTable> UncompressData(const std::vector<uint8_t>& compressedData);
  // The player whose device uploaded this table ("GameData"'s player), or nothing.
  static std::optional<int32_t> SavedPlayer(const GameDataTable& data);

 protected:
  std::string GetGameSaveFileName() const override;
  std::string ConstructCheckpointFileName(const std::string& checkpointName) const override;

 private:
  static constexpr double s_signInCheckSeconds = 0.5;

  // The upload of one move, on the save thread; its outcome reaches `callback` on the main thread.
  void Upload(FullUpdate::Request request, std::vector<uint8_t> file, std::shared_ptr<GameDataTable> data,
              SaveCallback callback);
  // A move the server did not answer (no reply, or a server failure) is uploaded again after the
  // backoff's pause, for as long as it takes: it is not refused.
  void SendAgain(FullUpdate::Request request, std::vector<uint8_t> file, std::shared_ptr<GameDataTable> data,
                 SaveCallback callback);
  // A move whose sign-in the server no longer takes waits for the player to sign in again, then is
  // uploaded with the new token.
  void KeepUntilSignedIn(FullUpdate::Request request, std::vector<uint8_t> file, std::shared_ptr<GameDataTable> data,
                         SaveCallback callback);
  void FetchRoomData(std::shared_ptr<InputData> input, std::function<void()> callback);
  void FetchHash(TableCallback callback);
  void FetchSave(TableCallback callback);
  void LoadLocal(const TableCallback& callback);
  void TakeRemote(const std::vector<uint8_t>& compressed, const TableCallback& callback);
  // Sends a request; a transient failure is sent again after the backoff's pause, a final one (or
  // none) goes to `done`.
  void Request(std::string type, std::vector<std::string> values,
               std::function<void(const std::string& error, const ServerResponse& response)> done);
  void Fail(const std::string& what, const std::string& error, const TableCallback& callback);

  std::string m_room;
  int32_t m_player = 0;
  int32_t m_roomCounter = 1;
  std::string m_history;
  std::string m_roomError;
  Retry::Backoff m_backoff;
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace Quillmark
