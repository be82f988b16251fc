/*
 * Turns the bytes of a file descriptor into trimmed lines for a caller that must not block. Take
 * looks for a line in m_buffer first and reads only when there is none, while Wait sleeps until
 * input is ready. Between calls, m_start marks how far the buffer is used up, m_dropping remembers
 * a cut line, and m_ended stops further reads.
 */
#include "app/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace Quillmark::App {

namespace {

constexpr size_t kReadSize = 4096;

// Text of blanks alone gives an empty string, which Take still returns as a line, unlike nullopt.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

}  // namespace

bool LineReader::HasLine() const {
  const size_t pending = m_buffer.size() - m_start;
  return m_buffer.find('\n', m_start) != std::string::npos || (!m_dropping && pending >= s_maxLine) ||
         (m_ended && pending > 0);
}

std::optional<std::string> LineReader::NextPending() {
  while (true) {
    const size_t end = m_buffer.find('\n', m_start);
    if (m_dropping) {
      if (end == std::string::npos) {
        m_start = m_buffer.size();
        return std::nullopt;
      }
      m_dropping = false;
      m_start = end + 1;
      continue;
    }
    const size_t pending = m_buffer.size() - m_start;
    if (end != std::string::npos && end - m_start <= s_maxLine) {
      std::string line = Trim(std::string_view(m_buffer).substr(m_start, end - m_start));
      m_start = end + 1;
      return line;
    }
    // A 5000-byte line gives its first 4096 bytes here; later passes skip the other 904 and the
    // line break.
    if (pending >= s_maxLine || (end != std::string::npos)) {
      std::string line = Trim(std::string_view(m_buffer).substr(m_start, s_maxLine));
      m_start += s_maxLine;
      m_dropping = true;
      return line;
    }
    if (m_ended && pending > 0) {
      std::string line = Trim(std::string_view(m_buffer).substr(m_start));
      m_start = m_buffer.size();
      return line;
    }
    return std::nullopt;
  }
}

void LineReader::Fill() {
  if (m_ended) return;
  pollfd input{m_fd, POLLIN, 0};
  // The zero timeout only checks for input, so the read below does not wait for it.
  if (::poll(&input, 1, 0) <= 0) return;
  // What was taken is dropped before the buffer grows: each byte is moved a bounded number of times.
  if (m_start > 0) {
    m_buffer.erase(0, m_start);
    m_start = 0;
  }
  char chunk[kReadSize];
  const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
  if (count > 0) {
    m_buffer.append(chunk, static_cast<size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of input and lasting errors come here; an interrupted or empty read leaves the input
    // open for the next call.
    m_ended = true;
  }
}

std::optional<std::string> LineReader::Take() {
  if (auto line = NextPending()) return line;
  Fill();
  return NextPending();
}

bool LineReader::Wait(int milliseconds) {
  if (HasLine() || m_ended) return true;
  pollfd input{m_fd, POLLIN, 0};
  return ::poll(&input, 1, milliseconds) > 0;
}

}  // namespace Quillmark::App
