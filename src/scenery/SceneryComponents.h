#pragma once

namespace Quillmark {

// Makes the scenery components (backgrounds and their transitions, music and sound, cutscenes, the
// map) nameable in scene and template files under their class names, registers their settings
// records and tells the scene configuration who takes them. Call once at start-up; again is harmless.
void RegisterSceneryComponents();

}  // namespace Quillmark
