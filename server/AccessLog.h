#pragma once
// One JSON line per answered request: time, address, method, path, status, duration, size, and for
// the server's own refusals (answered with status 200, which the client reads) their fixed text. The
// query string and every header and body are left out, so no token, password or secret is ever
// written.
#include <cstdio>
#include <mutex>
#include <string>

namespace Quillmark::Server {

struct AccessEntry {
  std::string remote;
  std::string method;
  std::string path;
  int status;
  double milliseconds;
  size_t bytes;
  std::string refusal = {};  // the error text of a status-200 refusal, e.g. "Too many attempts"
};

class AccessLog {
 public:
  // "-" writes to standard error, "" writes nothing, anything else is a file appended to.
  explicit AccessLog(const std::string& where);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;
  void Write(const AccessEntry& entry);

 private:
  std::mutex m_mutex;
  std::FILE* m_file = nullptr;
  bool m_owned = false;
};

}  // namespace Quillmark::Server
