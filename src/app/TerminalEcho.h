#pragma once

#include <termios.h>

namespace Quillmark::App {

// Whether the terminal shows the characters typed on it: off while a secret is typed (the newline
// still shows), back as it was when asked or when the object goes. Nothing on a descriptor that is
// not a terminal.
class TerminalEcho {
 public:
  explicit TerminalEcho(int fd);
  ~TerminalEcho();
  TerminalEcho(const TerminalEcho&) = delete;
  TerminalEcho& operator=(const TerminalEcho&) = delete;

  void Hide(bool hidden);

 private:
  int m_fd;
  bool m_terminal = false;
  bool m_hidden = false;
  termios m_saved{};
};

}  // namespace Quillmark::App
