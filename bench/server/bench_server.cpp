// Load generator for quillmark-server on loopback: full updates at 1, 8, 32 and 64 clients on
// SQLite and on a private PostgreSQL cluster (fsync on, several instances sharing it), independent
// rooms with long histories played and opened at once on PostgreSQL (serialization failures per
// 1,000 moves), sign-ins against raw Argon2id, held polls with the server's memory during and after
// a poll storm, and held polls over several instances sharing one port. Bounded: a fixed number of
// requests per phase, every wait has a deadline, the servers are stopped at the end.
// `bench_server --help` lists the options.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Crypto.h"
#include "Database.h"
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

const char* kUsage =
    "usage: bench_server [OPTION VALUE]...\n"
    "  --phases LIST         which to run, of updates,conflicts,signins,polls,shared (all)\n"
    "  --backends LIST       databases of the full updates: sqlite,postgresql (both)\n"
    "  --clients LIST        client counts of the full updates (1,8,32,64)\n"
    "  --updates N           full updates per client count (4000)\n"
    "  --instances N         PostgreSQL instances sharing the full updates (2)\n"
    "  --rooms N             independent rooms of the conflicts phase (24)\n"
    "  --history N           moves already in each of those rooms (2700)\n"
    "  --room-moves N        moves played in each of them (60)\n"
    "  --signins N           sign-ins measured against raw Argon2id (96)\n"
    "  --polls N             held polls on one SQLite instance (20000)\n"
    "  --shared-polls N      held polls over the instances sharing one port (60000)\n"
    "  --shared-instances N  instances sharing that port on one PostgreSQL (4)\n"
    "  --wakes N             moves that wake a poll held by the partner in the shared phase (200)\n"
    "  --server PATH         the server executable (the one built with this benchmark)\n"
    "  --server-flag FLAG    passed to the servers of the full updates (repeatable)\n"
    "  --server-cpus LIST    cores of the servers and PostgreSQL, as 0-5,8 (any core)\n"
    "  --client-cpus LIST    cores of this benchmark's clients, as 6-7 (any core)\n"
    "  --updates-only yes    the full updates only (as --phases updates)\n"
    "  --help                this text\n"
    "Other arguments are ignored, so that the benchmark runner can pass its own.\n";

struct Options {
  std::string server = QM_SERVER_BINARY;
  std::vector<std::string> phases = {"updates", "conflicts", "signins", "polls", "shared"};
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  std::vector<int> clients = {1, 8, 32, 64};
  int updates = 4000;
  int instances = 2;
  int rooms = 24;
  int history = 2700;
  int roomMoves = 60;
  int signins = 96;
  int polls = 20000;
  int sharedPolls = 60000;
  int sharedInstances = 4;
  int wakes = 200;
  std::vector<std::string> serverFlags;  // more flags for the servers of the full updates
  std::string serverCpus, clientCpus;    // empty: any core

  bool Runs(const std::string& phase) const { return std::find(phases.begin(), phases.end(), phase) != phases.end(); }
};

// Empty items are dropped: "1,,8" gives "1" and "8", and an empty string gives an empty list.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// "0-5,8" as a CPU set; throws naming the list when it is not one.
cpu_set_t CpuSet(const std::string& list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  auto number = [&](std::string_view text) {
    int n = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 0 || n >= CPU_SETSIZE)
      throw std::runtime_error("not a list of cores: \"" + list + "\" (write it as 0-5,8)");
    return n;
  };
  for (const auto& range : Split(list)) {
    const auto dash = range.find('-');
    const int first = number(std::string_view(range).substr(0, dash));
    const int last = dash == std::string::npos ? first : number(std::string_view(range).substr(dash + 1));
    for (int c = first; c <= last; ++c) CPU_SET(c, &set);
  }
  if (CPU_COUNT(&set) == 0) throw std::runtime_error("not a list of cores: \"" + list + "\"");
  return set;
}

// Keeps the calling thread, and what it starts from now on, to `cores` (`list` as written; nothing: any core).
void PinTo(const std::optional<cpu_set_t>& cores, const std::string& list) {
  if (!cores) return;
  const cpu_set_t set = *cores;
  if (sched_setaffinity(0, sizeof set, &set) != 0)
    throw std::runtime_error("cannot keep to the cores \"" + list + "\": " + std::strerror(errno));
}

// The cores of the servers, set before any is started (a forked child only applies it).
std::optional<cpu_set_t> g_serverCores;

// The CPU time `pid` (a process, or 0 for this one) has used, user and system, in seconds.
double CpuSeconds(pid_t pid) {
  if (pid == 0) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
  std::stringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// libcurl passes the WRITEDATA pointer as the last argument, which must be a std::string. It takes
// any other return value than the full byte count as a write error and aborts the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One keep-alive connection per object, like a game client.
class Http {
 public:
  explicit Http(int port) : m_port(port), m_curl(curl_easy_init()) {}
  ~Http() {
    curl_easy_cleanup(m_curl);
    curl_slist_free_all(m_headers);
  }
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;
  std::string Get(const std::string& path, const std::string& token) {
    curl_easy_reset(m_curl);
    Prepare(path, {"Authorization: Bearer " + token});
    return Perform();
  }
  std::string Post(const std::string& path, const std::string& form, const std::vector<std::string>& headers = {}) {
    curl_easy_reset(m_curl);
    Prepare(path, headers);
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
    curl_mime_data(part, file.data(), file.size());
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, mime);
    std::string r = Perform();
    curl_mime_free(mime);
    return r;
  }
  // The HTTP status of the last request (0 when it failed at the transport level).
  long Status() const { return m_status; }
  // The local port of the connection the last request used.
  long LocalPort() const {
    long port = 0;
    curl_easy_getinfo(m_curl, CURLINFO_LOCAL_PORT, &port);
    return port;
  }

 private:
  void Prepare(const std::string& path, std::vector<std::string> headers) {
    m_body.clear();
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_body);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    headers.push_back("Expect:");
    for (const auto& h : headers) m_headers = curl_slist_append(m_headers, h.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
  }
  std::string Perform() {
    m_status = 0;
    if (curl_easy_perform(m_curl) != CURLE_OK) return {};
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_status);
    return m_body;
  }

  int m_port;
  CURL* m_curl;
  curl_slist* m_headers = nullptr;
  std::string m_body;
  long m_status = 0;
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

Room NewRoom(Http& http, const std::string& prefix) {
  Room r{"", Register(http, prefix + "a"), Register(http, prefix + "b")};
  http.Post("friend/add", "emailOrUsername=" + prefix + "b", {"Authorization: Bearer " + r.a});
  http.Post("friend/confirm", "username=" + prefix + "a", {"Authorization: Bearer " + r.b});
  auto id = Member(http.Post("invitation/send",
                             "recipientUsername=" + prefix + "b&avatarName=A&avatarNumber=0&gameFile=stories/bench",
                             {"Authorization: Bearer " + r.a}),
                   "id");
  r.id = Member(http.Post("invitation/accept", "id=" + id + "&avatarName=B", {"Authorization: Bearer " + r.b}), "room");
  if (r.id.empty()) throw std::runtime_error("could not open a room for " + prefix);
  return r;
}

// A move of the room: the save, its hash and the multipart fields the game sends.
std::string MoveSave(int i) {
  return "bench save state " + std::to_string(i) + std::string(2000, static_cast<char>('a' + i % 26));
}

std::string FullUpdate(Http& http, const Room& room, std::int64_t requestId, const std::string& token) {
  const std::string save = MoveSave(static_cast<int>(requestId));
  return http.Multipart("room/fullupdate",
                        {{"id", room.id},
                         {"requestId", std::to_string(requestId)},
                         {"punchlineId", std::to_string(requestId % 7)},
                         {"hash", qs::Sha1Hex(save)}},
                        qs::DeflateRaw(save), token);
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

int OpenDescriptors(pid_t pid) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/fd", std::filesystem::directory_options::skip_permission_denied))
    ++n;
  return n;
}

std::string g_serverBinary = QM_SERVER_BINARY;

class Server {
 public:
  Server(const std::string& dir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {g_serverBinary,
                                     "--dataDir",
                                     dir,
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
    if (std::find(extra.begin(), extra.end(), "--port") == extra.end()) args.insert(args.end(), {"--port", "0"});
    args.insert(args.end(), extra.begin(), extra.end());
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir + "/port");
    m_pid = fork();
    if (m_pid == 0) {
      int out = open((dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 2);
      if (g_serverCores) sched_setaffinity(0, sizeof *g_serverCores, &*g_serverCores);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && !std::filesystem::exists(dir + "/port"))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(dir + "/port") >> m_port;
    if (m_port == 0) {
      Stop();
      std::ifstream log(dir + "/server.log");
      std::stringstream text;
      text << log.rdbuf();
      throw std::runtime_error("the server did not start: " + text.str());
    }
  }
  ~Server() { Stop(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  double Stop() {
    if (m_pid <= 0) return 0;
    const auto start = Clock::now();
    kill(m_pid, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(30);
    int status;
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

using Servers = std::vector<std::unique_ptr<Server>>;

Servers StartInstances(int count, const std::string& dir, const std::vector<std::string>& flags) {
  Servers servers;
  for (int i = 0; i < count; ++i)
    servers.push_back(std::make_unique<Server>(dir + "/instance" + std::to_string(i), flags));
  return servers;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Takes the sample at rank p * size, capped at the last one: of 4 samples, 0.5 picks index 2 and
  // 0.99 picks index 3. The vector is a copy, so sorting leaves the caller's order alone.
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double Millis(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The parts of every full update the players send, built before the clock starts: the save of
// each move deflated and hashed once (the same for every room), so that the clients spend their
// time on the requests and not on making them.
struct Move {
  std::string counter, punchline, hash, file;
};

const char* const kBoundary = "------------------------qmbench7d1f0c9a2b";

std::vector<Move> Moves(int count) {
  std::vector<Move> moves;
  for (int i = 1; i <= count; ++i) {
    const std::string save = MoveSave(i);
    moves.push_back({std::to_string(i), std::to_string(i % 7), qs::Sha1Hex(save), qs::DeflateRaw(save)});
    if (moves.back().file.find(kBoundary) != std::string::npos) throw std::runtime_error("a save holds the boundary");
  }
  return moves;
}

// One player of the full updates: its keep-alive connection with every option set once, and the
// multipart body of each move written into one buffer that keeps its capacity. The body has the
// parts and order of `FullUpdate`.
class UpdateClient {
 public:
  UpdateClient(int port, const Room& room) : m_room(room), m_curl(curl_easy_init()) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/room/fullupdate";
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_reply);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    for (int seat = 0; seat < 2; ++seat) {
      for (const std::string& h :
           {"Authorization: Bearer " + (seat == 0 ? room.a : room.b),
            "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary), std::string("Expect:")})
        m_headers[seat] = curl_slist_append(m_headers[seat], h.c_str());
    }
    m_body.reserve(4096);
    m_reply.reserve(512);
  }
  ~UpdateClient() {
    curl_easy_cleanup(m_curl);
    for (auto* h : m_headers) curl_slist_free_all(h);
  }
  UpdateClient(const UpdateClient&) = delete;
  UpdateClient& operator=(const UpdateClient&) = delete;

  // Plays `move` (player a on odd counters, b on even ones, as `FullUpdate` is called); the reply.
  const std::string& Play(const Move& move, bool byA) {
    m_body.clear();
    Field("id", m_room.id);
    Field("requestId", move.counter);
    Field("punchlineId", move.punchline);
    Field("hash", move.hash);
    m_body.append("--").append(kBoundary).append(
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"save\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n");
    m_body.append(move.file).append("\r\n--").append(kBoundary).append("--\r\n");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers[byA ? 0 : 1]);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_body.data());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_body.size()));
    m_reply.clear();
    if (curl_easy_perform(m_curl) != CURLE_OK) m_reply.clear();
    return m_reply;
  }

 private:
  void Field(const char* name, const std::string& value) {
    m_body.append("--").append(kBoundary).append("\r\nContent-Disposition: form-data; name=\"");
    m_body.append(name).append("\"\r\n\r\n").append(value).append("\r\n");
  }

  const Room& m_room;
  CURL* m_curl;
  curl_slist* m_headers[2] = {nullptr, nullptr};
  std::string m_body, m_reply;
};

// `clients` players, each in a room of its own, play `total` moves between them one after the
// other (each waits for its reply before the next), as fast as the server answers. Client r talks
// to instance r modulo their number. Also reports the CPU time the clients (this process) and the
// server processes `pids` used per update: on a shared machine both compete for the same cores.
void FullUpdates(const std::string& db, const std::vector<int>& ports, const std::vector<pid_t>& pids, int clients,
                 int total) {
  std::vector<Room> rooms;
  {
    Http setup(ports[0]);
    for (int i = 0; i < clients; ++i)
      rooms.push_back(NewRoom(setup, "c" + std::to_string(clients) + "r" + std::to_string(i)));
  }
  const int each = std::max(1, total / clients);
  const std::vector<Move> moves = Moves(each);
  std::vector<std::unique_ptr<UpdateClient>> players;
  for (int r = 0; r < clients; ++r)
    players.push_back(
        std::make_unique<UpdateClient>(ports[static_cast<size_t>(r) % ports.size()], rooms[static_cast<size_t>(r)]));
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  for (auto& l : latencies) l.reserve(static_cast<size_t>(each));
  std::atomic<int> accepted = 0;
  auto serverCpu = [&] {
    double seconds = 0;
    for (pid_t pid : pids) seconds += CpuSeconds(pid);
    return seconds;
  };
  const double clientCpu0 = CpuSeconds(0), serverCpu0 = serverCpu();
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int r = 0; r < clients; ++r)
    threads.emplace_back([&, r] {
      UpdateClient& player = *players[static_cast<size_t>(r)];
      auto& mine = latencies[static_cast<size_t>(r)];
      for (int i = 1; i <= each; ++i) {
        const auto t0 = Clock::now();
        const std::string& body = player.Play(moves[static_cast<size_t>(i - 1)], i % 2 == 1);
        mine.push_back(Millis(t0));
        if (Member(body, "updated") == "true") ++accepted;
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double clientCpu = CpuSeconds(0) - clientCpu0, serverCpuUsed = serverCpu() - serverCpu0;
  std::vector<double> merged;
  for (auto& l : latencies) merged.insert(merged.end(), l.begin(), l.end());
  const double n = static_cast<double>(std::max<size_t>(1, merged.size()));
  std::printf(
      "full updates, %-10s %zu instance(s), %2d clients: %5d accepted of %5zu in %5.2f s = %6.0f/s; p50 %6.2f ms, "
      "p99 %6.2f ms; CPU per update: clients %.0f us, server %.0f us (%.1f and %.1f cores)\n",
      db.c_str(), ports.size(), clients, accepted.load(), merged.size(), seconds,
      static_cast<double>(merged.size()) / seconds, Percentile(merged, 0.5), Percentile(merged, 0.99),
      1e6 * clientCpu / n, 1e6 * serverCpuUsed / n, clientCpu / seconds, serverCpuUsed / seconds);
  std::fflush(stdout);
}

std::int64_t RolledBack(qs::Database& db) {
  std::int64_t n = 0;
  db.Transact(qs::Access::Read, [&](qs::Session& s) {
    n = s.Exec("SELECT xact_rollback FROM pg_stat_database WHERE datname = current_database()").rows.at(0).Int(0);
  });
  return n;
}

// Independent rooms on PostgreSQL, as a busy server holds them: long histories whose moves lie
// interleaved on the table's pages, statistics analysed, the instances restarted. Half the rooms
// are played while the other half are opened all at once (both players read the room) and then
// played too; after each move the partner's poll reads it. Every transaction the server rolls
// back is a failure (a serialization failure that was retried, or worse); a 5xx reply is one that
// reached a player.
void Conflicts(qt::PostgresCluster& cluster, const Options& o, const std::string& dir) {
  const std::string url = cluster.CreateDatabase();
  const std::vector<std::string> flags = {"--db", url, "--passwordOps", "1", "--passwordMemBytes", "8192"};
  std::vector<Room> rooms;
  {
    Server first(dir + "/conflicts-setup", flags);
    Http setup(first.port());
    for (int i = 0; i < o.rooms; ++i) rooms.push_back(NewRoom(setup, "h" + std::to_string(i)));
  }
  auto db = qs::OpenDatabase(url, 1);
  db->Transact(qs::Access::Schema, [&](qs::Session& s) {
    s.Exec(
        "INSERT INTO moves (room_id, counter, punchline, hash, user_id) SELECT r.id, g, g % 7, '', ''"
        " FROM rooms r CROSS JOIN generate_series(1, " +
        std::to_string(o.history) + ") g ORDER BY g, r.id");
    s.Exec("UPDATE rooms SET counter = " + std::to_string(o.history + 1));
  });
  db->Transact(qs::Access::Schema, [](qs::Session& s) { s.Exec("ANALYZE"); });
  const std::int64_t rolledBefore = RolledBack(*db);

  std::vector<int> ports;
  Servers instances = StartInstances(2, dir + "/conflicts", flags);
  for (auto& i : instances) ports.push_back(i->port());
  std::atomic<int> moves = 0, failedReplies = 0, failedOpens = 0, playing = 0;
  std::mutex m;
  std::vector<double> opens, moveTimes;
  const int warmMoves = std::max(1, o.roomMoves / 4);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int r = 0; r < o.rooms; ++r)
    threads.emplace_back([&, r] {
      const Room& room = rooms[static_cast<size_t>(r)];
      // The players of a room are on different instances, as a load balancer spreads them.
      Http a(ports[static_cast<size_t>(r) % 2]), b(ports[static_cast<size_t>(r + 1) % 2]);
      const bool opener = r % 2 == 1;
      if (opener) {
        // Opened all at once, while the other rooms are being played.
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (playing.load() < (o.rooms / 2) * warmMoves && Clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      for (const auto& [http, token] : {std::pair<Http*, const std::string*>{&a, &room.a}, {&b, &room.b}}) {
        const auto t0 = Clock::now();
        const std::string body = http->Get("room?id=" + room.id + "&", *token);
        std::lock_guard lock(m);
        opens.push_back(Millis(t0));
        if (http->Status() != 200 || Member(body, "history").empty()) ++failedOpens;
      }
      std::int64_t counter = o.history + 1;
      for (int i = 0; i < o.roomMoves; ++i) {
        Http& mover = i % 2 ? b : a;
        Http& partner = i % 2 ? a : b;
        const auto t0 = Clock::now();
        const std::string body = FullUpdate(mover, room, counter, i % 2 ? room.b : room.a);
        const double took = Millis(t0);
        if (mover.Status() >= 500 || mover.Status() == 0) ++failedReplies;
        if (Member(body, "updated") == "true") ++counter;
        ++moves;
        if (!opener) ++playing;
        // The partner's poll: the move is there, so it answers at once and marks it seen.
        partner.Get("room/update?id=" + room.id + "&requestId=" + std::to_string(counter - 1) + "&",
                    i % 2 ? room.a : room.b);
        if (partner.Status() >= 500 || partner.Status() == 0) ++failedReplies;
        std::lock_guard lock(m);
        moveTimes.push_back(took);
      }
    });
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Stopped instances have reported their statistics.
  instances.clear();
  std::int64_t rolledBack = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    rolledBack = RolledBack(*db) - rolledBefore;
    if (attempt > 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  std::printf(
      "conflicts, PostgreSQL 2 instances, %d independent rooms of %d moves, half opened at once while the others "
      "play: %d moves in %.2f s; %lld transactions rolled back = %.2f per 1,000 moves; %d failed replies (5xx or "
      "none), %d failed room opens; room opened p50 %.2f ms, p99 %.2f ms; move p50 %.2f ms, p99 %.2f ms\n",
      o.rooms, o.history, moves.load(), seconds, static_cast<long long>(rolledBack),
      moves ? 1000.0 * static_cast<double>(rolledBack) / moves.load() : 0.0, failedReplies.load(), failedOpens.load(),
      Percentile(opens, 0.5), Percentile(opens, 0.99), Percentile(moveTimes, 0.5), Percentile(moveTimes, 0.99));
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

// Opens `wanted` held polls of `token` on `room` (requestId 1: nothing new, so each is held),
// from several loopback addresses so that the client ports do not run out.
std::vector<int> OpenPolls(int port, const std::string& roomId, const std::string& token, int wanted) {
  const std::string request = "GET /room/update?id=" + roomId +
                              "&requestId=1& HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                              "\r\n\r\n";
  std::vector<int> sockets;
  sockets.reserve(static_cast<size_t>(wanted));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < wanted; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) break;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(i % 8));
    const int one = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      close(fd);
      break;
    }
    sockets.push_back(fd);
    // Let the server keep up with the accepts.
    if (i % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return sockets;
}

int Unanswered(const std::vector<int>& sockets) {
  int held = 0;
  for (int fd : sockets) {
    char c;
    if (recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN) ++held;
  }
  return held;
}

void HeldPolls(Server& server, int wanted) {
  Http setup(server.port());
  Room room = NewRoom(setup, "poll");
  const long before = RssKiB(server.pid());
  const auto start = Clock::now();
  std::vector<int> sockets = OpenPolls(server.port(), room.id, room.b, wanted);
  const double openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  // Held means: still no answer.
  const int held = Unanswered(sockets);
  const long heldRss = RssKiB(server.pid());
  std::printf("descriptor limit %d per process\n", static_cast<int>(sysconf(_SC_OPEN_MAX)));
  std::printf(
      "held polls: %zu opened in %.2f s, %d still held after 3 s; server memory %.1f MiB before, %.1f MiB held "
      "(%.1f KiB per poll)\n",
      sockets.size(), openSeconds, held, before / 1024.0, heldRss / 1024.0,
      sockets.empty() ? 0.0 : static_cast<double>(heldRss - before) / static_cast<double>(sockets.size()));
  std::fflush(stdout);
  // The storm ends: every client goes away, and the server should give the memory back.
  for (int fd : sockets) close(fd);
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (OpenDescriptors(server.pid()) > 100 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto settled = Clock::now() + std::chrono::seconds(15);
  while (RssKiB(server.pid()) > before + 16 * 1024 && Clock::now() < settled)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("after the storm (every client gone, up to 15 s later): server memory %.1f MiB\n",
              RssKiB(server.pid()) / 1024.0);
  std::fflush(stdout);
  // Held again, then the server stops: each held poll is answered.
  sockets = OpenPolls(server.port(), room.id, room.b, wanted);
  const auto heldUntil = Clock::now() + std::chrono::seconds(20);
  while (OpenDescriptors(server.pid()) < static_cast<int>(sockets.size()) && Clock::now() < heldUntil)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double stopSeconds = server.Stop();
  int closedWithAnswer = 0;
  for (int fd : sockets) {
    char buffer[512];
    if (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++closedWithAnswer;
    close(fd);
  }
  std::printf("shutdown: %.2f s, %d held polls answered\n", stopSeconds, closedWithAnswer);
  std::fflush(stdout);
}

// Held polls opened by child processes, each within the descriptor limit of one process: one
// process cannot hold the polls of several instances. Closed when destroyed.
class PollHolders {
 public:
  PollHolders(int port, const std::string& roomId, const std::string& token, int wanted, int perProcess) {
    for (int left = wanted; left > 0; left -= perProcess) {
      int report[2], release[2];
      if (pipe(report) != 0 || pipe(release) != 0) throw std::runtime_error("pipe failed");
      const pid_t pid = fork();
      if (pid == 0) {
        close(report[0]);
        close(release[1]);
        // The earlier children's release ends stay with the parent alone, so that closing them ends those children.
        for (const auto& child : m_children) close(child.second);
        const std::vector<int> sockets = OpenPolls(port, roomId, token, std::min(left, perProcess));
        const int opened = static_cast<int>(sockets.size());
        if (write(report[1], &opened, sizeof opened) != sizeof opened) _exit(1);
        char c;
        if (read(release[0], &c, 1) < 0) _exit(1);
        _exit(0);
      }
      close(report[1]);
      close(release[0]);
      int opened = 0;
      if (read(report[0], &opened, sizeof opened) == sizeof opened) m_opened += opened;
      close(report[0]);
      m_children.push_back({pid, release[1]});
    }
  }
  ~PollHolders() {
    for (auto [pid, release] : m_children) {
      close(release);
      waitpid(pid, nullptr, 0);
    }
  }
  int opened() const { return m_opened; }

 private:
  std::vector<std::pair<pid_t, int>> m_children;
  int m_opened = 0;
};

// Which instance holds each connection to `port`: the server ends of the loopback connections
// (from /proc/net/tcp) by the inode of their socket, found among each instance's descriptors.
// Keyed by the client end's address and port.
std::map<std::pair<std::uint32_t, unsigned>, int> Owners(const Servers& instances, int port) {
  std::map<std::uint64_t, int> byInode;
  for (size_t i = 0; i < instances.size(); ++i) {
    const std::string fds = "/proc/" + std::to_string(instances[i]->pid()) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
      char target[64];
      const ssize_t n = readlink(entry.path().c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = 0;
      unsigned long long inode;
      if (std::sscanf(target, "socket:[%llu]", &inode) == 1) byInode[inode] = static_cast<int>(i);
    }
  }
  std::map<std::pair<std::uint32_t, unsigned>, int> owners;
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    unsigned localAddress, localPort, remoteAddress, remotePort;
    unsigned long long inode = 0;
    char rest[256];
    if (std::sscanf(line.c_str(), " %*d: %8X:%4X %8X:%4X %*X %*X:%*X %*X:%*X %*X %*d %*d %llu %255s", &localAddress,
                    &localPort, &remoteAddress, &remotePort, &inode, rest) < 5)
      continue;
    if (static_cast<int>(localPort) != port) continue;
    if (auto it = byInode.find(inode); it != byInode.end()) owners[{remoteAddress, remotePort}] = it->second;
  }
  return owners;
}

std::pair<std::uint32_t, unsigned> ClientEnd(int fd) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  return {local.sin_addr.s_addr, ntohs(local.sin_port)};
}

// Several instances on one port (reusePort) and one PostgreSQL: the kernel spreads the
// connections, so a machine holds more polls than one process's descriptor limit allows. Then
// moves wake polls held by the partner, measured where the move and the poll reached different
// instances.
void SharedPort(qt::PostgresCluster& cluster, const Options& o, const std::string& dir, int descriptors) {
  const std::string url = cluster.CreateDatabase();
  const int port = qt::FreePort();
  const int wanted = o.sharedPolls;
  const int perProcess = std::max(1000, descriptors - 1000);
  const std::vector<std::string> flags = {"--db",
                                          url,
                                          "--port",
                                          std::to_string(port),
                                          "--reusePort",
                                          "true",
                                          "--ioThreads",
                                          "2",
                                          "--dbConnections",
                                          "8",
                                          "--passwordOps",
                                          "1",
                                          "--passwordMemBytes",
                                          "8192",
                                          "--maxPollsPerAccount",
                                          "100000",
                                          "--maxConnectionsPerAddress",
                                          "1000000"};
  Servers instances = StartInstances(o.sharedInstances, dir + "/shared", flags);
  std::vector<Room> pairs;
  Room crowd;
  {
    Http setup(port);
    crowd = NewRoom(setup, "crowd");
    for (int i = 0; i < o.wakes; ++i) pairs.push_back(NewRoom(setup, "w" + std::to_string(i)));
  }
  long before = 0;
  for (auto& i : instances) before += RssKiB(i->pid());
  const auto start = Clock::now();
  auto holders = std::make_unique<PollHolders>(port, crowd.id, crowd.b, wanted, perProcess);
  const double openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Each wake pair: the partner's poll held, and the mover's connection open (it asked for its
  // room count), so that both ends can be found among the instances.
  std::vector<int> partnerPolls;
  std::vector<std::unique_ptr<Http>> movers;
  for (const Room& r : pairs) {
    auto polls = OpenPolls(port, r.id, r.b, 1);
    if (polls.empty()) throw std::runtime_error("could not hold the partner's poll");
    partnerPolls.push_back(polls[0]);
    movers.push_back(std::make_unique<Http>(port));
    movers.back()->Get("rooms/count", r.a);
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const int partnersHeld = Unanswered(partnerPolls);
  long heldRss = 0;
  std::vector<int> perInstance;
  for (auto& i : instances) {
    heldRss += RssKiB(i->pid());
    perInstance.push_back(OpenDescriptors(i->pid()));
  }
  const auto owners = Owners(instances, port);
  std::vector<double> across, within;
  int woken = 0;
  for (size_t p = 0; p < pairs.size(); ++p) {
    const int fd = partnerPolls[p];
    const auto t0 = Clock::now();
    FullUpdate(*movers[p], pairs[p], 1, pairs[p].a);
    pollfd wait{fd, POLLIN, 0};
    std::string answer;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (answer.find("\"updated\"") == std::string::npos && Clock::now() < until && ::poll(&wait, 1, 1000) > 0) {
      char buffer[2048];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
    const double took = Millis(t0);
    if (answer.find("\"updated\": true") == std::string::npos && answer.find("\"updated\":true") == std::string::npos)
      continue;
    ++woken;
    const auto poller = owners.find(ClientEnd(fd));
    const auto mover = owners.find({htonl(INADDR_LOOPBACK), static_cast<unsigned>(movers[p]->LocalPort())});
    if (poller != owners.end() && mover != owners.end() && poller->second != mover->second)
      across.push_back(took);
    else
      within.push_back(took);
  }
  std::string spread;
  for (int n : perInstance) spread += (spread.empty() ? "" : ", ") + std::to_string(n);
  std::printf(
      "shared port, %d instances on one PostgreSQL, descriptor limit %d per process: %d held polls opened by %d "
      "client processes in %.2f s, and %d of %zu partners' polls still held after 3 s (descriptors per instance: "
      "%s); memory %.1f MiB before, %.1f MiB held in all (%.1f KiB per poll)\n",
      o.sharedInstances, descriptors, holders->opened(), (wanted + perProcess - 1) / perProcess, openSeconds,
      partnersHeld, partnerPolls.size(), spread.c_str(), before / 1024.0, heldRss / 1024.0,
      static_cast<double>(heldRss - before) / std::max(1, holders->opened() + static_cast<int>(partnerPolls.size())));
  std::printf(
      "shared port wakes: %d of %zu partners' polls woken by the move; %zu across instances: p50 %.2f ms, p99 %.2f "
      "ms; %zu on the same instance: p50 %.2f ms, p99 %.2f ms\n",
      woken, pairs.size(), across.size(), Percentile(across, 0.5), Percentile(across, 0.99), within.size(),
      Percentile(within, 0.5), Percentile(within, 0.99));
  std::fflush(stdout);
  holders.reset();
  instances.clear();
  for (int fd : partnerPolls) close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) continue;
    if (a == "--polls")
      o.polls = std::stoi(argv[++i]);
    else if (a == "--updates")
      o.updates = std::stoi(argv[++i]);
    else if (a == "--signins")
      o.signins = std::stoi(argv[++i]);
    else if (a == "--clients") {
      o.clients.clear();
      for (const auto& c : Split(argv[++i])) o.clients.push_back(std::stoi(c));
    } else if (a == "--backends")
      o.backends = Split(argv[++i]);
    else if (a == "--phases")
      o.phases = Split(argv[++i]);
    else if (a == "--instances")
      o.instances = std::max(1, std::stoi(argv[++i]));
    else if (a == "--rooms")
      o.rooms = std::max(2, std::stoi(argv[++i]));
    else if (a == "--history")
      o.history = std::max(0, std::stoi(argv[++i]));
    else if (a == "--room-moves")
      o.roomMoves = std::max(1, std::stoi(argv[++i]));
    else if (a == "--shared-polls")
      o.sharedPolls = std::stoi(argv[++i]);
    else if (a == "--shared-instances")
      o.sharedInstances = std::max(1, std::stoi(argv[++i]));
    else if (a == "--wakes")
      o.wakes = std::max(1, std::stoi(argv[++i]));
    else if (a == "--server")
      o.server = argv[++i];
    else if (a == "--server-flag")
      o.serverFlags.push_back(argv[++i]);
    else if (a == "--server-cpus")
      o.serverCpus = argv[++i];
    else if (a == "--client-cpus")
      o.clientCpus = argv[++i];
    else if (a == "--updates-only" && std::string(argv[++i]) == "yes")
      o.phases = {"updates"};
  }
  g_serverBinary = o.server;
  if (sodium_init() < 0) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int limit = RaiseDescriptorLimit(std::max(o.polls, o.sharedPolls) + 4 * o.wakes + 2000);
  // The server processes inherit the limit; each side needs one descriptor per poll.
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
  auto with = [](std::vector<std::string> flags, const std::vector<std::string>& more) {
    flags.insert(flags.end(), more.begin(), more.end());
    return flags;
  };
  try {
    std::optional<cpu_set_t> clientCores, started = cpu_set_t{};
    sched_getaffinity(0, sizeof *started, &*started);
    if (!o.serverCpus.empty()) g_serverCores = CpuSet(o.serverCpus);
    if (!o.clientCpus.empty()) clientCores = CpuSet(o.clientCpus);
    std::unique_ptr<qt::PostgresCluster> cluster;
    if ((o.Runs("updates") && measured("postgresql")) || o.Runs("conflicts") || o.Runs("shared")) {
      // PostgreSQL and every backend it starts keep to the servers' cores.
      PinTo(g_serverCores, o.serverCpus);
      cluster = qt::PostgresCluster::Start(true);
      if (!cluster) std::printf("PostgreSQL: not measured (no /usr/lib/postgresql/*/bin/initdb)\n");
    }
    PinTo(clientCores ? clientCores : started, o.clientCpus);
    if (o.Runs("updates") && measured("sqlite")) {
      Server server(dir + "/sqlite", with(cheap, {"--db", "sqlite:" + dir + "/updates.db"}));
      for (int clients : o.clients) FullUpdates("SQLite", {server.port()}, {server.pid()}, clients, o.updates);
    }
    if (o.Runs("updates") && measured("postgresql") && cluster) {
      Servers instances =
          StartInstances(o.instances, dir + "/postgresql", with(cheap, {"--db", cluster->CreateDatabase()}));
      std::vector<int> ports;
      std::vector<pid_t> pids;
      for (auto& i : instances) {
        ports.push_back(i->port());
        pids.push_back(i->pid());
      }
      for (int clients : o.clients) FullUpdates("PostgreSQL", ports, pids, clients, o.updates);
    }
    if (o.Runs("conflicts") && cluster) Conflicts(*cluster, o, dir);
    if (o.Runs("signins")) {
      const int threads = 4;
      Server server(dir + "/signins",
                    {"--db", "sqlite:" + dir + "/signins.db", "--passwordThreads", std::to_string(threads)});
      SignIns(server.port(), o.signins, threads);
    }
    if (o.Runs("polls")) {
      Server server(dir + "/polls", {"--db", "sqlite:" + dir + "/polls.db", "--ioThreads", "2", "--maxPollsPerAccount",
                                     "100000", "--maxConnectionsPerAddress", "1000000"});
      HeldPolls(server, polls);
    }
    if (o.Runs("shared") && cluster) SharedPort(*cluster, o, dir, limit);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
