#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"

struct SDL_Surface;

namespace Platform {

// Pixels in memory (32-bit RGBA), decoded by SDL_image; needs no video device. Immutable once made.
class Texture2D {
 public:
  // PNG (or any format SDL_image reads). Throws ResourceError naming the image when it cannot decode.
  static std::shared_ptr<Texture2D> FromBytes(std::string name, const std::vector<unsigned char>& bytes);
  static std::shared_ptr<Texture2D> LoadFromFile(const std::filesystem::path& path);
  // A texture of one colour (generated art, tests). Sizes below 1 are raised to 1.
  static std::shared_ptr<Texture2D> Solid(std::string name, int width, int height, Color color);

  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  const std::string& name() const { return m_name; }
  int width() const;
  int height() const;
  // Valid while the texture lives; drawing backends upload it.
  SDL_Surface* surface() const { return m_surface; }

 private:
  Texture2D(std::string name, SDL_Surface* surface) : m_name(std::move(name)), m_surface(surface) {}

  std::string m_name;
  SDL_Surface* m_surface;  // owned
};

}  // namespace Platform
