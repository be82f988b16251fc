#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderTree.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform {

// Draws the render walk with an SDL renderer (a window's, or the software renderer of the offscreen
// frontend): images as their sprites (simple, aspect kept, or nine-sliced) or as tinted boxes when
// they have none, texts line by line in their runs' colours at the pixel size they are shown at,
// each clipped to its masks. A text's rasterised pieces are kept as textures while they are drawn,
// so a frame that shows the same texts as the last one rasterises nothing. The renderer must outlive
// this object. Main thread only.
class SdlRenderer {
 public:
  explicit SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {}
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Where the game is drawn on the renderer's target (top-left origin); the rest is the frame's
  // border. The whole target until set.
  void SetFrame(int x, int y, int width, int height);
  // Clears to `background` and draws every item of the current scenes (does not present).
  void Draw(Color background = Color::Black());
  // Walks the current scenes; false when they show exactly what the last walk found, so a frame
  // where nothing changed need not be drawn again. DrawWalked() then draws that walk.
  bool Walk();
  void DrawWalked(Color background = Color::Black());
  // Rasterised text pieces held now (benchmarks and tests watch the cache).
  size_t cachedTexts() const { return m_texts.size(); }

 private:
  struct TextKey {
    const void* font;  // the font handle at the drawn size and style
    uint32_t rgb;
    std::string piece;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& key) const;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;  // owned
    int width = 0, height = 0;
    uint64_t lastFrame = 0;
  };

  void DrawImage(const RenderItem& item);
  void DrawText(const RenderItem& item);
  SDL_Texture* SpriteTexture(const std::filesystem::path& file);
  const TextTexture* PieceTexture(void* font, const std::string& piece, uint32_t rgb);
  void ForgetUnusedTexts();

  static uint64_t Digest(const std::vector<RenderItem>& items);

  SDL_Renderer* m_renderer;
  uint64_t m_digest = 0;
  bool m_framed = false;
  int m_frame[4] = {0, 0, 0, 0};
  uint64_t m_frameCount = 0;
  std::vector<RenderItem> m_items;
  std::map<std::filesystem::path, SDL_Texture*> m_textures;  // owned; null for a file that failed
  std::unordered_map<TextKey, TextTexture, TextKeyHash> m_texts;
};

}  // namespace Platform
