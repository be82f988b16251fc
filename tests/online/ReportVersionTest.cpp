// The version check: versions compared as versions, the server's list read, and the check against a
// real server's list (supported, obsolete, empty) or an address where nothing answers.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "online/reports/AppVersion.h"
#include "online/reports/VersionChecker.h"
#include "platform/core/GameObject.h"

namespace Quillmark::Testing {
namespace {

TEST(ReportVersion, VersionsAreComparedAsVersions) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"1.2", "1.2", true},       {"1.2", "1.2.0", true}, {"1.2.0.0", "1.2", true}, {"1.02", "1.2", true},
      {"1.2", "1.20", false},     {"1.10", "1.1", false}, {"1.2", "1.2.1", false},  {"1.2-beta", "1.2-beta", true},
      {"1.2-beta", "1.2", false}, {"", "0", false},       {"2", "2.0.0", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameVersion(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameVersion(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(ReportVersion, AnEmptyListChecksNothingAndOtherwiseTheVersionMustBeListed) {
  EXPECT_TRUE(IsSupportedVersion("1.2", {}));
  EXPECT_TRUE(IsSupportedVersion("1.2", {"1.1", "1.2.0"}));
  EXPECT_FALSE(IsSupportedVersion("1.2", {"1.1", "1.3"}));
  EXPECT_FALSE(ApplicationVersion().empty());
}

TEST(ReportVersion, OnlyAVersionsRecordIsReadAsAList) {
  EXPECT_EQ(VersionChecker::ReadVersions(R"({"versions": ["1.0", "1.1"]})"), (std::vector<std::string>{"1.0", "1.1"}));
  EXPECT_EQ(VersionChecker::ReadVersions(R"({"versions": []})"), std::vector<std::string>{});
  for (const char* bad :
       {"", "not json", "[]", R"({"versions": "1.0"})", R"({"versions": [1, 2]})", R"({"other": []})"})
    EXPECT_FALSE(VersionChecker::ReadVersions(bad)) << bad;
}

class ReportVersionLiveTest : public OnlineTest {
 protected:
  // Runs a check against a server whose list is `versions` (JSON text); whether it raised.
  bool Obsolete(const std::string& versions) {
    LiveServer listing({"--versions", versions});
    Platform::GameObject& object = Platform::GameObject::Create("Version Checker");
    auto& checker = object.AddComponent<VersionChecker>();
    checker.url = listing.url() + "versions";
    int raised = 0;
    checker.onObsoleteVersion.Add([&] { ++raised; });
    checker.Execute();
    EXPECT_TRUE(StepUntil([&] { return !checker.checking(); })) << versions;
    Platform::Object::Destroy(&object);
    return raised > 0;
  }
};

TEST_F(ReportVersionLiveTest, TheRunningVersionIsCheckedAgainstTheServersList) {
  const std::string running(ApplicationVersion());
  EXPECT_FALSE(Obsolete("[\"0.0.1\", \"" + running + "\"]"));
  EXPECT_FALSE(Obsolete("[\"" + running + ".0\"]")) << "the same version written longer";
  EXPECT_TRUE(Obsolete("[\"" + running + ".1\", \"99\"]"));
  EXPECT_FALSE(Obsolete("[]")) << "a server that lists no version checks nothing";
}

TEST_F(ReportVersionLiveTest, AListThatCannotBeFetchedIsAskedForAgainWithoutAnEvent) {
  Platform::GameObject& object = Platform::GameObject::Create("Version Checker");
  auto& checker = object.AddComponent<VersionChecker>();
  checker.url = "http://127.0.0.1:" + std::to_string(LiveServer::FreePort()) + "/versions";
  int raised = 0;
  checker.onObsoleteVersion.Add([&] { ++raised; });
  checker.Execute();
  // Several refused attempts, one simulated second apart.
  m_app.Step(60 * 5);
  EXPECT_TRUE(checker.checking());
  EXPECT_EQ(raised, 0);
  Platform::Object::Destroy(&object);
  m_app.Step();

  // Without an address of its own it asks the chosen game server, which answers at once.
  Platform::GameObject& other = Platform::GameObject::Create("Default Checker");
  auto& byDefault = other.AddComponent<VersionChecker>();
  byDefault.Execute();
  EXPECT_TRUE(StepUntil([&] { return !byDefault.checking(); }));
}

}  // namespace
}  // namespace Quillmark::Testing
