#pragma once
// SQLite storage: one file in WAL mode, a few connections (readers run beside the one writer), a
// busy timeout, write transactions started IMMEDIATE so that two writers never deadlock on upgrade.
// Writes are committed in groups: the writes that arrive while one group runs are the next group,
// run one after the other in one transaction (each in a savepoint of its own, so that one that
// fails leaves the others) that commits them together, without waiting for the disk. The log is
// flushed to disk beside the commits: one flush makes every group committed before it durable,
// while the next group runs. Each caller returns only once the commit holding its write is durable.
#include <condition_variable>
#include <exception>
#include <memory>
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
    enum Stage { Queued, Committing, Committed, Done } stage = Queued;  // Committed: not yet durable
    // Woken when it is done, or when its thread is to commit the queue or flush the committed
    // writes: the writers still queued sleep through a commit that was not theirs.
    std::condition_variable wake;
  };
  void Read(const std::function<void(Session&)>& body);
  // With the queue's lock held (released meanwhile): commits the queued writes as one group, or
  // flushes the committed ones and tells their threads they are done.
  void CommitQueue(std::unique_lock<std::mutex>& lock);
  void FlushCommitted(std::unique_lock<std::mutex>& lock, Write& mine);
  static void FailAll(const std::vector<Write*>& writes);  // with the exception being handled
  // Runs the group's bodies in one transaction and commits it; sets each one's error.
  void CommitGroup(const std::vector<Write*>& group);
  // Makes every commit so far durable: flushes the log. Throws StorageUnavailable.
  void Flush();

  // Reads borrow a connection each. The writes have one of their own: SQLite drops a connection's
  // page cache whenever another connection has written the file, so the connection that makes
  // every write keeps its cache, and the one writer reads no page twice from the file.
  Pool<Connection> m_readers;
  std::unique_ptr<Connection> m_writer;
  // The write-ahead log, flushed by the committers (empty when the file is not in WAL mode).
  std::string m_log;
  std::mutex m_logMutex;
  int m_logFile = -1;
  // SQLite has one writer at a time: writers queue here, and the first of them commits the
  // queue's writes for all (which also hands the lock on at once instead of through the busy
  // handler's sleeps).
  std::mutex m_queueMutex;
  std::vector<Write*> m_queue;
  bool m_committing = false;
  // Committed writes wait here for the next flush of the log, which runs beside the next commit
  // and makes every commit before it durable at once.
  std::vector<Write*> m_committed;
  bool m_flushing = false;
};

}  // namespace Quillmark::Server
