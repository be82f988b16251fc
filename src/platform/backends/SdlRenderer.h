#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "platform/render/RenderTree.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform {

// Draws the render walk with an SDL renderer (a window's, or the software renderer of the offscreen
// frontend): images as their sprites (simple, aspect kept, or nine-sliced) or as tinted boxes when
// they have none, texts line by line in their runs' colours, each clipped to its masks. The renderer
// must outlive this object. Main thread only.
class SdlRenderer {
 public:
  explicit SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {}
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Clears to `background` and draws every item of the current scenes (does not present).
  void Draw(Color background = Color::Black());

 private:
  void DrawImage(const RenderItem& item);
  void DrawText(const RenderItem& item);
  SDL_Texture* SpriteTexture(const std::filesystem::path& file);

  SDL_Renderer* m_renderer;
  std::vector<RenderItem> m_items;
  std::map<std::filesystem::path, SDL_Texture*> m_textures;  // owned; null for a file that failed
};

}  // namespace Platform
