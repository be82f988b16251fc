#pragma once
// Counts attempts per key (an address, an account) within a sliding window. In memory and per server
// instance: several instances each apply the limit on their own. Thread-safe.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "Config.h"

namespace Quillmark::Server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(RateLimit limit) : m_limit(limit) {}
  // Records an attempt; false when the key has used up its attempts for the window.
  bool Allow(const std::string& key, Clock::time_point now = Clock::now());

 private:
  RateLimit m_limit;
  std::mutex m_mutex;
  std::map<std::string, std::deque<Clock::time_point>> m_attempts;
  Clock::time_point m_lastSweep{};
};

}  // namespace Quillmark::Server
