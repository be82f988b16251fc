#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/core/AsyncOperation.h"
#include "platform/core/MainThread.h"
#include "platform/resources/AssetFiles.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Template.h"

namespace Platform {

class GameObject;

// Where each asset type lives under the resource root and how it is read. Extensions are tried in order.
template <class T>
struct AssetLoader;

template <>
struct AssetLoader<TextAsset> {
  static constexpr std::string_view s_folder = "";
  static constexpr std::array<std::string_view, 4> s_extensions = {".bytes", ".xml", ".json", ".txt"};
  static std::shared_ptr<const TextAsset> Read(const std::filesystem::path& f, std::string_view name) {
    return ReadTextAsset(f, name);
  }
};
template <>
struct AssetLoader<Sprite> {
  static constexpr std::string_view s_folder = "";
  static constexpr std::array<std::string_view, 1> s_extensions = {".png"};
  static std::shared_ptr<const Sprite> Read(const std::filesystem::path& f, std::string_view name) {
    return ReadSprite(f, name);
  }
};
template <>
struct AssetLoader<AudioClip> {
  static constexpr std::string_view s_folder = "";
  static constexpr std::array<std::string_view, 2> s_extensions = {".wav", ".ogg"};
  static std::shared_ptr<const AudioClip> Read(const std::filesystem::path& f, std::string_view name) {
    return ReadAudioClip(f, name);
  }
};
template <>
struct AssetLoader<Font> {
  static constexpr std::string_view s_folder = "";
  static constexpr std::array<std::string_view, 2> s_extensions = {".ttf", ".otf"};
  static std::shared_ptr<const Font> Read(const std::filesystem::path& f, std::string_view name) {
    return ReadFont(f, name);
  }
};
template <>
struct AssetLoader<Template> {
  static constexpr std::string_view s_folder = "templates/";
  static constexpr std::array<std::string_view, 1> s_extensions = {".json"};
  static std::shared_ptr<const Template> Read(const std::filesystem::path& f, std::string_view) {
    return Template::Read(f.string(), Template::Form::Template);
  }
};

// A load started with Resources::LoadAsync; completes at the start of the next frame.
template <class T>
class ResourceRequest : public AsyncOperation {
 public:
  // Null before completion, and after it when the resource is missing or could not be read.
  const std::shared_ptr<const T>& asset() const noexcept { return m_asset; }
  // Empty unless reading failed (a missing resource is no error: asset() is just null).
  const std::string& error() const noexcept { return m_error; }

 private:
  friend class Resources;
  std::shared_ptr<const T> m_asset;
  std::string m_error;
};

// The game's resources: files under one root folder, named by resource paths as the game writes
// them ("Files/x/y_0"); the loader adds the folder and extension of the asset type. Loaded assets
// are cached until UnloadUnusedAssets finds nobody else holding them. Main thread only.
class Resources {
 public:
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& root();

  // The asset, or null when no file exists for the path (or the path would leave the root: it is
  // logged as an error). Throws ResourceError naming the file when it exists but cannot be read.
  template <class T>
  static std::shared_ptr<const T> Load(std::string_view path) {
    auto erased =
        LoadErased(std::type_index(typeid(T)), path, AssetLoader<T>::s_folder, AssetLoader<T>::s_extensions,
                   [](const std::filesystem::path& file, std::string_view name) -> std::shared_ptr<const void> {
                     return AssetLoader<T>::Read(file, name);
                   });
    return std::static_pointer_cast<const T>(erased);
  }

  // Loads at the start of the next frame; read failures land in error() and the log.
  template <class T>
  static std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<T>>();
    MainThread::Post([weak = std::weak_ptr<ResourceRequest<T>>(request), resourcePath = std::string(path)] {
      auto pending = weak.lock();
      if (!pending) return;
      try {
        pending->m_asset = Load<T>(resourcePath);
      } catch (const std::exception& e) {
        pending->m_error = e.what();
        ReportAsyncFailure(e.what());
      }
      pending->MarkAsCompleted();
    });
    return request;
  }

  // Instantiates the template at a resource path (templates/<path>.json). Throws ResourceError when
  // it is missing or invalid.
  static GameObject& Instantiate(std::string_view templatePath, GameObject* parent = nullptr);

  // Drops cached assets nobody else holds; returns how many.
  static size_t UnloadUnusedAssets();

  // The file for a resource path: the first of folder + path + extension that exists; also checks
  // that the path stays inside the root. Empty when there is none.
  static std::optional<std::filesystem::path> Locate(std::string_view path, std::string_view folder,
                                                     std::span<const std::string_view> extensions);

 private:
  using Reader = std::function<std::shared_ptr<const void>(const std::filesystem::path&, std::string_view)>;
  static std::shared_ptr<const void> LoadErased(std::type_index type, std::string_view path, std::string_view folder,
                                                std::span<const std::string_view> extensions, const Reader& read);
  static void ReportAsyncFailure(const std::string& error);
};

}  // namespace Platform
