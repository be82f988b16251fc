#pragma once
// The game on a pseudo-terminal of the test's own, as a player's terminal runs it: what it prints is
// read from the terminal's other side, what is typed goes there, and closing it hangs the game up.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/Run.h"

namespace E2e {

// The lines a terminal shows (its scrollback included) after the output: carriage returns, line
// feeds, the cursor up one line and the erasure to the end of the line are followed; styles are
// dropped.
inline std::vector<std::string> ScreenLines(const std::string& output) {
  std::vector<std::string> lines(1);
  size_t row = 0;
  size_t column = 0;
  for (size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\033' && i + 1 < output.size() && output[i + 1] == '[') {
      size_t end = i + 2;
      while (end < output.size() && !std::isalpha(static_cast<unsigned char>(output[end]))) ++end;
      if (end >= output.size()) break;
      if (output[end] == 'A' && row > 0) --row;
      if (output[end] == 'K') lines[row].resize(std::min(lines[row].size(), column));
      i = end;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == lines.size()) lines.emplace_back();
    } else {
      std::string& line = lines[row];
      if (column < line.size())
        line[column] = c;
      else
        line.append(column - line.size(), ' ').push_back(c);
      ++column;
    }
  }
  return lines;
}

class PtyRun {
 public:
  // Runs argv[0] with the arguments on a terminal of 80 columns; `environment` ("NAME=value") is
  // added to the test's own.
  explicit PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 80;
    m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid < 0) throw std::runtime_error("forkpty failed");
    if (m_pid == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 0);
      ::setenv("COLUMNS", "80", 1);
      ::setenv("TERM", "dumb", 1);
      for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      _exit(127);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
  }
  ~PtyRun() {
    CloseTerminal();
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Everything printed so far.
  const std::string& output() {
    Drain(0);
    return m_output;
  }
  // Waits until `text` is printed after `from` (an offset into the output); where it starts, or
  // npos when the limit passed or the game ended first.
  size_t WaitFor(const std::string& text, size_t from = 0, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const size_t at = m_output.find(text, from); at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() > until || !Drain(100)) return std::string::npos;
    }
  }
  // Types a line (Enter added).
  void Type(const std::string& line) {
    const std::string typed = line + "\r";
    (void)!::write(m_master, typed.data(), typed.size());
  }
  // Closes the terminal, as a window closed over it does.
  void CloseTerminal() {
    if (m_master < 0) return;
    Drain(0);
    ::close(m_master);
    m_master = -1;
  }
  // The exit code, or -1 when it ended by a signal or not within the limit (then it is killed).
  int Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
    if (m_pid <= 0) return -1;
    const auto code = AwaitExit(m_pid, limit, [this] { Drain(10); });
    if (!code) return -1;
    m_pid = -1;
    return *code;
  }

 private:
  // Reads what is there, waiting up to `milliseconds` for something; false once the terminal's
  // other side is gone.
  bool Drain(int milliseconds) {
    if (m_master < 0) return false;
    pollfd ready{m_master, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(m_master, buffer, sizeof buffer);
      if (got > 0) {
        m_output.append(buffer, static_cast<size_t>(got));
        continue;
      }
      return got < 0 && errno == EAGAIN;
    }
  }

  pid_t m_pid = -1;
  int m_master = -1;
  std::string m_output;
};

}  // namespace E2e
