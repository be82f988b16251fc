/*
 * Passes each request for a story's players or objects straight on to FileLoader, whose exceptions
 * reach the caller unchanged.
 */
#include "engine/files/FileLoaderSource.h"

#include "engine/files/FileLoader.h"

namespace Quillmark {

int16_t FileLoaderSource::LoadPlayers(const std::string& file) { return FileLoader::LoadInfo(file).players; }

IStory::ObjectList FileLoaderSource::LoadObjects(const std::string& file, int32_t lang) {
  return FileLoader::LoadFile(file, lang);
}

Platform::Task FileLoaderSource::LoadObjectsAsync(std::string file, int32_t lang, std::function<void()> before,
                                                  std::function<void(IStory::ObjectList)> after) {
  return FileLoader::LoadFileAsync(std::move(file), lang, std::move(before), std::move(after));
}

FileLoaderSource& FileLoaderSource::Instance() {
  // Created at the first call, which the language makes safe when several threads arrive at once;
  // callers share this one object.
  static FileLoaderSource s_source;
  return s_source;
}

}  // namespace Quillmark
