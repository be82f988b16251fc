// Load generator for quillmark-server on loopback: full updates at 1, 8, 32 and 64 clients on
// SQLite and on a private PostgreSQL cluster (fsync on), sign-ins against raw Argon2id, and held
// polls with the server's memory. Bounded: a fixed number of requests per phase, every wait has a
// deadline, the server is stopped at the end.
//   bench_server [--polls N] [--updates N] [--signins N] [--clients 1,8,32,64] [--backends sqlite,postgresql]
//                [--server-flag FLAG]... [--updates-only yes]   (other arguments are ignored)
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Crypto.h"
#include "TestServer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace qs = Quillmark::Server;
namespace qt = Quillmark::Server::Testing;

// Starts a server process for each backend or phase and loads it over loopback. main raises the
// descriptor limit before the first fork so that servers inherit it, then runs full updates,
// sign-ins and held polls in that order. Server owns the child process and Http owns one curl
// handle; each phase registers its players through an Http before its timing starts. This secret
// goes to the server on its command line and into the digest of each registration, so both must
// use the same value.
const char* kSecret = "bench-secret";

struct Options {
  int polls = 20000;
  int updates = 4000;
  int signins = 96;
  std::vector<int> clients = {1, 8, 32, 64};
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  std::vector<std::string> serverFlags;  // more flags for the servers of the full updates
  bool only = false;                     // full updates only
};

// Empty items are dropped: "1,,8" gives "1" and "8", and an empty string gives an empty list.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// libcurl passes the WRITEDATA pointer as the last argument, which must be a std::string. It takes
// any other return value than the full byte count as a write error and aborts the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One keep-alive connection per thread, like a game client.
class Http {
 public:
  explicit Http(int port) : m_port(port), m_curl(curl_easy_init()) {}
  ~Http() { curl_easy_cleanup(m_curl); }
  std::string Post(const std::string& path, const std::string& form, const std::vector<std::string>& headers = {}) {
    // The reset clears the options of the previous request, such as a multipart body, but leaves
    // the connection open for reuse.
    curl_easy_reset(m_curl);
    Prepare(path, headers);
    // libcurl keeps only the pointer here, so the form must live until Perform returns. The text
    // is sent as given, without URL encoding.
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, form.c_str());
    return Perform();
  }
  std::string Multipart(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                        const std::string& file, const std::string& token) {
    curl_easy_reset(m_curl);
    Prepare(path, {"Authorization: Bearer " + token});
    curl_mime* mime = curl_mime_init(m_curl);
    for (const auto& [name, value] : fields) {
      auto* part = curl_mime_addpart(mime);
      curl_mime_name(part, name.c_str());
      curl_mime_data(part, value.data(), value.size());
    }
    auto* part = curl_mime_addpart(mime);
    curl_mime_name(part, "file");
    curl_mime_filename(part, "save");
    // The length is passed explicitly because compressed data may contain zero bytes, which would
    // otherwise end it early.
    curl_mime_data(part, file.data(), file.size());
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, mime);
    std::string r = Perform();
    // The parts must exist during the transfer, so they are freed only afterwards. The handle
    // still refers to them until the next request resets it.
    curl_mime_free(mime);
    return r;
  }

 private:
  void Prepare(const std::string& path, std::vector<std::string> headers) {
    // Collect appends, so the previous answer would otherwise stay in front of the new one.
    m_body.clear();
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_body);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for timeouts, which matters with handles running in several
    // threads.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl uses the header list during the transfer without copying it, so the old list is
    // freed here, when the next request begins and the reset has already dropped it from the
    // handle.
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    // A header name with nothing after the colon removes that header. Without this, libcurl may
    // announce a larger body and wait for the server's go-ahead, adding a delay to the measured
    // time.
    headers.push_back("Expect:");
    for (const auto& h : headers) m_headers = curl_slist_append(m_headers, h.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
  }
  // A failed transfer gives an empty string. An HTTP error status is not a failure here, so its
  // body is returned and callers must look at the content.
  std::string Perform() { return curl_easy_perform(m_curl) == CURLE_OK ? m_body : std::string{}; }

  int m_port;
  CURL* m_curl;
  curl_slist* m_headers = nullptr;
  std::string m_body;
};

// Parsing reports errors without throwing, so an empty or malformed body gives an empty string, as
// does a missing member. Values other than strings come back as JSON text: true becomes "true",
// which FullUpdates compares against.
std::string Member(const std::string& body, const std::string& name) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object() || !json.contains(name)) return {};
  return json[name].is_string() ? json[name].get<std::string>() : json[name].dump();
}

std::string Register(Http& http, const std::string& name) {
  const std::string email = name + "@bench.example", password = "password-" + name;
  // The digest covers the secret, ":::", name, email and password in that order, and must use the
  // same values as the form. The password follows from the name, which is how SignIns knows that
  // of "signer".
  return Member(http.Post("auth/register", "username=" + name + "&email=" + email + "&password=" + password,
                          {"X-Secret: " + qs::Sha256Hex(std::string(kSecret) + ":::" + name + email + password)}),
                "token");
}

struct Room {
  std::string id, a, b;
};

// Takes two new players through the steps to a shared room: a asks for friendship, b confirms, a
// invites, b accepts. Each step is sent with the token of the player who takes it, and the
// acceptance needs the id returned by the invitation. A failed step does not throw but leaves an
// empty id. The prefix forms both user names, so it must differ between rooms on one server.
Room NewRoom(Http& http, const std::string& prefix) {
  Room r{"", Register(http, prefix + "a"), Register(http, prefix + "b")};
  http.Post("friend/add", "emailOrUsername=" + prefix + "b", {"Authorization: Bearer " + r.a});
  http.Post("friend/confirm", "username=" + prefix + "a", {"Authorization: Bearer " + r.b});
  auto id = Member(http.Post("invitation/send",
                             "recipientUsername=" + prefix + "b&avatarName=A&avatarNumber=0&gameFile=stories/bench",
                             {"Authorization: Bearer " + r.a}),
                   "id");
  r.id = Member(http.Post("invitation/accept", "id=" + id + "&avatarName=B", {"Authorization: Bearer " + r.b}), "room");
  return r;
}

// Reads resident memory from the Linux process status: "VmRSS:   20480 kB" gives 20480, since stol
// skips the leading spaces and stops at the unit. The result is -1 when the process or the line
// does not exist.
long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class Server {
 public:
  Server(const std::string& dir, const std::vector<std::string>& extra) {
    // Port 0 lets the system choose a free port, which is then read from the port file. The very
    // high sign-in and registration limits are there because all the load comes from one address.
    std::vector<std::string> args = {QM_SERVER_BINARY,
                                     "--dataDir",
                                     dir,
                                     "--port",
                                     "0",
                                     "--portFile",
                                     dir + "/port",
                                     "--secret",
                                     kSecret,
                                     "--accessLog",
                                     "",
                                     "--pollHoldSeconds",
                                     "25",
                                     "--signInPerAddress",
                                     R"({"count": 1000000, "windowSeconds": 60})",
                                     "--signInPerAccount",
                                     R"({"count": 1000000, "windowSeconds": 60})",
                                     "--registerPerAddress",
                                     R"({"count": 1000000, "windowSeconds": 60})"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::filesystem::create_directories(dir);
    m_pid = fork();
    if (m_pid == 0) {
      int out = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      // Only standard error goes to the log; standard output stays shared with the benchmark.
      dup2(out, 2);
      std::vector<char*> argv;
      // The pointers refer to the strings in args, which must stay unchanged until execv. execv
      // also needs the closing null pointer.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. Unlike exit, _exit runs no exit handlers and does not flush
      // output buffers copied from the parent, which could print text twice.
      _exit(127);
    }
    const auto until = Clock::now() + std::chrono::seconds(20);
    // The port file appearing is the sign that the server is up. The wait ends after 20 s, and a
    // port that is still 0 then counts as a failed start.
    while (Clock::now() < until && !std::filesystem::exists(dir + "/port"))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(dir + "/port") >> m_port;
    if (m_port == 0) throw std::runtime_error("the server did not start");
  }
  ~Server() { Stop(); }
  // Asks the server to end, waits up to 30 s and then kills it, returning the seconds this took.
  // The process id is cleared at the end, so a second call, such as the destructor's after
  // HeldPolls has stopped the server, returns 0 at once.
  double Stop() {
    if (m_pid <= 0) return 0;
    const auto start = Clock::now();
    kill(m_pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(30);
    int status;
    // With WNOHANG, waitpid returns 0 while the child still runs. It also reaps the child once it
    // has ended, so no zombie remains.
    while (waitpid(m_pid, &status, WNOHANG) != m_pid) {
      if (Clock::now() > until) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  int port() const { return m_port; }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Takes the sample at rank p * size, capped at the last one: of 4 samples, 0.5 picks index 2 and
  // 0.99 picks index 3. The vector is a copy, so sorting leaves the caller's order alone.
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// `clients` players, each in a room of its own, play `total` moves between them one after the
// other (each waits for its reply before the next), as fast as the server answers.
void FullUpdates(const std::string& db, int port, int clients, int total) {
  Http setup(port);
  std::vector<Room> rooms;
  // One server takes the runs for all client counts, so the count is part of the name: "c8r0" and
  // "c32r0" are different rooms.
  for (int i = 0; i < clients; ++i)
    rooms.push_back(NewRoom(setup, "c" + std::to_string(clients) + "r" + std::to_string(i)));
  // Each thread appends only to its own vector, so no lock is needed. They are merged after all
  // threads have joined.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  std::atomic<int> accepted = 0;
  // The division rounds down: 4,000 moves for 64 clients are 62 each, 3,968 in all. At least one
  // move is made per client, and the report uses the number really sent.
  const int each = std::max(1, total / clients);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int r = 0; r < clients; ++r)
    threads.emplace_back([&, r] {
      Http http(port);
      const Room& room = rooms[static_cast<size_t>(r)];
      for (int i = 1; i <= each; ++i) {
        // The text changes with each move, so its hash does too: move 1 ends in 2,000 times 'b'.
        const std::string save =
            "bench save state " + std::to_string(i) + std::string(2000, static_cast<char>('a' + i % 26));
        // The clock starts before the arguments are built, so hashing and compressing the save
        // count towards the latency.
        const auto t0 = Clock::now();
        // Odd moves are sent by player a and even ones by b. The hash is taken from the save
        // before compression.
        auto body = http.Multipart("room/fullupdate",
                                   {{"id", room.id},
                                    {"requestId", std::to_string(i)},
                                    {"punchlineId", std::to_string(i)},
                                    {"hash", qs::Sha1Hex(save)}},
                                   qs::DeflateRaw(save), i % 2 ? room.a : room.b);
        latencies[static_cast<size_t>(r)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Only accepted moves are counted here, while the printed rate and percentiles cover every
        // request, so the two counts should be read together.
        if (Member(body, "updated") == "true") ++accepted;
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> merged;
  for (auto& l : latencies) merged.insert(merged.end(), l.begin(), l.end());
  std::printf(
      "full updates, %-10s %2d clients: %5d accepted of %5zu in %5.2f s = %6.0f/s; p50 %6.2f ms, p99 %6.2f ms\n",
      db.c_str(), clients, accepted.load(), merged.size(), seconds, static_cast<double>(merged.size()) / seconds,
      Percentile(merged, 0.5), Percentile(merged, 0.99));
  std::fflush(stdout);
}

// Sign-ins through the server against the same Argon2id verifications made directly, with as many
// threads as the server's password pool and twice as many clients, so the pool never waits.
void SignIns(int port, int total, int threads) {
  Http setup(port);
  Register(setup, "signer");
  // Made at the interactive cost, and main starts this phase's server without the cheap hashing
  // flags. The ratio means something only while both sides use the same cost.
  const std::string hash = qs::HashPassword("password-signer", qs::PasswordCost::Interactive());
  // The same work done directly, measured before and after the server's run so that a machine
  // whose load drifts meanwhile weighs on both alike.
  auto raw = [&] {
    const auto rawStart = Clock::now();
    // Each call does half the verifications, so the two calls together match the server's total
    // when that is even. The atomic decrement hands each one to a single thread; the counter ends
    // below zero, which does no harm.
    std::atomic<int> left = total / 2;
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w)
      pool.emplace_back([&] {
        while (left-- > 0) qs::VerifyPassword("password-signer", hash);
      });
    for (auto& t : pool) t.join();
    return (total / 2) / std::chrono::duration<double>(Clock::now() - rawStart).count();
  };
  const double rawBefore = raw();

  std::atomic<int> ok = 0;
  std::atomic<int> left = total;
  auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < 2 * threads; ++c)
    clients.emplace_back([&] {
      Http http(port);
      while (left-- > 0)
        if (!Member(http.Post("auth/signin", "login=signer&password=password-signer"), "token").empty()) ++ok;
    });
  for (auto& t : clients) t.join();
  // The rate includes failed sign-ins; the printed number of successes shows whether there were
  // any.
  const double rate = total / std::chrono::duration<double>(Clock::now() - start).count();
  const double rawRate = (rawBefore + raw()) / 2;
  std::printf(
      "sign-ins: %d of %d, %d password threads: %.1f/s; raw Argon2id verify (same cost, %d threads): %.1f/s; ratio "
      "%.2f\n",
      ok.load(), total, threads, rate, threads, rawRate, rate / rawRate);
  std::fflush(stdout);
}

// Tries to set the soft limit to the wanted value, raising the hard limit if needed. The returned
// value is read back from the system and may be lower than wanted, so callers must size their work
// by it.
int RaiseDescriptorLimit(int wanted) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  rlimit raised{static_cast<rlim_t>(wanted), std::max(limit.rlim_max, static_cast<rlim_t>(wanted))};
  if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
    limit.rlim_cur = limit.rlim_max;  // not privileged: as far as the hard limit allows
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<int>(limit.rlim_cur);
}

void HeldPolls(Server& server, int wanted) {
  Http setup(server.port());
  Room room = NewRoom(setup, "poll");
  // All polls send this same request as player b. No move is ever made in this room, so no
  // partner's update comes to answer them.
  const std::string request = "GET /room/update?id=" + room.id +
                              "&requestId=1& HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + room.b +
                              "\r\n\r\n";
  const long before = RssKiB(server.pid());
  std::vector<int> sockets;
  sockets.reserve(static_cast<size_t>(wanted));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto start = Clock::now();
  // Opening stops at the first failure instead of aborting the phase, and the figures below use
  // the number of sockets really opened.
  for (int i = 0; i < wanted; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) break;
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise SIGPIPE
    // would end the benchmark.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      close(fd);
      break;
    }
    sockets.push_back(fd);
    // Let the server keep up with the accepts.
    if (i % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Gives the server time to take in the last requests. Opening and this pause together must stay
  // below the 25 s hold, or the first polls would be answered before the check.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // Held means: still no answer.
  int answered = 0;
  for (int fd : sockets) {
    char c;
    // MSG_DONTWAIT returns at once when nothing has arrived, and MSG_PEEK leaves the byte in place
    // for the read after shutdown.
    if (recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) > 0) ++answered;
  }
  // Has to be read before Stop, which ends the process and clears its id.
  const long held = RssKiB(server.pid());
  std::printf("descriptor limit %d per process\n", static_cast<int>(sysconf(_SC_OPEN_MAX)));
  // The cost per poll is the growth in memory divided by the open sockets: 100 MiB more for 20,000
  // polls is 5.1 KiB each.
  std::printf(
      "held polls: %zu opened in %.2f s, %zu still held after 3 s; server memory %.1f MiB before, %.1f MiB held "
      "(%.1f KiB per poll)\n",
      sockets.size(), openSeconds, sockets.size() - static_cast<size_t>(answered), before / 1024.0, held / 1024.0,
      sockets.empty() ? 0.0 : static_cast<double>(held - before) / static_cast<double>(sockets.size()));
  // The sockets stay open while the server stops, so that the answers it sends to held polls can
  // be counted below.
  const double stopSeconds = server.Stop();
  int closedWithAnswer = 0;
  for (int fd : sockets) {
    char buffer[512];
    if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++closedWithAnswer;
    close(fd);
  }
  std::printf("shutdown: %.2f s, %d held polls answered\n", stopSeconds, closedWithAnswer);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Every option takes a value, so the loop ends before the last argument; an option standing
  // there alone is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--polls")
      o.polls = std::stoi(argv[++i]);
    else if (a == "--updates")
      o.updates = std::stoi(argv[++i]);
    else if (a == "--signins")
      o.signins = std::stoi(argv[++i]);
    else if (a == "--clients") {
      // A given list replaces the default client counts instead of adding to them.
      o.clients.clear();
      for (const auto& c : Split(argv[++i])) o.clients.push_back(std::stoi(c));
    } else if (a == "--backends")
      o.backends = Split(argv[++i]);
    else if (a == "--server-flag")
      o.serverFlags.push_back(argv[++i]);
    else if (a == "--updates-only")
      o.only = std::string(argv[++i]) == "yes";
  }
  if (sodium_init() < 0) return 1;
  // Called before any thread exists, because libcurl's global setup is not thread-safe in every
  // build.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // The default 20,000 polls ask for 41,000 descriptors. If the system grants only 4,096, the
  // polls are cut to 3,596, leaving 500 for everything else.
  const int limit = RaiseDescriptorLimit(o.polls * 2 + 1000);
  // The server process inherits the limit; each side needs one descriptor per poll.
  const int polls = std::min(o.polls, limit - 500);
  const std::string dir = (std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  // Moves are measured with cheap password hashing (the rooms' players register first) and the
  // server's default threads and connections.
  std::vector<std::string> cheap = {"--passwordOps", "1", "--passwordMemBytes", "8192"};
  cheap.insert(cheap.end(), o.serverFlags.begin(), o.serverFlags.end());
  const auto measured = [&](const std::string& backend) {
    return std::find(o.backends.begin(), o.backends.end(), backend) != o.backends.end();
  };
  // Takes the flags by value, so cheap stays unchanged for the next backend.
  auto with = [](std::vector<std::string> flags, const std::vector<std::string>& more) {
    flags.insert(flags.end(), more.begin(), more.end());
    return flags;
  };
  try {
    if (measured("sqlite")) {
      // The server lives only in this block, so it has stopped before the next backend is
      // measured.
      Server server(dir + "/sqlite", with(cheap, {"--db", "sqlite:" + dir + "/updates.db"}));
      for (int clients : o.clients) FullUpdates("SQLite", server.port(), clients, o.updates);
    }
    // The empty branch keeps a cluster from being started when PostgreSQL was not asked for. The
    // cluster pointer stays in scope through the branch below, so the cluster outlives the server
    // using it.
    if (!measured("postgresql")) {
    } else if (auto cluster = qt::PostgresCluster::Start(true)) {
      Server server(dir + "/postgresql", with(cheap, {"--db", cluster->CreateDatabase()}));
      for (int clients : o.clients) FullUpdates("PostgreSQL", server.port(), clients, o.updates);
    } else {
      std::printf("full updates, PostgreSQL: not measured (no /usr/lib/postgresql/*/bin/initdb)\n");
    }
    if (o.only) {
      std::filesystem::remove_all(dir);
      return 0;
    }
    {
      // The same number sets the server's password pool and the threads of the direct measurement,
      // which the ratio relies on.
      const int threads = 4;
      Server server(dir + "/signins",
                    {"--db", "sqlite:" + dir + "/signins.db", "--passwordThreads", std::to_string(threads)});
      SignIns(server.port(), o.signins, threads);
    }
    Server server(dir + "/polls", {"--db", "sqlite:" + dir + "/polls.db", "--ioThreads", "2", "--maxPollsPerAccount",
                                   "1000000", "--maxConnectionsPerAddress", "1000000"});
    HeldPolls(server, polls);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server: %s\n", e.what());
    // Leaving the try block has already destroyed any running Server, so its process is stopped
    // before its files are removed.
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
