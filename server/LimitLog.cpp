#include "LimitLog.h"

#include <iostream>
#include <utility>
#include <vector>

namespace Quillmark::Server {

LimitLog::LimitLog(Sink sink, bool reporter) : m_sink(std::move(sink)) {
  if (reporter) m_reporter = std::thread([this] { Run(); });
}

LimitLog::~LimitLog() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_reporter.joinable()) m_reporter.join();
  for (const auto& [what, count] : m_counts)
    if (count.unreported > 0) Write(what, count.unreported);
}

void LimitLog::Reached(const std::string& what, Clock::time_point now) {
  long times = 0;
  {
    std::lock_guard lock(m_mutex);
    const auto [it, added] = m_counts.try_emplace(what);
    Count& c = it->second;
    ++c.unreported;
    // The reporter learns of a new entry (to forget it later) and of a count to report.
    if (added || c.unreported == 1) m_changed.notify_all();
    if (!added && now - c.last < s_period) return;
    times = std::exchange(c.unreported, 0);
    c.last = now;
  }
  Write(what, times);
}

void LimitLog::Report(Clock::time_point now) {
  std::vector<std::pair<std::string, long>> due;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_counts.begin(); it != m_counts.end();) {
      Count& c = it->second;
      if (now - c.last < s_period) {
        ++it;
      } else if (c.unreported > 0) {
        due.emplace_back(it->first, std::exchange(c.unreported, 0));
        c.last = now;
        ++it;
      } else {
        it = m_counts.erase(it);  // quiet for a whole period: a new occurrence is reported at once
      }
    }
  }
  for (const auto& [what, times] : due) Write(what, times);
}

void LimitLog::Write(const std::string& what, long times) const {
  const std::string line = "limit reached: " + what + " (" + std::to_string(times) + (times == 1 ? " time" : " times") +
                           " since the last report)";
  if (m_sink)
    m_sink(line);
  else
    std::cerr << "quillmark-server: " + line + "\n";
}

void LimitLog::Run() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    // The earliest report time of a count waiting for one; entries that only wait to be forgotten
    // are dropped by the next Report.
    Clock::time_point next = Clock::time_point::max();
    bool any = false;
    for (const auto& [_, c] : m_counts) {
      any = true;
      if (c.unreported > 0 && c.last + s_period < next) next = c.last + s_period;
    }
    if (next == Clock::time_point::max()) {
      if (any)
        m_changed.wait_for(lock, s_period);
      else
        m_changed.wait(lock);
    } else {
      m_changed.wait_until(lock, next);
    }
    if (m_stopping) break;
    lock.unlock();
    Report();
    lock.lock();
  }
}

}  // namespace Quillmark::Server
