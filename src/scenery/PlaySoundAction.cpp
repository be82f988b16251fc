#include "scenery/PlaySoundAction.h"

#include "platform/core/Find.h"
#include "platform/resources/Fields.h"
#include "platform/ui/FieldCodecs.h"
#include "scenery/FXManager.h"

namespace Quillmark {

void PlaySoundAction::Fields(Platform::FieldList<PlaySoundAction>& fields) { QM_FIELD(fields, clip); }

void PlaySoundAction::Awake() {
  Platform::MenuAction::Awake();
  // Optional: a menu without a sound manager (a test screen) stays silent.
  m_fx = Platform::FindObjectOfType<FXManager>();
}

void PlaySoundAction::Execute() {
  if (clip && m_fx) m_fx->Play(clip);
}

}  // namespace Quillmark
