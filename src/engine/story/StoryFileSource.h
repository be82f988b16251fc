#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/story/IStory.h"
#include "platform/core/Task.h"

namespace Quillmark {

// Where a story takes its files from: the story file loader in the game, a story built in
// memory in tests and tools. Loads may run on the loader's worker thread.
class StoryFileSource {
 public:
  virtual ~StoryFileSource() = default;

  // The number of players of the story, from the file's info resource.
  virtual int16_t LoadPlayers(const std::string& file) = 0;
  // The file's objects in index order, in the given language. Throws when the file is missing
  // or malformed.
  virtual IStory::ObjectList LoadObjects(const std::string& file, int32_t lang) = 0;
  // A frame task that, on a worker thread, calls before, loads the objects and hands them to
  // after, then ends once the worker is done; the worker's failure is rethrown in the task.
  // This default loads with LoadObjects on a new thread.
  virtual Platform::Task LoadObjectsAsync(std::string file, int32_t lang, std::function<void()> before,
                                          std::function<void(IStory::ObjectList)> after);

  // The story file loader of the game.
  static StoryFileSource& Default();
};

}  // namespace Quillmark
