// Choosing the game server: by index and id, the stored choice, and the quickest of the list.
#include <gtest/gtest.h>

#include <fstream>

#include "OnlineFixture.h"
#include "online/servers/Latency.h"
#include "online/servers/ServerActions.h"
#include "online/servers/ServerFile.h"
#include "platform/TempFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::Testing {
namespace {

using Network::Latency;

// The order matters, as tests refer to the servers by index: eu 0, us 1, asia 2. The addresses
// differ in path, port and closing slash, which the host test relies on.
const std::vector<Server> s_three = {{"eu", "https://eu.example.org/", "s-eu"},
                                     {"us", "https://us.example.org/api/", "s-us"},
                                     {"asia", "http://10.0.0.9:8080", "s-asia"}};

class ServerChoiceTest : public ::testing::Test {
 protected:
  // Points the persistent path at a temporary folder before a test touches the server files, so
  // each test starts without a stored choice.
  void SetUp() override {
    Platform::DataFolders::SetPersistentPath(m_folder.path());
    network().SetServers(s_three);
  }
  void TearDown() override { Platform::DataFolders::SetPersistentPath({}); }
  AsyncNetwork& network() { return AsyncNetwork::instance(); }
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the file is read. Earlier content is replaced.
  void WriteServerFile(const std::string& content) { std::ofstream(ServerFile::Path()) << content; }
  // Puts the action on a new game object, which owns it; the test only borrows the reference.
  template <class Action>
  Action& Make() {
    return Platform::GameObject::Create("Action").AddComponent<Action>();
  }

  Platform::LogCapture m_log;
  Platform::Application m_app;
  PlatformTest::TempFolder m_folder;
};

// In a list of three, 7 becomes 2, the last index, and -1 becomes 0.
TEST_F(ServerChoiceTest, AnIndexIsClampedIntoTheList) {
  EXPECT_EQ(network().baseUrl(), "https://eu.example.org/");
  network().SwitchServer(7);
  EXPECT_EQ(network().baseUrl(), "http://10.0.0.9:8080");
  EXPECT_EQ(network().serverIndex(), 2);
  network().SwitchServer(-1);
  EXPECT_EQ(network().serverIndex(), 0);
}

// Starts from index 1 rather than 0, so that falling back to the first server would be noticed.
TEST_F(ServerChoiceTest, AnUnknownIdChangesNothing) {
  network().SwitchServer(std::string("us"));
  EXPECT_EQ(network().serverIndex(), 1);
  network().SwitchServer(std::string("mars"));
  EXPECT_EQ(network().serverIndex(), 1);
}

// An `index` of nothing means that the file names no server, which is different from 0, the result
// when there is no file.
struct FileCase {
  const char* name;
  std::optional<std::string> content;  // nothing: no file
  std::optional<int> index;
};

class ServerFileTest : public ServerChoiceTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ServerFileTest, ReadsTheIdOrAnOldIndex) {
  if (GetParam().content) WriteServerFile(*GetParam().content);
  EXPECT_EQ(ServerFile::ReadIndex(s_three), GetParam().index);
}

// An old index is returned as it was written: 9 stays 9 for a list of three, and clamping is left
// to SwitchServer. The whole content must be a number, so "1x" is not read as 1. The names become
// part of the test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Contents, ServerFileTest,
                         ::testing::Values(FileCase{"Missing", std::nullopt, 0}, FileCase{"Id", "asia", 2},
                                           FileCase{"OldIndex", "1", 1}, FileCase{"OldIndexOutOfRange", "9", 9},
                                           FileCase{"UnknownId", "mars", std::nullopt},
                                           FileCase{"NotANumber", "1x", std::nullopt},
                                           FileCase{"Empty", "", std::nullopt}),
                         [](const auto& param) { return param.param.name; });

// Stores us while it is at index 1, then reorders the list to asia, eu, us. Had the index been
// stored, 1 would now select eu; the id finds us at 2.
TEST_F(ServerChoiceTest, TheStoredChoiceSurvivesAReorderedList) {
  auto& save = Make<SaveServerIntoFile>();
  save.setIdx(1);
  save.Execute();
  network().SetServers({s_three[2], s_three[0], s_three[1]});
  Make<SetServerFromFile>().Execute();
  EXPECT_EQ(network().baseUrl(), "https://us.example.org/api/");

  auto& get = Make<GetServerIdFromFile>();
  std::vector<int> found;
  get.onIdFound.Add([&](int index) { found.push_back(index); });
  get.Execute();
  EXPECT_EQ(found, std::vector<int>{2});
}

// A server chosen by its address is kept until a server of the list is chosen; a file that holds
// no address and secret file is ignored rather than half read.
TEST_F(ServerChoiceTest, AnAddressIsKeptUntilAServerOfTheListIsChosen) {
  EXPECT_FALSE(ServerFile::ReadAddress());
  // The path contains a space, to show that the secret file is read as a whole line and not up to
  // the first blank.
  ServerFile::WriteAddress({"http://10.0.0.5:8080/", "/keys/server secret"});
  const auto address = ServerFile::ReadAddress();
  ASSERT_TRUE(address);
  EXPECT_EQ(address->url, "http://10.0.0.5:8080/");
  EXPECT_EQ(address->secretFile, "/keys/server secret");
  // Choosing a server by id also drops the stored address, so the two kinds of choice never
  // compete.
  ServerFile::Write("us");
  EXPECT_FALSE(ServerFile::ReadAddress());
  EXPECT_EQ(ServerFile::ReadIndex(s_three), 1);

  // Each of these lacks the address, the secret file or both. They are written straight to the
  // file, past WriteAddress.
  for (const char* garbled : {"", "http://10.0.0.5:8080/", "http://10.0.0.5:8080/\n", "\n/keys/secret"}) {
    std::ofstream(m_folder.path() / ServerFile::s_addressFileName) << garbled;
    EXPECT_FALSE(ServerFile::ReadAddress()) << garbled;
  }
}

TEST_F(ServerChoiceTest, AFileThatNamesNoServerSwitchesNothingAndRaisesNothing) {
  // Index 1 is neither the default nor what an unreadable file might be taken for, so an unwanted
  // switch would show.
  network().SwitchServer(1);
  WriteServerFile("mars");
  Make<SetServerFromFile>().Execute();
  EXPECT_EQ(network().serverIndex(), 1);
  auto& get = Make<GetServerIdFromFile>();
  int raised = 0;
  get.onIdFound.Add([&](int) { ++raised; });
  get.Execute();
  EXPECT_EQ(raised, 0);
}

// In the first list 25 stands at 1 and 2, and the earlier one wins; in the last, 10 at index 2
// beats the two equal times before it.
TEST(LatencyTest, TheQuickestIsTheEarliestOfTheSmallest) {
  EXPECT_EQ(Latency::SelectFatestAmongst({40, 25, 25}), 1);
  EXPECT_EQ(Latency::SelectFatestAmongst({5000}), 0);
  EXPECT_EQ(Latency::SelectFatestAmongst({30, 30, 10}), 2);
}

TEST(LatencyTest, HostsComeFromTheUrlsInListOrder) {
  EXPECT_EQ(Latency::GetDomains(s_three), (std::vector<std::string>{"eu.example.org", "us.example.org", "10.0.0.9"}));
  EXPECT_THROW(Latency::GetDomains({{"bad", "not a url", ""}}), std::invalid_argument);
}

// Measures against a real server next to one where nothing listens.
class FastestServerTest : public OnlineTest {};

TEST_F(FastestServerTest, AServerThatFailsToAnswerNeverWins) {
  // Nothing listens on the first port: the refusal is instant, but it is a failure, not a time.
  const int closed = LiveServer::FreePort();
  // The closed server comes first, so a win by mistake would be reported as 0 and not as the
  // expected 1.
  network().SetServers({{"closed", "http://127.0.0.1:" + std::to_string(closed) + "/", ""},
                        {"live", server().url(), LiveServer::s_secret}});
  EXPECT_EQ(Latency::MeasurePingsOf(network().servers())[0], Latency::s_failedMilliseconds);

  auto& measure = Platform::GameObject::Create("Measure").AddComponent<Network::GetTheFatestServer>();
  std::vector<int> found;
  measure.onFatestServerFound.Add([&](int index) { found.push_back(index); });
  measure.Execute();
  EXPECT_TRUE(measure.isMeasuring());
  // A second call while measuring must not start another measure. The extra frames below give a
  // second result time to arrive, and `found` must still hold a single entry.
  measure.Execute();
  ASSERT_TRUE(StepUntil([&] { return !found.empty(); }));
  m_app.Step(5);
  EXPECT_EQ(found, std::vector<int>{1});
  EXPECT_FALSE(measure.isMeasuring());
}

TEST_F(FastestServerTest, AMeasureWhoseActionIsGoneRaisesNothing) {
  network().SetServers({{"live", server().url(), LiveServer::s_secret}});
  Platform::GameObject& object = Platform::GameObject::Create("Measure");
  auto& measure = object.AddComponent<Network::GetTheFatestServer>();
  int raised = 0;
  measure.onFatestServerFound.Add([&](int) { ++raised; });
  measure.Execute();
  Platform::Object::Destroy(&object);
  m_app.Step();
  // The worker's result arrives through the main thread's queue; the next frame drains it.
  const auto until = std::chrono::steady_clock::now() + s_patience;
  // Waits without stepping the application, so the result stays in the queue where it can be
  // counted.
  while (Platform::MainThread::PendingCount() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Without a result in the queue, a count of zero raises below would prove nothing.
  ASSERT_GT(Platform::MainThread::PendingCount(), 0u);
  m_app.Step(3);
  EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace Quillmark::Testing
