// The room checker's answers to the partner's moves, as the room's polls report them.
#include <gtest/gtest.h>

#include "engine/GameSystemFixture.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/room/CheckRoomUpdate.h"
#include "platform/Log.h"

namespace QuillmarkTest {

using Quillmark::CheckRoomUpdate;
using Quillmark::FlatMap;
using Quillmark::NetworkData;

class RoomChecker : public GameSystemFixture {
 protected:
  void SetUp() override {
    // 0 "Hello" of player 0, then player 1 answers 1 "Yes" or 2 "No".
    source.Add("Story/Duet", 2, [] {
      return Objects(MakeLine("Hello").Start().Player(0b01).Children({1, 2}), MakeLine("Yes").Player(0b10),
                     MakeLine("No").Player(0b10));
    });
    // The polls themselves go nowhere: the test gives the checker the replies.
    Quillmark::AsyncNetwork::instance().SetServers({{"none", "http://127.0.0.1:9/", ""}});
    NetworkData::instance().room = "0a1b";
    NetworkData::instance().request = 1;
    system.ActivateOnline();
    system.Start("Story/Duet", 0, 0);
    app.Step(2);
    system.Select(Object(0));
    // The partner's turn: polling starts after its short wait.
    app.Step(30);
  }
  static Quillmark::ServerResponse Poll(const std::string& requestId, const std::string& history) {
    return Quillmark::ServerResponse(
        FlatMap{{"updated", "true"}, {"partnerLeft", "false"}, {"requestId", requestId}, {"history", history}});
  }

  CheckRoomUpdate& checker = Platform::GameObject::Create("Room Checker").AddComponent<CheckRoomUpdate>();
  Platform::LogCapture log;
};

TEST_F(RoomChecker, ThePartnersMoveIsReplayed) {
  ASSERT_TRUE(checker.polling());
  NetworkData::instance().request = 2;
  checker.Callback({}, Poll("2", "0-2-"));
  app.Step(4);
  EXPECT_EQ(system.story()->currentObject(), Object(2));
  // Once a failed poll's pause is over (the simulated clock: no real waiting), polling has ended.
  app.Step(600);
  EXPECT_FALSE(checker.polling());
}

TEST_F(RoomChecker, AnUpdateWithNoMoveToReplayKeepsPolling) {
  ASSERT_TRUE(checker.polling());
  NetworkData::instance().request = 2;
  checker.Callback({}, Poll("2", ""));
  app.Step(4);
  app.Step(600);
  EXPECT_EQ(system.story()->currentObject(), Object(0));
  EXPECT_TRUE(checker.polling()) << "the game would wait for the partner for good";
}

}  // namespace QuillmarkTest
