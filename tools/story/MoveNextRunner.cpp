/*
 * Completes a story's move-next within a single call, on the running application or on one of its
 * own.
 */
#include "tools/story/MoveNextRunner.h"

#include <stdexcept>

namespace Quillmark::StoryTool {

MoveNextRunner::MoveNextRunner() {
  if (!Platform::Application::TryCurrent()) m_own = std::make_unique<Platform::Application>();
}

MoveNextRunner::~MoveNextRunner() = default;

void MoveNextRunner::Run(Story& story, MoveNextResult& result) {
  Platform::Application::Current().StartTask(story.MoveNext(result));
  // An empty result is how a still suspended task shows here.
  if (!result.result) throw std::runtime_error("a move-next did not finish at once: file loads must be synchronous");
}

}  // namespace Quillmark::StoryTool
