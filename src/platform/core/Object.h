#pragma once

#include <memory>

#include "platform/core/Life.h"

namespace Platform {

class GameObject;
class Component;

// Base of everything a Ref can point at: scene objects, components and scenes.
class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Shared with every Ref to this object; reads false once the object has been freed.
  const std::shared_ptr<LifeState>& Life() const { return m_life.State(); }

  // Marks the object, its children and components for destruction at the end of the current frame
  // (or of the next frame when called between frames). Null is ignored.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);

 private:
  LifeToken m_life;
};

}  // namespace Platform
