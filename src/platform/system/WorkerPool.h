#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// A few threads for the rare jobs that leave the main thread (story files loaded mid-game, save
// files, uploads). A job must not touch game state: it hands its result back with MainThread::Post.
// Jobs run in submission order per thread; the destructor finishes queued jobs and joins.
class WorkerPool {
 public:
  explicit WorkerPool(size_t threads = 2);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Any thread. An exception escaping a job is logged; the worker goes on.
  void Run(std::function<void()> job);
  // Blocks until every job submitted so far has finished and released what it captured (tests, shutdown).
  void WaitIdle();

  // The process-wide pool, made on first use.
  static WorkerPool& Shared();

 private:
  void Work();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::function<void()>> m_jobs;
  size_t m_busy = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace Platform
