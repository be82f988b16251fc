#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/core/BlockCache.h"

namespace Platform {

class TaskScheduler;
namespace detail {
struct TaskRun;
}

// A frame task: a coroutine stepped by the frame loop.
//
// A Task is lazy until it is either started with Component::StartTask (which runs it at once up to its
// first suspension and then keeps it, owned by that component) or awaited by another task (which runs
// it inside the awaiting one and resumes the awaiting task when it ends, rethrowing its exception).
// Owns its coroutine frame; move-only; destroying a Task that is not running frees the frame.
class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle self) const noexcept {
      auto next = self.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::TaskRun* run = nullptr;        // the started task this coroutine runs in
    std::coroutine_handle<> continuation;  // the awaiting coroutine, when awaited
    std::exception_ptr error;

    // A game starts a task on every turn: its frames come from the thread's cache of small blocks.
    static void* operator new(std::size_t size) { return detail::AllocateCachedBlock(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeCachedBlock(frame, size); }

    Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  // Runs the awaited task inside the awaiting one (symmetric transfer, no extra frame of delay).
  class Awaiter {
   public:
    explicit Awaiter(Handle child) noexcept : m_child(child) {}
    bool await_ready() const noexcept { return !m_child || m_child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) const noexcept {
      m_child.promise().run = parent.promise().run;
      m_child.promise().continuation = parent;
      return m_child;
    }
    void await_resume() const {
      if (m_child && m_child.promise().error) std::rethrow_exception(m_child.promise().error);
    }

   private:
    Handle m_child;
  };

  Task() noexcept = default;
  Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  bool IsEmpty() const noexcept { return !m_handle; }
  // True once the coroutine has run to its end (or when empty).
  bool IsDone() const noexcept { return !m_handle || m_handle.done(); }

  Awaiter operator co_await() && noexcept { return Awaiter(m_handle); }

 private:
  friend class TaskScheduler;

  explicit Task(Handle handle) noexcept : m_handle(handle) {}
  void Reset() noexcept {
    if (m_handle) {
      m_handle.destroy();
      m_handle = {};
    }
  }

  Handle m_handle;
};

}  // namespace Platform
