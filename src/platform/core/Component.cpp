/*
 * Switches a component on and off and hands its tasks to the current application's scheduler;
 * m_enabledNotified records whether an OnEnable still needs its OnDisable.
 */
#include "platform/core/Component.h"

#include "platform/core/Application.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/TaskScheduler.h"

namespace Platform {

const std::string& Component::name() const {
  // Static, because the function returns a reference.
  static const std::string s_detached;
  return m_gameObject ? m_gameObject->name : s_detached;
}

bool Component::isActiveAndEnabled() const {
  return m_enabled && !m_destroying && m_gameObject && m_gameObject->activeInHierarchy();
}

bool Component::IsDestroying() const { return m_destroying || (m_gameObject && m_gameObject->IsDestroying()); }

void Component::SetEnabled(bool value) {
  if (m_enabled == value) return;
  m_enabled = value;
  SceneRegistry::TreeChanged();
  // Before Awake only the flag changes; the object's activation code reads it later.
  if (!m_gameObject || !m_awake) return;
  if (value && !m_enabledNotified && m_gameObject->activeInHierarchy() && !IsDestroying()) {
    // Set before the hook runs, so an OnEnable that calls SetEnabled(false) still gets its
    // OnDisable.
    m_enabledNotified = true;
    SceneRegistry::Invoke(*this, &Component::OnEnable, "OnEnable");
  } else if (!value && m_enabledNotified) {
    m_enabledNotified = false;
    SceneRegistry::Invoke(*this, &Component::OnDisable, "OnDisable");
  }
}

TaskHandle Component::StartTask(Task task) { return Application::Current().Tasks().Start(std::move(task), this); }

void Component::StopTask(const TaskHandle& task) { task.Stop(); }

void Component::StopAllTasks() {
  if (m_taskCount > 0) Application::Current().Tasks().StopOwnedBy(*this);
}

}  // namespace Platform
