// Hiding what is typed on a terminal, on a pseudo-terminal of the test's own.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "app/TerminalEcho.h"

namespace {

using Quillmark::App::TerminalEcho;

// Reads the local flags straight from the terminal driver, so that the tests compare what
// TerminalEcho really set on a pseudo-terminal, and also run it on a pipe.
tcflag_t LocalFlags(int fd) {
  termios now{};
  tcgetattr(fd, &now);
  return now.c_lflag;
}

TEST(TerminalEcho, HidesTypingAndPutsTheTerminalBackAsItWas) {
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  const tcflag_t before = LocalFlags(terminal);
  ASSERT_TRUE(before & ECHO);
  {
    TerminalEcho echo(terminal);
    echo.Hide(true);
    const tcflag_t hidden = LocalFlags(terminal);
    EXPECT_FALSE(hidden & ECHO);
    EXPECT_TRUE(hidden & ECHONL) << "the newline still shows";
    EXPECT_EQ(hidden & ICANON, before & ICANON) << "lines are still read as lines";
    echo.Hide(false);
    EXPECT_EQ(LocalFlags(terminal), before);
    // The object goes while still hiding, so the check after the block sees the destructor's work
    // and not that of Hide(false).
    echo.Hide(true);
  }
  EXPECT_EQ(LocalFlags(terminal), before) << "restored when the object goes";
  close(master);
  close(terminal);
}

TEST(TerminalEcho, DoesNothingOnWhatIsNotATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  TerminalEcho echo(pipeEnds[0]);
  // A pipe has no terminal settings to change, so these calls need only return quietly.
  echo.Hide(true);
  echo.Hide(false);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
