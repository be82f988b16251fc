#pragma once

namespace Quillmark {

// Makes the game-flow components nameable in scene and template files under their class names
// ("Queue", "MultilangText", "Popup", "ConfirmationPopupAction", ...), the game loader's among them,
// and makes the interface texts follow the language. Call once at start-up; again is harmless.
void RegisterFlowComponents();

}  // namespace Quillmark
