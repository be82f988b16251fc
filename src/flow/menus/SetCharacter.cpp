/*
 * Switches between two character pictures and, separately, picks a menu layout. On waking,
 * SetCharacter loads both sprites first and then applies the authored first choice, while later
 * changes go through Set, which only toggles the two objects. GameModeChecker raises one of two
 * scene events at start, depending on the presentation mode.
 */
#include "flow/menus/SetCharacter.h"

#include "flow/scenes/Presentation.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"

namespace Quillmark {

void SetCharacter::Fields(Platform::FieldList<SetCharacter>& f) {
  QM_FIELD(f, recruit);
  QM_FIELD(f, oldCop);
  QM_FIELD(f, recruitPicture);
  QM_FIELD(f, oldCopPicture);
  QM_FIELD(f, shown);
}

namespace {

void SetPicture(const Platform::Ref<Platform::GameObject>& object, const std::string& path) {
  Platform::Image* image = object ? object->GetComponent<Platform::Image>() : nullptr;
  // An empty path keeps whatever sprite the image was authored with.
  if (!image || path.empty()) return;
  try {
    image->sprite = Platform::Resources::Load<Platform::Sprite>(path);
  } catch (const std::exception& e) {
    Platform::Log::Error("The picture \"" + path + "\" cannot be read: " + e.what(), "SetCharacter");
    // Leaves the old sprite in place and avoids a second log line below.
    return;
  }
  if (!image->sprite) Platform::Log::Error("The picture \"" + path + "\" is missing", "SetCharacter");
}

}  // namespace

void SetCharacter::Awake() {
  SetPicture(recruit, recruitPicture);
  SetPicture(oldCop, oldCopPicture);
  // 0 shows the recruit and 1 the old cop; a negative value leaves both objects as the scene set
  // them.
  if (shown >= 0) Set(static_cast<Character>(shown));
}

void SetCharacter::Set(Character character) {
  if (Platform::GameObject* object = recruit.Get()) object->SetActive(character == Character::Recruit);
  if (Platform::GameObject* object = oldCop.Get()) object->SetActive(character == Character::OldCop);
}

void GameModeChecker::Fields(Platform::FieldList<GameModeChecker>& f) {
  QM_FIELD(f, onFramedGameMode);
  QM_FIELD(f, onClassicGameMode);
}

void GameModeChecker::Start() {
  if (Presentation::IsFramed())
    onFramedGameMode.Invoke();
  else
    onClassicGameMode.Invoke();
}

}  // namespace Quillmark
