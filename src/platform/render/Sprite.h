#pragma once

#include <memory>
#include <string>

#include "platform/layout/Geometry.h"
#include "platform/render/Texture2D.h"

namespace Platform {

// The nine-slice border of a sprite in texture pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const SpriteBorder&, const SpriteBorder&) = default;
};

// A region of a texture drawn by images. Shares its texture; immutable once made.
class Sprite {
 public:
  // The whole texture when `region` is empty. Throws std::invalid_argument when the region leaves the
  // texture or pixelsPerUnit is not positive.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect region = {},
                                        SpriteBorder border = {}, float pixelsPerUnit = 100);

  const std::string& name() const { return m_texture->name(); }
  const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
  const Rect& rect() const { return m_rect; }
  const SpriteBorder& border() const { return m_border; }
  float pixelsPerUnit() const { return m_pixelsPerUnit; }

 private:
  Sprite(std::shared_ptr<Texture2D> texture, Rect rect, SpriteBorder border, float pixelsPerUnit)
      : m_texture(std::move(texture)), m_rect(rect), m_border(border), m_pixelsPerUnit(pixelsPerUnit) {}

  std::shared_ptr<Texture2D> m_texture;
  Rect m_rect;
  SpriteBorder m_border;
  float m_pixelsPerUnit;
};

// A drawing style an element can carry: a name and a tint multiplied into its colour.
struct Material {
  std::string name;
  Color color = Color::White();
};

}  // namespace Platform
