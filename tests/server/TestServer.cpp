/*
 * Runs the server as a child process, sends it requests over loopback HTTP with libcurl, and
 * creates databases in a throwaway PostgreSQL cluster. A database address goes into ServerProcess,
 * which starts the child on port 0 and waits for the port file to learn the real port; a Client is
 * then built on that port. Each request uses a new Easy handle, so no connection or header carries
 * over to the next. A failed transfer shows as status 0, while a server or cluster that fails to
 * start throws. m_pid holds the child until it has been reaped, then -1, so that no later signal
 * goes to a reused process number.
 */
#include "TestServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Crypto.h"

namespace Quillmark::Server::Testing {

namespace fs = std::filesystem;

namespace {

// libcurl may call this several times for one reply, so it appends. Returning anything but the
// full byte count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One request: Url first, then further options and headers, then Perform once. The handle keeps
// the address of `body`, so the object must stay where it is until Perform returns.
struct Easy {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  std::string body;
  ~Easy() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  void Url(int port, const std::string& path, const std::string& query, bool withQuery) {
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + path;
    if (withQuery) url += "?" + query;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A default only: Get sets its own timeout after calling Url, and the later value wins.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 35L);
  }
  void Header(const std::string& h) { headers = curl_slist_append(headers, h.c_str()); }
  void Token(const std::string& token) {
    if (!token.empty()) Header("Authorization: Bearer " + token);
  }
  HttpResult Perform() {
    // libcurl waits for "100 Continue" on big bodies: the game client does not.
    Header("Expect:");
    // The list is handed over only here, when it is complete. A transfer that fails leaves the
    // status at 0, though `body` may already hold part of a reply.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    HttpResult r;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = body;
    return r;
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives the command's exit status, or -1 when the shell was ended by a signal.
int Run(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

HttpResult Client::Get(const std::string& path, const std::string& query, const std::string& token, long timeoutSeconds,
                       const std::vector<std::string>& headers) const {
  Easy e;
  // The question mark is sent even with an empty query: path "status" becomes "/status?".
  e.Url(m_port, path, query, true);
  curl_easy_setopt(e.curl, CURLOPT_TIMEOUT, timeoutSeconds);
  e.Token(token);
  for (const auto& h : headers) e.Header(h);
  return e.Perform();
}

HttpResult Client::Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                        const std::string& token, const std::vector<std::string>& headers) const {
  Easy e;
  e.Url(m_port, path, {}, false);
  std::string form;
  for (const auto& [name, value] : fields) {
    // Only values are escaped, names go out as given. With {"a", "x y"} and {"b", "1"} the form
    // becomes "a=x%20y&b=1".
    char* escaped = curl_easy_escape(e.curl, value.data(), static_cast<int>(value.size()));
    form += (form.empty() ? "" : "&") + name + "=" + escaped;
    curl_free(escaped);
  }
  curl_easy_setopt(e.curl, CURLOPT_POST, 1L);
  // The size must be set before the copy below, because libcurl uses it to decide how many bytes
  // to copy.
  curl_easy_setopt(e.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
  curl_easy_setopt(e.curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
  e.Token(token);
  for (const auto& h : headers) e.Header(h);
  return e.Perform();
}

HttpResult Client::PostMultipart(const std::string& path, const std::vector<Part>& parts,
                                 const std::string& token) const {
  Easy e;
  e.Url(m_port, path, {}, false);
  curl_mime* mime = curl_mime_init(e.curl);
  for (const auto& p : parts) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, p.name.c_str());
    curl_mime_data(part, p.value.data(), p.value.size());
    if (p.filename) curl_mime_filename(part, p.filename->c_str());
  }
  curl_easy_setopt(e.curl, CURLOPT_MIMEPOST, mime);
  e.Token(token);
  HttpResult r = e.Perform();
  // The handle refers to the parts during the transfer, so they are freed only after Perform.
  curl_mime_free(mime);
  return r;
}

HttpResult Client::PostRaw(const std::string& path, const std::string& body,
                           const std::vector<std::string>& headers) const {
  Easy e;
  e.Url(m_port, path, {}, false);
  curl_easy_setopt(e.curl, CURLOPT_POST, 1L);
  curl_easy_setopt(e.curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // libcurl does not copy this body. That is enough here, as the caller's string outlives Perform.
  curl_easy_setopt(e.curl, CURLOPT_POSTFIELDS, body.data());
  for (const auto& h : headers) e.Header(h);
  return e.Perform();
}

std::string TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, so the port is not reserved for the caller.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

ServerProcess::ServerProcess(const std::string& dataDir, const std::string& db, const std::vector<std::string>& extra)
    : m_dir(dataDir) {
  std::vector<std::string> args = {QM_SERVER_BINARY,
                                   "--dataDir",
                                   dataDir,
                                   "--db",
                                   db,
                                   "--port",
                                   "0",
                                   "--portFile",
                                   dataDir + "/port",
                                   "--secret",
                                   "test-secret",
                                   "--bugToken",
                                   "bugtoken0123456789ab",
                                   "--endingSecret",
                                   "ending-secret",
                                   "--passwordOps",
                                   "1",
                                   "--passwordMemBytes",
                                   "8192",
                                   "--pollHoldSeconds",
                                   "2",
                                   "--shutdownGraceSeconds",
                                   "2",
                                   "--accessLog",
                                   dataDir + "/access.log"};
  args.insert(args.end(), extra.begin(), extra.end());
  Start(args);
}

void ServerProcess::Start(const std::vector<std::string>& args) {
  // A port file left by an earlier run in the same folder would end the wait below at once, with
  // the old port.
  fs::remove(m_dir + "/port");
  m_pid = fork();
  if (m_pid == 0) {
    // Appending keeps the output of earlier runs, so after a restart in the same folder Log()
    // returns both.
    int out = open((m_dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(m_dir + "/port")) {
      m_port = std::stoi(ReadFile(m_dir + "/port"));
      return;
    }
    int status;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // waitpid has already reaped the child, so there is nothing left to signal or wait for.
      m_pid = -1;
      throw std::runtime_error("the server exited at start: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The constructor is about to throw, so the destructor will not run: the child has to be ended
  // here.
  Kill();
  throw std::runtime_error("the server did not start in time: " + Log());
}

ServerProcess::~ServerProcess() {
  if (m_pid > 0) Terminate();
}

// Also returns -1 when no child is running, as on a second call, or when a signal ended it. The 15
// seconds leave room for the 2-second shutdown grace given in the constructor.
int ServerProcess::Terminate() {
  if (m_pid <= 0) return -1;
  kill(m_pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < until) {
    int status;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
  return -1;
}

void ServerProcess::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  int status;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

std::string ServerProcess::Log() const { return ReadFile(m_dir + "/server.log"); }

PostgresCluster* PostgresCluster::Shared() {
  // Built on the first call and destroyed at normal program exit. A null result is kept, so a
  // missing installation is looked for once; after an exception the next call tries again.
  static std::unique_ptr<PostgresCluster> cluster = Start(false);
  return cluster.get();
}

std::unique_ptr<PostgresCluster> PostgresCluster::Start(bool durable) {
  std::string bin;
  if (fs::exists("/usr/lib/postgresql"))
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql"))
      if (fs::exists(entry.path() / "bin/initdb")) bin = (entry.path() / "bin").string();
  if (bin.empty()) return nullptr;
  // The constructor is private, so make_unique cannot be used. From here on, an exception destroys
  // `c`, which stops the cluster and removes its folder.
  std::unique_ptr<PostgresCluster> c(new PostgresCluster());
  c->m_bin = bin;
  c->m_dir = TempDir("qm-pg");
  // initdb refuses to run as root: the cluster then belongs to the postgres system user.
  c->m_asPostgresUser = geteuid() == 0;
  const std::string as = c->m_asPostgresUser ? "runuser -u postgres -- " : "";
  // mkdtemp makes the folder accessible to its owner alone, so as root it must be handed over
  // before initdb runs as postgres.
  if (c->m_asPostgresUser) Run("chown postgres " + c->m_dir);
  const std::string data = c->m_dir + "/data";
  if (Run(as + bin + "/initdb -A trust -U postgres -D " + data + " > " + c->m_dir + "/initdb.log 2>&1") != 0)
    throw std::runtime_error("initdb failed: " + ReadFile(c->m_dir + "/initdb.log"));
  // A free port can be taken by another test between our probe and the server's bind: try others.
  for (int attempt = 1;; ++attempt) {
    c->m_port = FreePort();
    const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(c->m_port) +
                                " -c unix_socket_directories=" + c->m_dir +
                                (durable ? " -c shared_buffers=128MB" : " -c fsync=off -c shared_buffers=16MB") +
                                " -c max_connections=200";
    // With -w, pg_ctl returns success only once the server is ready, so a returned cluster can be
    // connected to right away.
    if (Run(as + bin + "/pg_ctl -w -t 60 -D " + data + " -l " + c->m_dir + "/pg.log -o '" + options +
            "' start > /dev/null 2>&1") == 0)
      return c;
    if (attempt == 5)
      throw std::runtime_error("pg_ctl start failed 5 times; its log: " + ReadFile(c->m_dir + "/pg.log"));
  }
}

PostgresCluster::~PostgresCluster() {
  const std::string as = m_asPostgresUser ? "runuser -u postgres -- " : "";
  // An immediate stop skips the orderly shutdown, which costs nothing as the data is deleted next.
  Run(as + m_bin + "/pg_ctl -w -t 30 -D " + m_dir + "/data -m immediate stop > /dev/null 2>&1");
  std::error_code ignored;
  fs::remove_all(m_dir, ignored);
}

std::string PostgresCluster::CreateDatabase() {
  const std::string base = "postgresql://postgres@127.0.0.1:" + std::to_string(m_port) + "/";
  // The process number and a counter keep names apart within the cluster: process 4321 gets
  // qm_4321_1, then qm_4321_2.
  const std::string name = "qm_" + std::to_string(getpid()) + "_" + std::to_string(++m_databases);
  PGconn* conn = PQconnectdb((base + "postgres").c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    // Copied first, because PQfinish frees the connection's message.
    std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    throw std::runtime_error("cannot reach the test PostgreSQL: " + message);
  }
  PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
  PQfinish(conn);
  return base + name;
}

// The values are joined in the given order with nothing between them: secret "s" with "a" and "b"
// hashes "s:::ab".
std::string Signature(const std::string& secret, const std::vector<std::string>& values) {
  std::string text = secret + ":::";
  for (const auto& v : values) text += v;
  return Sha256Hex(text);
}

// Scans for "name":value pairs at any depth instead of parsing JSON. {"a":{"b":5}} gives only b=5,
// because the brace after a's colon is no value character and the scan moves on.
std::map<std::string, std::string> FlatMap(const std::string& body) {
  // The range A to z also takes in the characters between Z and a, the underscore among them.
  auto nameChar = [](unsigned char c) { return (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9'); };
  // Bytes from 0x80 up let UTF-8 text through. Any other character ends the value, so "x,y" is
  // read as "x".
  auto valueChar = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 || c == ':' ||
           c == '_' || c == '/' || c == '.' || c == ' ' || c == '-';
  };
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < body.size()) {
    size_t p = i;
    if (body[p] != '"') {
      ++i;
      continue;
    }
    ++p;
    size_t nameStart = p;
    while (p < body.size() && nameChar(static_cast<unsigned char>(body[p]))) ++p;
    if (p == nameStart || p >= body.size() || body[p] != '"' || p + 1 >= body.size() || body[p + 1] != ':') {
      ++i;
      continue;
    }
    std::string name = body.substr(nameStart, p - nameStart);
    p += 2;
    if (p < body.size() && body[p] == ' ') ++p;
    if (p < body.size() && body[p] == '"') ++p;
    size_t valueStart = p;
    while (p < body.size() && valueChar(static_cast<unsigned char>(body[p]))) ++p;
    // An empty value, as in "a":"", ends up here and leaves no entry.
    if (p == valueStart) {
      ++i;
      continue;
    }
    const size_t valueEnd = p;
    if (p < body.size() && body[p] == '"') ++p;
    // emplace keeps the first value: {"a":1,"a":2} gives a=1 and __repeated__=a, by which a test
    // can notice the duplicate.
    if (!out.emplace(name, body.substr(valueStart, valueEnd - valueStart)).second) out["__repeated__"] = name;
    i = p;
  }
  return out;
}

}  // namespace Quillmark::Server::Testing
