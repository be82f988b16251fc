#pragma once
// Commit announcements shared by every server instance on one PostgreSQL database: one NOTIFY on a
// channel per transaction, carrying all the topics it changed, and a listening thread that wakes this instance's held
// polls for the other instances' commits. After a lost connection it reconnects and wakes every held poll, which then
// re-reads the database, so no notification missed meanwhile leaves a poll asleep.
#include <atomic>
#include <string>
#include <thread>

#include "Hub.h"
#include "Pool.h"

typedef struct pg_conn PGconn;

namespace Quillmark::Server {

class PostgresPublisher final : public Publisher {
 public:
  PostgresPublisher(std::string url, Hub& hub);
  ~PostgresPublisher() override;
  // One NOTIFY for all the topics of a transaction, on one of a few sending connections.
  void Publish(const std::vector<std::string>& topics) override;

  struct Sender;

 private:
  void Listen();

  std::string m_url;
  Hub& m_hub;
  const std::string m_instance;
  Pool<Sender> m_senders;
  std::atomic<bool> m_stop{false};
  std::thread m_listener;
};

}  // namespace Quillmark::Server
