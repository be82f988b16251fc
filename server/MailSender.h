#pragma once
// Delivers the messages of the outbox folder in the background, oldest first, each removed once
// the mail server took it. A failed delivery is tried again later, each wait twice the one before
// (up to ten minutes); a message still not delivered when its link has expired is moved to
// "undeliverable/" beside them and logged. Messages left at a stop are sent after the next start.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Mailer.h"

namespace Quillmark::Server {

class MailSender {
 public:
  using Clock = std::chrono::system_clock;
  struct Timing {
    std::chrono::milliseconds firstRetry{15000};
    std::chrono::seconds giveUpAfter{3600};  // a reset link lasts an hour
  };

  MailSender(std::string folder, Delivery deliver, Timing timing);
  MailSender(std::string folder, Delivery deliver) : MailSender(std::move(folder), std::move(deliver), Timing{}) {}
  // Stops at once, cancelling a delivery in progress.
  ~MailSender();
  MailSender(const MailSender&) = delete;
  MailSender& operator=(const MailSender&) = delete;

  // A new message is in the folder.
  void Wake();

 private:
  struct Attempts {
    int failed = 0;
    Clock::time_point next{};
  };
  void Run();
  // Tries the message in `path` if it is due; returns when it is next due (or max() when done).
  Clock::time_point Attend(const std::string& path, Clock::time_point now);

  const std::string m_folder;
  const Delivery m_deliver;
  const Timing m_timing;
  std::map<std::string, Attempts> m_attempts;  // by file name, only on the sender thread
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_woken = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace Quillmark::Server
