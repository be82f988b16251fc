#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Platform {

// Text or raw bytes (".bytes", ".xml", ".json", ".txt" files).
struct TextAsset {
  std::string name;  // the resource path it was loaded by
  std::filesystem::path file;
  std::string data;

  const std::string& text() const noexcept { return data; }
  std::span<const uint8_t> bytes() const noexcept {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
  }
};

// Border of a nine-slice sprite in pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// An image (".png"): its size from the file header; border, pixels per unit and pivot from an
// optional "<path>.sprite.json" beside it. Pixels are decoded by the renderer from `file`.
struct Sprite {
  std::string name;
  std::filesystem::path file;
  int width = 0;
  int height = 0;
  SpriteBorder border;
  float pixelsPerUnit = 100;
  float pivotX = 0.5f, pivotY = 0.5f;
};

// A sound (".wav" PCM or ".ogg" Vorbis), described from its header; the audio layer decodes `file`.
struct AudioClip {
  std::string name;
  std::filesystem::path file;
  int frequency = 0;
  int channels = 0;
  int64_t samples = 0;  // per channel

  double length() const noexcept { return frequency > 0 ? static_cast<double>(samples) / frequency : 0.0; }
};

// A font file (".ttf", ".otf"); opened by the text renderer at the sizes it needs.
struct Font {
  std::string name;
  std::filesystem::path file;
};

}  // namespace Platform
