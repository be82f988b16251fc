/*
 * Moves a clip's time forward each frame, fires the event marks it passes and then writes every
 * track's value to its target. Play resets all playback state; after that Update calls Advance,
 * which fires events through FireUntil before Sample applies the pose. m_nextEvent is the index of
 * the first mark not yet called, and it relies on the clip's events being sorted.
 */
#include "platform/animation/Animator.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Platform {

void Animator::Play(std::shared_ptr<const AnimationClip> state, float normalizedTime) {
  m_state = std::move(state);
  m_targets.clear();
  m_warned.clear();
  m_time = 0;
  m_nextEvent = 0;
  if (!m_state) return;
  m_targets.resize(m_state->tracks.size());
  m_warned.resize(m_state->tracks.size(), false);
  // Only marks strictly before the start are skipped: starting a clip of length 12 at 0.25 sets
  // the time to 3, and a mark at 3 fires on the next advance.
  m_time = std::clamp(normalizedTime, 0.0f, 1.0f) * m_state->length;
  while (m_nextEvent < m_state->events.size() && m_state->events[m_nextEvent].time < m_time) ++m_nextEvent;
  Sample();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  if (!m_state) return {};
  const float normalized = m_state->length > 0 ? m_time / m_state->length : 1.0f;
  return {m_state->name, normalized, m_state->length, m_state->loop};
}

// A clip already started through Play takes precedence over the authored one.
void Animator::Start() {
  if (!m_state && clip) Play(clip);
}

void Animator::Update() { Advance(Time::deltaTime() * speed); }

void Animator::Advance(float seconds) {
  if (!m_state || seconds <= 0) return;
  const float length = m_state->length;
  float target = m_time + seconds;
  // A looping clip of length 0 takes the other branch, since the wrap below would never end.
  if (m_state->loop && length > 0) {
    // With length 2, time 1.5 and a step of 1, the marks up to 2 fire, the time wraps, and those
    // from 0 to 0.5 follow.
    while (target >= length) {
      if (!FireUntil(length)) return Sample();
      target -= length;
      m_time = 0;
      m_nextEvent = 0;
    }
  } else {
    // A finished clip stays at its length and is still sampled, so its end values are written
    // again every frame.
    target = std::min(target, length);
  }
  if (FireUntil(target)) m_time = target;
  Sample();
}

bool Animator::FireUntil(float until) {
  const auto& events = m_state->events;
  while (m_nextEvent < events.size() && events[m_nextEvent].time <= until) {
    // The index moves on before the call, so an event that pauses the animation is not repeated on
    // resume.
    const AnimationEvent& event = events[m_nextEvent++];
    if (!AnimationEvents::Send(gameObject(), event))
      Log::Warning("animation event \"" + event.function + "\" of " + m_state->name + " has no receiver",
                   gameObject().name);
    if (!isActiveAndEnabled() || IsDestroying()) {
      m_time = event.time;
      return false;
    }
  }
  return true;
}

GameObject* Animator::Target(size_t track) {
  // Targets are looked up once and cached; a path not found is tried again at each sample, so an
  // object created later is picked up.
  if (GameObject* cached = m_targets[track].Get()) return cached;
  const std::string& path = m_state->tracks[track].path;
  GameObject* found = path.empty() ? &gameObject() : gameObject().FindChild(path);
  m_targets[track] = found;
  return found;
}

void Animator::Sample() {
  for (size_t i = 0; i < m_state->tracks.size(); ++i) {
    const AnimationTrack& track = m_state->tracks[i];
    const AnimatedProperties::Setter* set = AnimatedProperties::Find(track.property);
    GameObject* target = Target(i);
    if (set && target && (*set)(*target, track.curve.Evaluate(m_time))) continue;
    // Warns once per track until the next Play, not every frame.
    if (!m_warned[i])
      Log::Warning("animation " + m_state->name + " cannot set " + track.property + " on \"" + track.path + "\"",
                   gameObject().name);
    m_warned[i] = true;
  }
}

}  // namespace Platform
