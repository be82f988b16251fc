// The partner's line played in an online game is told to the notifications center.
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameSystemFixture.h"
#include "online/notifications/NotificationsCenter.h"
#include "online/room/InGameNotifications.h"
#include "platform/Log.h"

namespace QuillmarkTest {

using Quillmark::InGameNotifications;
using Quillmark::Notification;
using Quillmark::NotificationsCenter;

class RoomNotifications : public GameSystemFixture {
 protected:
  void SetUp() override {
    // 0 "Hello" of player 0, then player 1 answers 1 "Yes" or 2 "No", then player 0 again.
    source.Add("Story/Duet", 2, [] {
      return Objects(MakeLine("Hello").Start().Player(0b01).Children({1, 2}),
                     MakeLine("Yes").Player(0b10).Children({3}), MakeLine("No").Player(0b10).Children({3}),
                     MakeLine("Bye").Player(0b01));
    });
    Platform::GameObject::Create("Notifications").AddComponent<InGameNotifications>();
    NotificationsCenter::instance().onNotificationReceived.Add(
        [this](const Notification& notification) { received.push_back(notification.type); });
  }

  std::vector<std::string> received;
  Platform::LogCapture log;
};

TEST_F(RoomNotifications, OnlineThePartnersLineIsAnnouncedAndOneOwnIsNot) {
  system.ActivateOnline();
  system.Start("Story/Duet", 0, 0);
  app.Step(2);
  system.Select(Object(0));
  app.Step(2);
  EXPECT_TRUE(received.empty()) << "this player's own line was announced";
  // The partner's move arrives from the room and is replayed.
  const int32_t move[] = {2};
  system.AddToQueue(move);
  system.MoveNext(system.last());
  app.Step(4);
  EXPECT_EQ(received, std::vector<std::string>{InGameNotifications::s_type});
}

TEST_F(RoomNotifications, OfflineTheBotsLinesAreNotAnnounced) {
  system.Start("Story/Duet", 0, 0);
  app.Step(2);
  system.Select(Object(0));
  app.Step(6);
  EXPECT_NE(system.story()->currentObject(), Object(0)) << "the bot did not answer";
  EXPECT_TRUE(received.empty());
}

}  // namespace QuillmarkTest
