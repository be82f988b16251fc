/*
 * Sizes a sprite in reference pixels and fits it into a layout box, shrinking one side and
 * centring the result when the aspect is preserved.
 */
#include "platform/ui/Image.h"

namespace Platform {

namespace {

constexpr float kReferencePixelsPerUnit = 100;

}  // namespace

float Image::preferredWidth() const {
  return sprite ? static_cast<float>(sprite->width) * kReferencePixelsPerUnit / sprite->pixelsPerUnit : 0;
}

float Image::preferredHeight() const {
  return sprite ? static_cast<float>(sprite->height) * kReferencePixelsPerUnit / sprite->pixelsPerUnit : 0;
}

Rect Image::DrawRect(const Rect& box) const {
  if (!sprite || !preserveAspect || type != ImageType::Simple || box.width <= 0 || box.height <= 0) return box;
  if (sprite->width <= 0 || sprite->height <= 0) return box;
  const float spriteAspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
  const float boxAspect = box.width / box.height;
  // The relatively wider sprite keeps the full box width: 200x100 in a 100x100 box has aspect 2
  // against 1, so h is 50 and y is offset by 25.
  if (spriteAspect > boxAspect) {
    const float h = box.width / spriteAspect;
    return {box.x, box.y + (box.height - h) * 0.5f, box.width, h};
  }
  const float w = box.height * spriteAspect;
  return {box.x + (box.width - w) * 0.5f, box.y, w, box.height};
}

}  // namespace Platform
