#pragma once

#include <cstdint>
#include <string>

#include "flow/menus/MenuEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"

namespace Quillmark {

// Shows the picture of one of the story's two characters. Player index 0 plays the old cop, 1 the
// recruit.
class SetCharacter : public Platform::Component {
 public:
  enum class Character : int32_t { Recruit = 0, OldCop = 1 };

  static Character OfPlayer(int32_t player) { return player == 0 ? Character::OldCop : Character::Recruit; }

  Platform::Ref<Platform::GameObject> recruit;
  Platform::Ref<Platform::GameObject> oldCop;
  // The characters' pictures (sprite resource paths), given to the images of `recruit` and `oldCop`
  // when the component wakes; a missing picture is logged and leaves the image plain.
  std::string recruitPicture;
  std::string oldCopPicture;
  // The character shown at first (−1: none until Set).
  int32_t shown = -1;

  // Hides both, then shows that character's; other values leave both hidden.
  void Set(Character character);

  static void Fields(Platform::FieldList<SetCharacter>& f);

 protected:
  void Awake() override;
};

// Chooses the layout of a menu at start: the framed desktop one or the classic phone one.
class GameModeChecker : public Platform::Component {
 public:
  MenuEvent onFramedGameMode;
  MenuEvent onClassicGameMode;

  static void Fields(Platform::FieldList<GameModeChecker>& f);

 protected:
  void Start() override;
};

}  // namespace Quillmark
