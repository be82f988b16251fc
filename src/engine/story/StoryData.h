#pragma once

#include <cstdint>
#include <memory>

namespace Quillmark {

class Story;

// The game system's record under "GameData": the story with the object being selected when
// the game was saved and the local player. The story is shared with the game system that runs
// it (saving) or handed to it (restoring).
class StoryData {
 public:
  StoryData() = default;
  StoryData(std::shared_ptr<Story> story, int32_t lastPunchlineIdx, int32_t player)
      : m_story(std::move(story)), m_lastPunchlineIdx(lastPunchlineIdx), m_player(player) {}

  const std::shared_ptr<Story>& story() const { return m_story; }
  int32_t lastPunchlineIdx() const { return m_lastPunchlineIdx; }
  int32_t player() const { return m_player; }

 private:
  std::shared_ptr<Story> m_story;
  int32_t m_lastPunchlineIdx = -1;
  int32_t m_player = 0;
};

}  // namespace Quillmark
