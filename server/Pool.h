/*
 * Keeps idle connections in a list guarded by a mutex and lends each through a Lease, whose
 * destructor gives it back and wakes one waiting borrower. The pool must outlive its leases, since
 * each holds a reference to it.
 */
#pragma once
// A fixed set of connections lent out one at a time; a borrower waits while all are lent.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillmark::Server {

template <class Connection>
class Pool {
 public:
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : m_pool(pool), m_connection(std::move(c)) {}
    ~Lease() { m_pool.Return(std::move(m_connection)); }
    // A copy would return the same connection twice. Borrow can still return a Lease by value
    // because it is built directly in the caller's variable.
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() const { return *m_connection; }
    Connection* operator->() const { return m_connection.get(); }

   private:
    Pool& m_pool;
    std::unique_ptr<Connection> m_connection;
  };

  void Add(std::unique_ptr<Connection> c) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(c));
    m_ready.notify_one();
  }

  Lease Borrow() {
    std::unique_lock lock(m_mutex);
    // With no connection ever added this waits without end, so the owner fills the pool first.
    m_ready.wait(lock, [&] { return !m_idle.empty(); });
    auto c = std::move(m_idle.back());
    m_idle.pop_back();
    return Lease(*this, std::move(c));
  }

 private:
  void Return(std::unique_ptr<Connection> c) { Add(std::move(c)); }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<std::unique_ptr<Connection>> m_idle;
};

}  // namespace Quillmark::Server
