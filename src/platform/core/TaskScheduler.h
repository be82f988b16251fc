#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Awaitables.h"
#include "platform/core/BlockCache.h"
#include "platform/core/Task.h"
#include "platform/core/TaskHandle.h"

namespace Platform {

class Component;

namespace detail {

// A started task: its outermost coroutine, its owner and what it waits for.
struct TaskRun {
  Task root;
  Component* owner = nullptr;  // not owned; null for application tasks
  std::shared_ptr<TaskStatus> status;
  std::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
  TaskWait wait;
  int64_t readyFrame = 0;  // first frame in which the wait may end
  int64_t deadline = 0;    // Seconds: Time::ticks() to reach
  bool running = false;
  bool stopRequested = false;

  static void* operator new(std::size_t size) { return AllocateCachedBlock(size); }
  static void operator delete(void* run, std::size_t size) noexcept { FreeCachedBlock(run, size); }
};

}  // namespace detail

// Keeps every started task of the Application and resumes them in their frame phases.
class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task to its first suspension; see Component::StartTask.
  TaskHandle Start(Task task, Component* owner);
  // The task will never be resumed; its frame is freed now, or right after it suspends when it is
  // the one running.
  void Stop(detail::TaskRun& run);
  void StopOwnedBy(const Component& owner);
  void StopAll();

  // Frame phases: waits on frames, times, predicates, operations and other tasks; then end of frame.
  void ResumeFrameTasks();
  void ResumeEndOfFrameTasks();

  // True while some task runs: what it runs on must not be freed under it.
  bool isResuming() const noexcept { return m_resuming > 0; }
  // Tasks started and not yet ended.
  size_t runningCount() const noexcept { return m_runs.size() - m_ended; }

  // Called by the awaitables (through detail::Suspend).
  void Suspend(detail::TaskRun& run, std::coroutine_handle<> resumePoint, detail::TaskWait wait);

 private:
  enum class Phase { Frame, EndOfFrame };
  bool IsReady(detail::TaskRun& run, Phase phase) const;
  void Resume(detail::TaskRun& run);
  void End(detail::TaskRun& run, TaskState state);
  void ResumePhase(Phase phase);
  void Compact();

  std::vector<std::unique_ptr<detail::TaskRun>> m_runs;
  size_t m_ended = 0;  // runs in m_runs that ended and wait for Compact
  bool m_inEndOfFrame = false;
  int m_resuming = 0;  // nesting of passes and Resume calls; Compact waits for 0
};

}  // namespace Platform
