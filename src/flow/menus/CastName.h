#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// Names a player of the story a new game starts ("Loader Data") as the story's cast does, in the
// current language, again when the language or the story chosen changes: `what` "name" shows whom the player plays on
// the sibling label ("The keeper", after its MessageText), "character" gives the sibling MenuItem the default character
// name. A story without a cast leaves the menu's own texts.
class CastName : public Platform::Component {
 public:
  int32_t player = 0;
  std::string what = "name";

  static void Fields(Platform::FieldList<CastName>& f);

 protected:
  void Awake() override;
  // The new-game menu may choose another story at any time.
  void Update() override;
  void OnDestroy() override;

 private:
  void Apply();

  Platform::ListenerId m_subscription = 0;
  std::string m_story;         // the story whose cast was applied last
  std::string m_sceneDefault;  // the name item's own value, for stories without a cast
};

}  // namespace Quillmark
