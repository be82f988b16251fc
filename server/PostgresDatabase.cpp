#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>

namespace Quillmark::Server {

namespace {

constexpr Oid kByteaOid = 17;
// Serialization failures and lost connections are retried this many times in all.
constexpr int kAttempts = 30;
// Statements with parameters are prepared once per connection (the server's are a fixed set);
// beyond this many on one connection the rest are parsed each time.
constexpr size_t kPreparedStatements = 256;

// Results are requested as text, so binary columns arrive escaped. The explicit length keeps zero
// bytes inside the data.
std::string DecodeBytea(const char* text) {
  size_t length = 0;
  unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
  if (!raw) throw DatabaseError("postgresql: cannot decode a binary column");
  std::string out(reinterpret_cast<char*>(raw), length);
  PQfreemem(raw);
  return out;
}

// Ends the connection's transaction unless it has ended already: a COMMIT that failed (a
// serialization failure found at commit) ends it, and a ROLLBACK then only draws a warning.
void Rollback(PGconn* conn) {
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) PQclear(PQexec(conn, "ROLLBACK"));
}

void OnNotice(void*, const PGresult* res) {
  const char* severity = PQresultErrorField(res, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
  if (!severity || std::strcmp(severity, "WARNING") != 0) return;
  if (state && std::strcmp(state, "25P01") == 0) return;  // no transaction in progress
  std::cerr << "quillmark-server: postgresql: " << PQresultErrorMessage(res);
}

}  // namespace

void QuietNotices(PGconn* conn) { PQsetNoticeReceiver(conn, OnNotice, nullptr); }

// The numbers follow the order of the parameters: "VALUES (?, ?)" becomes "VALUES ($1, $2)", where
// $1 takes params[0].
std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  int n = 0;
  for (char c : sql) {
    if (c == '?') {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

struct PostgresDatabase::Connection final : Session {
  PGconn* conn = nullptr;
  // Prepared statements of this connection: the statement's text to its name.
  std::unordered_map<std::string, std::string> prepared;
  // The BEGIN of the transaction under way while it is not sent yet: it goes out together with
  // the transaction's first statement, one exchange with the database instead of two.
  const char* pendingBegin = nullptr;

  explicit Connection(const std::string& url) { Connect(url); }
  ~Connection() override { PQfinish(conn); }

  void Connect(const std::string& url) {
    PQfinish(conn);
    prepared.clear();
    conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string message = PQerrorMessage(conn);
      throw TransientError("postgresql: cannot connect: " + message);
    }
    QuietNotices(conn);
    // Every statement of a write looks rows up by key. A serializable sequential scan locks the
    // whole table (a small table, such as the rooms of a new server, is scanned rather than
    // searched by default), so that every other room's move conflicts with it: search the indexes.
    Plain("SET enable_seqscan = off");
  }

  void Plain(const char* sql) { Exec(sql, {}); }

  Result Exec(std::string_view sql, const std::vector<Value>& params) override {
    const std::string text = NumberPlaceholders(sql);
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (std::holds_alternative<std::nullptr_t>(v)) {
        values[i] = nullptr;
        continue;
      }
      if (auto n = std::get_if<std::int64_t>(&v))
        storage[i] = std::to_string(*n);
      else if (auto s = std::get_if<std::string>(&v))
        storage[i] = *s;
      else {
        storage[i] = std::get<Blob>(v).bytes;
        formats[i] = 1;  // binary: the bytes as they are
      }
      values[i] = storage[i].data();
      lengths[i] = static_cast<int>(storage[i].size());
    }
    PGresult* res = nullptr;
    const std::string* name = Prepared(text, static_cast<int>(params.size()), res);
    if (const char* begin = std::exchange(pendingBegin, nullptr)) {
      if (!res) return BeginWith(begin, text, name, static_cast<int>(params.size()), values, lengths, formats);
      Plain(begin);  // the statement is refused as it is: the transaction has begun all the same
    }
    if (name)
      res = PQexecPrepared(conn, name->c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                           formats.data(), 0);
    else if (!res)
      res = PQexecParams(conn, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                         formats.data(), 0);
    return Outcome(res);
  }

  // Sends `begin` and the statement in one pipeline and answers the statement's result (or the
  // BEGIN's failure). Anything unexpected drops the connection: the transaction runs again on a
  // new one.
  Result BeginWith(const char* begin, const std::string& text, const std::string* name, int n,
                   const std::vector<const char*>& values, const std::vector<int>& lengths,
                   const std::vector<int>& formats) {
    const bool sent =
        PQenterPipelineMode(conn) == 1 &&
        PQsendQueryParams(conn, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        (name ? PQsendQueryPrepared(conn, name->c_str(), n, values.data(), lengths.data(), formats.data(), 0)
              : PQsendQueryParams(conn, text.c_str(), n, nullptr, values.data(), lengths.data(), formats.data(), 0)) ==
            1 &&
        PQpipelineSync(conn) == 1;
    PGresult* begun = sent ? NextResult() : nullptr;
    PGresult* result = begun ? NextResult() : nullptr;
    PGresult* sync = result ? PQgetResult(conn) : nullptr;
    const bool synced = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(conn) != 1) {
      const std::string message = PQerrorMessage(conn);
      PQclear(begun);
      PQclear(result);
      PQfinish(conn);
      conn = nullptr;
      prepared.clear();
      throw TransientError("postgresql: connection lost: " + message);
    }
    if (PQresultStatus(begun) != PGRES_COMMAND_OK) {
      PQclear(result);
      return Outcome(begun);
    }
    PQclear(begun);
    return Outcome(result);
  }

  // The result of the pipeline's next statement, which ends with a null; null when lost.
  PGresult* NextResult() {
    PGresult* res = PQgetResult(conn);
    if (!res) return nullptr;
    if (PGresult* more = PQgetResult(conn)) {  // a statement of this server has one result
      PQclear(more);
      PQclear(res);
      return nullptr;
    }
    return res;
  }

  // The name of the statement prepared for `text`, preparing it now if need be; nothing for a
  // statement run unprepared, or when preparing failed (`failure` then holds the reason).
  const std::string* Prepared(const std::string& text, int parameters, PGresult*& failure) {
    if (parameters == 0) return nullptr;
    auto it = prepared.find(text);
    if (it != prepared.end()) return &it->second;
    if (prepared.size() >= kPreparedStatements) return nullptr;
    std::string name = "q" + std::to_string(prepared.size());
    PGresult* res = PQprepare(conn, name.c_str(), text.c_str(), parameters, nullptr);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
      failure = res;
      return nullptr;
    }
    PQclear(res);
    return &prepared.emplace(text, std::move(name)).first->second;
  }

  Result Outcome(PGresult* res) {
    ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
      std::string code = state ? state : "";
      std::string message = PQresultErrorMessage(res);
      PQclear(res);
      if (code == "23505") throw ConstraintViolation(message);
      if (code == "40001" || code == "40P01" || PQstatus(conn) != CONNECTION_OK)
        throw TransientError("postgresql: " + message);
      // Out of disk or other resources, failing storage, a read-only database or role.
      if (code.rfind("53", 0) == 0 || code.rfind("58", 0) == 0 || code == "25006" || code == "42501")
        throw StorageUnavailable("postgresql: " + message);
      throw DatabaseError("postgresql: " + message);
    }
    Result result;
    int rows = PQntuples(res), columns = PQnfields(res);
    for (int r = 0; r < rows; ++r) {
      Row row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(res, r, c)) {
          row.cells.emplace_back();
        } else if (PQftype(res, c) == kByteaOid) {
          row.cells.emplace_back(DecodeBytea(PQgetvalue(res, r, c)));
        } else {
          row.cells.emplace_back(std::string(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))));
        }
      }
      result.rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(res);
    result.affected = affected && *affected ? std::stoll(affected) : 0;
    PQclear(res);
    return result;
  }
};

PostgresDatabase::PostgresDatabase(const std::string& url, size_t connections) : m_url(url) {
  for (size_t i = 0; i < std::max<size_t>(connections, 1); ++i) {
    try {
      m_pool.Add(std::make_unique<Connection>(url));
    } catch (const TransientError& e) {
      throw DatabaseError(e.what());
    }
  }
}

// Defined here because destroying the pool needs the complete Connection type, which the header
// only declares.
PostgresDatabase::~PostgresDatabase() = default;

template <class Run>
void PostgresDatabase::Retrying(const Run& run) {
  for (int attempt = 0;; ++attempt) {
    {
      auto lease = m_pool.Borrow();
      try {
        if (PQstatus(lease->conn) != CONNECTION_OK) lease->Connect(m_url);
        run(*lease);
        return;
      } catch (const TransientError& e) {
        Rollback(lease->conn);
        if (attempt >= kAttempts - 1) {
          if (PQstatus(lease->conn) != CONNECTION_OK) throw StorageUnavailable(e.what());
          throw;
        }
      } catch (...) {
        Rollback(lease->conn);
        throw;
      }
    }
    // The connection goes back to the pool while waiting; the random wait keeps transactions that
    // collided from colliding again in step.
    thread_local std::minstd_rand random(std::random_device{}());
    const int ceiling = std::min(100, 2 << std::min(attempt, 6));
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + std::uniform_int_distribution<int>(0, ceiling)(random)));
  }
}

void PostgresDatabase::Transact(Access access, const std::function<void(Session&)>& body) {
  Retrying([&](Connection& connection) {
    // Writes are serializable: a read-then-write step that another transaction invalidated
    // fails with a serialization error and runs again, so every action behaves as if the
    // transactions had run one after the other, on one instance or several. Reads see one
    // snapshot throughout.
    // Schema steps wait on a lock and must then see what the instance before them made: each
    // of their statements reads the newest commits.
    // Writes guarded by the rows they update need no more than one snapshot: a concurrent
    // update of those rows fails them with a serialization error too.
    connection.pendingBegin = access == Access::Write        ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                              : access == Access::Schema     ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                              : access == Access::RowGuarded ? "BEGIN ISOLATION LEVEL REPEATABLE READ"
                                                             : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    try {
      body(connection);
    } catch (...) {
      connection.pendingBegin = nullptr;
      throw;
    }
    // A body that ran no statement began no transaction.
    if (!std::exchange(connection.pendingBegin, nullptr)) connection.Plain("COMMIT");
  });
}

// A statement on its own sees one snapshot throughout, as a read transaction of it alone would.
Result PostgresDatabase::Query(std::string_view sql, const std::vector<Value>& params) {
  Result result;
  Retrying([&](Connection& connection) { result = connection.Exec(sql, params); });
  return result;
}

// The lock belongs to the transaction and ends with its COMMIT or ROLLBACK, so this must be called
// inside Transact. Servers exclude each other only if they use the same number.
void PostgresDatabase::LockSchema(Session& session) { session.Exec("SELECT pg_advisory_xact_lock(7177001)"); }

}  // namespace Quillmark::Server
