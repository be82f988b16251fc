#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Life.h"
#include "platform/core/Task.h"

namespace Platform {

class AsyncOperation;
struct TaskStatus;

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, Until, Operation, OtherTask };

// What a suspended task waits for. Filled by the awaitables below, read by the scheduler.
struct TaskWait {
  explicit TaskWait(WaitKind waitKind = WaitKind::None) : kind(waitKind) {}

  WaitKind kind;
  double seconds = 0;                         // Seconds
  std::function<bool()> predicate;            // Until
  const AsyncOperation* operation = nullptr;  // Operation
  std::weak_ptr<const LifeState> operationLife;
  std::shared_ptr<const TaskStatus> other;  // OtherTask
};

// Parks the task that `self` runs in until the wait is over; the scheduler then resumes `self`.
// Throws std::logic_error when `self` does not run inside a started task.
void Suspend(Task::Handle self, TaskWait wait);

// Awaiting a started task through its handle.
class TaskAwaiter {
 public:
  explicit TaskAwaiter(std::shared_ptr<const TaskStatus> status) noexcept : m_status(std::move(status)) {}
  bool await_ready() const noexcept;
  void await_suspend(Task::Handle self) const;
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<const TaskStatus> m_status;
};

}  // namespace detail

// Resumes in the frame-tasks phase of the next frame (after Update).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle self) const { detail::Suspend(self, detail::TaskWait(detail::WaitKind::NextFrame)); }
  void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after LateUpdate, before deferred destruction and render);
// awaited during the end-of-frame phase, at the end of the next frame.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle self) const { detail::Suspend(self, detail::TaskWait(detail::WaitKind::EndOfFrame)); }
  void await_resume() const noexcept {}
};

// Resumes in the first frame whose Time::time is at least `seconds` after the moment of awaiting;
// never in the frame it was awaited in, even for zero or negative durations.
class WaitSeconds {
 public:
  explicit WaitSeconds(double seconds) noexcept : m_seconds(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle self) const {
    detail::TaskWait wait(detail::WaitKind::Seconds);
    wait.seconds = m_seconds;
    detail::Suspend(self, std::move(wait));
  }
  void await_resume() const noexcept {}

 private:
  double m_seconds;
};

// Name it before awaiting it (`WaitUntil ready(pred); co_await ready;`): g++ 12 destroys an awaitable
// built inside the co_await expression twice, and this one owns a std::function.
// Goes on at once when the predicate already holds; otherwise polls it once per frame (frame-tasks
// phase, from the next frame on) and resumes on the first frame it holds.
class WaitUntil {
 public:
  explicit WaitUntil(std::function<bool()> predicate) : m_predicate(std::move(predicate)) {}
  bool await_ready() const { return m_predicate(); }
  void await_suspend(Task::Handle self) {
    detail::TaskWait wait(detail::WaitKind::Until);
    wait.predicate = std::move(m_predicate);
    detail::Suspend(self, std::move(wait));
  }
  void await_resume() const noexcept {}

 private:
  std::function<bool()> m_predicate;
};

}  // namespace Platform
