// Several instances on one port (reusePort) and one PostgreSQL: the kernel spreads the
// connections, and a move accepted by either instance wakes the partner's poll held by the other.
// On SQLite the setting is refused: instances on one file cannot wake each other's polls.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

constexpr int kGames = 24;

class SharedPortTest : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    if (GetParam() != "postgresql") return {};
    return {"--port",
            std::to_string(m_port),
            "--reusePort",
            "true",
            "--pollHoldSeconds",
            "20",
            "--registerPerAddress",
            R"({"count": 1000, "windowSeconds": 60})"};
  }

  const int m_port = FreePort();
};

// A held poll on a connection of its own, sent at once: the connection belongs to whichever
// instance listens when it is made.
int HoldPoll(int port, const Game& g) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string request = "GET /room/update?id=" + g.room + "&requestId=1& HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              "Authorization: Bearer " + g.tokenB + "\r\n\r\n";
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  return fd;
}

// The poll's reply, read until its body has come (or 15 s, within the 20 s hold, have passed).
std::string ReadReply(int fd) {
  std::string reply;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (reply.find("requestId") == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 1000) <= 0) continue;
    char buffer[2048];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(SharedPortTest, InstancesShareAPortAndWakeEachOthersPolls) {
  if (GetParam() == "sqlite") {
    const std::string command = std::string(QM_SERVER_BINARY) + " --secret s --dataDir " + m_dir +
                                " --db sqlite:" + m_dir + "/shared.db --reusePort true --port 0 2>" + m_dir +
                                "/refused.txt";
    const int rc = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
    EXPECT_NE(ReadAll(m_dir + "/refused.txt").find("reusePort"), std::string::npos);
    return;
  }
  std::vector<Game> games;
  for (int i = 0; i < kGames; ++i)
    games.push_back(NewGame("a" + std::to_string(i) + "p", "b" + std::to_string(i) + "p"));
  // Every poll is held by the first instance, the only one listening yet.
  std::vector<int> polls;
  for (const Game& g : games) polls.push_back(HoldPoll(m_port, g));
  const std::string secondDir = TempDir("qm-second");
  ServerProcess second(secondDir, m_db, ExtraFlags());
  ASSERT_EQ(second.port(), m_port);
  // Each move on a new connection, which the kernel gives to either instance.
  for (int i = 0; i < kGames; ++i) {
    const Game& g = games[static_cast<size_t>(i)];
    EXPECT_EQ(Json(FullUpdate(g.tokenA, g.room, 1, 40 + i, MakeUpload("move " + std::to_string(i))))["updated"], true);
  }
  for (int i = 0; i < kGames; ++i) {
    const std::string reply = ReadReply(polls[static_cast<size_t>(i)]);
    const auto body = reply.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << "poll " << i << " was not answered: " << reply;
    auto flat = FlatMap(reply.substr(body + 4));
    EXPECT_EQ(flat["updated"], "true") << reply;
    EXPECT_EQ(flat["history"], std::to_string(40 + i) + "-") << reply;
  }
  // Some of the moves went to the second instance (each does with even chances), and they woke
  // polls held by the first.
  EXPECT_NE(ReadAll(secondDir + "/access.log").find("room/fullupdate"), std::string::npos);
  second.Terminate();
  std::error_code ignored;
  std::filesystem::remove_all(secondDir, ignored);
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedPortTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
