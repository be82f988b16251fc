/*
 * Keeps one process-wide queue of callables behind a mutex: any thread appends, and the main
 * thread takes the whole batch and runs it in order.
 */
#include "platform/core/MainThread.h"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "platform/Log.h"

namespace Platform {

namespace {

std::mutex& QueueMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<std::function<void()>>& Queue() {
  static std::deque<std::function<void()>> queue;
  return queue;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
  // An empty function is dropped here, since calling it in Drain would throw
  // std::bad_function_call.
  if (!work) return;
  std::lock_guard lock(QueueMutex());
  Queue().push_back(std::move(work));
}

size_t MainThread::Drain() {
  std::deque<std::function<void()>> batch;
  {
    // The lock covers only the swap, so work that calls Post does not deadlock and lands in the
    // next batch.
    std::lock_guard lock(QueueMutex());
    batch.swap(Queue());
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("work posted to the main thread failed: ") + e.what());
    }
  }
  return batch.size();
}

void MainThread::Clear() {
  std::lock_guard lock(QueueMutex());
  Queue().clear();
}

size_t MainThread::PendingCount() {
  std::lock_guard lock(QueueMutex());
  return Queue().size();
}

}  // namespace Platform
