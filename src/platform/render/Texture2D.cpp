/*
 * Turns encoded images or a plain colour into an SDL surface in one 32-bit RGBA layout and hands
 * it to a texture that owns it. Loading a file reads its bytes and passes them to the in-memory
 * decoder, so both routes share the same conversion. SDL failures become ResourceError.
 */
#include "platform/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Errors.h"

namespace Platform {

namespace {

// Clamps, then adds 0.5 so the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.7 gives
// 255.
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

Texture2D::~Texture2D() { SDL_FreeSurface(m_surface); }

int Texture2D::width() const { return m_surface->w; }
int Texture2D::height() const { return m_surface->h; }

std::shared_ptr<Texture2D> Texture2D::FromBytes(std::string name, const std::vector<unsigned char>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The argument 1 makes IMG_Load_RW close rw even when decoding fails, so it must not be closed
  // again here.
  SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!decoded) throw ResourceError("image " + name + " cannot be decoded: " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the check so that a failed conversion does not leak the decoded surface.
  SDL_FreeSurface(decoded);
  if (!rgba) throw ResourceError("image " + name + " cannot be converted: " + SDL_GetError());
  return std::shared_ptr<Texture2D>(new Texture2D(std::move(name), rgba));
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ResourceError("cannot read the image file " + path.string());
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return FromBytes(path.stem().string(), bytes);
  } catch (const ResourceError& error) {
    throw ResourceError(path.string() + ": " + error.what());
  }
}

std::shared_ptr<Texture2D> Texture2D::Solid(std::string name, int width, int height, Color color) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw ResourceError("cannot make the texture " + name + ": " + SDL_GetError());
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)));
  return std::shared_ptr<Texture2D>(new Texture2D(std::move(name), surface));
}

}  // namespace Platform
