/*
 * Finds the scene's FXManager once in Awake and passes it the clip on each execution; without a
 * clip or a manager, executing does nothing.
 */
#include "scenery/PlaySoundAction.h"

#include "platform/core/Find.h"
#include "platform/resources/Fields.h"
#include "platform/ui/FieldCodecs.h"
#include "scenery/FXManager.h"

namespace Quillmark {

void PlaySoundAction::Fields(Platform::FieldList<PlaySoundAction>& fields) { QM_FIELD(fields, clip); }

void PlaySoundAction::Awake() {
  Platform::MenuAction::Awake();
  m_fx = Platform::FindObjectOfType<FXManager>();
}

void PlaySoundAction::Execute() {
  if (clip && m_fx) m_fx->Play(clip);
}

}  // namespace Quillmark
