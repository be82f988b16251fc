#pragma once

#include "engine/story/StoryFileSource.h"

namespace Quillmark {

// The game's story files for a story: FileLoader over the engine's resources. Asynchronous loads
// request the resource on the main thread and decode on a worker (FileLoader::LoadFileAsync).
class FileLoaderSource final : public StoryFileSource {
 public:
  int16_t LoadPlayers(const std::string& file) override;
  IStory::ObjectList LoadObjects(const std::string& file, int32_t lang) override;
  Platform::Task LoadObjectsAsync(std::string file, int32_t lang, std::function<void()> before,
                                  std::function<void(IStory::ObjectList)> after) override;

  static FileLoaderSource& Instance();
};

}  // namespace Quillmark
