// Bug reports posted to the game server's collector, read back with the server's own reports
// command: the form's fields, the header, the save attached in its compressed form, the caps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "OnlineFixture.h"
#include "engine/settings/EngineSettings.h"
#include "flow/SaveTestSupport.h"
#include "flow/save/DataManagerUtility.h"
#include "flow/save/SaveFile.h"
#include "online/account/Credentials.h"
#include "online/reports/AppVersion.h"
#include "online/reports/BugReport.h"
#include "online/reports/SendBug.h"
#include "online/servers/ServerFile.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/InputField.h"

namespace Quillmark::Testing {
namespace {

namespace fs = std::filesystem;

// Posts bug reports to a live server and reads them back by running the server's own command line
// on the same database. The fixture starts the server with a token, stores that token in the
// engine settings and gives every test its own data folder, where the save, user name and chosen
// server are kept. Send waits for one report's callback, and Reports returns what was stored, so
// both ends of the path are checked. The last test goes through the form component instead of
// calling BugReport directly.
constexpr const char* s_token = "a1b2c3d4e5f6g7h8i9j0";

struct Sent {
  int calls = 0;
  std::string error, text;
};

class ReportBugTest : public OnlineTest {
 protected:
  // The base SetUp asks for these flags when it starts the server. The token is the same one SetUp
  // puts in the settings, so reports are accepted unless a test changes it.
  std::vector<std::string> ServerFlags() const override { return {"--bugToken", s_token}; }

  void SetUp() override {
    OnlineTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be asked for here
    // before the rest of the setup runs.
    if (IsSkipped()) return;
    // Process id and test name keep parallel runs apart. Anything left under the same name by an
    // earlier run is removed first, so each test starts with an empty folder.
    m_folder = fs::temp_directory_path() / ("quillmark-bugs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    Platform::DataFolders::SetPersistentPath(m_folder);
    EngineSettings::instance().SetField(std::string(BugReport::s_tokenSetting), Nrbf::Value::String(s_token));
  }
  void TearDown() override {
    Platform::DataFolders::SetPersistentPath({});
    // With an error_code, remove_all reports a failure instead of throwing, so a failed cleanup
    // does not fail the test.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  Sent Send(const BugReport::Bug& bug) {
    // The callback shares ownership of the result, so it stays valid even if the wait below gives
    // up and this function returns first.
    auto sent = std::make_shared<Sent>();
    BugReport::instance().Send(bug, [sent](const std::string& error, const std::string& text) {
      ++sent->calls;
      sent->error = error;
      sent->text = text;
    });
    EXPECT_TRUE(StepUntil([&] { return sent->calls > 0; }));
    return *sent;
  }

  // Runs the server binary a second time, as a command on the live server's database file. Error
  // output is merged into the result, and if the command cannot be started the result is empty.
  std::string Admin(const std::string& arguments) {
    const std::string command =
        std::string(QM_SERVER_BINARY) + " reports " + arguments + " --db sqlite:" + server().dir() + "/q.db 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  // The reports the server holds, newest first.
  std::vector<nlohmann::json> Reports() {
    // The command prints one JSON object per line. A line that is not JSON, such as an error
    // message, makes parse throw and so fails the test.
    std::vector<nlohmann::json> reports;
    std::istringstream lines(Admin("bugs"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) reports.push_back(nlohmann::json::parse(line));
    return reports;
  }

  fs::path m_folder;
};

TEST_F(ReportBugTest, AnOfflineReportWithoutSaveIsAFormWithTheHeaderInFront) {
  // The test's folder is new and no offline.save was written to it, so the report is expected to
  // arrive without a save.
  BugReport::Bug bug{"The map does not open", "Offline", "", "Tapping the map does nothing.", false, "offline.save"};
  const Sent sent = Send(bug);
  ASSERT_EQ(sent.error, "") << sent.text;
  EXPECT_NE(sent.text.find("\"id\""), std::string::npos) << sent.text;

  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const nlohmann::json& report = reports[0];
  EXPECT_EQ(report.value("title", ""), "The map does not open");
  EXPECT_EQ(report.value("author", ""), "Offline");
  EXPECT_EQ(report.value("content", ""),
            "Linux (" + std::string(ApplicationVersion()) + ") LOCAL\n\nTapping the map does nothing.");
  // The fallback is the opposite of the expected value, so a missing field fails the check as
  // well.
  EXPECT_EQ(report.value("save", true), false);
}

TEST_F(ReportBugTest, TheCurrentSaveTravelsCompressedAndInflatesToTheGameData) {
  const auto table = QuillmarkTest::SampleTable(40);
  SaveFile::Write(m_folder / "offline.save", *table);
  // Both entries lead to the same process, so only the name written to the server file can account
  // for the "us-1" in the header.
  network().SetServers({{"eu-1", server().url(), LiveServer::s_secret}, {"us-1", server().url(), ""}});
  ServerFile::Write("us-1");

  const Sent sent =
      Send({"Stuck after the warehouse", "bob", "bob@example.org", "Nothing happens.", false, "offline.save"});
  ASSERT_EQ(sent.error, "") << sent.text;
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value("save", false), true);
  EXPECT_EQ(reports[0].value("email", ""), "bob@example.org");
  // rfind from position 0 matches only at the start, so this compares the header and leaves the
  // text after it alone.
  EXPECT_EQ(reports[0].value("content", "").rfind("Linux (" + std::string(ApplicationVersion()) + ") us-1\n\n", 0), 0u);

  const std::string id = reports[0].value("id", "");
  // Has the command write the attachment to a file. Its output is ignored; a failed export shows
  // up as an empty upload below.
  Admin("bug " + id + " " + (m_folder / "uploaded.bin").string());
  std::ifstream file(m_folder / "uploaded.bin", std::ios::binary);
  const std::vector<uint8_t> uploaded((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(uploaded.empty());
  // The comparison is made on the inflated bytes, so it does not depend on how the compressor
  // packed them.
  EXPECT_EQ(DataManagerUtility::Decompress(uploaded), DataManagerUtility::ConvertToBytesArray(*table));
}

TEST_F(ReportBugTest, LongTitlesAndTextsAreCutToWhatTheCollectorTakesNeverInsideACharacter) {
  // Each "é" is two bytes, so the loop ends at 300 bytes or 150 characters. The 200 bytes kept are
  // 100 whole characters.
  std::string title;
  while (title.size() < 300) title += "é";
  const std::string content(25000, 'x');
  const Sent sent = Send({title, "Offline", "", content, false, "offline.save"});
  ASSERT_EQ(sent.error, "") << sent.text;
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string stored = reports[0].value("title", "");
  EXPECT_EQ(stored.size(), 200u);
  EXPECT_EQ(stored, title.substr(0, 200));
  // The limit covers the header and the text together: 25000 characters plus the header come out
  // at exactly s_maxContent.
  EXPECT_EQ(reports[0].value("content", "").size(), BugReport::s_maxContent);

  // "aé" is three bytes. Cutting at 2 would leave half of "é", so the cut moves back to 1.
  EXPECT_EQ(BugReport::Cut("aé", 2), "a") << "the second byte of é is not a character boundary";
  EXPECT_EQ(BugReport::Cut("abc", 5), "abc");
}

TEST_F(ReportBugTest, ARefusalOrAnUnreachableCollectorReachesTheCallerAsAnError) {
  EngineSettings::instance().SetField(std::string(BugReport::s_tokenSetting), Nrbf::Value::String("wrong"));
  Sent sent = Send({"A title", "Offline", "", "text", false, "offline.save"});
  EXPECT_EQ(sent.error.rfind("HTTP/1.1 403", 0), 0u) << sent.error;

  EngineSettings::instance().SetField(std::string(BugReport::s_tokenSetting), Nrbf::Value::String(s_token));
  // The port was free when asked for, so the connection fails and there is no HTTP status to
  // compare; any non-empty error will do.
  EngineSettings::instance().SetField(
      std::string(BugReport::s_urlSetting),
      Nrbf::Value::String("http://127.0.0.1:" + std::to_string(LiveServer::FreePort()) + "/bugs?section=submit"));
  sent = Send({"A title", "Offline", "", "text", false, "offline.save"});
  EXPECT_NE(sent.error, "");
  // Reports reads the database directly, so it shows that neither attempt stored anything.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ReportBugTest, TheFormSignsWithTheStoredNameAndTheAccountsAddressAndNeedsATitle) {
  auto field = [](const std::string& text) -> Platform::InputField& {
    auto& input = Platform::GameObject::Create("Field").AddComponent<Platform::InputField>();
    input.SetText(text);
    return input;
  };
  auto& form = Platform::GameObject::Create("Send").AddComponent<Helper::UI::SendBug>();
  auto& title = field("");
  form.title = Platform::Ref<Platform::InputField>(&title);
  form.content = Platform::Ref<Platform::InputField>(&field("The music stops."));
  std::vector<std::string> errors;
  int sent = 0;
  form.onError.Add([&](const std::string& error) { errors.push_back(error); });
  form.onResponse.Add([&](const ServerResponse&) { ++sent; });

  form.Execute();
  // The error is there right after Execute, with no frame stepped, so the title is checked before
  // anything is sent.
  EXPECT_EQ(errors, std::vector<std::string>{"Bug title missing"});
  EXPECT_EQ(form.MakeBug().author, "Offline") << "no user-name file";

  Register("dora");
  Credentials(m_folder).SaveUserName("dora");
  title.SetText("Silence");
  form.Execute();
  // One error is already recorded from the first Execute, so only a second one counts as a failure
  // of this attempt.
  ASSERT_TRUE(StepUntil([&] { return sent > 0 || errors.size() > 1; }));
  ASSERT_EQ(sent, 1) << errors.back();
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].value("author", ""), "dora");
  EXPECT_EQ(reports[0].value("email", ""), "dora@example.org");
  EXPECT_EQ(reports[0].value("online", true), false);
}

}  // namespace
}  // namespace Quillmark::Testing
