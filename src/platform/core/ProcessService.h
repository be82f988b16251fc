#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"

namespace Platform {

// The process-wide service pattern: one instance, created on first use as a scene object named
// T::s_objectName that is kept across scene loads. Any further instance (a second object in a scene
// file, say) disables itself and destroys its own object at once, so none of its hooks run.
//
//   class Popup : public ProcessService<Popup> {
//    public:
//     static constexpr std::string_view s_objectName = "Popup";
//    protected:
//     void OnServiceAwake() override;  // instead of Awake
//   };
template <class T>
class ProcessService : public Component {
 public:
  // The instance, made on first use. Throws std::logic_error when none can be made (no Application,
  // or the application is ending and objects no longer awake).
  static T& instance() {
    if (!s_instance) {
      GameObject& object = GameObject::Create(std::string(T::s_objectName));
      object.AddComponent<T>();
      if (!s_instance) {
        Object::Destroy(&object);
        throw std::logic_error(std::string(T::s_objectName) + " cannot be created now: the application is ending");
      }
    }
    return *s_instance;
  }
  // The instance, or null when none exists yet (never creates one).
  static T* TryInstance() noexcept { return s_instance; }

 protected:
  virtual void OnServiceAwake() {}
  virtual void OnServiceDestroy() {}

  void Awake() final {
    if (s_instance && s_instance != this) {
      SetEnabled(false);
      Object::Destroy(&gameObject());
      return;
    }
    s_instance = static_cast<T*>(this);
    SceneManager::DontDestroyOnLoad(gameObject());
    OnServiceAwake();
  }
  void OnDestroy() final {
    if (s_instance != this) return;
    OnServiceDestroy();
    s_instance = nullptr;
  }

 private:
  static inline T* s_instance = nullptr;
};

}  // namespace Platform
