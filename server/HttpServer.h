#pragma once
// The HTTP front: accepts connections on the configured address, reads requests with size limits,
// hands them to the Api on a worker pool (database work and password hashing never block the
// network threads), and holds long-polls without a thread each. Graceful stop answers held polls.
// The only translation unit that includes Beast.
#include <memory>

#include "AccessLog.h"
#include "Api.h"
#include "Config.h"
#include "Hub.h"

namespace Quillmark::Server {

class HttpServer {
 public:
  // The references must outlive the server.
  HttpServer(const Config& config, const Api& api, Hub& hub, AccessLog& log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; returns the bound port (useful with port 0). Throws with the reason.
  unsigned short Listen();
  // Serves until Stop() (or SIGTERM/SIGINT when `signals` is set); blocks the calling thread.
  void Run(bool signals);
  // Thread-safe; returns at once. Held polls are answered, then connections close.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace Quillmark::Server
