// The online data manager inside a game scene (game system, loader, player) against a real server,
// with the partner played by a second account that uploads through the same full update.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "LiveServer.h"
#include "flow/GameLoaderFixture.h"
#include "flow/save/DataManagerUtility.h"
#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/room/FullUpdate.h"
#include "online/room/OnlineDataManager.h"
#include "platform/Log.h"

namespace QuillmarkTest {

using Quillmark::AsyncNetwork;
using Quillmark::FullUpdate;
using Quillmark::NetworkData;
using Quillmark::OnlineDataManager;
using Quillmark::ServerResponse;
using Quillmark::Testing::LiveServer;

class RoomGame : public GameLoaderFixture {
 protected:
  void SetUp() override {
    if (!LiveServer::Available()) GTEST_SKIP() << "this build has no game server";
    server = std::make_unique<LiveServer>();
    AsyncNetwork::instance().SetServers({{"test", server->url(), LiveServer::s_secret}});
    // The partner waits in the waiting room; this player finds it there.
    partnerToken = Register("bruno");
    ASSERT_EQ(Call("FindWaitingRoom", {"Bruno", "1", "main"}).error, "");
    ASSERT_EQ(Call("EnterWaitingRoom", {"Bruno", "1", "main"}).error, "");
    Register("alma");
    const Reply found = Call("FindWaitingRoom", {"Alma", "0", "main"});
    ASSERT_EQ(found.error, "");
    room = found.response.Map()->at("room");
    NetworkData::instance().room = room;
  }

  struct Reply {
    std::string error;
    ServerResponse response;
  };
  // Frames, with real time passing for the requests, until `done` holds (or a generous limit).
  bool StepUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Quillmark::SaveIo::WaitIdle();
      app.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  Reply Call(const std::string& type, std::vector<std::string> values) {
    auto reply = std::make_shared<std::optional<Reply>>();
    AsyncNetwork::instance().MakeRequest(
        type,
        [reply](const std::string& error, const ServerResponse& response) {
          *reply = Reply{error, response};
        },
        std::move(values));
    EXPECT_TRUE(StepUntil([&] { return reply->has_value(); })) << type;
    return reply->value_or(Reply{"no reply", {}});
  }
  std::string Register(const std::string& name) {
    EXPECT_EQ(Call("Create", {name, name + "@example.org", "password1"}).error, "") << name;
    return NetworkData::instance().token;
  }

  // Opens the game scene online, and waits until the local player is offered lines.
  void OpenOnline() {
    Open(std::make_unique<OnlineDataManager>(folder.path(), room));
    ASSERT_TRUE(StepUntil([&] { return !player->offers.empty() && !LastOffer().autoSelect; }))
        << "the online game did not open: " << loader->loadError();
  }
  void Play(int32_t index) {
    const size_t before = player->offers.size();
    Tap(index);
    ASSERT_TRUE(StepUntil([&] { return player->offers.size() > before && !LastOffer().autoSelect; }));
  }

  // The partner's device moves: a full update of its own, made against counter `requestId`, with
  // `bytes` as its save (by default, bytes this device never reads).
  FullUpdate::Outcome PartnerMoves(int32_t requestId, int32_t punchline, std::vector<uint8_t> bytes = {1, 2, 3}) {
    FullUpdate::Request request;
    request.baseUrl = server->url();
    request.token = partnerToken;
    request.room = room;
    request.requestId = requestId;
    request.punchlineId = punchline;
    request.hash = Quillmark::DataManagerUtility::ComputeSHA1HashOf(bytes);
    request.file = Quillmark::DataManagerUtility::Compress(bytes);
    return FullUpdate::Run(request, [](double) {});
  }
  std::string History() {
    const Reply data = Call("GetRoomData", {room});
    const auto* record = data.response.Get<Quillmark::Network::RoomData>();
    return record ? record->history : "(" + data.error + ")";
  }
  std::filesystem::path RoomSave() const { return folder / (room + ".save"); }
  int32_t SavedRequestId() const {
    return Quillmark::SaveFile::Read(RoomSave()).value()->Find(OnlineDataManager::s_requestIdKey)->As<int32_t>();
  }
  // This device's save as the partner's device would have made it: the same game, its player 1.
  std::vector<uint8_t> PartnersSave() const {
    const auto table = Quillmark::SaveFile::Read(RoomSave()).value();
    table->Find("GameData")->AsClass().Get("player") = Nrbf::Value(int32_t{1});
    return Quillmark::DataManagerUtility::ConvertToBytesArray(*table);
  }

  std::unique_ptr<LiveServer> server;
  std::string partnerToken;
  std::string room;
  Platform::LogCapture log;
};

TEST_F(RoomGame, ANewRoomStartsANewGameAndEveryMoveIsUploadedWithTheCounter) {
  OpenOnline();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::NewGame);
  EXPECT_EQ(NetworkData::instance().request, 1);
  EXPECT_EQ(LastOffer().indices, (std::vector<int32_t>{1, 2}));
  Play(1);
  EXPECT_EQ(NetworkData::instance().request, 2);
  Play(4);
  EXPECT_EQ(NetworkData::instance().request, 3);
  EXPECT_EQ(History(), "1-4-");
  // The local save is the room's: its hash is the server's.
  const Reply hash = Call("GetSaveHash", {room});
  EXPECT_EQ(hash.response.Text(), OnlineDataManager(folder.path(), room).GetLocalHash());
  EXPECT_EQ(SavedRequestId(), 2);
}

TEST_F(RoomGame, WhenBothSelectAtOnceTheSecondReplaysTheFirstsMoveAndChoosesAgain) {
  OpenOnline();
  ASSERT_EQ(LastOffer().indices, (std::vector<int32_t>{1, 2}));
  // The partner's device selects line 2 against the same counter a moment earlier.
  const FullUpdate::Outcome partner = PartnerMoves(1, 2);
  ASSERT_TRUE(partner.updated) << partner.error;

  Play(1);
  // This device's line 1 was refused: line 2 was replayed in its place and the next lines offered.
  EXPECT_EQ(player->cancelled, std::vector<int32_t>{1});
  EXPECT_EQ(LastOffer().indices, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(NetworkData::instance().request, 2) << "the refusal's counter is the one to send next";
  // The next move goes through on the first try, and the partner's move is replayed once only.
  Play(5);
  EXPECT_EQ(player->cancelled, std::vector<int32_t>{1});
  EXPECT_EQ(NetworkData::instance().request, 3);
  EXPECT_EQ(History(), "2-5-");
}

TEST_F(RoomGame, ALocalSaveOlderThanTheServersCopyOfThisPlayerIsReplacedByIt) {
  OpenOnline();
  Play(1);
  const std::filesystem::path older = folder / "older.save";
  std::filesystem::copy_file(RoomSave(), older);
  Play(4);
  Close();
  // As if the device had died after the upload and before its own file was written.
  std::filesystem::copy_file(older, RoomSave(), std::filesystem::copy_options::overwrite_existing);

  OpenOnline();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::Restored);
  EXPECT_EQ(LastOffer().indices, (std::vector<int32_t>{1, 2})) << "the game goes on after line 4";
  EXPECT_EQ(NetworkData::instance().request, 3);
  EXPECT_EQ(SavedRequestId(), 2) << "the server's copy is the local save now";
}

TEST_F(RoomGame, ACopyThePartnerUploadedIsNotTakenTheRoomIsPlayedAgainFromItsHistory) {
  OpenOnline();
  Play(1);
  // The partner answers with line 4 and a save of its own side (player 1).
  ASSERT_TRUE(PartnerMoves(2, 4, PartnersSave()).updated);
  Close();

  OpenOnline();
  EXPECT_EQ(loader->resume(), GameLoader::Resume::NewGame);
  EXPECT_EQ(NetworkData::instance().request, 3);
  // Lines 1 and 4 were replayed as loading turns: the game is after line 4, on this player's side.
  EXPECT_EQ(LastOffer().indices, (std::vector<int32_t>{1, 2}));
  Play(2);
  EXPECT_EQ(History(), "1-4-2-");
}

}  // namespace QuillmarkTest
