#pragma once
// PostgreSQL storage through libpq: a pool of connections, statements with "?" placeholders turned
// into "$n", write transactions SERIALIZABLE with a bounded retry (several server instances can
// share one database and every multi-step action stays atomic), reads on one snapshot.
#include <string>

#include "Database.h"
#include "Pool.h"

struct pg_conn;

namespace Quillmark::Server {

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(const std::string& url, size_t connections);
  ~PostgresDatabase() override;
  std::string_view Dialect() const override { return "postgresql"; }
  void Transact(Access access, const std::function<void(Session&)>& body) override;
  void LockSchema(Session& session) override;
  Result Query(std::string_view sql, const std::vector<Value>& params = {}) override;

  struct Connection;

 private:
  // Runs `run` on a borrowed connection, again after a transient error (up to the attempts).
  template <class Run>
  void Retrying(const Run& run);

  std::string m_url;
  Pool<Connection> m_pool;
};

// PostgreSQL's notices (a table that already exists and is skipped, at every start) and its warning
// about a transaction that had ended already are left out of the server's log; other warnings are
// logged.
void QuietNotices(pg_conn* conn);

// "?" placeholders as "$1", "$2", ... (the statements of this server hold no "?" inside literals).
std::string NumberPlaceholders(std::string_view sql);

}  // namespace Quillmark::Server
