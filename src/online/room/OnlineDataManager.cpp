/*
 * Opens an online room's game and sends each of its moves to the server, with all game state
 * handled on the main thread. Loading runs as a chain of requests: the room data, then the
 * server's save hash, then either the local file or the server's copy. Saving encodes the table
 * first, then uploads it from the save thread and posts the outcome back. NetworkData holds the
 * room counter that both paths share: loading sets it, each upload carries it, and an answered
 * upload replaces it. PopulateInputData must finish before Load, which needs the error, player
 * number, counter and history it stores.
 */
#include "online/room/OnlineDataManager.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <stdexcept>

#include "engine/settings/PlayerSettings.h"
#include "engine/system/GameSystem.h"
#include "flow/loader/GameLoader.h"
#include "flow/queue/Queue.h"
#include "flow/save/DataManagerUtility.h"
#include "flow/save/SaveFile.h"
#include "flow/save/SaveIo.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "online/room/Delay.h"
#include "online/room/FullUpdate.h"
#include "online/room/RoomHistory.h"
#include "online/room/RoomStatus.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/MainThread.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

namespace {

constexpr std::string_view kTurnsKey = "Turns";
constexpr std::string_view kPunchlinesKey = "punchlines";

Nrbf::Value IndexList(const std::vector<int32_t>& indices) {
  std::vector<Nrbf::Value> items(indices.begin(), indices.end());
  return Nrbf::ArrayObject::Single(Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32), std::move(items));
}

// Run on the save thread: the request layer renews the sign-in on the main thread, once for the
// upload and every request waiting with it (a refresh credential can be spent only once). A run
// that ends meanwhile drops the wait, which then gives nothing.
std::optional<std::string> RenewOnTheMainThread(const std::string& expired) {
  // Shared, because the posted task and the renewal callback both hold the promise and may outlive
  // this call after a time-out. It must run off the main thread: there it would block the thread
  // that has to run the posted task.
  auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
  std::future<std::optional<std::string>> renewed = answer->get_future();
  Platform::MainThread::Post([answer, expired] {
    AsyncNetwork::instance().RenewSignIn(expired, [answer](bool ok) {
      const std::string& token = NetworkData::instance().token;
      // A renewal that reports success but leaves no token counts as failed, so the caller never
      // gets an empty token.
      answer->set_value(ok && !token.empty() ? std::optional(token) : std::nullopt);
    });
  });
  if (renewed.wait_for(std::chrono::seconds(FullUpdate::s_timeLimitSeconds)) != std::future_status::ready)
    return std::nullopt;
  // If the callbacks are dropped unanswered, the last copy of the promise goes with them. The
  // future then becomes ready with a broken-promise error, which is turned into nothing here.
  try {
    return renewed.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

}  // namespace

OnlineDataManager::OnlineDataManager()
    : OnlineDataManager(Platform::DataFolders::PersistentPath(), NetworkData::instance().room) {}

OnlineDataManager::OnlineDataManager(std::filesystem::path persistentFolder, const std::string& room)
    : ADataManager(std::move(persistentFolder), room + ".save"), m_room(room) {}

void OnlineDataManager::Register() {
  GameLoader::SetOnlineDataManagerFactory([] { return std::make_unique<OnlineDataManager>(); });
}

// The constructor hands the base class the same name, so the two must change together.
std::string OnlineDataManager::GetGameSaveFileName() const { return m_room + ".save"; }

std::string OnlineDataManager::ConstructCheckpointFileName(const std::string& checkpointName) const {
  return m_room + "_" + checkpointName + ".checkpoint";
}

void OnlineDataManager::Request(std::string type, std::vector<std::string> values,
                                std::function<void(const std::string&, const ServerResponse&)> done) {
  // The type, values and callback are captured by copy so that the identical request can be issued
  // again after a pause.
  AsyncNetwork::instance().MakeRequest(
      type,
      [this, alive = std::weak_ptr<const bool>(m_alive), type, values, done](const std::string& error,
                                                                             const ServerResponse& response) {
        // The weak pointer expires with the manager, so a reply arriving after its destruction
        // ends here, before any member is touched, and `done` is not called.
        if (alive.expired()) return;
        if (!error.empty() && Retry::IsTransient(error)) {
          const double wait = m_backoff.Next();
          Platform::Log::Warning(type + " failed (" + error + "): sent again in " + std::to_string(wait) + " s");
          Delay::After(wait, [this, alive, type, values, done] {
            if (!alive.expired()) Request(type, values, done);
          });
          return;
        }
        // Reached on success and on a final refusal alike: in both cases the server answered, so
        // the next failure waits 0.5 s again.
        m_backoff.Reset();
        done(error, response);
      },
      values);
}

void OnlineDataManager::PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) {
  FetchRoomData(std::move(input), std::move(callback));
}

void OnlineDataManager::FetchRoomData(std::shared_ptr<InputData> input, std::function<void()> callback) {
  // The callback runs whether or not the room was read. A failure is only remembered in
  // m_roomError, and Load throws it later.
  Request("GetRoomData", {m_room}, [this, input, callback](const std::string& error, const ServerResponse& response) {
    const auto* room = response.Get<Network::RoomData>();
    if (error.empty() && !room) m_roomError = "the server's room data cannot be read";
    if (!error.empty()) m_roomError = error;
    if (room) {
      input->online = true;
      input->file = room->gameFile;
      input->player = room->avatarNumber;
      input->seed = room->seed;
      // Player, counter and history are kept for TakeRemote, which needs them if the server's save
      // turns out to be the partner's.
      m_player = room->avatarNumber;
      m_roomCounter = room->lastRequestId;
      m_history = room->history;
      PlayerSettings::instance().Add("Name1", Nrbf::Value::String(room->user1AvatarName));
      PlayerSettings::instance().Add("Name2", Nrbf::Value::String(room->user2AvatarName));
      // Avatar number 0 means this player is user 1, so the partner is user 2; any other number
      // means the reverse.
      RoomStatus::instance().SetPartner(room->avatarNumber == 0 ? room->user2AvatarName : room->user1AvatarName);
      NetworkData::instance().request = 1;
    }
    if (callback) callback();
  });
}

void OnlineDataManager::Load(TableCallback callback) {
  // The room could not be read: the game loader reports this as the reason the game is not opened.
  if (!m_roomError.empty()) throw std::runtime_error("the room " + m_room + " cannot be opened: " + m_roomError);
  FetchHash(std::move(callback));
}

void OnlineDataManager::Fail(const std::string& what, const std::string& error, const TableCallback& callback) {
  Platform::Log::Error("The room " + m_room + ": " + what + ": " + error);
  if (callback) callback(nullptr);
}

// A local save that cannot be read leaves the hash empty. Against a server hash such as "ab12"
// that is a mismatch and the server's copy is fetched; if the server has no hash either, LoadLocal
// tries the file and reports the failure.
void OnlineDataManager::FetchHash(TableCallback callback) {
  Request("GetSaveHash", {m_room}, [this, callback](const std::string& error, const ServerResponse& response) {
    if (!error.empty()) return Fail("its save hash cannot be fetched", error, callback);
    std::string local;
    try {
      local = GetLocalHash();
    } catch (const std::exception& e) {
      // A damaged local save is replaced by the server's copy.
      Platform::Log::Warning(std::string("The room's local save cannot be read: ") + e.what());
    }
    if (IsHashEmptyOrEqualToLocalHash(response.Text(), local)) return LoadLocal(callback);
    FetchSave(callback);
  });
}

void OnlineDataManager::FetchSave(TableCallback callback) {
  Request("GetSave", {m_room}, [this, callback](const std::string& error, const ServerResponse& response) {
    if (!error.empty()) return Fail("its save cannot be fetched", error, callback);
    const auto* bytes = response.Get<std::vector<uint8_t>>();
    if (!bytes) return Fail("its save cannot be fetched", "the reply holds no bytes", callback);
    TakeRemote(*bytes, callback);
  });
}

void OnlineDataManager::LoadLocal(const TableCallback& callback) {
  std::shared_ptr<GameDataTable> table;
  try {
    table = LoadDataFromGameSaveFile();
  } catch (const std::exception& e) {
    return Fail("its local save cannot be read", e.what(), callback);
  }
  // The counter is set before the callback, so whatever the callback starts already sees the right
  // one.
  SetRequestIdFrom(*table);
  if (callback) callback(table);
}

void OnlineDataManager::TakeRemote(const std::vector<uint8_t>& compressed, const TableCallback& callback) {
  std::shared_ptr<GameDataTable> remote;
  try {
    remote = UncompressData(compressed);
  } catch (const std::exception& e) {
    return Fail("the server's copy of its save cannot be read", e.what(), callback);
  }
  // A table whose player cannot be determined compares unequal to any number, so it takes the
  // partner's path below and the room is replayed from its history.
  if (SavedPlayer(*remote) == m_player) {
    try {
      WriteGameDataOnDisk(remote);
    } catch (const std::exception& e) {
      return Fail("the server's copy of its save cannot be stored", e.what(), callback);
    }
    SetRequestIdFrom(*m_data);
    if (callback) callback(m_data);
    return;
  }
  // The partner's copy: this device plays the room again from its start, its own side shown.
  const std::vector<int32_t> moves = RoomHistory::AllMoves(m_history);
  // Not declared: the data manager outlives the game scene, and outside one there is nothing to play.
  if (GameSystem* game = Platform::FindObjectOfType<GameSystem>(); game && !moves.empty()) {
    // The history is caught up at once, not played again at the game's pace.
    if (Queue* queue = Queue::instance()) queue->CatchUp();
    game->AddToQueue(moves);
  }
  // The table handed back is empty and has no "RequestID" to derive the counter from, so the one
  // from the room data is used.
  NetworkData::instance().request = m_roomCounter;
  m_data = std::make_shared<GameDataTable>();
  if (callback) callback(m_data);
}

std::shared_ptr<GameDataTable> OnlineDataManager::UncompressData(const std::vector<uint8_t>& compressedData) {
  const std::vector<uint8_t> bytes = DataManagerUtility::Decompress(compressedData);
  return std::make_shared<GameDataTable>(Nrbf::DecodeGameData(bytes));
}

// A missing entry, another record class or a player field of the wrong type all give nothing
// instead of an error.
std::optional<int32_t> OnlineDataManager::SavedPlayer(const GameDataTable& data) {
  const Nrbf::Value* entry = data.Find("GameData");
  if (!entry) return std::nullopt;
  const Nrbf::ClassObject* record = entry->FindClass("Quillmark.StoryData");
  if (!record) return std::nullopt;
  try {
    return record->Get("player").As<int32_t>();
  } catch (const Nrbf::Error&) {
    return std::nullopt;
  }
}

std::string OnlineDataManager::GetLocalHash() const {
  // The save thread may still be writing this file, so its work is waited for before the hash is
  // taken.
  SaveIo::WaitIdle();
  const auto bytes = SaveFile::ReadGameData(m_gameSaveFilePath);
  return bytes ? DataManagerUtility::ComputeSHA1HashOf(*bytes) : std::string();
}

// An empty or "null" reply means the server has no hash to compare, so the local side wins even
// when it has no save.
bool OnlineDataManager::IsHashEmptyOrEqualToLocalHash(const std::string& remoteHash, const std::string& localHash) {
  return remoteHash.empty() || remoteHash == "null" || remoteHash == localHash;
}

// The table stores the counter its move was sent with, so the next move uses one more: a stored 4
// makes the counter 5. Without the entry, or with one of another type, the counter stays as it is.
void OnlineDataManager::SetRequestIdFrom(const GameDataTable& data) {
  if (const Nrbf::Value* id = data.Find(s_requestIdKey))
    if (const int32_t* value = id->Get<int32_t>()) NetworkData::instance().request = *value + 1;
}

void OnlineDataManager::Save(std::int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) {
  NetworkData& network = NetworkData::instance();
  // This and the "Turns" change below must come before the encoding, or the hash, the upload and
  // the local file would lack them. With "Turns" at 1 and the counter at 3, 3 is stored.
  data->Set(s_requestIdKey, network.request);
  // Online, "Turns" counts the room's moves: a save holding the partner's first move and this
  // player's is not a young game that could be restarted from its last selection alone.
  if (const Nrbf::Value* turns = data->Find(kTurnsKey); turns && turns->Get<int32_t>())
    data->Set(kTurnsKey, std::max(turns->As<int32_t>(), network.request));
  FullUpdate::Request request;
  std::vector<uint8_t> file;
  try {
    // Encoded on the main thread that owns the table; only bytes cross to the save thread.
    const std::vector<uint8_t> bytes = DataManagerUtility::ConvertToBytesArray(*data);
    // The hash covers the plain encoded bytes, before compression and before the file wrapping.
    // GetLocalHash digests the same game data, which is what makes the two comparable at the next
    // load.
    request.hash = DataManagerUtility::ComputeSHA1HashOf(bytes);
    request.file = DataManagerUtility::Compress(bytes);
    file = Nrbf::WrapGameData(bytes);
  } catch (const std::exception& e) {
    // Encoding fails before the sending status is set, so there is nothing to undo.
    if (callback) callback(e.what(), nullptr);
    return;
  }
  request.baseUrl = AsyncNetwork::instance().baseUrl();
  request.token = network.token;
  request.room = m_room;
  request.requestId = network.request;
  request.punchlineId = punchlineId;
  request.login = network.username;
  request.password = network.password;
  request.deviceKey = network.deviceKey;
  request.renew = RenewOnTheMainThread;
  // Stays set through every repeat and every wait for a sign-in, until the server's answer clears
  // it or the move is refused.
  RoomStatus::instance().SetSending(true);
  Upload(std::move(request), std::move(file), std::move(data), std::move(callback));
}

// The request is passed to FullUpdate::Run as a copy, so the original is still whole when the
// outcome calls for another upload.
void OnlineDataManager::Upload(FullUpdate::Request request, std::vector<uint8_t> file,
                               std::shared_ptr<GameDataTable> data, SaveCallback callback) {
  SaveIo::Run([request = std::move(request), file = std::move(file), path = m_gameSaveFilePath, data,
               alive = std::weak_ptr<const bool>(m_alive), this, callback = std::move(callback)]() mutable {
    FullUpdate::Outcome outcome = FullUpdate::Run(request, [](double seconds) { Delay::Sleep(seconds); });
    // The local file is written only once the server has accepted the move, so a refused move
    // never replaces the save on disk.
    if (outcome.error.empty() && outcome.updated) {
      try {
        Platform::AtomicFile::Write(path, file);
      } catch (const std::exception& e) {
        // The room has the move; the next load takes the server's copy.
        Platform::Log::Error(std::string("The room's save is not written: ") + e.what());
      }
    }
    Platform::MainThread::Post([outcome = std::move(outcome), request = std::move(request), file = std::move(file),
                                data, alive, this, callback]() mutable {
      NetworkData& state = NetworkData::instance();
      // Taken over before the outcome is examined, so later requests carry the renewed token even
      // when this upload failed.
      if (outcome.newToken) state.token = *outcome.newToken;
      if (outcome.signInRequired) {
        AsyncNetwork::instance().Disconnect();
        AsyncNetwork::instance().onSignInRequired.Invoke();
        // The move is kept, still on its way: it is sent once the player has signed in again.
        if (!alive.expired())
          return KeepUntilSignedIn(std::move(request), std::move(file), std::move(data), std::move(callback));
      }
      if (outcome.unanswered && !alive.expired()) {
        // Not a refusal: the move stays on its way, and is sent again until the server answers.
        RoomStatus::instance().SetWait(RoomStatus::Wait::ConnectionLost);
        Platform::Log::Warning("The move is not through (" + outcome.error + "): sent again");
        return SendAgain(std::move(request), std::move(file), std::move(data), std::move(callback));
      }
      // Only a lost connection is cleared; a wait for the partner's choice is left standing.
      if (RoomStatus::instance().wait() == RoomStatus::Wait::ConnectionLost)
        RoomStatus::instance().SetWait(RoomStatus::Wait::None);
      m_backoff.Reset();
      if (!outcome.error.empty()) {
        // Said, so that the same choices offered again are no mystery.
        RoomStatus::instance().Refused(outcome.error);
        if (callback) callback(outcome.error, nullptr);
        return;
      }
      RoomStatus::instance().SetSending(false);
      // The server's counter in both cases: after a refusal the stale one would be refused again.
      state.request = outcome.requestId;
      // The partner moved first. If counter 4 was sent and the server is at 5 with the partner's
      // move 12, the counter becomes 5 and the callback gets a table whose "punchlines" is [12],
      // with the error text.
      if (!outcome.updated) {
        auto moves = std::make_shared<GameDataTable>();
        moves->Set(kPunchlinesKey, IndexList(outcome.partnerMoves));
        if (callback) callback(SaveOutcome::PartnerMovedFirst(), moves);
        return;
      }
      // The table becomes the current data only after acceptance; after a refusal the previous one
      // stays.
      if (!alive.expired()) m_data = data;
      if (callback) callback({}, nullptr);
    });
  });
}

void OnlineDataManager::SendAgain(FullUpdate::Request request, std::vector<uint8_t> file,
                                  std::shared_ptr<GameDataTable> data, SaveCallback callback) {
  // This pause comes on top of those inside FullUpdate::Run, whose five attempts already wait 0.5,
  // 1, 2 and 4 s between them. If the manager is gone when it ends, the move is dropped and the
  // callback is not called.
  Delay::After(m_backoff.Next(),
               [request = std::move(request), file = std::move(file), data, this,
                alive = std::weak_ptr<const bool>(m_alive), callback = std::move(callback)]() mutable {
                 if (!alive.expired())
                   Upload(std::move(request), std::move(file), std::move(data), std::move(callback));
               });
}

void OnlineDataManager::KeepUntilSignedIn(FullUpdate::Request request, std::vector<uint8_t> file,
                                          std::shared_ptr<GameDataTable> data, SaveCallback callback) {
  // Checks every half second without a limit, by scheduling itself again, so the main thread is
  // not blocked meanwhile.
  Delay::After(s_signInCheckSeconds,
               [request = std::move(request), file = std::move(file), data, this,
                alive = std::weak_ptr<const bool>(m_alive), callback = std::move(callback)]() mutable {
                 if (alive.expired()) return;
                 const NetworkData& network = NetworkData::instance();
                 if (!network.connected || network.token.empty())
                   return KeepUntilSignedIn(std::move(request), std::move(file), std::move(data), std::move(callback));
                 // Only the credentials are replaced. The counter, hash and file stay those of the
                 // original move.
                 request.token = network.token;
                 request.login = network.username;
                 request.password = network.password;
                 Upload(std::move(request), std::move(file), std::move(data), std::move(callback));
               });
}

}  // namespace Quillmark
