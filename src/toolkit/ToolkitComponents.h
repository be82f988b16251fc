#pragma once

namespace Quillmark {

// Makes the toolkit's components nameable in scene and template files under their class names
// ("FromItemEditableTextUpdater", ...). Call once at start-up; again is harmless.
void RegisterToolkitComponents();

}  // namespace Quillmark
