#pragma once
// SQLite storage: one file in WAL mode, a few connections (readers run beside the one writer), a
// busy timeout, write transactions started IMMEDIATE so that two writers never deadlock on upgrade.
#include <mutex>
#include <string>

#include "Database.h"
#include "Pool.h"

struct sqlite3;

namespace Quillmark::Server {

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(const std::string& path, size_t connections);
  ~SqliteDatabase() override;
  std::string_view Dialect() const override { return "sqlite"; }
  void Transact(Access access, const std::function<void(Session&)>& body) override;
  // Write transactions already hold the file's write lock.
  void LockSchema(Session&) override {}

  struct Connection;

 private:
  Pool<Connection> m_pool;
  // SQLite has one writer at a time; queueing writers here hands the lock on at once instead of
  // through the busy handler's sleeps (which made tail latencies of a hundred milliseconds).
  std::mutex m_writer;
};

}  // namespace Quillmark::Server
