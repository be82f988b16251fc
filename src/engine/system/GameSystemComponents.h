#pragma once

namespace Quillmark {

// Makes the game system and the engine services nameable in scene and template files:
// "GameSystem", "ConfigurationFactory", "EngineSettings", "Language", "QuillmarkDebug".
void RegisterGameSystemComponents();

}  // namespace Quillmark
