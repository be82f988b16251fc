#pragma once

#include "engine/story/StoryFileSource.h"
#include "tools/story/ObservedEffect.h"
#include "tools/story/StoryFiles.h"

namespace Quillmark::StoryTool {

// Serves a Story the story files compiled under a resource root, decoded as the game decodes
// them: the tool plays, checks saves against, and tests with exactly what ships. The tool has no
// game scene, so only the effects that change the story state run.
class CompiledStorySource final : public StoryFileSource {
 public:
  explicit CompiledStorySource(StoryFiles files) : m_files(std::move(files)) {}

  int16_t LoadPlayers(const std::string& file) override { return m_files.ReadPlayers(file); }
  IStory::ObjectList LoadObjects(const std::string& file, int32_t lang) override {
    IStory::ObjectList objects = m_files.ReadObjects(file, lang);
    ObservedEffect::WrapAll(objects, nullptr);
    return objects;
  }

 private:
  StoryFiles m_files;
};

}  // namespace Quillmark::StoryTool
