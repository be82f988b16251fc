#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "PrivateFiles.h"

namespace Quillmark::Server {

namespace {

[[noreturn]] void Fail(sqlite3* db, int rc) {
  std::string message = sqlite3_errmsg(db);
  int primary = rc & 0xFF;
  if (primary == SQLITE_CONSTRAINT) throw ConstraintViolation(message);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw TransientError(message);
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN ||
      primary == SQLITE_PERM)
    throw StorageUnavailable("sqlite: " + message);
  throw DatabaseError("sqlite: " + message);
}

// SQLite counts the memory it allocates under one process-wide mutex, which every statement of
// every connection takes several times: the server reads no such counts, so they are turned off.
// Only possible before SQLite first initialises; later it is left as it is.
void ConfigureOnce() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

struct SqliteDatabase::Connection final : Session {
  sqlite3* db = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements;

  bool wal = false;  // in WAL mode (not on a file system without shared memory, say)

  // The writer commits without waiting for the disk when in WAL mode: its committer flushes the
  // log itself, outside the write lock (see Flush).
  Connection(const std::string& path, bool writer) {
    // Never created here: the file exists (made private beforehand), or opening is refused.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw DatabaseError("cannot open the SQLite file " + path + ": " + message);
    }
    // SQLite falls back to reading a file it may not write; every write would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
      sqlite3_close(db);
      throw DatabaseError("the SQLite file " + path + " is read-only for this user: the server needs to write it");
    }
    sqlite3_busy_timeout(db, 5000);
    wal = Exec("PRAGMA journal_mode=WAL", {}).rows.at(0).Text(0) == "wal";
    // A commit that was answered survives a power cut, not only a killed process: FULL waits for
    // the disk in every commit. The writer in WAL mode commits at NORMAL, which leaves the file
    // sound whatever happens, and its commits are made durable by Flush before anyone is answered.
    Plain(writer && wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    Plain("PRAGMA foreign_keys=ON");
  }

  ~Connection() override {
    // Statements go first: sqlite3_close refuses a connection that still has some.
    for (auto& [_, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

  // A statement without parameters, such as the BEGIN, SAVEPOINT and COMMIT around every write:
  // prepared once like the others, since parsing them again took a share of the one writer's time.
  void Plain(const char* sql) { Exec(sql, {}); }

  // Returns a statement owned by the cache, so callers reset it but never finalize it. The SQL
  // text is the key: values belong in parameters, or each new text adds an entry.
  sqlite3_stmt* Prepare(std::string_view sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc);
    statements.emplace(std::string(sql), stmt);
    return stmt;
  }

  Result Exec(std::string_view sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    // A cached statement may have run before: it must be reset before it can be bound again, and
    // reset alone keeps the old bindings.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      int index = static_cast<int>(i + 1);
      const Value& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v))
        sqlite3_bind_null(stmt, index);
      else if (auto n = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(stmt, index, *n);
      else if (auto s = std::get_if<std::string>(&v))
        sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else {
        const auto& b = std::get<Blob>(v).bytes;
        sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      }
    }
    Result result;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        Fail(db, rc);
      }
      Row row;
      int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        // The type is asked before column_blob, which may convert the value and make the type
        // undefined.
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.cells.emplace_back();
          continue;
        }
        // Numbers come back as text: an integer 42 becomes "42", size 2. The size is read after
        // the conversion, so it fits the converted bytes.
        const void* data = sqlite3_column_blob(stmt, c);
        int size = sqlite3_column_bytes(stmt, c);
        row.cells.emplace_back(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
      }
      result.rows.push_back(std::move(row));
    }
    // SQLite counts the latest INSERT, UPDATE or DELETE on the connection; a SELECT leaves the
    // earlier count standing.
    result.affected = sqlite3_changes(db);
    sqlite3_reset(stmt);
    return result;
  }
};

SqliteDatabase::SqliteDatabase(const std::string& path, size_t connections, Missing missing) {
  if (path.empty()) throw DatabaseError("the SQLite address needs a file path: sqlite:PATH");
  if (missing == Missing::Refuse && !std::filesystem::exists(path))
    throw DatabaseError("there is no database at " + path + " (only serve and migrate create one: is the path right?)");
  ConfigureOnce();
  try {
    MakePrivateFile(path);
  } catch (const std::runtime_error& e) {
    throw DatabaseError(e.what());
  }
  m_writer = std::make_unique<Connection>(path, true);
  if (m_writer->wal) m_log = path + "-wal";
  for (size_t i = 1; i < std::max<size_t>(connections, 2); ++i)
    m_readers.Add(std::make_unique<Connection>(path, false));
}

SqliteDatabase::~SqliteDatabase() {
  if (m_logFile >= 0) close(m_logFile);
}

void SqliteDatabase::Transact(Access access, const std::function<void(Session&)>& body) {
  if (access == Access::Read) return Read(body);
  Write mine{&body, nullptr, Write::Queued, {}};
  std::unique_lock lock(m_queueMutex);
  m_queue.push_back(&mine);
  // The thread of a waiting write commits the queue when nobody is committing, and flushes the
  // committed writes when nobody is flushing; otherwise it sleeps until its write is done or its
  // turn to do one of those comes.
  while (mine.stage != Write::Done) {
    if (mine.stage == Write::Queued && !m_committing)
      CommitQueue(lock);
    else if (mine.stage == Write::Committed && !m_flushing)
      FlushCommitted(lock, mine);
    else
      mine.wake.wait(lock);
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteDatabase::FailAll(const std::vector<Write*>& writes) {
  for (Write* w : writes)
    if (!w->error) w->error = std::current_exception();
}

void SqliteDatabase::CommitQueue(std::unique_lock<std::mutex>& lock) {
  m_committing = true;
  std::vector<Write*> group;
  group.swap(m_queue);
  for (Write* w : group) w->stage = Write::Committing;
  lock.unlock();
  try {
    CommitGroup(group);
  } catch (...) {
    FailAll(group);
  }
  lock.lock();
  m_committing = false;
  if (!m_queue.empty()) m_queue.front()->wake.notify_one();
  for (Write* w : group) w->stage = Write::Committed;
  m_committed.insert(m_committed.end(), group.begin(), group.end());
}

void SqliteDatabase::FlushCommitted(std::unique_lock<std::mutex>& lock, Write& mine) {
  m_flushing = true;
  std::vector<Write*> flushed;
  flushed.swap(m_committed);
  lock.unlock();
  try {
    Flush();
  } catch (...) {
    FailAll(flushed);
  }
  lock.lock();
  m_flushing = false;
  for (Write* w : flushed) {
    w->stage = Write::Done;
    if (w != &mine) w->wake.notify_one();
  }
  // Writes committed during this flush: one of their threads flushes them next.
  if (!m_committed.empty()) m_committed.front()->wake.notify_one();
}

namespace {

// Runs one transaction on a connection from `borrow`, `begin` opening it. Another process holding
// the file (a transient error) rolls it back and runs it again, waiting a little longer each time,
// up to 20 retries; any other error rolls it back and propagates.
template <class Borrow, class Body>
void Transaction(const Borrow& borrow, const char* begin, const Body& body) {
  for (int attempt = 0;; ++attempt) {
    auto lease = borrow();
    try {
      lease->Plain(begin);
      body(*lease);
      lease->Plain("COMMIT");
      return;
    } catch (const TransientError&) {
      sqlite3_exec(lease->db, "ROLLBACK", nullptr, nullptr, nullptr);
      if (attempt >= 20) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * (attempt + 1)));
    } catch (...) {
      sqlite3_exec(lease->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

}  // namespace

void SqliteDatabase::Read(const std::function<void(Session&)>& body) {
  Transaction([this] { return m_readers.Borrow(); }, "BEGIN", body);
}

void SqliteDatabase::Flush() {
  if (m_log.empty()) return;  // not in WAL mode: every commit waited for the disk
  std::lock_guard lock(m_logMutex);
  // The log is SQLite's and stays while its connections are open; a log replaced meanwhile (by
  // another process that was last to close the file) is opened again.
  struct stat opened = {};
  struct stat named = {};
  if (m_logFile >= 0 && (fstat(m_logFile, &opened) != 0 || ::stat(m_log.c_str(), &named) != 0 ||
                         opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)) {
    close(m_logFile);
    m_logFile = -1;
  }
  if (m_logFile < 0) {
    m_logFile = ::open(m_log.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_logFile < 0) throw StorageUnavailable("sqlite: cannot open " + m_log + ": " + std::strerror(errno));
    // The log's name in its folder must survive a power cut too.
    const std::string folder = std::filesystem::path(m_log).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  if (fdatasync(m_logFile) != 0)
    throw StorageUnavailable("sqlite: cannot write " + m_log + " to disk: " + std::strerror(errno));
}

void SqliteDatabase::CommitGroup(const std::vector<Write*>& group) {
  // Only the thread committing a group uses the writer.
  const auto writer = [this] { return m_writer.get(); };
  Transaction(writer, "BEGIN IMMEDIATE", [&](Connection& connection) {
    for (Write* w : group) {
      w->error = nullptr;
      connection.Plain("SAVEPOINT one_write");
      try {
        (*w->body)(connection);
        connection.Plain("RELEASE one_write");
      } catch (const TransientError&) {
        throw;  // another process holds the file: the whole group runs again
      } catch (...) {
        w->error = std::current_exception();
        connection.Plain("ROLLBACK TO one_write");
        connection.Plain("RELEASE one_write");
      }
    }
  });
}

}  // namespace Quillmark::Server
