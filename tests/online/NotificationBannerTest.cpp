// The in-game banner, the listeners by type and the center's hand-over to the platform while the
// program is in the background, on a simulated clock (60 frames a second).
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/notifications/DesktopNotifications.h"
#include "online/notifications/InGameNotificationsDisplayer.h"
#include "online/notifications/NotificationsCenter.h"
#include "platform/Log.h"
#include "platform/animation/ScaleAnimation.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/input/Focus.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/WorkerPool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {
namespace {

// Follows notifications from the shared center to the in-game banner, to listeners by type and,
// while the program is out of focus, to a platform controller. This recorder takes the
// controller's place and writes each call into a vector that the test owns. The fixture builds a
// banner from real interface components, and time moves only as the tests step the application.
// The last test leaves the fixture and center aside and runs the desktop controller without a
// session bus.
class RecordingController : public INotificationsController {
 public:
  explicit RecordingController(std::vector<std::string>& shown) : m_shown(shown) {}
  void AskForUserPermission() override { m_shown.push_back("<permission>"); }
  void DisplayNotification(const std::string& message) override { m_shown.push_back(message); }

 private:
  std::vector<std::string>& m_shown;
};

class NotificationBannerTest : public ::testing::Test {
 protected:
  // At 60 frames a second this is 12 frames.
  static constexpr float s_popDuration = 0.2f;

  void SetUp() override {
    Platform::GameObject& root = Platform::GameObject::Create("Notifications");
    Platform::GameObject& banner = Platform::GameObject::Create("Banner", &root);
    banner.AddComponent<Platform::RectTransform>();
    m_button = &banner.AddComponent<Platform::Button>();
    m_pop = &banner.AddComponent<Platform::ScaleAnimation>();
    m_pop->duration = s_popDuration;
    Platform::GameObject& text = Platform::GameObject::Create("Text", &banner);
    text.AddComponent<Platform::RectTransform>();
    m_text = &text.AddComponent<Platform::Text>();

    m_displayer = &root.AddComponent<InGameNotificationsDisplayer>();
    m_displayer->m_notif = Platform::Ref<Platform::GameObject>(&banner);
    m_displayer->m_pop = Platform::Ref<Platform::ShowHideAnimation>(m_pop);
    m_displayer->m_text = Platform::Ref<Platform::Text>(m_text);
    // One frame passes before any test sends something, so the displayer has had its start.
    m_app.Step();
  }

  // The extra frame makes up for the cut to a whole number: 0.5 seconds gives 31 frames, so the
  // time asked for has always passed.
  void StepSeconds(double seconds) { m_app.Step(static_cast<int>(seconds * 60) + 1); }
  NotificationsCenter& center() { return NotificationsCenter::instance(); }
  bool shown() const { return m_displayer->m_notif->activeSelf(); }

  Platform::Application m_app;
  InGameNotificationsDisplayer* m_displayer = nullptr;
  Platform::ScaleAnimation* m_pop = nullptr;
  Platform::Text* m_text = nullptr;
  Platform::Button* m_button = nullptr;
};

TEST_F(NotificationBannerTest, ABannerShowsForItsLifetimeAndGoes) {
  EXPECT_FALSE(shown());
  center().Send("new_message", "New message received");
  EXPECT_TRUE(shown());
  EXPECT_EQ(m_text->text(), "New message received");
  StepSeconds(m_displayer->m_lifeTime - 0.5);
  EXPECT_TRUE(m_displayer->isShowing());
  // Covers the remaining half second, the closing animation and a margin of 0.1 seconds.
  StepSeconds(0.5 + s_popDuration + 0.1);
  EXPECT_FALSE(m_displayer->isShowing());
  EXPECT_FALSE(shown());
}

TEST_F(NotificationBannerTest, ASecondNotificationFollowsTheRewindNotTheLifetime) {
  center().Send("a", "first");
  StepSeconds(0.5);
  // Sent while the first banner is up, so it waits. The first one then rewinds early, and 0.3
  // seconds are enough to see the second.
  center().Send("b", "second");
  EXPECT_EQ(m_text->text(), "first");
  EXPECT_TRUE(m_displayer->hasWaiting());
  StepSeconds(s_popDuration + 0.1);
  EXPECT_EQ(m_text->text(), "second");
  EXPECT_TRUE(shown());
  EXPECT_FALSE(m_displayer->hasWaiting());
  // The second banner has a lifetime of its own, counted from its showing.
  StepSeconds(m_displayer->m_lifeTime - 0.5);
  EXPECT_TRUE(m_displayer->isShowing());
}

TEST_F(NotificationBannerTest, OfThreeInQuickSuccessionTheSecondGivesWayToTheThird) {
  center().Send("a", "first");
  m_app.Step();
  center().Send("b", "second");
  m_app.Step();
  // Only one notification waits at a time, so the third takes the place of the second.
  center().Send("c", "third");
  StepSeconds(s_popDuration + 0.1);
  EXPECT_EQ(m_text->text(), "third");
  // Long enough for the third banner to end. If the second were still queued, it would show now
  // and change the text.
  StepSeconds(m_displayer->m_lifeTime + s_popDuration + 0.2);
  EXPECT_FALSE(shown());
  EXPECT_EQ(m_text->text(), "third");
}

TEST_F(NotificationBannerTest, ATapRunsTheActionOfTheBannersTypeOnly) {
  int taps = 0;
  m_displayer->m_actions.resize(2);
  m_displayer->m_actions[0].notifType = "invitation";
  m_displayer->m_actions[0].onNotificationClick.Add([&] { taps += 1; });
  m_displayer->m_actions[1].notifType = "invitation";
  // Adds 100 where the first adds 1, so the total tells which ran: 1 for the first, 100 for the
  // second, 101 for both.
  m_displayer->m_actions[1].onNotificationClick.Add([&] { taps += 100; });

  center().Send("invitation", "bob invites you");
  m_button->onClick.Invoke();
  EXPECT_EQ(taps, 1) << "only the first action of the type runs";

  // The first banner must be gone, or the next one would wait and the tap would still belong to
  // the invitation.
  StepSeconds(m_displayer->m_lifeTime + s_popDuration + 0.2);
  center().Send("news", "no action for this type");
  m_button->onClick.Invoke();
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(shown());
}

TEST_F(NotificationBannerTest, ListenersHearTheirTypeOnceEachAndOnlyWhileEnabled) {
  Platform::GameObject& object = Platform::GameObject::Create("Listener");
  auto& listener = object.AddComponent<NotificationListener>();
  listener.notifType = "invitation";
  int heard = 0;
  listener.onNotificationReceived.Add([&] { ++heard; });

  center().Send("invitation", "one");
  center().Send("new_message", "other type");
  EXPECT_EQ(heard, 1);

  // Disabling the object ends the subscription, and what is sent meanwhile is not delivered later:
  // the final count is 2, not 3.
  object.SetActive(false);
  center().Send("invitation", "while disabled");
  EXPECT_EQ(heard, 1);

  // Enabled again (twice over): still one subscription, so one call per notification.
  object.SetActive(true);
  object.SetActive(false);
  object.SetActive(true);
  center().Send("invitation", "two");
  EXPECT_EQ(heard, 2);
}

TEST_F(NotificationBannerTest, ThePlatformShowsANotificationOnlyWhileTheProgramIsInTheBackground) {
  std::vector<std::string> shownOutside;
  center().SetController(std::make_unique<RecordingController>(shownOutside));
  int banners = 0;
  center().onNotificationReceived.Add([&](const Notification&) { ++banners; });

  // Set explicitly, since the outcome of each Send depends on the focus at that moment.
  Platform::Focus::Set(true);
  center().Send("new_message", "in front");
  Platform::Focus::Set(false);
  center().Send("new_message", "behind");
  Platform::Focus::Set(true);

  // The center's own event fires for both messages; only the hand-over to the controller depends
  // on the focus.
  EXPECT_EQ(banners, 2);
  EXPECT_EQ(shownOutside, std::vector<std::string>{"behind"});
  center().AskForUserPermission();
  EXPECT_EQ(shownOutside.back(), "<permission>");
}

TEST(DesktopNotificationsTest, WithoutADesktopSessionNothingIsShownAndNothingFails) {
  Platform::Application app;
  Platform::LogCapture log;
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied into a string, because the pointer from getenv may no longer be valid once the variable
  // is removed.
  const std::string kept = saved ? saved : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  DesktopNotificationsController().DisplayNotification("New message received");
  // The shared workers have to finish while the variable is still unset and before the log is
  // read; otherwise a late message could be missed.
  Platform::WorkerPool::Shared().WaitIdle();
  if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
  EXPECT_TRUE(log.Entries().empty());

  // Unlike the quiet case above, an address that leads nowhere is reported, as text returned to
  // the caller.
  const std::string error =
      DesktopNotificationsController::Notify("unix:path=/nonexistent/bus", "Title", "New message received", "");
  EXPECT_NE(error.find("session bus cannot be reached"), std::string::npos) << error;
}

}  // namespace
}  // namespace Quillmark::Testing
