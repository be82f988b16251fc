/*
 * Checks how achievements are reported, first on the local adapter alone and then through the
 * center that stories use. Signing in starts loading the achievement list, which arrives in a
 * later frame, so tests step frames before they rely on it. A report is then counted, stored in
 * the data folder and shown by the panel. Each test has its own data folder, so unlocks do not
 * carry over from one test to another.
 */
#include <gtest/gtest.h>

#include "engine/effects/SceneServices.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/ui/Text.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/social/AchievementsPanel.h"
#include "toolkit/social/LocalSocialPlatform.h"
#include "toolkit/social/SocialCenter.h"

namespace {

using Helper::Social::LocalSocialPlatform;
using Helper::Social::SocialCenter;

class SocialTest : public ::testing::Test, public ToolkitTest::Fixture {
 protected:
  // The callbacks write to the fixture's counters through `this`, so an adapter must not outlive
  // the test.
  std::unique_ptr<LocalSocialPlatform> Adapter() {
    return std::make_unique<LocalSocialPlatform>([this] { ++shown; }, [this] { ++unlocks; });
  }
  int shown = 0;
  // Shared by all adapters of one test, which lets a test compare the count across a restart.
  int unlocks = 0;
};

TEST_F(SocialTest, AReportBeforeTheListHasLoadedWaitsForIt) {
  auto adapter = Adapter();
  adapter->Authenticate({});
  adapter->ReportAchievement("FirstWords");
  EXPECT_FALSE(adapter->listLoaded());
  // Signed in but without the list, the adapter cannot tell yet whether the name is known, so it
  // keeps the report until the next frame.
  EXPECT_EQ(adapter->pendingReports(), 1u);
  EXPECT_EQ(unlocks, 0);
  app.Step();
  EXPECT_TRUE(adapter->listLoaded());
  EXPECT_EQ(unlocks, 1) << "reported once the list arrived";
  EXPECT_EQ(adapter->achievements().count("FirstWords"), 1u);
}

TEST_F(SocialTest, UnlocksPersistAndAreNotReportedAgain) {
  {
    // The inner block destroys this adapter, so the next one can know the unlock only from the
    // file.
    auto adapter = Adapter();
    adapter->Authenticate({});
    app.Step();
    adapter->ReportAchievement("LongNight");
    adapter->ReportAchievement("LongNight");
    EXPECT_EQ(unlocks, 1) << "twice in one run is reported once";
  }
  EXPECT_TRUE(std::filesystem::exists(data.path() / LocalSocialPlatform::s_fileName));
  auto next = Adapter();
  next->Authenticate({});
  app.Step();
  // 100 stands for complete; the second report is dropped because of this stored progress.
  EXPECT_EQ(next->achievements().at("LongNight"), 100);
  next->ReportAchievement("LongNight");
  EXPECT_EQ(unlocks, 1) << "complete on the service already";
}

TEST_F(SocialTest, ReportsOutsideTheTableOrBeforeSignInAreDropped) {
  auto adapter = Adapter();
  // Unlike a report made while the list is loading, one made before sign-in is lost for good and
  // has to be made again.
  adapter->ReportAchievement("FirstWords");
  EXPECT_EQ(adapter->pendingReports(), 0u) << "not signed in: nothing is kept";
  adapter->Authenticate({});
  app.Step();
  adapter->ReportAchievement("NoSuchAchievement");
  EXPECT_EQ(unlocks, 0);
  EXPECT_FALSE(std::filesystem::exists(data.path() / LocalSocialPlatform::s_fileName));
}

TEST_F(SocialTest, TheCenterSignsInAtStartAndIsWhatTheStoriesReportTo) {
  SocialCenter& center = SocialCenter::instance();
  EXPECT_FALSE(center.isAuth());
  // Two frames are enough for the center to sign in and for the list to arrive, so the report
  // below is not left waiting.
  app.Step(2);
  EXPECT_TRUE(center.isAuth());
  EXPECT_EQ(Platform::FindObjectOfType<Quillmark::Effects::IAchievementReporter>(), &center);
  center.ReportAchievement("Partners");
  const auto* local = dynamic_cast<const LocalSocialPlatform*>(center.platform());
  // Stops the test here if the center runs on another adapter, since the next line uses the
  // pointer.
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->achievements().count("Partners"), 1u);
}

TEST_F(SocialTest, ASecondCenterRemovesItselfAndTheFirstKeepsItsState) {
  SocialCenter& first = SocialCenter::instance();
  // The first center is signed in before the second appears; otherwise losing its state would go
  // unnoticed.
  app.Step(2);
  Platform::GameObject& later = Platform::GameObject::Create("SocialCenter");
  later.AddComponent<SocialCenter>();
  app.Step();
  EXPECT_EQ(&SocialCenter::instance(), &first);
  EXPECT_TRUE(first.isAuth());
  EXPECT_EQ(Platform::FindObjectsOfType<SocialCenter>().size(), 1u);
}

TEST_F(SocialTest, TheAchievementsPanelListsUnlockedOnesFirst) {
  SocialCenter& center = SocialCenter::instance();
  app.Step(2);
  // This achievement comes after "First words" among the locked ones, so its first place below is
  // due to being unlocked.
  center.ReportAchievement("Finished");
  Platform::GameObject& panel = Platform::GameObject::Create("Achievements");
  panel.SetActive(false);
  Platform::GameObject& list = Platform::GameObject::Create("List", &panel);
  // Filled while the panel is inactive, as showing it writes the lines into this list. The center
  // is given no reference to the panel and must find it although it is hidden.
  panel.AddComponent<Helper::Social::AchievementsPanel>().list = &list;
  center.ShowAchievements();
  EXPECT_TRUE(panel.activeInHierarchy());
  std::vector<std::string> lines;
  for (const Platform::Text* text : list.GetComponentsInChildren<Platform::Text>()) lines.push_back(text->text());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "★ The end of the night — Unlocked");
  EXPECT_EQ(lines[1], "· First words — Locked");
}

}  // namespace
