#pragma once
// SQLite storage: one file in WAL mode, a few connections (readers run beside the one writer), a
// busy timeout, write transactions started IMMEDIATE so that two writers never deadlock on upgrade.
// Writes are committed in groups: the writes that arrive while one commit is being made to disk
// run next, one after the other in one transaction (each in a savepoint of its own, so that one
// that fails leaves the others), and share one commit. Each caller returns only once the commit
// holding its write is durable.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "Database.h"
#include "Pool.h"

struct sqlite3;

namespace Quillmark::Server {

class SqliteDatabase final : public Database {
 public:
  // Created (with its folder) readable by the server's user only; with Missing::Refuse a file that
  // does not exist is a DatabaseError naming it. A file this process may only read is refused.
  SqliteDatabase(const std::string& path, size_t connections, Missing missing = Missing::Create);
  ~SqliteDatabase() override;
  std::string_view Dialect() const override { return "sqlite"; }
  void Transact(Access access, const std::function<void(Session&)>& body) override;
  // Write transactions already hold the file's write lock.
  void LockSchema(Session&) override {}

  struct Connection;

 private:
  struct Write {
    const std::function<void(Session&)>* body;
    std::exception_ptr error;
    bool done = false;
    // Woken when its group has committed, or when it is the first waiting to lead the next: the
    // writers still queued sleep through a commit that was not theirs.
    std::condition_variable wake;
  };
  void Read(const std::function<void(Session&)>& body);
  // Runs the group's bodies in one transaction and commits it; sets each one's error.
  void CommitGroup(const std::vector<Write*>& group);

  Pool<Connection> m_pool;
  // SQLite has one writer at a time: writers queue here, and the first of them commits the
  // queue's writes for all (which also hands the lock on at once instead of through the busy
  // handler's sleeps).
  std::mutex m_queueMutex;
  std::vector<Write*> m_queue;
  bool m_committing = false;
};

}  // namespace Quillmark::Server
