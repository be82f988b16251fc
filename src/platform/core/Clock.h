#pragma once

#include <chrono>
#include <cstdint>

namespace Platform {

// Where frame times come from.
class Clock {
 public:
  virtual ~Clock() = default;
  // The time of the frame about to start, in nanoseconds since the first call (which returns 0
  // plus one step for a simulated clock); never less than the previous value.
  virtual int64_t NextFrameTicks() = 0;
  // True when Application::Run should pace frames in real time.
  virtual bool IsReal() const = 0;
};

// Fixed step per frame: frame n starts at exactly n steps (headless runs and tests).
class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(double stepSeconds = 1.0 / 60.0);
  int64_t NextFrameTicks() override;
  bool IsReal() const override { return false; }
  int64_t stepTicks() const noexcept { return m_step; }

 private:
  int64_t m_step;
  int64_t m_now = 0;
};

// Wall time (steady clock). A frame longer than maxDeltaSeconds counts as maxDeltaSeconds, so a
// stall (a debugger, a slow disk) does not make every timer fire at once.
class RealClock final : public Clock {
 public:
  explicit RealClock(double maxDeltaSeconds = 1.0 / 3.0);
  int64_t NextFrameTicks() override;
  bool IsReal() const override { return true; }

 private:
  int64_t m_maxDelta;
  bool m_started = false;
  std::chrono::steady_clock::time_point m_last;
  int64_t m_now = 0;
};

}  // namespace Platform
