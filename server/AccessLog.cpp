/*
 * Turns each finished request into one JSON line for a stream picked at construction; a null
 * stream makes writing a no-op, and only a stream opened here is closed.
 */
#include "AccessLog.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Quillmark::Server {

AccessLog::AccessLog(const std::string& where) {
  if (where.empty()) return;
  if (where == "-") {
    m_file = stderr;
    return;
  }
  m_file = std::fopen(where.c_str(), "a");
  if (!m_file) throw std::runtime_error("cannot open the access log " + where);
  m_owned = true;
}

AccessLog::~AccessLog() {
  if (m_owned) std::fclose(m_file);
}

void AccessLog::Write(const AccessEntry& e) {
  if (!m_file) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Cuts the duration to whole microseconds: 1.23456 becomes 1234, then 1.234.
  nlohmann::json line = {{"time", stamp},      {"remote", e.remote},
                         {"method", e.method}, {"path", "/" + e.path},
                         {"status", e.status}, {"ms", static_cast<long long>(e.milliseconds * 1000) / 1000.0},
                         {"bytes", e.bytes}};
  if (!e.refusal.empty()) line["refusal"] = e.refusal;
  // A path may hold invalid UTF-8, on which dump would throw by default; replacing the bad bytes
  // keeps the entry.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // Formatting needs no lock; only the shared stream does.
  std::lock_guard lock(m_mutex);
  std::fwrite(text.data(), 1, text.size(), m_file);
  std::fflush(m_file);
}

}  // namespace Quillmark::Server
