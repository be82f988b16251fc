#pragma once

namespace Quillmark::Presentation {

// This build runs on desktops only; the phone layouts of the menus are chosen by the screen's shape.
inline constexpr bool kMobilePlatform = false;

// The desktop framed presentation: not on a phone, and a screen at least as wide as it is high.
bool IsFramed();

}  // namespace Quillmark::Presentation
