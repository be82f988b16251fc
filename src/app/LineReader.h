#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Quillmark::App {

// Reads the lines typed on a file descriptor (standard input) without blocking the frame loop.
// A call reads at most one buffer, and only when no complete line is pending, so input that never
// pauses (a pipe from `yes`) cannot hold the caller, and what waits in memory stays one buffer.
class LineReader {
 public:
  // Lines longer than this are cut: the rest, up to the line break, is dropped.
  static constexpr size_t s_maxLine = 4096;

  explicit LineReader(int fd = 0) : m_fd(fd) {}

  // The next complete line, without its line break and surrounding blanks; nothing while no
  // complete line has arrived. A last line without a line break counts once the input ends.
  std::optional<std::string> Take();
  // Waits up to `milliseconds` for something to read; true when there is a line or the input ended.
  // A signal ends the wait early.
  bool Wait(int milliseconds);
  // The input has ended and every line was taken.
  bool closed() const { return m_ended && !HasLine(); }

 private:
  bool HasLine() const;
  std::optional<std::string> NextPending();
  void Fill();

  int m_fd;
  bool m_ended = false;
  // Received bytes; lines before m_start were taken already.
  std::string m_buffer;
  size_t m_start = 0;
  // A line was cut at s_maxLine: its rest is dropped up to the next line break.
  bool m_dropping = false;
};

}  // namespace Quillmark::App
