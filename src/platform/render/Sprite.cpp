/*
 * Makes sprites that are valid from the start: the checks on the texture, region and scale run
 * before the object exists, and a failure throws instead.
 */
#include "platform/render/Sprite.h"

#include <stdexcept>

namespace Platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect region, SpriteBorder border,
                                       float pixelsPerUnit) {
  if (!texture) throw std::invalid_argument("a sprite needs a texture");
  const Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
  // A zero or negative size counts as empty and selects the whole texture, dropping any x and y
  // given with it.
  if (region.width <= 0 || region.height <= 0) region = whole;
  if (region.x < 0 || region.y < 0 || region.xMax() > whole.width || region.yMax() > whole.height)
    throw std::invalid_argument("sprite of " + texture->name() + ": the region leaves the texture");
  if (!(pixelsPerUnit > 0))
    throw std::invalid_argument("sprite of " + texture->name() + ": pixelsPerUnit must be positive");
  return std::shared_ptr<Sprite>(new Sprite(std::move(texture), region, border, pixelsPerUnit));
}

}  // namespace Platform
