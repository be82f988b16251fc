// The server under clients that are slow, gone or many: password hashing and mail beside the
// moves, trickling headers, one address opening connection after connection, polls abandoned by
// their clients, connections kept alive through a hold, a stop that leaves polls held, and one
// account holding too many polls.
// Each run is bounded, on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <regex>
#include <thread>
#include <tuple>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// A TCP connection to the server from another loopback address than the test client's (Linux
// routes all of 127/8 to loopback), so that per-address limits hit it and not the test's checks.
int ConnectFrom(const char* source, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// True when the server has closed the connection (nothing more will come).
bool ClosedByServer(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

// The next reply on a connection: its status line and headers, then its body (by Content-Length);
// empty when the connection closed or nothing came within 30 s.
std::pair<std::string, std::string> ReadReply(int fd, std::string& pending) {
  const timeval wait{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  auto fill = [&] {
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) pending.append(buffer, static_cast<size_t>(n));
    return n > 0;
  };
  size_t end;
  while ((end = pending.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return {};
  std::string head = pending.substr(0, end + 4);
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find("content-length:");
  const size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
  while (pending.size() < end + 4 + length)
    if (!fill()) return {};
  std::string body = pending.substr(end + 4, length);
  pending.erase(0, end + 4 + length);
  return {head, body};
}

// The process's open sockets (files are left out: database connections open theirs lazily).
size_t OpenSockets(pid_t pid) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code linkError;
    n += std::filesystem::read_symlink(it->path(), linkError).string().rfind("socket:", 0) == 0;
  }
  return n;
}

template <class F>
bool Eventually(F done, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// A mail server that accepts connections and never says a word.
class SilentMailServer {
 public:
  SilentMailServer() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 64) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      throw std::runtime_error("cannot listen for the silent mail server");
    m_port = ntohs(addr.sin_port);
  }
  ~SilentMailServer() { close(m_fd); }
  int port() const { return m_port; }

 private:
  int m_fd;
  int m_port = 0;
};

class Loaded : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    // Argon2id at its production cost, two hashing threads and a short queue, mail to a server
    // that never answers, and limits high enough that every sign-in reaches the hashing.
    return {"--passwordOps",      "2",
            "--passwordMemBytes", "67108864",
            "--passwordThreads",  "2",
            "--passwordQueue",    "6",
            "--smtpUrl",          "smtp://127.0.0.1:" + std::to_string(m_mail.port()),
            "--signInPerAddress", R"({"count": 1000, "windowSeconds": 60})",
            "--signInPerAccount", R"({"count": 1000, "windowSeconds": 60})"};
  }

  // `count` moves in the room, alternating players; the latency of each in milliseconds.
  std::vector<double> Moves(const Game& g, int& requestId, int count) {
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i, ++requestId) {
      const auto start = Clock::now();
      auto r = FullUpdate(requestId % 2 ? g.tokenA : g.tokenB, g.room, requestId, requestId,
                          MakeUpload("state " + std::to_string(requestId)));
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      EXPECT_EQ(Json(r)["updated"], true) << r.body;
    }
    return latencies;
  }

  SilentMailServer m_mail;
};

TEST_P(Loaded, SignInsAndASilentMailServerDoNotHoldUpTheMoves) {
  Game g = NewGame();
  int requestId = 1;
  const double alone = Percentile(Moves(g, requestId, 100), 0.99);

  std::atomic<bool> loadDone{false};
  auto load = std::async(std::launch::async, [&] {
    std::vector<std::future<std::string>> calls;
    for (int i = 0; i < 32; ++i)
      calls.push_back(std::async(std::launch::async, [&] {
        return Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "not her password"}}));
      }));
    for (int i = 0; i < 8; ++i)
      calls.push_back(std::async(std::launch::async, [&] {
        return Error(client().Post("account/password/reset", {{"email", "alice@example.org"}, {"lang", "en"}}, {},
                                   {"X-Secret: " + Signature(kSecret, {"alice@example.org", "en"})}));
      }));
    std::vector<std::string> errors;
    for (auto& c : calls) errors.push_back(c.get());
    loadDone = true;
    return errors;
  });
  std::vector<double> loaded;
  while (!loadDone || loaded.size() < 100) {
    auto more = Moves(g, requestId, 10);
    loaded.insert(loaded.end(), more.begin(), more.end());
  }
  const std::vector<std::string> errors = load.get();
  int wrong = 0, busy = 0;
  for (size_t i = 0; i < 32; ++i) {
    wrong += errors[i] == "Wrong login or password";
    busy += errors[i] == "Too many attempts";
  }
  EXPECT_EQ(wrong + busy, 32);
  EXPECT_GE(wrong, 1);
  for (size_t i = 32; i < errors.size(); ++i) EXPECT_EQ(errors[i], "") << "reset " << i - 32;

  const double during = Percentile(loaded, 0.99);
  std::printf(
      "full-update p99: %.1f ms alone, %.1f ms beside 32 sign-ins and 8 resets (%zu moves, %d hashed, %d "
      "turned away)\n",
      alone, during, loaded.size(), wrong, busy);
  RecordProperty("p99AloneMs", std::to_string(alone));
  RecordProperty("p99LoadedMs", std::to_string(during));
  // Generous, and relative to this machine (it may be busy with other work): hashing or mail on
  // the handler threads would add whole seconds.
  EXPECT_LT(during, std::max(500.0, 20 * alone));
  EXPECT_EQ(Json(client().Get("status"))["status"], "ok");
}

INSTANTIATE_TEST_SUITE_P(Backends, Loaded, ::testing::Values("sqlite"));

class SlowClients : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--headerTimeoutSeconds", "1",    "--maxConnectionsPerAddress", "40",
            "--maxPollsPerAccount",   "1000", "--pollHoldSeconds",          "20"};
  }
};

TEST_P(SlowClients, TricklingHeadersAreCutAndOneAddressCannotTakeEveryConnection) {
  std::vector<int> slow;
  for (int i = 0; i < 100; ++i) {
    const int fd = ConnectFrom("127.0.0.2", client().port());
    ASSERT_GE(fd, 0);
    send(fd, "GET /status HTTP/1.1\r\n", 22, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // Header lines trickle in for three seconds; meanwhile the server keeps answering others.
  for (int tick = 0; tick < 10; ++tick) {
    for (int fd : slow) send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
    EXPECT_EQ(Json(client().Get("status", "", "", 10))["status"], "ok") << "tick " << tick;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Every trickling connection was closed: those over the address's share at once, the others
  // when their headers took too long.
  EXPECT_TRUE(
      Eventually([&] { return std::all_of(slow.begin(), slow.end(), ClosedByServer); }, std::chrono::seconds(10)));
  for (int fd : slow) close(fd);
  // Each connection turned away is counted once in the log, all of them reported by the next
  // report time although the burst is over: those the address could hold (40, and more if some
  // were cut before the last connected) were too slow, the others over its share.
  auto reported = [&](const std::string& limit) {
    const std::regex line("limit reached: " + limit + " \\((\\d+) times?");
    const std::string log = m_server->Log();
    int total = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) total += std::stoi((*it)[1]);
    return total;
  };
  EXPECT_TRUE(Eventually(
      [&] {
        const int slowHeaders = reported("request headers too slow \\(headerTimeoutSeconds\\)");
        return slowHeaders >= 40 &&
               slowHeaders + reported("connections from one address \\(maxConnectionsPerAddress\\)") == 100;
      },
      std::chrono::seconds(30)))
      << m_server->Log();
  // The address may connect again once its connections are gone.
  const int again = ConnectFrom("127.0.0.2", client().port());
  const std::string request = "GET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  send(again, request.data(), request.size(), MSG_NOSIGNAL);
  char reply[64] = {};
  EXPECT_GT(recv(again, reply, sizeof reply - 1, MSG_WAITALL), 0);
  EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 200", 0), 0u) << reply;
  close(again);
}

TEST_P(SlowClients, APollWhoseClientLeftFreesItsConnectionAtOnce) {
  Game g = NewGame();
  // The connections of the set-up requests close as the server reads their end; then count.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t before = OpenSockets(m_server->pid());
  const std::string request = "GET /room/update?id=" + g.room +
                              "&requestId=1& HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + g.tokenB + "\r\n\r\n";
  std::vector<int> polls;
  for (int i = 0; i < 30; ++i) {
    const int fd = ConnectFrom("127.0.0.3", client().port());
    ASSERT_GE(fd, 0);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    polls.push_back(fd);
  }
  ASSERT_TRUE(Eventually([&] { return OpenSockets(m_server->pid()) >= before + 30; }, std::chrono::seconds(10)))
      << OpenSockets(m_server->pid()) << " open, " << before << " before";
  for (int fd : polls) close(fd);
  // The hold is 20 s: the descriptors come back well before it ends, because the server notices.
  EXPECT_TRUE(Eventually([&] { return OpenSockets(m_server->pid()) <= before + 2; }, std::chrono::seconds(10)))
      << OpenSockets(m_server->pid()) << " open, " << before << " before";
  EXPECT_EQ(Json(client().Get("status"))["status"], "ok");
  // The partner's move still wakes the polls that are left.
  auto held = std::async(std::launch::async,
                         [&] { return client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FullUpdate(g.tokenA, g.room, 1, 4, MakeUpload("moved"));
  EXPECT_EQ(FlatMap(held.get().body)["history"], "4-");
}

TEST_P(SlowClients, AConnectionKeptAliveAfterAHeldPollServesItsNextRequests) {
  Game g = NewGame();
  const int fd = ConnectFrom("127.0.0.4", client().port());
  ASSERT_GE(fd, 0);
  auto poll = [&](const std::string& requestId) {
    return "GET /room/update?id=" + g.room + "&requestId=" + requestId +
           "& HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + g.tokenB + "\r\n\r\n";
  };
  std::string pending;
  // A poll held until the partner moves, then, on the same connection, another poll with a
  // request pipelined behind it: each is answered in turn.
  const std::string first = poll("1");
  send(fd, first.data(), first.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FullUpdate(g.tokenA, g.room, 1, 4, MakeUpload("moved"));
  auto [head, body] = ReadReply(fd, pending);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_EQ(FlatMap(body)["requestId"], "2") << body;
  const std::string second = poll("2") + "GET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  send(fd, second.data(), second.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  FullUpdate(g.tokenA, g.room, 2, 9, MakeUpload("moved again"));
  std::tie(head, body) = ReadReply(fd, pending);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_EQ(FlatMap(body)["updated"], "true") << body;
  EXPECT_EQ(FlatMap(body)["requestId"], "3") << body;
  std::tie(head, body) = ReadReply(fd, pending);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  EXPECT_NE(body.find("ok"), std::string::npos) << body;
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Backends, SlowClients, ::testing::Values("sqlite"));

class TimedOutPolls : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override { return {"--pollHoldSeconds", "1"}; }
};

// Polls that time out on one keep-alive connection, each with a request pipelined behind it: the
// time-out answer comes first, then the pipelined request's, and the connection goes on.
TEST_P(TimedOutPolls, AConnectionGoesOnAfterItsHeldPollsTimeOut) {
  Game g = NewGame();
  const int fd = ConnectFrom("127.0.0.6", client().port());
  ASSERT_GE(fd, 0);
  const std::string poll = "GET /room/update?id=" + g.room +
                           "&requestId=1& HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + g.tokenB + "\r\n\r\n";
  const std::string status = "GET /status HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string pending;
  for (int round = 0; round < 3; ++round) {
    const std::string requests = poll + status;
    ASSERT_EQ(send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));
    auto [head, body] = ReadReply(fd, pending);
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << "round " << round << ": " << head;
    EXPECT_EQ(FlatMap(body)["updated"], "false") << "round " << round << ": " << body;
    EXPECT_EQ(FlatMap(body)["requestId"], "1") << "round " << round << ": " << body;
    std::tie(head, body) = ReadReply(fd, pending);
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << "round " << round << ": " << head;
    EXPECT_EQ(nlohmann::json::parse(body, nullptr, false)["status"], "ok") << "round " << round << ": " << body;
  }
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Backends, TimedOutPolls, ::testing::Values("sqlite"));

class ImpatientStop : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--shutdownGraceSeconds",     "0",    "--pollHoldSeconds",    "20",
            "--maxConnectionsPerAddress", "1000", "--maxPollsPerAccount", "1000"};
  }
};

// A stop without grace ends the run while polls are still held, or their answers are still being
// read: they are dropped with their connections, and the server still exits cleanly.
TEST_P(ImpatientStop, PollsStillHeldWhenTheRunEndsAreDroppedCleanly) {
  Game g = NewGame();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t before = OpenSockets(m_server->pid());
  const std::string request = "GET /room/update?id=" + g.room +
                              "&requestId=1& HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + g.tokenB + "\r\n\r\n";
  std::vector<int> polls;
  for (int i = 0; i < 300; ++i) {
    const int fd = ConnectFrom("127.0.0.5", client().port());
    ASSERT_GE(fd, 0);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    polls.push_back(fd);
  }
  ASSERT_TRUE(Eventually([&] { return OpenSockets(m_server->pid()) >= before + 300; }, std::chrono::seconds(10)))
      << OpenSockets(m_server->pid()) << " open, " << before << " before";
  EXPECT_EQ(m_server->Terminate(), 0) << m_server->Log();
  for (int fd : polls) {
    EXPECT_TRUE(ClosedByServer(fd));
    close(fd);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ImpatientStop, ::testing::Values("sqlite"));

class PollCap : public ApiTest {
 protected:
  std::vector<std::string> ExtraFlags() const override {
    return {"--maxPollsPerAccount", "2", "--pollHoldSeconds", "20"};
  }
};

TEST_P(PollCap, AnAccountsOldestPollIsAnsweredWhenItHoldsTooMany) {
  Game g = NewGame();
  auto poll = [&](long timeoutSeconds) {
    return std::async(std::launch::async, [&, timeoutSeconds] {
      return client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB, timeoutSeconds);
    });
  };
  // The first gives up long before its 20 s hold, unless the third poll makes the server answer it.
  auto first = poll(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto second = poll(30);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto third = poll(30);
  auto answered = first.get();
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(FlatMap(answered.body)["updated"], "false");
  FullUpdate(g.tokenA, g.room, 1, 9, MakeUpload("moved"));
  EXPECT_EQ(FlatMap(second.get().body)["history"], "9-");
  EXPECT_EQ(FlatMap(third.get().body)["history"], "9-");
  EXPECT_NE(m_server->Log().find("limit reached: held polls of one account"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, PollCap, ::testing::Values("sqlite"));

}  // namespace
}  // namespace Quillmark::Server::Testing
