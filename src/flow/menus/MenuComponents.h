#pragma once

namespace Quillmark {

// Makes the start and continue menus' components nameable in scene files.
void RegisterMenuComponents();

}  // namespace Quillmark
