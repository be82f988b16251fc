#pragma once

#include "platform/core/Component.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Quillmark {

// The scene component that implements I, found once and then held through a Ref: Get() is null
// when none was found or it has been destroyed since.
template <class I>
class SceneTarget {
 public:
  // The first component implementing I in the loaded scenes.
  static SceneTarget FindByType() {
    for (Platform::Component* c : Platform::FindObjectsOfType<Platform::Component>(true))
      if (auto* target = dynamic_cast<I*>(c)) return SceneTarget(*c, *target);
    return {};
  }
  // The component implementing I on the object with that name.
  static SceneTarget FindOnObject(std::string_view objectName) {
    Platform::GameObject* object = Platform::GameObject::Find(objectName);
    if (!object) return {};
    for (size_t i = 0; i < object->componentCount(); ++i)
      if (auto* target = dynamic_cast<I*>(&object->GetComponentAt(i)))
        return SceneTarget(object->GetComponentAt(i), *target);
    return {};
  }

  I* Get() const { return m_component.IsAlive() ? m_target : nullptr; }

 private:
  SceneTarget() = default;
  SceneTarget(Platform::Component& component, I& target) : m_component(component), m_target(&target) {}

  Platform::Ref<Platform::Component> m_component;
  I* m_target = nullptr;
};

}  // namespace Quillmark
