#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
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

  explicit Connection(const std::string& path) {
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
    Plain("PRAGMA journal_mode=WAL");
    // FULL: a commit that was answered survives a power cut, not only a killed process.
    Plain("PRAGMA synchronous=FULL");
    Plain("PRAGMA foreign_keys=ON");
  }

  ~Connection() override {
    for (auto& [_, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

  // A statement without parameters, such as the BEGIN, SAVEPOINT and COMMIT around every write:
  // prepared once like the others, since parsing them again took a share of the one writer's time.
  void Plain(const char* sql) { Exec(sql, {}); }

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
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.cells.emplace_back();
          continue;
        }
        const void* data = sqlite3_column_blob(stmt, c);
        int size = sqlite3_column_bytes(stmt, c);
        row.cells.emplace_back(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
      }
      result.rows.push_back(std::move(row));
    }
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
  for (size_t i = 0; i < std::max<size_t>(connections, 1); ++i) m_pool.Add(std::make_unique<Connection>(path));
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::Transact(Access access, const std::function<void(Session&)>& body) {
  if (access == Access::Read) return Read(body);
  Write mine{&body, nullptr, false, {}};
  std::unique_lock lock(m_queueMutex);
  m_queue.push_back(&mine);
  while (!mine.done) {
    if (m_committing) {
      mine.wake.wait(lock);
      continue;
    }
    // Nobody is committing: this thread commits every write waiting, its own among them.
    m_committing = true;
    std::vector<Write*> group;
    group.swap(m_queue);
    lock.unlock();
    try {
      CommitGroup(group);
    } catch (...) {
      for (Write* w : group)
        if (!w->error) w->error = std::current_exception();
    }
    lock.lock();
    for (Write* w : group) {
      w->done = true;
      if (w != &mine) w->wake.notify_one();
    }
    m_committing = false;
    if (!m_queue.empty()) m_queue.front()->wake.notify_one();
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

namespace {

// Runs one transaction on a borrowed connection, `begin` opening it. Another process holding the
// file (a transient error) rolls it back and runs it again, waiting a little longer each time, up to
// 20 retries; any other error rolls it back and propagates.
template <class Connection, class Body>
void Transaction(Pool<Connection>& pool, const char* begin, const Body& body) {
  for (int attempt = 0;; ++attempt) {
    auto lease = pool.Borrow();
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

void SqliteDatabase::Read(const std::function<void(Session&)>& body) { Transaction(m_pool, "BEGIN", body); }

void SqliteDatabase::CommitGroup(const std::vector<Write*>& group) {
  Transaction(m_pool, "BEGIN IMMEDIATE", [&](Connection& connection) {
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
