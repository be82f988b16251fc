#pragma once
// Commit announcements shared by every server instance on one PostgreSQL database: NOTIFY on a
// channel carrying the topics that commits changed, and a listening thread that wakes this instance's held
// polls for the other instances' commits. After a lost connection it reconnects and wakes every held poll, which then
// re-reads the database, so no notification missed meanwhile leaves a poll asleep.
// A sending thread of its own sends the notifications: the request that committed does not wait
// for them, and all the topics published while one is being sent go out together in the next.
// PostgreSQL commits notifying transactions one at a time, over every instance, so one per
// commit would cap the commits of them all.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Hub.h"

typedef struct pg_conn PGconn;

namespace Quillmark::Server {

class PostgresPublisher final : public Publisher {
 public:
  PostgresPublisher(std::string url, Hub& hub);
  ~PostgresPublisher() override;
  // Wakes this instance's waiters now, and queues the topics for the other instances.
  void Publish(const std::vector<std::string>& topics) override;

 private:
  void Send();
  void Listen();

  std::string m_url;
  Hub& m_hub;
  const std::string m_instance;
  std::mutex m_mutex;
  std::condition_variable m_queued;
  std::set<std::string> m_topics;  // published and not yet sent
  bool m_stopping = false;         // under m_mutex: the sender sends what is queued, then ends
  std::atomic<bool> m_stop{false};
  std::thread m_sender, m_listener;
};

}  // namespace Quillmark::Server
