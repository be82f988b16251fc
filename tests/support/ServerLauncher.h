#pragma once
// The game server executable as a child process of a test: started with the flags a suite chooses,
// on the port the server picks itself (it writes it to DIR/port), its output in DIR/server.log.
// The online client's and the server's suites each wrap one with their own flags.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace Quillmark::Testing {

class ServerLauncher {
 public:
  // Runs `args` (the executable first) with `dir` as its data folder and waits up to `startWait` for
  // the port; throws with the server's log when it exits first or does not start in time.
  void Start(const std::string& dir, const std::vector<std::string>& args, std::chrono::seconds startWait);
  int port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  bool running() const { return m_pid > 0; }
  // SIGTERM and wait up to `wait`; returns the exit status, or -1 when it had to be killed.
  int Terminate(std::chrono::seconds wait);
  // SIGKILL: the process ends at once, with requests open.
  void Kill();
  // SIGSTOP and SIGCONT: the process keeps its sockets but answers nothing while paused.
  void Pause();
  void Resume();
  std::string Log() const;

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  int m_port = 0;
};

// A loopback port nothing listens on at the moment of asking.
int FreePort();

}  // namespace Quillmark::Testing
