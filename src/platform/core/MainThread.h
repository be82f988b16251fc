#pragma once

#include <functional>

namespace Platform {

// The hand-over from worker threads to the main thread: Post from any thread; the Application runs
// what was posted, in posting order, at the start of each frame.
class MainThread {
 public:
  static void Post(std::function<void()> work);
  // Runs everything posted so far (and not what those calls post); returns how many ran.
  // Main thread only. An exception from posted work is logged and the rest still runs.
  static size_t Drain();
  // Drops everything pending (a new Application starts clean).
  static void Clear();
  static size_t PendingCount();
};

}  // namespace Platform
