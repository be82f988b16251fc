#include "RateLimiter.h"

namespace Quillmark::Server {

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
  const auto window = std::chrono::seconds(m_limit.windowSeconds);
  std::lock_guard lock(m_mutex);
  // Forget idle keys now and then, so that addresses seen once do not accumulate.
  if (now - m_lastSweep > window) {
    for (auto it = m_attempts.begin(); it != m_attempts.end();) {
      if (it->second.empty() || now - it->second.back() > window)
        it = m_attempts.erase(it);
      else
        ++it;
    }
    m_lastSweep = now;
  }
  auto& times = m_attempts[key];
  while (!times.empty() && now - times.front() >= window) times.pop_front();
  if (static_cast<int>(times.size()) >= m_limit.count) return false;
  times.push_back(now);
  return true;
}

}  // namespace Quillmark::Server
