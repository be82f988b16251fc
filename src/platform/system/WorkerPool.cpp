/*
 * Runs queued jobs on a fixed set of threads. Run appends a job and wakes one worker; Work takes
 * the oldest and runs it with m_mutex released. That mutex guards the queue, the busy count and
 * the stop flag.
 */
#include "platform/system/WorkerPool.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/Log.h"

namespace Platform {

WorkerPool::WorkerPool(size_t threads) {
  if (threads == 0) throw std::invalid_argument("a worker pool needs at least one thread");
  m_threads.reserve(threads);
  for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    // Set under the lock so that a worker between testing its wait condition and going to sleep
    // cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (auto& thread : m_threads) thread.join();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool;
  return pool;
}

void WorkerPool::Run(std::function<void()> job) {
  if (!job) return;
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(m_mutex);
  // A popped job is no longer queued, so m_busy covers those still running; a job calling this on
  // its own pool would wait forever.
  m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_jobs.empty()) return;  // stopping, and the queue is drained
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      ++m_busy;
    }
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("a worker job failed: ") + e.what());
    } catch (...) {
      Log::Error("a worker job failed with an unknown exception");
    }
    // Before the job counts as done, so that what it holds is gone when WaitIdle returns.
    job = nullptr;
    {
      std::lock_guard lock(m_mutex);
      --m_busy;
      if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    }
  }
}

}  // namespace Platform
