/*
 * Counts hits per limit under the lock and prints after releasing it.
 */
#include "LimitLog.h"

#include <iostream>

namespace Quillmark::Server {

void LimitLog::Reached(const std::string& what, Clock::time_point now) {
  long times = 0;
  {
    std::lock_guard lock(m_mutex);
    Count& c = m_counts[what];
    ++c.unreported;
    // The default time marks a limit never reported: hits at 0, 3 and 12 seconds print 1, nothing,
    // then 2.
    if (c.last != Clock::time_point{} && now - c.last < std::chrono::seconds(10)) return;
    times = c.unreported;
    c.unreported = 0;
    c.last = now;
  }
  std::cerr << "quillmark-server: limit reached: " << what << " (" << times << (times == 1 ? " time" : " times")
            << " since the last report)\n";
}

}  // namespace Quillmark::Server
