#pragma once

namespace Quillmark {

// Makes the game loader's and the replay player's components nameable in scene and template files
// ("GameLoader", "Ending", "CheckpointButton", "CheckExistingSaveAction",
// "LoadLastCheckpointAction", "SavePlayer"), the "Loader Data" record readable as a
// GameLoaderData, and hands that record to the scene's game loader. Call once at start-up; again
// is harmless.
void RegisterLoaderComponents();

}  // namespace Quillmark
