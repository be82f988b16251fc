#pragma once

namespace Platform {

// Makes the layout, interface, audio and animation components nameable in scene and template files
// (under their class names: "RectTransform", "Image", "Text", ...). Call once at start-up; calling
// again is harmless.
void RegisterInterfaceComponents();

}  // namespace Platform
