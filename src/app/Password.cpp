/*
 * Reads a password line from standard input or from /dev/tty, which still reaches the terminal
 * when standard input is redirected.
 */
#include "app/Password.h"

#include "app/TerminalEcho.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace Quillmark::App {

namespace {

std::optional<std::string> ReadLine(int fd) {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t got = ::read(fd, &c, 1);
    // Text before the end of input counts even without a newline. An empty line gives an empty
    // string, not nothing.
    if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> ReadPassword(bool fromStdin, const std::string& prompt) {
  if (fromStdin) return ReadLine(STDIN_FILENO);
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  std::optional<std::string> password;
  {
    // The inner scope destroys `echo` while the descriptor is still open.
    TerminalEcho echo(tty);
    echo.Hide(true);
    (void)!::write(tty, prompt.data(), prompt.size());
    password = ReadLine(tty);
  }
  ::close(tty);
  return password;
}

}  // namespace Quillmark::App
