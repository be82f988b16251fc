#pragma once

namespace Quillmark {

// Makes the scene-changing components and actions nameable in scene files.
void RegisterSceneComponents();

}  // namespace Quillmark
