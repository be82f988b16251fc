#pragma once

#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"

namespace Platform {

template <class T>
class FieldList;

// A view of the interface. Every camera shows world space 1:1 in screen pixels (the interface is
// flat), so a camera matters for which canvases it draws and in which order (its depth).
class Camera final : public Component {
 public:
  static void Fields(FieldList<Camera>& fields);  // authored fields of templates

  float depth = 0;

  // The enabled camera on an active object tagged "MainCamera"; null when there is none.
  static Camera* main();

  Vector2 WorldToScreenPoint(Vector3 world) const { return world.xy(); }
  Vector3 ScreenToWorldPoint(Vector2 screen) const { return Vector3(screen, 0); }
};

}  // namespace Platform
