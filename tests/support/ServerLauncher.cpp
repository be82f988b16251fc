/*
 * Runs a server as a child process and tracks it through m_pid, which is above 0 while there is a
 * child to signal or reap. Start() forks, sends the child's output to the log and polls for the
 * port file; Terminate() and Kill() end the child and reap it, while Pause() and Resume() only
 * signal it. Whichever path reaps the child sets m_pid to -1, so later calls cannot signal a
 * process that has since been given the same number.
 */
#include "ServerLauncher.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Quillmark::Testing {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

void ServerLauncher::Start(const std::string& dir, const std::vector<std::string>& args,
                           std::chrono::seconds startWait) {
  m_dir = dir;
  // A port file left by an earlier run would be read at once and taken for this server's port.
  fs::remove(m_dir + "/port");
  m_pid = fork();
  if (m_pid == 0) {
    const int out = open((m_dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and output buffers copied from
    // the test process.
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + startWait;
  while (std::chrono::steady_clock::now() < until) {
    // The server writes the file whole under another name and renames it into place.
    const std::string port = ReadFile(m_dir + "/port");
    if (!port.empty()) {
      m_port = std::stoi(port);
      return;
    }
    int status;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      throw std::runtime_error("the server exited at start: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Kill();
  throw std::runtime_error("the server did not start in time: " + Log());
}

// waitpid has no timeout, so the wait is polled with WNOHANG. A paused child leaves SIGTERM
// pending, so it uses up the wait and ends in Kill().
int ServerLauncher::Terminate(std::chrono::seconds wait) {
  if (m_pid <= 0) return -1;
  kill(m_pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + wait;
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

void ServerLauncher::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  int status;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

void ServerLauncher::Pause() {
  if (m_pid > 0) kill(m_pid, SIGSTOP);
}

void ServerLauncher::Resume() {
  if (m_pid > 0) kill(m_pid, SIGCONT);
}

std::string ServerLauncher::Log() const { return ReadFile(m_dir + "/server.log"); }

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 here, so the system picks a free port and getsockname reads it back.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace Quillmark::Testing
