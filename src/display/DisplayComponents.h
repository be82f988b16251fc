#pragma once

namespace Quillmark {

// Makes the conversation display's components nameable in scene and template files under their
// class names ("MobileUIManager", "MobileFlow", "Chunk", "MessagesCreator", "FictionButton", ...),
// registers its settings records and hands the records "UI Manager Data", "Flow Data" and
// "Buttons Data" to the scene's display manager, flow and buttons. Call once at start-up; again is
// harmless.
void RegisterDisplayComponents();

}  // namespace Quillmark
