#pragma once

namespace Quillmark {

// Makes the toolkit's components (settings, achievements, input validation and the pieces the texts
// use) nameable in scene and template files under their class names. Call once at start-up; again
// is harmless.
void RegisterToolkitComponents();

}  // namespace Quillmark
