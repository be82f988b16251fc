#pragma once
// Says in the server's log when a protective limit turns requests or connections away (the
// password queue, the connections of one address, the held polls of one account, slow headers,
// descriptors), at most once per limit every ten seconds with the count since, so that a flood
// cannot flood the log too. Thread-safe.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace Quillmark::Server {

class LimitLog {
 public:
  using Clock = std::chrono::steady_clock;
  // `what` names the limit and the setting that moves it.
  void Reached(const std::string& what, Clock::time_point now = Clock::now());

 private:
  struct Count {
    Clock::time_point last{};
    long unreported = 0;
  };
  std::mutex m_mutex;
  std::map<std::string, Count> m_counts;
};

}  // namespace Quillmark::Server
