// The ending report against a real server's counter, read back with the server's own reports
// command: where it goes (nowhere until a server is chosen or the player is signed in), the secret
// in a header and never in the address, the id encoded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "OnlineFixture.h"
#include "engine/settings/EngineSettings.h"
#include "online/reports/EndingReport.h"
#include "online/servers/ServerFile.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::Testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* s_secret = "counter-secret-42";

class ReportEndingTest : public OnlineTest {
 protected:
  std::vector<std::string> ServerFlags() const override { return {"--endingSecret", s_secret}; }

  void SetUp() override {
    OnlineTest::SetUp();
    if (IsSkipped()) return;
    m_folder = fs::temp_directory_path() / ("quillmark-endings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    Platform::DataFolders::SetPersistentPath(m_folder);
    EngineSettings::instance().SetField(std::string(EndingReport::s_secretSetting), Nrbf::Value::String(s_secret));
    report = &Platform::GameObject::Create("Ending Report").AddComponent<EndingReport>();
  }
  void TearDown() override {
    Platform::DataFolders::SetPersistentPath({});
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  // The server's count of endings, one "id\tcount" line each.
  std::string Endings() {
    const std::string command =
        std::string(QM_SERVER_BINARY) + " reports endings --db sqlite:" + server().dir() + "/q.db 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }

  fs::path m_folder;
  EndingReport* report = nullptr;
};

TEST_F(ReportEndingTest, NothingGoesOutUntilAServerIsChosenOrThePlayerSignedIn) {
  // The list's first entry is in use, but nobody chose it: an offline player without a server.
  EXPECT_FALSE(report->BuildRequest("dawn.partners"));
  report->Send("dawn.partners");
  m_app.Step(30);
  EXPECT_EQ(Endings(), "");

  ServerFile::Write("test");
  EXPECT_TRUE(report->BuildRequest("dawn.partners")) << "the server file names the choice";
  fs::remove(ServerFile::Path());
  data().token = "a-token";
  EXPECT_TRUE(report->BuildRequest("dawn.partners")) << "a signed-in player plays on a server";
  data().token.clear();
  network().SwitchServer("test");
  EXPECT_TRUE(report->BuildRequest("dawn.partners")) << "chosen in this run";
}

TEST_F(ReportEndingTest, TheEndingIsCountedWithTheSecretInAHeaderAndNotInTheAddress) {
  network().SwitchServer("test");
  const auto request = report->BuildRequest("a b&c");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url, server().url() + "ending?id=a%20b%26c");
  EXPECT_FALSE(request->post);
  EXPECT_EQ(request->headers, (std::vector<std::string>{std::string("X-Ending-Secret: ") + s_secret}));

  report->Send("dawn.partners");
  report->Send("dawn.partners");
  report->Send("dawn.next_tide");
  // An id the counter refuses is dropped without a word.
  report->Send("a b&c");
  EXPECT_TRUE(StepUntil([&] { return Endings() == "dawn.partners\t2\ndawn.next_tide\t1\n"; })) << Endings();
}

TEST_F(ReportEndingTest, TheScenesAddressAndSecretComeFirst) {
  report->m_baseUrl = server().url() + "ending";
  report->m_secret = "not-the-secret";
  const auto request = report->BuildRequest("dawn.partners");
  ASSERT_TRUE(request) << "an address of its own needs no server choice";
  EXPECT_EQ(request->url, server().url() + "ending?id=dawn.partners");
  EXPECT_EQ(request->headers, (std::vector<std::string>{"X-Ending-Secret: not-the-secret"}));
  report->Send("dawn.partners");
  report->m_secret = s_secret;
  report->Send("dawn.by_the_book");
  // The report with the wrong secret is refused: its ending is never counted.
  EXPECT_TRUE(StepUntil([&] { return Endings() == "dawn.by_the_book\t1\n"; })) << Endings();
}

TEST_F(ReportEndingTest, AReportOutlivesTheSceneThatSentIt) {
  network().SwitchServer("test");
  report->Send("dawn.wet_planks");
  Platform::Object::Destroy(&report->gameObject());
  EXPECT_TRUE(StepUntil([&] { return Endings() == "dawn.wet_planks\t1\n"; })) << Endings();
}

}  // namespace
}  // namespace Quillmark::Testing
