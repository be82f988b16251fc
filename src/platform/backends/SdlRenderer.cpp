#include "platform/backends/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/layout/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Screen rectangles have y up; SDL's have y down.
SDL_FRect ToSdl(const Rect& r) { return {r.x, static_cast<float>(Screen::height()) - r.yMax(), r.width, r.height}; }

// A box-space rectangle mapped to the screen; exact while the box is not rotated.
Rect ToScreen(const Transform2D& world, const Rect& r) {
  const Vector2 a = world.Apply(r.min()), b = world.Apply(r.max());
  return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

float RotationOf(const Transform2D& world) { return std::atan2(world.b, world.a) * 180.0f / 3.14159265358979f; }

}  // namespace

SdlRenderer::~SdlRenderer() {
  for (auto& [file, texture] : m_textures)
    if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* SdlRenderer::SpriteTexture(const std::filesystem::path& file) {
  if (const auto it = m_textures.find(file); it != m_textures.end()) return it->second;
  SDL_Texture* texture = IMG_LoadTexture(m_renderer, file.string().c_str());
  if (!texture)
    Log::Error("cannot draw the image " + file.string() + ": " + IMG_GetError());
  else
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  m_textures[file] = texture;
  return texture;
}

void SdlRenderer::Draw(Color background) {
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(m_renderer, Byte(background.r), Byte(background.g), Byte(background.b), Byte(background.a));
  SDL_RenderSetClipRect(m_renderer, nullptr);
  SDL_RenderClear(m_renderer);
  RenderTree::Build(m_items);
  for (const RenderItem& item : m_items) {
    if (item.color.a <= 0) continue;
    if (item.clip) {
      const SDL_FRect c = ToSdl(*item.clip);
      const SDL_Rect clip{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                          static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
      SDL_RenderSetClipRect(m_renderer, &clip);
    } else {
      SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    if (item.image)
      DrawImage(item);
    else if (item.text)
      DrawText(item);
  }
  SDL_RenderSetClipRect(m_renderer, nullptr);
}

void SdlRenderer::DrawImage(const RenderItem& item) {
  const Image& image = *item.image;
  const Color& c = item.color;
  SDL_Texture* texture = image.sprite ? SpriteTexture(image.sprite->file) : nullptr;
  if (!texture) {
    SDL_SetRenderDrawColor(m_renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    const SDL_FRect box = ToSdl(item.screenBounds);
    SDL_RenderFillRectF(m_renderer, &box);
    return;
  }
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
  const Sprite& sprite = *image.sprite;
  const Rect box = image.DrawRect(item.rect);
  if (image.type != ImageType::Sliced) {
    const SDL_FRect dst = ToSdl(ToScreen(item.world, box));
    SDL_RenderCopyExF(m_renderer, texture, nullptr, &dst, -RotationOf(item.world), nullptr, SDL_FLIP_NONE);
    return;
  }
  // Nine slices: corners keep their size (in box units: pixels per unit over 100), the rest stretch.
  const float unit = 100.0f / sprite.pixelsPerUnit;
  const float sx[4] = {0, sprite.border.left, static_cast<float>(sprite.width) - sprite.border.right,
                       static_cast<float>(sprite.width)};
  const float sy[4] = {0, sprite.border.top, static_cast<float>(sprite.height) - sprite.border.bottom,
                       static_cast<float>(sprite.height)};
  const float dx[4] = {box.x, box.x + sprite.border.left * unit, box.xMax() - sprite.border.right * unit, box.xMax()};
  const float dy[4] = {box.yMax(), box.yMax() - sprite.border.top * unit, box.y + sprite.border.bottom * unit, box.y};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !image.fillCenter) continue;
      const SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]), static_cast<int>(sx[col + 1] - sx[col]),
                         static_cast<int>(sy[row + 1] - sy[row])};
      if (src.w <= 0 || src.h <= 0) continue;
      const Rect part = Rect::MinMax({dx[col], dy[row + 1]}, {dx[col + 1], dy[row]});
      const SDL_FRect dst = ToSdl(ToScreen(item.world, part));
      SDL_RenderCopyF(m_renderer, texture, &src, &dst);
    }
  }
}

void SdlRenderer::DrawText(const RenderItem& item) {
  const Text& text = *item.text;
  const TextLayoutResult& layout = text.Generate();
  const TextSettings settings = text.Settings();
  if (!settings.font) return;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    Vector2 pen = layout.LineOrigin(i, item.rect, text.alignment);
    for (const RichRun& run : layout.text.runs) {
      const size_t b = std::max(line.begin, run.begin), e = std::min(line.end, run.end);
      if (b >= e) continue;
      const std::string piece = layout.text.plain.substr(b, e - b);
      int style = static_cast<int>(settings.fontStyle);
      if (run.bold) style |= static_cast<int>(FontStyle::Bold);
      if (run.italic) style |= static_cast<int>(FontStyle::Italic);
      const FontStyle fontStyle = static_cast<FontStyle>(style);
      const Color color =
          run.color ? Color{run.color->r, run.color->g, run.color->b, run.color->a * item.groupAlpha} : item.color;
      TTF_Font* handle = settings.font->Handle(layout.fontSize, fontStyle);
      SDL_Surface* surface =
          handle ? TTF_RenderUTF8_Blended(handle, piece.c_str(), {Byte(color.r), Byte(color.g), Byte(color.b), 255})
                 : nullptr;
      if (!surface) continue;
      SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
      if (texture) {
        SDL_SetTextureAlphaMod(texture, Byte(color.a));
        const float width = static_cast<float>(settings.font->MeasureWidth(piece, layout.fontSize, fontStyle));
        const Rect box{pen.x, pen.y - static_cast<float>(surface->h), static_cast<float>(surface->w),
                       static_cast<float>(surface->h)};
        const SDL_FRect dst = ToSdl(ToScreen(item.world, box));
        SDL_RenderCopyF(m_renderer, texture, nullptr, &dst);
        SDL_DestroyTexture(texture);
        pen.x += width;
      }
      SDL_FreeSurface(surface);
    }
  }
}

}  // namespace Platform
