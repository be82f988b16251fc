/*
 * Holds the surface's size, mode, safe area and display as static state shared by the whole
 * program; Reset repeats the initial values below, so the two must change together.
 */
#include "platform/layout/Screen.h"

#include <algorithm>

namespace Platform {

int Screen::s_width = 720;
int Screen::s_height = 1280;
bool Screen::s_hasSafeArea = false;
Rect Screen::s_safeArea{};
FullScreenMode Screen::s_mode = FullScreenMode::Windowed;
Resolution Screen::s_display{1920, 1080};

// Without an area of its own the result follows each SetResolution; one that was set stays as it
// is.
Rect Screen::safeArea() {
  return s_hasSafeArea ? s_safeArea : Rect(0, 0, static_cast<float>(s_width), static_cast<float>(s_height));
}

void Screen::SetResolution(int width, int height, FullScreenMode mode) {
  s_width = std::max(1, width);
  s_height = std::max(1, height);
  s_mode = mode;
}

void Screen::SetSafeArea(const Rect& area) {
  s_safeArea = area;
  s_hasSafeArea = true;
}

void Screen::Reset() {
  s_width = 720;
  s_height = 1280;
  s_hasSafeArea = false;
  s_safeArea = {};
  s_mode = FullScreenMode::Windowed;
  s_display = {1920, 1080};
}

}  // namespace Platform
