/*
 * Picks the storage backend from the address's scheme and reads result cells as text or integers.
 */
#include "Database.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

namespace Quillmark::Server {

const std::string& Row::Text(size_t i) const {
  static const std::string empty;
  const auto& cell = cells.at(i);
  return cell ? *cell : empty;
}

std::int64_t Row::Int(size_t i) const {
  const auto& cell = cells.at(i);
  // NULL and empty text give 0; text without a leading number makes stoll throw.
  if (!cell || cell->empty()) return 0;
  return std::stoll(*cell);
}

Result Database::Query(std::string_view sql, const std::vector<Value>& params) {
  Result result;
  // A rerun body assigns result afresh, so no failed attempt's rows remain.
  Transact(Access::Read, [&](Session& s) { result = s.Exec(sql, params); });
  return result;
}

std::unique_ptr<Database> OpenDatabase(const std::string& url, size_t connections, Missing missing) {
  if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteDatabase>(url.substr(7), connections, missing);
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresDatabase>(url, connections);
  throw DatabaseError("unknown database address (use sqlite:PATH or postgresql://...): " +
                      url.substr(0, url.find(':')));
}

}  // namespace Quillmark::Server
