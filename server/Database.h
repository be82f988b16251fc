#pragma once
// The storage interface: transactions of parameterised statements. SQLite and PostgreSQL implement
// it; the statements (written once, with "?" placeholders) live in Store.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Quillmark::Server {

struct Blob {
  std::string bytes;
};

using Value = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;

struct Row {
  std::vector<std::optional<std::string>> cells;
  bool Null(size_t i) const { return !cells.at(i).has_value(); }
  // The cell's text (the bytes of a blob); empty for NULL.
  const std::string& Text(size_t i) const;
  std::int64_t Int(size_t i) const;
};

struct Result {
  std::vector<Row> rows;
  std::int64_t affected = 0;
};

// A unique key was already taken (a user name registered twice at the same moment, ...).
class ConstraintViolation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A conflict that passes (a busy database, a serialization failure, a lost connection) and was
// still there after every retry: the request may be sent again, so it is answered 503, not 500.
class TransientError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// The database takes no writes at the moment: its disk is full or failing, it is read-only, the
// server may not write it, or it cannot be reached. Unlike a wrong statement, this passes.
class StorageUnavailable : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// One connection inside one transaction; valid only during the Transact body that received it.
class Session {
 public:
  virtual ~Session() = default;
  virtual Result Exec(std::string_view sql, const std::vector<Value>& params = {}) = 0;
};

enum class Access {
  Read,
  Write,
  // A write guarded by the rows it updates: whatever another transaction could change under it is
  // a row it also updates (a compare-and-set such as "UPDATE rooms ... WHERE counter = ?"), or does
  // not matter to its outcome. PostgreSQL runs it at REPEATABLE READ, where another transaction's
  // update of one of those rows fails it and it runs again, and it takes no predicate locks, so
  // it never conflicts with writes to other rows that merely share its pages. SQLite runs it as
  // any write.
  RowGuarded,
  Schema,  // schema steps: a write whose statements each see the newest commits (after LockSchema)
};

class Database {
 public:
  virtual ~Database() = default;
  // "sqlite" or "postgresql": the schema text differs in a few type names only.
  virtual std::string_view Dialect() const = 0;
  // Runs `body` in one transaction: committed when it returns, rolled back when it throws. A
  // transient conflict (busy database, serialization failure, lost connection) reruns the body, so
  // it must have no effects outside the session. Throws TransientError when the conflict outlasts the
  // retries. A body never calls Transact itself (it may run on
  // another caller's thread, inside a transaction shared with other writes). Returns once the
  // commit is durable. Thread-safe.
  virtual void Transact(Access access, const std::function<void(Session&)>& body) = 0;
  // One statement that only reads: what a read transaction of that statement alone gives, which
  // PostgreSQL runs without a transaction around it (one exchange with the database, not three).
  // Retried and thrown like Transact.
  virtual Result Query(std::string_view sql, const std::vector<Value>& params = {});
  // Serialises schema changes between server instances starting at the same time.
  virtual void LockSchema(Session& session) = 0;
};

// What opening does when the database does not exist yet: only the commands that set a server up
// (serve, migrate) create one; the others refuse, so that a mistyped path is not a new database.
enum class Missing { Create, Refuse };

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); throws DatabaseError with the reason.
// A PostgreSQL database is never created: that is the database administrator's step.
std::unique_ptr<Database> OpenDatabase(const std::string& url, size_t connections, Missing missing = Missing::Create);

}  // namespace Quillmark::Server
