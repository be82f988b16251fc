#pragma once
// Test helpers: the real server executable started on a free loopback port, a small HTTP client,
// and a private PostgreSQL cluster for the PostgreSQL runs.
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark::Server::Testing {

struct HttpResult {
  long status = 0;  // 0 when the request failed at the transport level
  std::string body;
};

struct Part {
  std::string name;
  std::string value;
  std::optional<std::string> filename;  // set for a file part
};

class Client {
 public:
  explicit Client(int port) : m_port(port) {}
  // `query` is sent as it stands (the game client does not escape it either).
  HttpResult Get(const std::string& path, const std::string& query = {}, const std::string& token = {},
                 long timeoutSeconds = 35, const std::vector<std::string>& headers = {}) const;
  HttpResult Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::string& token = {}, const std::vector<std::string>& headers = {}) const;
  HttpResult PostMultipart(const std::string& path, const std::vector<Part>& parts,
                           const std::string& token = {}) const;
  HttpResult PostRaw(const std::string& path, const std::string& body, const std::vector<std::string>& headers) const;
  int port() const { return m_port; }

 private:
  int m_port;
};

// The server executable with its own data folder; stopped (SIGTERM, then SIGKILL) when destroyed.
class ServerProcess {
 public:
  // `db` is a database address ("sqlite:PATH" or "postgresql://..."); `extra` more flags.
  ServerProcess(const std::string& dataDir, const std::string& db, const std::vector<std::string>& extra = {});
  ~ServerProcess();
  int port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  // SIGTERM and wait (bounded); returns the exit status, or -1 when it had to be killed.
  int Terminate();
  void Kill();
  std::string Log() const;

 private:
  void Start(const std::vector<std::string>& args);
  std::string m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
};

// A PostgreSQL server of our own in a temporary folder, started once for the whole test run.
class PostgresCluster {
 public:
  // Nothing when the PostgreSQL programs are not installed; throws when they fail.
  static PostgresCluster* Shared();
  // A cluster of its own; `durable` keeps PostgreSQL's fsync on (for measurements), the shared one
  // of the tests runs without it.
  static std::unique_ptr<PostgresCluster> Start(bool durable);
  ~PostgresCluster();
  // A new empty database; its address.
  std::string CreateDatabase();

 private:
  PostgresCluster() = default;
  std::string m_bin, m_dir;
  int m_port = 0;
  int m_databases = 0;
  bool m_asPostgresUser = false;
};

std::string TempDir(const std::string& prefix);
int FreePort();

// The registration signature the game client sends.
std::string Signature(const std::string& secret, const std::vector<std::string>& values);
// The value of a flat-map member of a reply, read the way the game client reads it.
std::map<std::string, std::string> FlatMap(const std::string& body);

}  // namespace Quillmark::Server::Testing
