/*
 * Switches a terminal's echo off and on by editing a copy of the settings saved at construction.
 */
#include "app/TerminalEcho.h"

#include <unistd.h>

namespace Quillmark::App {

TerminalEcho::TerminalEcho(int fd) : m_fd(fd) { m_terminal = ::isatty(fd) != 0 && ::tcgetattr(fd, &m_saved) == 0; }

TerminalEcho::~TerminalEcho() { Hide(false); }

void TerminalEcho::Hide(bool hidden) {
  // An unchanged state returns here, so the destructor writes only while echo is hidden.
  if (!m_terminal || hidden == m_hidden) return;
  m_hidden = hidden;
  if (!hidden) {
    ::tcsetattr(m_fd, TCSANOW, &m_saved);
    return;
  }
  termios quiet = m_saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  quiet.c_lflag |= ECHONL;
  ::tcsetattr(m_fd, TCSANOW, &quiet);
}

}  // namespace Quillmark::App
