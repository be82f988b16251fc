#pragma once
// The real game server executable for the online client's tests: started on a free loopback port
// with a fresh database in a temporary folder, stopped when the object goes.
#include <string>
#include <utility>
#include <vector>

#include "support/ServerLauncher.h"

namespace Quillmark::Testing {

class LiveServer {
 public:
  static constexpr const char* s_secret = "test-secret";

  // True when the build knows where the server executable is.
  static bool Available();
  // A loopback port nothing listens on at the moment of asking.
  static int FreePort();

  explicit LiveServer(const std::vector<std::string>& extra = {});
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  int port() const { return m_server.port(); }
  // "http://127.0.0.1:PORT/"
  std::string url() const;
  // SIGKILL: the process ends at once, with requests open.
  void Kill() { m_server.Kill(); }
  // SIGSTOP and SIGCONT: the process keeps its sockets but answers nothing while paused.
  void Pause() { m_server.Pause(); }
  void Resume() { m_server.Resume(); }
  std::string Log() const { return m_server.Log(); }
  // The server's data folder; its SQLite database is "q.db" there.
  const std::string& dir() const { return m_dir; }
  // A form POST outside the game's request layer (a second player's move, say); the reply body.
  std::string Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                   const std::string& token) const;

 private:
  std::string m_dir;
  ServerLauncher m_server;
};

}  // namespace Quillmark::Testing
