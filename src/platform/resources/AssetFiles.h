#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/resources/Assets.h"

namespace Platform {

// Readers of the asset files. Each throws ResourceError naming the file when it cannot be used.
std::string ReadWholeFile(const std::filesystem::path& file);
std::shared_ptr<const TextAsset> ReadTextAsset(const std::filesystem::path& file, std::string_view name);
std::shared_ptr<const Sprite> ReadSprite(const std::filesystem::path& file, std::string_view name);
std::shared_ptr<const AudioClip> ReadAudioClip(const std::filesystem::path& file, std::string_view name);
std::shared_ptr<const Font> ReadFont(const std::filesystem::path& file, std::string_view name);

}  // namespace Platform
