/*
 * Finds assets under one root folder and shares them through a process-wide cache. A load looks in
 * the cache first, then locates the file, runs the caller's reader and stores the result; the
 * cache's own reference keeps it alive until the root is set again or unused assets are unloaded.
 */
#include "platform/resources/Resources.h"

#include <map>
#include <utility>

#include "platform/Log.h"
#include "platform/core/Errors.h"

namespace Platform {

namespace {

struct Cache {
  std::filesystem::path root;
  // The type is part of the key, so one path can hold assets of different types.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Resource paths come from data files; one that climbs out of the root or is absolute is refused.
bool StaysInside(std::string_view path) {
  if (path.empty()) return false;
  const std::filesystem::path p(path);
  // On Windows neither "/x" nor "C:x" counts as absolute, so root names and leading slashes are
  // tested separately.
  if (p.is_absolute() || p.has_root_name() || path.front() == '/' || path.front() == '\\') return false;
  // Whole components are compared, so "a..b" passes while "a/../b" does not.
  for (const auto& part : p)
    if (part == "..") return false;
  return path.find('\0') == std::string_view::npos;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
  Cache& cache = TheCache();
  cache.root = std::move(root);
  // Cached entries belong to the old root; assets still held elsewhere survive.
  cache.assets.clear();
}

const std::filesystem::path& Resources::root() { return TheCache().root; }

std::optional<std::filesystem::path> Resources::Locate(std::string_view path, std::string_view folder,
                                                       std::span<const std::string_view> extensions) {
  if (!StaysInside(path)) {
    Log::Error("resource path \"" + std::string(path) +
               "\" is refused: it must be relative and stay inside the resource root");
    return std::nullopt;
  }
  const Cache& cache = TheCache();
  if (cache.root.empty()) return std::nullopt;
  // The first extension with a regular file wins, so their order sets the priority. `folder` is
  // joined as plain text and must bring its own separator.
  for (std::string_view extension : extensions) {
    std::filesystem::path candidate = cache.root / (std::string(folder) + std::string(path) + std::string(extension));
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::shared_ptr<const void> Resources::LoadErased(std::type_index type, std::string_view path, std::string_view folder,
                                                  std::span<const std::string_view> extensions, const Reader& read) {
  Cache& cache = TheCache();
  auto key = std::make_pair(type, std::string(path));
  if (auto it = cache.assets.find(key); it != cache.assets.end()) return it->second;
  const auto file = Locate(path, folder, extensions);
  // A miss is not cached, so a file added later is found by the next call.
  if (!file) return nullptr;
  auto asset = read(*file, path);
  cache.assets.emplace(std::move(key), asset);
  return asset;
}

size_t Resources::UnloadUnusedAssets() {
  size_t released = 0;
  auto& assets = TheCache().assets;
  for (auto it = assets.begin(); it != assets.end();) {
    // A count of 1 means that only the cache holds the asset.
    if (it->second.use_count() == 1) {
      it = assets.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

GameObject& Resources::Instantiate(std::string_view templatePath, GameObject* parent) {
  auto found = Load<Template>(templatePath);
  if (!found)
    throw ResourceError("Template \"" + std::string(templatePath) + "\" is missing: no file templates/" +
                        std::string(templatePath) + ".json under " + root().string());
  return found->Instantiate(parent);
}

void Resources::ReportAsyncFailure(const std::string& error) { Log::Error("asynchronous load failed: " + error); }

}  // namespace Platform
