#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Task.h"
#include "platform/core/TaskHandle.h"

namespace Platform {

class GameObject;

// A behaviour attached to a scene object, which owns it.
//
// Lifecycle (driven by the object's activation and the frame loop):
//   Awake      once, when the object is first active in the hierarchy (or at once when added to an
//              active object), before OnEnable
//   OnEnable   each time it becomes enabled and active in the hierarchy
//   Start      once, before its first Update, in the first frame it is enabled and active
//   Update / LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, when destroyed, if Awake ran
// An exception thrown by a hook is logged with the object's name and the frame goes on.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // The owning object; set before any hook runs (not yet inside the constructor).
  GameObject& gameObject() const { return *m_gameObject; }
  // The object's name; empty before the component is added to an object.
  const std::string& name() const;

  bool enabled() const noexcept { return m_enabled; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  // True once Destroy was requested for this component or its object.
  bool IsDestroying() const;

  // Finding collaborators; see GameObject for the search rules.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Runs the task at once up to its first suspension and keeps it, owned by this component: it is
  // stopped (never resumed again) when this component is destroyed, its object is deactivated or
  // StopTask/StopAllTasks is called. On an inactive object (or before the component is added to
  // one) nothing runs: an error is logged and the returned handle is invalid. Disabling the component alone does not
  // stop its tasks.
  TaskHandle StartTask(Task task);
  void StopTask(const TaskHandle& task);
  void StopAllTasks();

 protected:
  // For component types without Update and LateUpdate (boxes, graphics, ...): once started, the
  // frame loop passes over them, so a scene full of them costs only its walk. Call from the
  // constructor.
  void SkipFrameHooks() noexcept { m_frameHooks = false; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class SceneRegistry;
  friend class TaskScheduler;

  GameObject* m_gameObject = nullptr;
  bool m_enabled = true;
  bool m_awake = false;            // Awake has run
  bool m_started = false;          // Start has run
  bool m_enabledNotified = false;  // OnEnable ran and OnDisable has not yet
  bool m_destroying = false;
  bool m_frameHooks = true;  // Update and LateUpdate are called; see SkipFrameHooks
  int m_taskCount = 0;       // running tasks it owns, so deactivation skips the scheduler when 0
};

}  // namespace Platform

#include "platform/core/GameObject.h"
