/*
 * Runs a small HTTP listener on a loopback port. The constructor binds, listens and starts one
 * thread, which takes connections one at a time, records the head of each request and sends back
 * whatever the responder returns. The responder runs on that thread, and the recorded requests are
 * shared with the test under a mutex.
 */
#include "CannedServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Quillmark::Testing {

CannedServer::CannedServer(Responder responder) : m_responder(std::move(responder)) {
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 64) != 0)
    throw std::runtime_error("the canned server cannot listen");
  // Port 0 was bound, so the system chose a free one and it has to be asked for. The thread starts
  // last, when the listener and port are set.
  socklen_t length = sizeof address;
  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { Serve(); });
}

CannedServer::~CannedServer() {
  // The thread must have ended before the socket it polls is closed.
  m_stopping = true;
  m_thread.join();
  close(m_listener);
}

std::vector<CannedServer::Request> CannedServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

std::string CannedServer::Json(const std::string& body, const std::string& statusLine) {
  return statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

void CannedServer::Serve() {
  while (!m_stopping) {
    pollfd wait{m_listener, POLLIN, 0};
    // The 20 ms limit lets the loop look at the stop flag while no client connects.
    if (poll(&wait, 1, 20) <= 0) continue;
    const int connection = accept(m_listener, nullptr, nullptr);
    if (connection < 0) continue;
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    while (true) {
      pollfd in{connection, POLLIN, 0};
      if (poll(&in, 1, 5000) <= 0) break;
      const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      data.append(buffer, static_cast<size_t>(got));
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        const size_t at = data.find("Content-Length: ");
        // A head that ends at offset 100 with a Content-Length of 12 needs 100 + 4 + 12 = 116
        // bytes.
        wanted = headEnd + 4 + (at != std::string::npos && at < headEnd ? std::stoul(data.substr(at + 16)) : 0);
      }
      if (headEnd != std::string::npos && data.size() >= wanted) break;
    }
    Request request{data.substr(0, headEnd)};
    {
      std::lock_guard lock(m_mutex);
      m_requests.push_back(request);
    }
    const std::string reply = m_responder(request);
    // Without MSG_NOSIGNAL, a client that has already hung up would raise SIGPIPE and end the test
    // process.
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
  }
}

}  // namespace Quillmark::Testing
