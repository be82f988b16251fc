#pragma once

#include "platform/layout/Geometry.h"
#include "platform/layout/Screen.h"

namespace Platform {

// The window's size on the display it opens on: the size asked for when it fits the usable area
// (the display less its panels), otherwise the same shape scaled down to fit, whole pixels.
Resolution FitWindow(Resolution wanted, Resolution usable);

// Where the game is drawn in a window of `window` pixels: the largest rectangle of the story's shape
// (`aspect`, width over height) centred in it, so a wider or taller window frames the game instead of
// stretching it. Top-left origin, whole pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};
PixelRect FrameIn(Resolution window, float aspect);

}  // namespace Platform
