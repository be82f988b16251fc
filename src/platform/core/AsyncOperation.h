#pragma once

#include "platform/core/Awaitables.h"
#include "platform/core/Life.h"

namespace Platform {

// A wait object. A task that awaits it goes on at once when keepWaiting() is already false;
// otherwise keepWaiting() is polled once per frame (frame-tasks phase) and the task resumes on the
// first frame it reads false. An operation freed while awaited ends the waiting task quietly.
// Main thread only; workers report through MainThread::Post.
class AsyncOperation {
 public:
  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  virtual bool keepWaiting() const { return !m_isDone; }
  // From 0 to 1; subclasses that know better report partial progress.
  virtual float progress() const { return m_isDone ? 1.0f : 0.0f; }
  bool isDone() const noexcept { return m_isDone; }

  // Starts (again): clears the done flag.
  void Start() noexcept { m_isDone = false; }
  void MarkAsCompleted() noexcept { m_isDone = true; }

  const std::shared_ptr<LifeState>& Life() const { return m_life.State(); }

  class Awaiter {
   public:
    explicit Awaiter(const AsyncOperation& operation) noexcept : m_operation(operation) {}
    bool await_ready() const { return !m_operation.keepWaiting(); }
    void await_suspend(Task::Handle self) const {
      detail::TaskWait wait(detail::WaitKind::Operation);
      wait.operation = &m_operation;
      wait.operationLife = m_operation.Life();
      detail::Suspend(self, std::move(wait));
    }
    void await_resume() const noexcept {}

   private:
    const AsyncOperation& m_operation;
  };

  Awaiter operator co_await() const noexcept { return Awaiter(*this); }

 private:
  bool m_isDone = false;
  LifeToken m_life;
};

}  // namespace Platform
