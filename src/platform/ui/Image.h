#pragma once

#include <memory>

#include "platform/layout/Geometry.h"

#include "platform/resources/Assets.h"
#include "platform/ui/Graphic.h"

namespace Platform {

template <class T>
class FieldList;

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

// Draws a sprite (or a plain tinted box without one) in its layout box: stretched (simple, optionally
// keeping the sprite's aspect inside the box) or nine-sliced (corners kept, edges and centre stretched).
class Image final : public Graphic {
 public:
  Image() { SkipFrameHooks(); }
  static void Fields(FieldList<Image>& fields);  // authored fields of templates

  std::shared_ptr<const Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;

  // The sprite's size in reference pixels (100 per unit); 0 without a sprite.
  float preferredWidth() const;
  float preferredHeight() const;

  // Where the sprite is drawn inside `box` (the whole box unless the aspect is preserved).
  Rect DrawRect(const Rect& box) const;
};

}  // namespace Platform
