/*
 * Tells the local hub of changed topics at once and the other server instances through PostgreSQL
 * notifications. Publish adds topics to a mutex-guarded set, which a sender thread empties into
 * payloads; a listener thread, on a connection of its own, hands arriving topics to the hub.
 * Payloads start with the instance's random id, by which the listener drops its own.
 */
#include "PostgresPublisher.h"

#include <libpq-fe.h>
#include <sys/select.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <vector>

#include "Crypto.h"
#include "PostgresDatabase.h"

namespace Quillmark::Server {

namespace {

// Listen spells this name out again in its LISTEN statement; the two must agree.
constexpr const char* kChannel = "quillmark";
// A NOTIFY payload holds less than 8000 bytes: longer topic lists are sent in several.
constexpr size_t kPayloadBytes = 7000;

PGconn* Connect(const std::string& url) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    PQfinish(c);
    return nullptr;
  }
  QuietNotices(c);
  return c;
}

}  // namespace

PostgresPublisher::PostgresPublisher(std::string url, Hub& hub)
    : m_url(std::move(url)), m_hub(hub), m_instance(RandomHex(8)) {
  m_sender = std::thread([this] { Send(); });
  m_listener = std::thread([this] { Listen(); });
}

// The sender is joined first and works through the topics still queued; the listener sees m_stop
// only after its current wait or retry pause.
PostgresPublisher::~PostgresPublisher() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_queued.notify_one();
  m_sender.join();
  m_stop = true;
  m_listener.join();
}

void PostgresPublisher::Publish(const std::vector<std::string>& topics) {
  if (topics.empty()) return;
  for (const auto& t : topics) m_hub.Publish(t);
  {
    std::lock_guard lock(m_mutex);
    // Being a set, it merges repeats: a topic published three times before the sender wakes goes
    // out once.
    m_topics.insert(topics.begin(), topics.end());
  }
  m_queued.notify_one();
}

void PostgresPublisher::Send() {
  PGconn* conn = nullptr;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_queued.wait(lock, [this] { return m_stopping || !m_topics.empty(); });
    if (m_topics.empty()) break;  // stopping, and everything was sent
    std::set<std::string> topics;
    // Taking the whole set lets the lock go during network calls, so Publish does not wait for the
    // database.
    topics.swap(m_topics);
    lock.unlock();
    // "instance|topic topic ...": topics hold no spaces.
    std::vector<std::string> payloads;
    for (const auto& t : topics) {
      // The 1 is the joining space: 6990 bytes and a 10-byte topic would make 7001, so a new
      // payload starts.
      if (payloads.empty() || payloads.back().size() + 1 + t.size() > kPayloadBytes)
        payloads.push_back(m_instance + "|" + t);
      else
        payloads.back() += " " + t;
    }
    for (const auto& payload : payloads) {
      // A dead connection may show only when a statement fails; the second attempt then
      // reconnects. If connecting fails, this payload is given up.
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
          PQfinish(conn);
          conn = Connect(m_url);
          if (!conn) break;
          // A notification is not data: one lost in a crash is made up for by the listeners, which
          // re-read everything when they reconnect. Its commit therefore does not wait for the disk.
          PQclear(PQexec(conn, "SET synchronous_commit = off"));
        }
        const char* values[] = {kChannel, payload.c_str()};
        PGresult* res = PQexecParams(conn, "SELECT pg_notify($1, $2)", 2, nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
        PQclear(res);
        if (ok) break;
      }
    }
    lock.lock();
  }
  lock.unlock();
  PQfinish(conn);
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
        // Logged once per outage, since the flag stays false until a connection succeeds.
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
    // 200 ms at most, so that m_stop is noticed on a quiet channel.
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
      // Publish already gave this instance's topics to the hub.
      if (bar == std::string::npos || payload.compare(0, bar, m_instance) == 0) continue;
      std::istringstream topics(payload.substr(bar + 1));
      for (std::string topic; topics >> topic;) m_hub.Publish(topic);
    }
  }
  PQfinish(conn);
}

}  // namespace Quillmark::Server
