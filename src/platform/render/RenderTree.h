#pragma once

#include <optional>
#include <vector>

#include "platform/layout/Geometry.h"
#include "platform/ui/Color.h"

namespace Platform {

class Canvas;
class GameObject;
class Graphic;
class Image;
class Text;

// One element to draw: where (its box and the map from the box to the screen), how (its colour with
// the canvas groups' opacity multiplied in) and whether a tap on it is caught.
struct RenderItem {
  const Graphic* graphic = nullptr;
  const Image* image = nullptr;  // exactly one of image and text is set
  const Text* text = nullptr;
  const Canvas* canvas = nullptr;  // the canvas tree it is drawn in
  Transform2D world;               // box space → screen pixels
  Rect rect;                       // the box in its own space
  Rect screenBounds;               // smallest screen rectangle holding the box
  Color color;                     // tint × material tint; alpha × groups' alpha
  float groupAlpha = 1;
  bool raycastable = false;  // a raycast target whose groups block raycasts
  std::optional<Rect> clip;  // screen rectangle of the enclosing masks, if any
};

// The walk every drawing backend shares: the active elements of every loaded scene, back to front.
// Canvases come in draw order (Canvas::DrawsBefore, ties in the order they were enabled); within one, objects depth
// first in child order, each object's graphics before its children. Inactive objects, disabled
// graphics and canvases, and the subtrees of nested canvases that sort on their own are skipped
// where they do not belong.
class RenderTree {
 public:
  static std::vector<RenderItem> Build();
  // Refills `items` (keeps its storage: one walk per frame allocates nothing once warm).
  static void Build(std::vector<RenderItem>& items);

  // The topmost raycastable element under a screen point: its object, or null.
  static GameObject* Raycast(const std::vector<RenderItem>& items, Vector2 screenPoint);
};

}  // namespace Platform
