#pragma once

#include <cstdint>

namespace Platform {

// The frame time of the running Application, set at the start of every frame. Main thread only.
class Time {
 public:
  // Seconds since the previous frame.
  static float deltaTime() noexcept { return s_deltaTime; }
  // Seconds since the application started, at the start of this frame.
  static double time() noexcept { return static_cast<double>(s_ticks) * 1e-9; }
  // Frames started so far; 0 before the first frame, 1 during it.
  static int64_t frameCount() noexcept { return s_frameCount; }
  // time() in nanoseconds, exact: waits compare these, so a simulated run resumes on exact frames.
  static int64_t ticks() noexcept { return s_ticks; }

  static constexpr int64_t s_ticksPerSecond = 1'000'000'000;
  // Seconds to ticks, rounded to the nearest tick.
  static int64_t ToTicks(double seconds) noexcept;

 private:
  friend class Application;
  static void Reset() noexcept;
  static void BeginFrame(int64_t ticks) noexcept;

  static float s_deltaTime;
  static int64_t s_ticks;
  static int64_t s_frameCount;
};

}  // namespace Platform
