#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Geometry.h"

namespace Platform {

template <class T>
class FieldList;

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The named drawing layers, back to front; "Default" and "Top" unless set otherwise.
class SortingLayers {
 public:
  // Position of a layer back to front; an unknown name sorts as "Default".
  static int IndexOf(std::string_view name);
  static void Set(std::vector<std::string> namesBackToFront);
};

// The root of an interface tree. A root canvas drives its own box: the screen's size divided by the
// scale factor, centred on the screen and scaled back up, so its children are laid out in reference
// pixels. Overlay canvases draw above camera canvases; among each kind the sorting layer, then the
// sorting order, then the order in which they were enabled decide. A canvas inside another is part
// of its tree unless it overrides the sorting; either way it draws in its root canvas's mode.
class Canvas final : public Component {
 public:
  static void Fields(FieldList<Canvas>& fields);  // authored fields of templates

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool overrideSorting = false;

  // 1 unless a CanvasScaler sets it.
  float scaleFactor() const { return m_scaleFactor; }
  void SetScaleFactor(float value);
  // No canvas above it in the hierarchy (active or not).
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  const Canvas* rootCanvas() const;
  // Draws as a tree of its own (a root, or a nested canvas that overrides the sorting).
  bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }
  // The size of its box, in its own (reference) pixels.
  Vector2 size() const;

  // Draw order of two sorting roots: true when `a` draws before (below) `b`; ties keep scene order.
  static bool DrawsBefore(const Canvas& a, const Canvas& b);
  // The enabled canvases on active objects, in the order they were enabled (the renderer's roots,
  // without a search of the scenes every frame).
  static const std::vector<Canvas*>& Enabled();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RectTransform& Box();
  float m_scaleFactor = 1;
};

}  // namespace Platform
