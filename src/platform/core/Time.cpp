/*
 * Keeps the frame clock: BeginFrame takes the absolute tick count, derives the delta from the
 * previous one and advances the frame number.
 */
#include "platform/core/Time.h"

#include <cmath>

namespace Platform {

float Time::s_deltaTime = 0;
int64_t Time::s_ticks = 0;
int64_t Time::s_frameCount = 0;

// For example, 0.25 seconds gives 250'000'000 ticks.
int64_t Time::ToTicks(double seconds) noexcept { return std::llround(seconds * static_cast<double>(s_ticksPerSecond)); }

void Time::Reset() noexcept {
  s_deltaTime = 0;
  s_ticks = 0;
  s_frameCount = 0;
}

void Time::BeginFrame(int64_t ticks) noexcept {
  s_deltaTime = static_cast<float>(static_cast<double>(ticks - s_ticks) * 1e-9);
  s_ticks = ticks;
  ++s_frameCount;
}

}  // namespace Platform
