#pragma once

#include <memory>

#include "engine/story/MoveNextResult.h"
#include "engine/story/Story.h"
#include "platform/core/Application.h"

namespace Quillmark::StoryTool {

// Runs a story's move-next at once, outside any game: the tool loads story files synchronously,
// so a move-next never waits for a frame. Move-nexts are frame tasks, and frame tasks belong to
// an application: the runner makes one for its lifetime when none is running.
class MoveNextRunner {
 public:
  MoveNextRunner();
  ~MoveNextRunner();
  MoveNextRunner(const MoveNextRunner&) = delete;
  MoveNextRunner& operator=(const MoveNextRunner&) = delete;

  // Throws std::runtime_error when the move-next did not finish at once.
  void Run(Story& story, MoveNextResult& result);

 private:
  std::unique_ptr<Platform::Application> m_own;
};

}  // namespace Quillmark::StoryTool
