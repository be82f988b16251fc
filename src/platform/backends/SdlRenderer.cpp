/*
 * Draws the interface through SDL: the item list that RenderTree builds is walked into m_items,
 * then painted in list order as tinted images and rasterised text. Walk must come before
 * DrawWalked, which paints whatever list the last Walk left; Draw does both, while separate calls
 * let a caller see whether anything changed first. Sprite textures stay cached until destruction,
 * and text textures are cached per font, colour and string and dropped after a spell without use.
 * Layout coordinates have y up and are flipped just before they reach SDL. The finished frame is
 * not presented here.
 */
#include "platform/backends/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Log.h"
#include "platform/layout/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

// Clamped before the cast, since a float outside the range of Uint8 has no defined conversion;
// adding 0.5 rounds to nearest, so 0.5 gives 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Screen rectangles have y up; SDL's have y down.
SDL_FRect ToSdl(const Rect& r) { return {r.x, static_cast<float>(Screen::height()) - r.yMax(), r.width, r.height}; }

// A box-space rectangle mapped to the screen; exact while the box is not rotated.
Rect ToScreen(const Transform2D& world, const Rect& r) {
  // A mirroring transform can swap the corners, so the minimum and maximum are taken again after
  // mapping.
  const Vector2 a = world.Apply(r.min()), b = world.Apply(r.max());
  return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

// Degrees of the transformed x axis, counter-clockwise because y is up; SDL turns clockwise, so
// callers negate it.
float RotationOf(const Transform2D& world) { return std::atan2(world.b, world.a) * 180.0f / 3.14159265358979f; }

// How many screen pixels one box unit of the x axis covers.
float ScaleOf(const Transform2D& world) { return std::hypot(world.a, world.b); }

// A rasterised piece not drawn for this many frames is let go.
constexpr uint64_t s_textLifetime = 120;

}  // namespace

size_t SdlRenderer::TextKeyHash::operator()(const TextKey& key) const {
  const size_t h = std::hash<std::string>()(key.piece);
  return h ^ (std::hash<const void*>()(key.font) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)) ^ key.rgb;
}

// SDL frees a renderer's textures along with the renderer, so this must run while m_renderer still
// exists. Sprite entries can be null because failed loads are cached too; text entries never are.
SdlRenderer::~SdlRenderer() {
  for (auto& [file, texture] : m_textures)
    if (texture) SDL_DestroyTexture(texture);
  for (auto& [key, text] : m_texts) SDL_DestroyTexture(text.texture);
}

void SdlRenderer::SetFrame(int x, int y, int width, int height) {
  m_framed = true;
  m_frame[0] = x;
  m_frame[1] = y;
  m_frame[2] = width;
  m_frame[3] = height;
}

// Null when SDL cannot rasterise the piece; a failure is not cached, so the next draw tries again.
// The returned pointer is good until ForgetUnusedTexts erases the entry, which DrawWalked does
// only after the last item.
const SdlRenderer::TextTexture* SdlRenderer::PieceTexture(void* font, const std::string& piece, uint32_t rgb) {
  TextKey key{font, rgb, piece};
  if (auto it = m_texts.find(key); it != m_texts.end()) {
    it->second.lastFrame = m_frameCount;
    return &it->second;
  }
  // Unpacks 0xRRGGBB: 0xFF8000 becomes 255, 128, 0. The texture is made opaque and opacity is set
  // when drawing, so text that fades keeps using one texture.
  const SDL_Color color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font), piece.c_str(), color);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
  TextTexture made{texture, surface->w, surface->h, m_frameCount};
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return &m_texts.emplace(std::move(key), made).first->second;
}

void SdlRenderer::ForgetUnusedTexts() {
  for (auto it = m_texts.begin(); it != m_texts.end();) {
    // With a sweep each 60 frames, a piece last drawn in frame 100 survives frame 180 (80 frames
    // unused) and goes in frame 240 (140 unused).
    if (m_frameCount - it->second.lastFrame > s_textLifetime) {
      SDL_DestroyTexture(it->second.texture);
      it = m_texts.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* SdlRenderer::SpriteTexture(const std::filesystem::path& file) {
  if (const auto it = m_textures.find(file); it != m_textures.end()) return it->second;
  SDL_Texture* texture = IMG_LoadTexture(m_renderer, file.string().c_str());
  if (!texture)
    Log::Error("cannot draw the image " + file.string() + ": " + IMG_GetError());
  else
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // A null is stored as well, so a broken file is logged and tried once rather than every frame.
  m_textures[file] = texture;
  return texture;
}

// Folds the items byte by byte in drawing order, so a reordering changes the result as well as a
// changed field. A property that affects the picture but is not mixed in here goes unnoticed by
// Walk.
uint64_t SdlRenderer::Digest(const std::vector<RenderItem>& items) {
  uint64_t digest = 1469598103934665603ull;
  const auto mix = [&digest](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  };
  for (const RenderItem& item : items) {
    mix(&item.graphic, sizeof item.graphic);
    mix(&item.world, sizeof item.world);
    mix(&item.rect, sizeof item.rect);
    mix(&item.color, sizeof item.color);
    const Rect clip = item.clip.value_or(Rect{});
    mix(&clip, sizeof clip);
    if (item.image) {
      const void* sprite = item.image->sprite.get();
      mix(&sprite, sizeof sprite);
      const int type = static_cast<int>(item.image->type);
      mix(&type, sizeof type);
    } else if (item.text) {
      const size_t text = std::hash<std::string>()(item.text->text());
      mix(&text, sizeof text);
      mix(&item.text->fontSize, sizeof item.text->fontSize);
    }
  }
  return digest;
}

// True when the digest differs from that of the previous walk. The new digest is stored at once,
// so a change is reported a single time, whether or not the caller then draws.
bool SdlRenderer::Walk() {
  RenderTree::Build(m_items);
  const uint64_t digest = Digest(m_items);
  const bool changed = digest != m_digest;
  m_digest = digest;
  return changed;
}

void SdlRenderer::Draw(Color background) {
  Walk();
  DrawWalked(background);
}

// Reads the images and texts that m_items refers to, so those must still exist since the last
// Walk.
void SdlRenderer::DrawWalked(Color background) {
  ++m_frameCount;
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(m_renderer, nullptr);
  SDL_RenderSetViewport(m_renderer, nullptr);
  // The border around a framed game: a dark grey that tells the game's edge from its black.
  SDL_SetRenderDrawColor(m_renderer, 24, 24, 28, 255);
  SDL_RenderClear(m_renderer);
  if (m_framed) {
    const SDL_Rect frame{m_frame[0], m_frame[1], m_frame[2], m_frame[3]};
    // SDL measures later coordinates from the viewport's corner and cuts drawing off at its edges,
    // so the item code is the same with or without a frame.
    SDL_RenderSetViewport(m_renderer, &frame);
  }
  SDL_SetRenderDrawColor(m_renderer, Byte(background.r), Byte(background.g), Byte(background.b), Byte(background.a));
  // A null rectangle fills the current viewport, leaving the border grey around a framed game.
  SDL_RenderFillRect(m_renderer, nullptr);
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
  // The sweep waits until all items are drawn, so no texture is destroyed while a piece still uses
  // it.
  if (m_frameCount % 60 == 0) ForgetUnusedTexts();
}

void SdlRenderer::DrawImage(const RenderItem& item) {
  const Image& image = *item.image;
  const Color& c = item.color;
  SDL_Texture* texture = image.sprite ? SpriteTexture(image.sprite->file) : nullptr;
  // Without a sprite, or when its file failed to load, the item becomes a plain rectangle in its
  // colour.
  if (!texture) {
    SDL_SetRenderDrawColor(m_renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    const SDL_FRect box = ToSdl(item.screenBounds);
    SDL_RenderFillRectF(m_renderer, &box);
    return;
  }
  // The tint stays on the cached texture, which other images may share, so each draw has to set it
  // again.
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
  // A box smaller than its borders draws them smaller, in proportion, rather than overlapping.
  float unit = 100.0f / sprite.pixelsPerUnit;
  const float across = (sprite.border.left + sprite.border.right) * unit;
  const float down = (sprite.border.top + sprite.border.bottom) * unit;
  // Borders of 20 + 20 at 100 pixels per unit need 40 box units; in a box 30 wide, unit drops from
  // 1 to 0.75 and each border takes 15.
  if (across > box.width && across > 0) unit *= box.width / across;
  // Starts from the unshrunk unit because `down` was measured with it. The smaller factor serves
  // both axes, so corners keep their proportions.
  if (down > box.height && down > 0) unit = std::min(unit, 100.0f / sprite.pixelsPerUnit * box.height / down);
  const float sx[4] = {0, sprite.border.left, static_cast<float>(sprite.width) - sprite.border.right,
                       static_cast<float>(sprite.width)};
  const float sy[4] = {0, sprite.border.top, static_cast<float>(sprite.height) - sprite.border.bottom,
                       static_cast<float>(sprite.height)};
  const float dx[4] = {box.x, box.x + sprite.border.left * unit, box.xMax() - sprite.border.right * unit, box.xMax()};
  // Runs from the top edge down, against the y-up box, to match sy, whose rows count from the top
  // of the image.
  const float dy[4] = {box.yMax(), box.yMax() - sprite.border.top * unit, box.y + sprite.border.bottom * unit, box.y};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !image.fillCenter) continue;
      const SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]), static_cast<int>(sx[col + 1] - sx[col]),
                         static_cast<int>(sy[row + 1] - sy[row])};
      // A border of 0 leaves its row or column empty in the source, so there is nothing to copy.
      if (src.w <= 0 || src.h <= 0) continue;
      const Rect part = Rect::MinMax({dx[col], dy[row + 1]}, {dx[col + 1], dy[row]});
      // Edges on whole pixels, rounded alike on both sides of a seam, so neighbouring slices
      // neither overlap nor leave a gap.
      const SDL_FRect f = ToSdl(ToScreen(item.world, part));
      const int x0 = static_cast<int>(std::lround(f.x)), x1 = static_cast<int>(std::lround(f.x + f.w));
      const int y0 = static_cast<int>(std::lround(f.y)), y1 = static_cast<int>(std::lround(f.y + f.h));
      if (x1 <= x0 || y1 <= y0) continue;
      const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderCopy(m_renderer, texture, &src, &dst);
    }
  }
}

void SdlRenderer::DrawText(const RenderItem& item) {
  const Text& text = *item.text;
  const TextLayoutResult& layout = text.Generate();
  const TextSettings settings = text.Settings();
  if (!settings.font) return;
  // Rasterised at the size it covers on the screen, so a scaled canvas gets sharp text.
  const float scale = ScaleOf(item.world);
  // Widths are divided by the scale below, so a box scaled to nothing has to leave here.
  if (scale <= 0) return;
  const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(layout.fontSize) * scale)));
  // Glyphs hinted at the screen size are not the layout's widths scaled: each piece of a line starts
  // where the letters drawn before it end (their advance, not the ink of a slanted last letter), so a
  // coloured word keeps the spaces written around it.
  struct Piece {
    std::string text;
    FontStyle style;
    Color color;
    float width;  // box units, as drawn
  };
  std::vector<Piece> pieces;
  // Share of a line's spare width that goes before it: remainders 0, 1 and 2 give 0, 0.5 and 1.
  // This counts on the alignment values running left, centre, right in groups of three.
  const float alignShare = static_cast<float>(static_cast<int>(text.alignment) % 3) * 0.5f;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    pieces.clear();
    float drawnWidth = 0;
    for (const RichRun& run : layout.text.runs) {
      const size_t b = std::max(line.begin, run.begin), e = std::min(line.end, run.end);
      if (b >= e) continue;
      // Styles are combined as bits, so a run can add bold or italic to the text's own style but
      // not take it away.
      int style = static_cast<int>(settings.fontStyle);
      if (run.bold) style |= static_cast<int>(FontStyle::Bold);
      if (run.italic) style |= static_cast<int>(FontStyle::Italic);
      Piece piece{layout.text.plain.substr(b, e - b), static_cast<FontStyle>(style), item.color, 0};
      // The run's colour replaces the item's entirely, so the group's alpha is multiplied in here;
      // otherwise coloured words would stay opaque in a fading group.
      if (run.color) piece.color = {run.color->r, run.color->g, run.color->b, run.color->a * item.groupAlpha};
      // The advance is in screen pixels and the pen in box units: 45 pixels at scale 1.5 are 30
      // units.
      piece.width = static_cast<float>(settings.font->Advance(piece.text, pixelSize, piece.style)) / scale;
      drawnWidth += piece.width;
      pieces.push_back(std::move(piece));
    }
    Vector2 pen = layout.LineOrigin(i, item.rect, text.alignment);
    // The origin was placed for the layout's width. If that is 100 and the drawn pieces take 96, a
    // centred line moves right by 2 and a right-aligned one by 4.
    pen.x += (line.width - drawnWidth) * alignShare;
    for (const Piece& piece : pieces) {
      void* handle = settings.font->Handle(pixelSize, piece.style);
      const Color& c = piece.color;
      const uint32_t rgb = (uint32_t{Byte(c.r)} << 16) | (uint32_t{Byte(c.g)} << 8) | Byte(c.b);
      if (const TextTexture* drawn = handle ? PieceTexture(handle, piece.text, rgb) : nullptr) {
        // Set at each draw because pieces with the same font, colour and string share the texture
        // but may differ in opacity.
        SDL_SetTextureAlphaMod(drawn->texture, Byte(c.a));
        const Vector2 topLeft = item.world.Apply(pen);
        // The texture's own size is used unscaled, since the piece was already rasterised at its
        // screen size.
        const SDL_FRect dst{topLeft.x, static_cast<float>(Screen::height()) - topLeft.y,
                            static_cast<float>(drawn->width), static_cast<float>(drawn->height)};
        SDL_RenderCopyF(m_renderer, drawn->texture, nullptr, &dst);
      }
      // The pen moves on even when a piece could not be drawn, so the rest of the line keeps its
      // place.
      pen.x += piece.width;
    }
  }
}

}  // namespace Platform
