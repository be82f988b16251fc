#include "platform/animation/ShowHideAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace Platform {

namespace {

// Frame times are floats: a run of n frames that should land exactly on its end may miss by a
// rounding error, which would cost a whole extra frame.
constexpr float kArrival = 1e-5f;

}  // namespace

void ShowHideAnimation::Initialize(const AnimationSettings& settings) {
  if (const float* d = settings.Get<float>("Duration")) duration = *d;
  if (const float* d = settings.Get<float>("Delay")) delay = *d;
  if (const AnimationCurve* c = settings.Get<AnimationCurve>("Curve")) curve = *c;
  ReadSettings(settings);
}

void ShowHideAnimation::Play(std::function<void()> onComplete) { Run(1, std::move(onComplete)); }
void ShowHideAnimation::Rewind(std::function<void()> onComplete) { Run(0, std::move(onComplete)); }

void ShowHideAnimation::Run(float target, std::function<void()> onComplete) {
  EnsureBegun();
  m_target = target;
  m_waited = 0;
  m_running = true;
  m_onComplete = std::move(onComplete);
}

void ShowHideAnimation::EnsureBegun() {
  if (m_begun) return;
  m_begun = true;
  Begin();
}

void ShowHideAnimation::SetProgress(float value) {
  EnsureBegun();
  m_progress = std::clamp(value, 0.0f, 1.0f);
  Apply(easedProgress());
}

void ShowHideAnimation::ResetProgress(float value) { m_progress = std::clamp(value, 0.0f, 1.0f); }

void ShowHideAnimation::Start() { EnsureBegun(); }

void ShowHideAnimation::Update() {
  if (!m_running) return;
  const float dt = Time::deltaTime();
  if (m_waited + kArrival < delay) {
    m_waited += dt;
    return;
  }
  if (duration <= 0) {
    m_progress = m_target;
  } else {
    const float step = dt / duration;
    m_progress = m_progress < m_target ? std::min(m_target, m_progress + step) : std::max(m_target, m_progress - step);
    if (std::abs(m_progress - m_target) <= kArrival) m_progress = m_target;
  }
  Apply(easedProgress());
  if (m_progress != m_target) return;
  m_running = false;
  // Moved out first: the callback may start the next run with a callback of its own.
  if (auto done = std::move(m_onComplete)) {
    m_onComplete = nullptr;
    done();
  }
}

}  // namespace Platform
