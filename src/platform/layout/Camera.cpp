/*
 * Looks up the main camera with a fresh search on each call, returning the first match.
 */
#include "platform/layout/Camera.h"

#include "platform/core/Find.h"

namespace Platform {

Camera* Camera::main() {
  for (Camera* camera : FindObjectsOfType<Camera>())
    if (camera->enabled() && camera->gameObject().tag == "MainCamera") return camera;
  return nullptr;
}

}  // namespace Platform
