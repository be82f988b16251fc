/*
 * Looks the loader up at each execution and replaces the save before raising the event, since a
 * listener that reopens the game needs the copied file in place.
 */
#include "flow/loader/LoadLastCheckpointAction.h"

#include "flow/loader/GameLoader.h"
#include "platform/Log.h"
#include "platform/core/Find.h"

namespace Quillmark {

void LoadLastCheckpointAction::Execute() {
  GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  if (!loader) {
    Platform::Log::Warning("No checkpoint is loaded: the scene has no game loader", gameObject().name);
    return;
  }
  loader->LoadLastCheckpoint();
  onLoaded.Invoke();
}

}  // namespace Quillmark
