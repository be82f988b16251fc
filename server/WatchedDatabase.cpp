/*
 * Passes transactions through to the wrapped database and remembers whether writes reach storage,
 * logging only when that state changes.
 */
#include "WatchedDatabase.h"

#include <iostream>

namespace Quillmark::Server {

void WatchedDatabase::Transact(Access access, const std::function<void(Session&)>& body) {
  if (access == Access::Read) return m_inner.Transact(access, body);
  try {
    // Any other exception skips both Failed and Succeeded, so the recorded trouble stays as it
    // was.
    m_inner.Transact(access, body);
  } catch (const StorageUnavailable& e) {
    Failed(e.what());
    throw;
  }
  Succeeded();
}

std::optional<std::string> WatchedDatabase::WriteTrouble() const {
  std::lock_guard lock(m_mutex);
  return m_trouble;
}

void WatchedDatabase::Succeeded() {
  {
    std::lock_guard lock(m_mutex);
    // Only the call that clears the trouble gets past this line, so one recovery is logged once,
    // outside the lock.
    if (!m_trouble) return;
    m_trouble.reset();
  }
  std::cerr << "quillmark-server: writes to the database succeed again; status is ok\n";
}

void WatchedDatabase::Failed(const std::string& why) {
  {
    std::lock_guard lock(m_mutex);
    if (m_trouble) return;
    m_trouble = why;
  }
  std::cerr << "quillmark-server: writes to the database fail (" << why
            << "); status answers \"degraded\" until one succeeds\n";
}

}  // namespace Quillmark::Server
