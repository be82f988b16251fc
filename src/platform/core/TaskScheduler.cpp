/*
 * Steps coroutine tasks from the frame loop. Start wraps a Task in a run and resumes it at once;
 * an awaiter then reaches Suspend, which records the condition and the earliest frame, and the two
 * passes per frame resume the runs whose condition holds. End cuts a finished run off from its
 * status and owner but leaves it in m_runs. Compact erases it later, so indices and references
 * stay valid while tasks are being resumed.
 */
#include "platform/core/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Platform {

namespace detail {

// The run pointer is set by Start on the outer coroutine and handed to awaited tasks by their
// awaiter; it is null when neither happened.
void Suspend(Task::Handle self, TaskWait wait) {
  TaskRun* run = self.promise().run;
  if (!run) throw std::logic_error("a frame task awaited outside a started task; start it with StartTask");
  Application::Current().Tasks().Suspend(*run, self, std::move(wait));
}

bool TaskAwaiter::await_ready() const noexcept { return !m_status || m_status->state != TaskState::Running; }

void TaskAwaiter::await_suspend(Task::Handle self) const {
  TaskWait wait(WaitKind::OtherTask);
  // Holds the shared status rather than the run, so the wait can still be checked after the other
  // task has been dropped.
  wait.other = m_status;
  Suspend(self, std::move(wait));
}

}  // namespace detail

void TaskHandle::Stop() const {
  if (!m_status || !m_status->run) return;
  if (Application* app = Application::TryCurrent()) app->Tasks().Stop(*m_status->run);
}

namespace {

std::string OwnerName(const detail::TaskRun& run) { return run.owner ? run.owner->name() : std::string(); }

// Rethrowing is how the message is read from an exception_ptr. The pointer must not be null.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskHandle TaskScheduler::Start(Task task, Component* owner) {
  if (task.IsEmpty()) return {};
  if (owner && (!owner->m_gameObject || owner->IsDestroying() || !owner->gameObject().activeInHierarchy())) {
    Log::Error("a task cannot start on an inactive, detached or destroyed object", owner->name());
    return {};
  }
  auto run = std::make_unique<detail::TaskRun>();
  run->root = std::move(task);
  run->root.m_handle.promise().run = run.get();
  run->resumePoint = run->root.m_handle;
  run->owner = owner;
  run->status = std::allocate_shared<TaskStatus>(detail::CachedBlockAllocator<TaskStatus>());
  run->status->run = run.get();
  if (owner) ++owner->m_taskCount;
  detail::TaskRun& started = *run;
  TaskHandle handle(started.status);
  m_runs.push_back(std::move(run));
  // The run is already in the list, since the task may start others before its first suspension.
  // Growing m_runs moves only the owning pointers, so the reference stays valid.
  Resume(started);
  return handle;
}

void TaskScheduler::Suspend(detail::TaskRun& run, std::coroutine_handle<> resumePoint, detail::TaskWait wait) {
  const int64_t frame = Time::frameCount();
  run.resumePoint = resumePoint;
  // In frame 10, a wait for the end of frame is ready in frame 10, or in 11 when made during the
  // end-of-frame pass. Other waits are ready in 11 at the earliest, even for zero seconds.
  run.readyFrame = wait.kind == detail::WaitKind::EndOfFrame && !m_inEndOfFrame ? frame : frame + 1;
  if (wait.kind == detail::WaitKind::Seconds) run.deadline = Time::ticks() + Time::ToTicks(wait.seconds);
  run.wait = std::move(wait);
}

void TaskScheduler::Resume(detail::TaskRun& run) {
  // Cleared so that a wait still None after the resume shows that the coroutine suspended without
  // going through Suspend.
  run.wait = detail::TaskWait();
  run.running = true;
  ++m_resuming;
  run.resumePoint.resume();
  --m_resuming;
  run.running = false;
  if (run.root.IsDone()) {
    const auto& error = run.root.m_handle.promise().error;
    if (error) {
      Log::Error("a frame task failed: " + ErrorText(error), OwnerName(run));
      End(run, TaskState::Failed);
    } else {
      End(run, TaskState::Finished);
    }
  } else if (run.stopRequested) {
    End(run, TaskState::Stopped);
  } else if (run.wait.kind == detail::WaitKind::None) {
    Log::Error("a frame task suspended on something that is not a frame-task wait; it is stopped", OwnerName(run));
    End(run, TaskState::Stopped);
  }
}

// Does nothing on a second call, as a null status->run marks an ended run. Links to the status and
// owner are cut before the frames are destroyed, so code called from there sees the task as ended.
void TaskScheduler::End(detail::TaskRun& run, TaskState state) {
  if (!run.status->run) return;
  run.status->state = state;
  run.status->run = nullptr;
  if (run.owner) --run.owner->m_taskCount;
  run.owner = nullptr;
  run.wait = detail::TaskWait();
  ++m_ended;
  // Frees the coroutine frames last: their locals' destructors may call back into the scheduler.
  Task frames = std::move(run.root);
}

void TaskScheduler::Stop(detail::TaskRun& run) {
  if (!run.status->run) return;
  // A coroutine must not be destroyed while it executes. The request is kept and Resume ends the
  // run at its next suspension, but handles already report Stopped.
  if (run.running) {
    run.stopRequested = true;
    run.status->state = TaskState::Stopped;
    return;
  }
  End(run, TaskState::Stopped);
}

void TaskScheduler::StopOwnedBy(const Component& owner) {
  // Indexed because ending a task runs destructors that may add to m_runs. The owner's count ends
  // the search early once its last task is gone.
  for (size_t i = 0; i < m_runs.size() && owner.m_taskCount > 0; ++i)
    if (m_runs[i]->owner == &owner) Stop(*m_runs[i]);
}

void TaskScheduler::StopAll() {
  for (size_t i = 0; i < m_runs.size(); ++i) Stop(*m_runs[i]);
  Compact();
}

bool TaskScheduler::IsReady(detail::TaskRun& run, Phase phase) const {
  using detail::WaitKind;
  // A task that is running now is skipped, so it cannot be resumed from within itself.
  if (!run.status->run || run.running || Time::frameCount() < run.readyFrame) return false;
  if (phase == Phase::EndOfFrame) return run.wait.kind == WaitKind::EndOfFrame;
  switch (run.wait.kind) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Seconds:
      return Time::ticks() >= run.deadline;
    case WaitKind::Until:
      // The predicate is user code and may throw; ResumePhase catches that and fails only this
      // task.
      return run.wait.predicate();
    case WaitKind::Operation:
      return !run.wait.operation->keepWaiting();
    case WaitKind::OtherTask:
      return run.wait.other->state != TaskState::Running;
    case WaitKind::None:
    case WaitKind::EndOfFrame:
      return false;
  }
  return false;
}

void TaskScheduler::ResumePhase(Phase phase) {
  // Tasks started during the pass are appended and wait at least until the next pass.
  const size_t count = m_runs.size();
  // Held above zero for the whole pass, so Compact erases nothing while the loop uses its indices.
  ++m_resuming;
  for (size_t i = 0; i < count; ++i) {
    detail::TaskRun& run = *m_runs[i];
    if (!run.status->run) continue;
    // Tested before IsReady, which would otherwise read through a pointer to an operation that no
    // longer exists.
    if (run.wait.kind == detail::WaitKind::Operation && run.wait.operationLife.expired()) {
      End(run, TaskState::Stopped);
      continue;
    }
    bool ready = false;
    try {
      ready = IsReady(run, phase);
    } catch (const std::exception& e) {
      Log::Error(std::string("a frame task's wait condition failed: ") + e.what(), OwnerName(run));
      End(run, TaskState::Failed);
      continue;
    }
    if (ready) Resume(run);
  }
  --m_resuming;
  Compact();
}

void TaskScheduler::ResumeFrameTasks() { ResumePhase(Phase::Frame); }

void TaskScheduler::ResumeEndOfFrameTasks() {
  // Makes Suspend put a repeated end-of-frame wait into the next frame.
  m_inEndOfFrame = true;
  ResumePhase(Phase::EndOfFrame);
  m_inEndOfFrame = false;
}

void TaskScheduler::Compact() {
  if (m_resuming > 0 || m_ended == 0) return;
  std::erase_if(m_runs, [](const auto& run) { return run->status->run == nullptr; });
  m_ended = 0;
}

}  // namespace Platform
