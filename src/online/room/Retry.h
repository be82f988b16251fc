#pragma once

#include <string_view>

namespace Quillmark::Retry {

// Waits after failed requests: 0.5 s, doubling after each failure, at most 8 s; a success starts
// over from 0.5 s.
class Backoff {
 public:
  static constexpr double s_first = 0.5;
  static constexpr double s_most = 8.0;

  // The wait before the next try, after one more failure.
  double Next() {
    const double wait = m_next;
    m_next = m_next * 2 > s_most ? s_most : m_next * 2;
    return wait;
  }
  void Reset() { m_next = s_first; }

 private:
  double m_next = s_first;
};

// Whether a request that failed with this error text may succeed when sent again: a transport
// failure, a time-out, a 5xx status or a reply that could not be read. A 4xx status and the
// server's own refusals ("Room not found") are final.
bool IsTransient(std::string_view error);

}  // namespace Quillmark::Retry
