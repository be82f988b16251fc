// Going on offline when the partner has left: the room's save becomes the offline game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/settings/PlayerSettings.h"
#include "flow/SaveTestSupport.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/room/CheckRoomUpdate.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"

namespace {

using Quillmark::CheckRoomUpdate;
namespace fs = std::filesystem;

// The member order matters: the application is built before the checker's object, and the
// destructor's body runs while the folder still exists.
class RoomConversion : public ::testing::Test {
 protected:
  RoomConversion() {
    // The path must point at the temporary folder before a test writes or converts anything, since
    // the checker is given no folder of its own.
    Platform::DataFolders::SetPersistentPath(folder.path());
    Quillmark::NetworkData::instance().room = room;
    // The room is left on a server that is not there: the request goes nowhere.
    Quillmark::AsyncNetwork::instance().SetServers({{"none", "http://127.0.0.1:9/", ""}});
    // Each test starts as an online game, so a false "Online" afterwards can only come from the
    // conversion.
    Quillmark::PlayerSettings::instance().Add("Online", Quillmark::Nrbf::Value(true));
  }
  ~RoomConversion() override { Platform::DataFolders::SetPersistentPath({}); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A missing setting, or one that holds something other than a bool, gives a null pointer and
  // counts as offline.
  bool Online() {
    const Quillmark::Nrbf::Value value = Quillmark::PlayerSettings::instance().Get("Online");
    const bool* online = value.Get<bool>();
    return online && *online;
  }

  Platform::Application app;
  Platform::LogCapture log;
  QuillmarkTest::ScopedFolder folder;
  const std::string room = "0a1b2c";
  CheckRoomUpdate& checker = Platform::GameObject::Create("Room Checker").AddComponent<CheckRoomUpdate>();
};

TEST_F(RoomConversion, TheRoomsSaveAndCheckpointsMoveOverTheOfflineGame) {
  Write(room + ".save", "the room's game");
  Write(room + "_Dawn.checkpoint", "the room at dawn");
  Write("offline.save", "an older offline game");
  Write("offline_Dawn.checkpoint", "the older game at dawn");
  // This checkpoint shares the "_Dawn" ending but not the room's prefix, so it shows that files
  // are matched by room.
  Write("other_Dawn.checkpoint", "another room's");

  checker.CreateOfflineSave();
  EXPECT_EQ(Read("offline.save"), "the room's game");
  EXPECT_EQ(Read("offline_Dawn.checkpoint"), "the room at dawn");
  EXPECT_FALSE(fs::exists(folder / (room + ".save")));
  EXPECT_FALSE(fs::exists(folder / (room + "_Dawn.checkpoint")));
  EXPECT_EQ(Read("other_Dawn.checkpoint"), "another room's");
  EXPECT_FALSE(Online());
}

// With no room save to move, the older offline save must still go, or the player would resume an
// unrelated game.
TEST_F(RoomConversion, ARoomWithNothingPlayedLeavesANewOfflineGame) {
  Write("offline.save", "an older offline game");
  checker.CreateOfflineSave();
  EXPECT_FALSE(fs::exists(folder / "offline.save"));
  EXPECT_FALSE(Online());
}

TEST_F(RoomConversion, DecliningToGoOnOfflineKeepsTheRoomAndTheOfflineGame) {
  Write(room + ".save", "the room's game");
  Write("offline.save", "an older offline game");
  checker.OfflineCheck(false);
  // A few frames run first, so a conversion that was merely delayed would show up in the checks.
  app.Step(5);
  EXPECT_EQ(Read(room + ".save"), "the room's game");
  EXPECT_EQ(Read("offline.save"), "an older offline game");
  EXPECT_TRUE(Online());
}

}  // namespace
