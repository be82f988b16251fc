/*
 * Produces frame times in ticks that never go backwards, either by adding a fixed step or by
 * measuring the steady clock.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Time.h"

namespace Platform {

SimulatedClock::SimulatedClock(double stepSeconds) : m_step(Time::ToTicks(stepSeconds)) {
  // A tiny positive step can convert to zero ticks, which would freeze time.
  if (!(stepSeconds > 0) || m_step <= 0)
    throw std::invalid_argument("simulated clock step must be positive, got " + std::to_string(stepSeconds));
}

int64_t SimulatedClock::NextFrameTicks() {
  m_now += m_step;
  return m_now;
}

RealClock::RealClock(double maxDeltaSeconds) : m_maxDelta(Time::ToTicks(maxDeltaSeconds)) {
  if (!(maxDeltaSeconds > 0))
    throw std::invalid_argument("maximum frame time must be positive, got " + std::to_string(maxDeltaSeconds));
}

int64_t RealClock::NextFrameTicks() {
  const auto now = std::chrono::steady_clock::now();
  if (m_started) {
    const int64_t delta = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last).count();
    // With a limit of 0.5 s, a 2 s stall adds 0.5 s; m_last still moves to now, so the excess is
    // dropped.
    m_now += std::clamp<int64_t>(delta, 0, m_maxDelta);
  }
  m_started = true;
  m_last = now;
  return m_now;
}

}  // namespace Platform
