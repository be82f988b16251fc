#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/system/FictionStateObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/resources/Fields.h"

namespace Platform {
class Text;
}

namespace Quillmark {

// Replays a recorded game through the choice buttons, as if the local player tapped them: the
// operator puts the file "history" (story object indices separated by "-", as the game server
// keeps a room's history) and optionally "seed" (the random seed) in the persistent folder. With
// the same seed and the same selections the story takes the same path. Online games only.
class SavePlayer : public FictionStateObject {
 public:
  static constexpr std::string_view s_historyFileName = "history";
  static constexpr std::string_view s_seedFileName = "seed";

  // Shows the number of selections still to play; its object is hidden once none remain. Left
  // empty, a frontend draws remaining() itself. Not this component's own object, which stays active.
  Platform::Ref<Platform::Text> countText;

  // The parsed files; nothing for a missing file. Throws std::runtime_error naming the file and
  // the piece that is not a decimal 32-bit integer.
  static std::optional<std::vector<int32_t>> ReadHistory(const std::filesystem::path& file);
  static std::optional<int32_t> ReadSeed(const std::filesystem::path& file);

  void OnFoundByGameSystem() override;
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnCancelSelect(IFictionObject* obj) override;

  // Removes and returns the first recorded index; -1 when none remain.
  int32_t ConsumePunchline();
  void SelectNextPunchline();

  size_t remaining() const { return m_ids.size(); }
  int32_t lastSelectedIdx() const { return m_lastSelectedIdx; }

  static void Fields(Platform::FieldList<SavePlayer>& f);

 protected:
  void Awake() override;
  void Update() override;

 private:
  Platform::Task PostSelection(int32_t index);

  std::deque<int32_t> m_ids;
  int32_t m_lastSelectedIdx = -1;
  bool m_canceled = false;
};

}  // namespace Quillmark
