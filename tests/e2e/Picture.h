#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace E2e {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0;
};

// A screenshot read back from its PNG file, for measures on regions of it (top-left origin).
class Picture {
 public:
  // An empty picture (width 0) when the file cannot be read.
  explicit Picture(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return;
    m_width = rgba->w;
    m_height = rgba->h;
    m_pixels.resize(static_cast<size_t>(m_width * m_height));
    for (int y = 0; y < m_height; ++y) {
      const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < m_width; ++x)
        m_pixels[static_cast<size_t>(y * m_width + x)] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    }
    SDL_FreeSurface(rgba);
  }

  int width() const { return m_width; }
  int height() const { return m_height; }
  Pixel At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }

  // How many pixels of the rectangle [x0, x1) × [y0, y1) (clipped to the picture) pass the test.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<Pixel> m_pixels;
};

inline bool Near(Pixel p, Pixel q, int tolerance = 14) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}
inline bool Light(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 190; }
inline bool Dark(Pixel p) { return p.r < 90 && p.g < 90 && p.b < 90; }

}  // namespace E2e
