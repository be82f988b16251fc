#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/files/FileParameters.h"
#include "engine/files/Infos.h"
#include "engine/files/ObjectsContainer.h"
#include "engine/story/IStory.h"
#include "platform/core/Task.h"

namespace Quillmark {

// Finds story files among the engine's resources and decodes them in the serialization mode of
// the engine setting "Serialization Mode": "Protobuf" (one protocol-buffers message per resource)
// or "NETBinary" (one binary object graph per resource).
//
// Resources, for a file path P whose last "/"-separated component is N:
//   info     "Files/P/N_infos"
//   objects  "Files/P/N_<language index>"
//
// Errors: a missing resource throws FileMissingError ("File is missing : ..."); bytes that do not
// decode, and a mode that is neither of the two, throw StoryFileError naming the resource.
// The synchronous operations use the resources and so run on the main thread.
class FileLoader {
 public:
  using ModeSource = std::function<std::optional<std::string>()>;
  static constexpr std::string_view Protobuf = "Protobuf";
  static constexpr std::string_view NETBinary = "NETBinary";

  static Infos LoadInfo(const std::string& file);
  // The objects in index order, not yet initialized.
  static IStory::ObjectList LoadFile(const std::string& file, int32_t lang);
  static IStory::ObjectList LoadFile(const FileParameters& param);
  // Decodes an objects resource already in memory, in the current mode. Any thread.
  static ObjectsContainer LoadFile(std::span<const uint8_t> bytes);

  // A frame task: requests the objects resource asynchronously, then on a new worker thread calls
  // preLoading, decodes and hands the objects to callback (both may be empty), and ends when the
  // worker has finished. Nothing else may touch what preLoading and callback touch until then.
  // A failure (missing resource, bad bytes, an exception from preLoading or callback) ends the task
  // and is rethrown to the task that awaits it; a stopped task waits for its worker first.
  static Platform::Task LoadFileAsync(std::string file, int32_t lang, std::function<void()> preLoading,
                                      std::function<void(IStory::ObjectList)> callback);
  static Platform::Task LoadFileAsync(FileParameters param, std::function<void()> preLoading,
                                      std::function<void(IStory::ObjectList)> callback);

  static std::string GetFilePath(const std::string& file, int32_t lang);
  static std::string GetInfoPath(const std::string& file);
  // The setting "Serialization Mode"; absent when the setting is not a string.
  static std::optional<std::string> GetSerializationMode();
  // Where the mode comes from: the engine settings install theirs. Until then, and after an empty
  // source is set, the mode is "Protobuf".
  static void SetSerializationModeSource(ModeSource source);
};

}  // namespace Quillmark
