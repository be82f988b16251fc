#pragma once
// A database whose writes are watched: while they fail for want of storage (a full disk, a database
// turned read-only) the server says so in its log, once, and `status` answers "degraded" instead
// of a cheerful "ok" that reads alone would give. Thread-safe.
#include <mutex>
#include <optional>
#include <string>

#include "Database.h"

namespace Quillmark::Server {

class WatchedDatabase final : public Database {
 public:
  // `inner` must outlive this.
  explicit WatchedDatabase(Database& inner) : m_inner(inner) {}
  std::string_view Dialect() const override { return m_inner.Dialect(); }
  void Transact(Access access, const std::function<void(Session&)>& body) override;
  void LockSchema(Session& session) override { m_inner.LockSchema(session); }
  Result Query(std::string_view sql, const std::vector<Value>& params = {}) override {
    return m_inner.Query(sql, params);
  }

  // Why the last write failed, while no write has succeeded since; nothing when writes succeed.
  std::optional<std::string> WriteTrouble() const;

 private:
  void Succeeded();
  void Failed(const std::string& why);

  Database& m_inner;
  mutable std::mutex m_mutex;
  std::optional<std::string> m_trouble;
};

}  // namespace Quillmark::Server
