#pragma once
// Replies our game server never gives (it is tested for not giving them), written byte for byte by
// a loopback listener, to check how the client copes with a broken or hostile server.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quillmark::Testing {

class CannedServer {
 public:
  // The request line and headers of one request (the body is read and dropped).
  struct Request {
    std::string head;
    bool Has(const std::string& text) const { return head.find(text) != std::string::npos; }
  };
  // The whole reply, status line included; the connection is closed after it.
  using Responder = std::function<std::string(const Request&)>;

  explicit CannedServer(Responder responder);
  ~CannedServer();
  CannedServer(const CannedServer&) = delete;
  CannedServer& operator=(const CannedServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
  std::vector<Request> requests() const;

  // "HTTP/1.1 200 OK" and a JSON body.
  static std::string Json(const std::string& body, const std::string& statusLine = "HTTP/1.1 200 OK");

 private:
  void Serve();

  Responder m_responder;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::vector<Request> m_requests;
  std::thread m_thread;
};

}  // namespace Quillmark::Testing
