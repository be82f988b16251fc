#pragma once

#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"

namespace Platform {

// A view of the interface. Every camera shows world space 1:1 in screen pixels (the interface is
// flat), so a camera matters only as what canvases are drawn through.
class Camera final : public Component {
 public:
  // The enabled camera on an active object tagged "MainCamera"; null when there is none.
  static Camera* main();

  Vector2 WorldToScreenPoint(Vector3 world) const { return world.xy(); }
  Vector3 ScreenToWorldPoint(Vector2 screen) const { return Vector3(screen, 0); }
};

}  // namespace Platform
