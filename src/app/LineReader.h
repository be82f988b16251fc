#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillmark::App {

// Reads the lines typed on a file descriptor (standard input) without blocking the frame loop.
class LineReader {
 public:
  explicit LineReader(int fd = 0) : m_fd(fd) {}

  // The complete lines that arrived since the last call, without their line breaks and surrounding
  // blanks; nothing when the input is closed (closed() then turns true).
  std::vector<std::string> Take();
  bool closed() const { return m_closed; }

 private:
  int m_fd;
  bool m_closed = false;
  std::string m_pending;
};

}  // namespace Quillmark::App
