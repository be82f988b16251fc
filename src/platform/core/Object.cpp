/*
 * Turns destroy requests into marks in the current registry; a null returns before any registry is
 * looked up.
 */
#include "platform/core/Object.h"

#include "platform/core/SceneRegistry.h"

namespace Platform {

void Object::Destroy(GameObject* object) {
  if (object) SceneRegistry::Current().MarkForDestruction(*object);
}

void Object::Destroy(Component* component) {
  if (component) SceneRegistry::Current().MarkForDestruction(*component);
}

}  // namespace Platform
