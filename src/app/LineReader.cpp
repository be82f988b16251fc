#include "app/LineReader.h"

#include <poll.h>
#include <unistd.h>

namespace Quillmark::App {

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<std::string> LineReader::Take() {
  std::vector<std::string> lines;
  pollfd input{m_fd, POLLIN, 0};
  while (!m_closed && ::poll(&input, 1, 0) > 0) {
    char buffer[256];
    const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
    if (count <= 0) {
      m_closed = true;
      break;
    }
    m_pending.append(buffer, static_cast<size_t>(count));
  }
  for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
    lines.push_back(Trim(m_pending.substr(0, end)));
    m_pending.erase(0, end + 1);
  }
  return lines;
}

}  // namespace Quillmark::App
