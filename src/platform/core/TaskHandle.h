#pragma once

#include <memory>

#include "platform/core/Awaitables.h"

namespace Platform {

enum class TaskState {
  Running,   // started and waiting or running
  Finished,  // ran to its end
  Failed,    // ended with an exception (logged)
  Stopped,   // stopped by its owner, its object's deactivation or destruction, or Stop()
};

// What a TaskHandle observes; outlives the task itself.
struct TaskStatus {
  TaskState state = TaskState::Running;
  detail::TaskRun* run = nullptr;  // null once the scheduler has dropped the task
};

// A non-owning view of a started task (the owning component keeps the task). Cheap to copy; safe
// to keep after the task has ended. Awaiting it resumes the awaiting task once this one is no
// longer running (polled once per frame).
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskStatus> status) : m_status(std::move(status)) {}

  // False for a default handle and for a task that could not be started.
  bool IsValid() const noexcept { return m_status != nullptr; }
  TaskState State() const noexcept { return m_status ? m_status->state : TaskState::Stopped; }
  bool IsRunning() const noexcept { return State() == TaskState::Running; }

  // Stops the task; it is never resumed again. No effect when it has already ended.
  void Stop() const;

  detail::TaskAwaiter operator co_await() const noexcept { return detail::TaskAwaiter(m_status); }

 private:
  std::shared_ptr<TaskStatus> m_status;
};

}  // namespace Platform
