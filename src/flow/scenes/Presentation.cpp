/*
 * Decides between framed and phone layouts by screen shape; square counts as framed.
 */
#include "flow/scenes/Presentation.h"

#include "platform/layout/Screen.h"

namespace Quillmark::Presentation {

bool IsFramed() { return !kMobilePlatform && Platform::Screen::width() >= Platform::Screen::height(); }

}  // namespace Quillmark::Presentation
