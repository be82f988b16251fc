#pragma once

#include "platform/layout/Geometry.h"

namespace Platform {

enum class FullScreenMode { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

struct Resolution {
  int width = 0;
  int height = 0;
};

// The game's drawing surface: its size in pixels, the safe area (the part not covered by notches or
// rounded corners) and the display it is on. Headless runs keep the values set here (a 720 × 1280
// portrait screen on a 1920 × 1080 display by default); the window frontend sets them from its window.
// Main thread only.
class Screen {
 public:
  static int width() { return s_width; }
  static int height() { return s_height; }
  static Vector2 size() { return {static_cast<float>(s_width), static_cast<float>(s_height)}; }
  // The whole screen unless set otherwise.
  static Rect safeArea();
  static FullScreenMode fullScreenMode() { return s_mode; }
  static bool fullScreen() { return s_mode != FullScreenMode::Windowed; }
  // The display's own size, whatever the window's.
  static Resolution currentResolution() { return s_display; }

  // Asks for a window size and mode; sizes below 1 are raised to 1. The frontend applies it.
  static void SetResolution(int width, int height, FullScreenMode mode);
  static void SetSafeArea(const Rect& area);
  static void SetDisplay(Resolution display) { s_display = display; }
  // Back to the defaults (tests).
  static void Reset();

 private:
  static int s_width;
  static int s_height;
  static bool s_hasSafeArea;
  static Rect s_safeArea;
  static FullScreenMode s_mode;
  static Resolution s_display;
};

}  // namespace Platform
