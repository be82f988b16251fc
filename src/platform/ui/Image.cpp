#include "platform/ui/Image.h"

namespace Platform {

namespace {

constexpr float kReferencePixelsPerUnit = 100;

}  // namespace

float Image::preferredWidth() const {
  return sprite ? sprite->rect().width * kReferencePixelsPerUnit / sprite->pixelsPerUnit() : 0;
}

float Image::preferredHeight() const {
  return sprite ? sprite->rect().height * kReferencePixelsPerUnit / sprite->pixelsPerUnit() : 0;
}

Rect Image::DrawRect(const Rect& box) const {
  if (!sprite || !preserveAspect || type != ImageType::Simple || box.width <= 0 || box.height <= 0) return box;
  const float spriteAspect = sprite->rect().width / sprite->rect().height;
  const float boxAspect = box.width / box.height;
  if (spriteAspect > boxAspect) {
    const float h = box.width / spriteAspect;
    return {box.x, box.y + (box.height - h) * 0.5f, box.width, h};
  }
  const float w = box.height * spriteAspect;
  return {box.x + (box.width - w) * 0.5f, box.y, w, box.height};
}

}  // namespace Platform
