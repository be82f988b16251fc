#pragma once
// Commit announcements shared by every server instance on one PostgreSQL database: NOTIFY on a
// channel, and a listening thread that wakes this instance's held polls for the other instances'
// commits. After a lost connection it reconnects and wakes every held poll, which then re-reads
// the database, so no notification missed meanwhile leaves a poll asleep.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "Hub.h"

typedef struct pg_conn PGconn;

namespace Quillmark::Server {

class PostgresPublisher final : public Publisher {
 public:
  PostgresPublisher(std::string url, Hub& hub);
  ~PostgresPublisher() override;
  void Publish(const std::vector<std::string>& topics) override;

 private:
  void Listen();

  std::string m_url;
  Hub& m_hub;
  const std::string m_instance;
  std::mutex m_sendMutex;
  PGconn* m_send = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_listener;
};

}  // namespace Quillmark::Server
