#pragma once
// Says in the server's log when a protective limit turns requests or connections away (the
// password queue, the connections of one address, the held polls of one account, slow headers,
// descriptors, the sign-ins of one account), at most once per limit every ten seconds, so that a
// flood cannot flood the log too. Every occurrence is counted: the first is reported at once, the
// ones after it at the limit's next report time, even when none comes after them. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Quillmark::Server {

class LimitLog {
 public:
  using Clock = std::chrono::steady_clock;
  using Sink = std::function<void(const std::string& line)>;
  static constexpr auto s_period = std::chrono::seconds(10);

  // Lines go to standard error, or to `sink`. With `reporter`, a thread of its own reports the
  // counts when they are due; without, Report does (tests drive the clock).
  explicit LimitLog(Sink sink = {}, bool reporter = true);
  // Reports what is still counted, then stops the reporter.
  ~LimitLog();
  LimitLog(const LimitLog&) = delete;
  LimitLog& operator=(const LimitLog&) = delete;

  // `what` names the limit and the setting that moves it.
  void Reached(const std::string& what, Clock::time_point now = Clock::now());
  // Reports every count whose report time has come by `now`.
  void Report(Clock::time_point now = Clock::now());

 private:
  struct Count {
    Clock::time_point last{};  // of the last report
    long unreported = 0;
  };
  void Write(const std::string& what, long times) const;
  void Run();

  Sink m_sink;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<std::string, Count> m_counts;
  bool m_stopping = false;
  std::thread m_reporter;
};

}  // namespace Quillmark::Server
