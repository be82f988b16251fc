#pragma once

namespace Quillmark {

// Makes the settings, achievements and input-validation components nameable in scene files.
void RegisterToolkitComponents();

}  // namespace Quillmark
