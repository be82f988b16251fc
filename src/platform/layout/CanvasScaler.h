#pragma once

#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"

namespace Platform {

template <class T>
class FieldList;

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Sets the scale factor of the canvas on its object: fixed, or so that a layout made for the
// reference resolution fills the screen, matching its width (0), its height (1) or a blend of both
// (geometric, so halving one side and doubling the other cancel out).
class CanvasScaler final : public Component {
 public:
  static void Fields(FieldList<CanvasScaler>& fields);  // authored fields of templates

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;

  // The factor for a given screen size.
  float ComputeScaleFactor(Vector2 screen) const;
  // Pushes the factor for the current screen to the canvas (also done every frame).
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }
};

}  // namespace Platform
