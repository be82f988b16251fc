#include "PostgresPublisher.h"

#include <libpq-fe.h>
#include <sys/select.h>

#include <chrono>
#include <iostream>

#include "Crypto.h"

namespace Quillmark::Server {

namespace {

constexpr const char* kChannel = "quillmark";

PGconn* Connect(const std::string& url) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    PQfinish(c);
    return nullptr;
  }
  return c;
}

}  // namespace

PostgresPublisher::PostgresPublisher(std::string url, Hub& hub)
    : m_url(std::move(url)), m_hub(hub), m_instance(RandomHex(8)) {
  m_listener = std::thread([this] { Listen(); });
}

PostgresPublisher::~PostgresPublisher() {
  m_stop = true;
  m_listener.join();
  PQfinish(m_send);
}

void PostgresPublisher::Publish(const std::vector<std::string>& topics) {
  for (const auto& t : topics) m_hub.Publish(t);
  std::lock_guard lock(m_sendMutex);
  for (const auto& t : topics) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!m_send || PQstatus(m_send) != CONNECTION_OK) {
        PQfinish(m_send);
        m_send = Connect(m_url);
        if (!m_send) break;
      }
      const std::string payload = m_instance + "|" + t;
      const char* values[] = {kChannel, payload.c_str()};
      PGresult* res = PQexecParams(m_send, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
      const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
      PQclear(res);
      if (ok) break;
    }
  }
}

void PostgresPublisher::Listen() {
  PGconn* conn = nullptr;
  bool wasConnected = false;
  while (!m_stop) {
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
      PQfinish(conn);
      conn = Connect(m_url);
      if (conn) {
        PGresult* res = PQexec(conn, "LISTEN quillmark");
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        if (!ok) {
          PQfinish(conn);
          conn = nullptr;
        }
      }
      if (!conn) {
        if (wasConnected) std::cerr << "quillmark-server: lost the PostgreSQL notification channel, retrying\n";
        wasConnected = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        continue;
      }
      // Commits made while nobody listened: every held poll reads the database again.
      m_hub.PublishAll();
      wasConnected = true;
    }
    const int fd = PQsocket(conn);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval wait{0, 200000};
    if (select(fd + 1, &set, nullptr, nullptr, &wait) < 0) continue;
    if (!PQconsumeInput(conn)) {
      PQfinish(conn);
      conn = nullptr;
      continue;
    }
    while (PGnotify* n = PQnotifies(conn)) {
      std::string payload = n->extra ? n->extra : "";
      PQfreemem(n);
      auto bar = payload.find('|');
      if (bar == std::string::npos || payload.compare(0, bar, m_instance) == 0) continue;
      m_hub.Publish(payload.substr(bar + 1));
    }
  }
  PQfinish(conn);
}

}  // namespace Quillmark::Server
