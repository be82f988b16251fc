/*
 * Pure size arithmetic for a window: one function picks the size it opens at, the other centres a
 * rectangle of a given shape inside it.
 */
#include "platform/backends/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// Room left around a window for its title bar and borders, which the usable area does not count.
constexpr int kDecorations = 48;

}  // namespace

Resolution FitWindow(Resolution wanted, Resolution usable) {
  if (wanted.width <= 0 || wanted.height <= 0) return {1, 1};
  const int roomWidth = std::max(1, usable.width - kDecorations);
  const int roomHeight = std::max(1, usable.height - kDecorations);
  if (usable.width <= 0 || usable.height <= 0 || (wanted.width <= roomWidth && wanted.height <= roomHeight))
    return wanted;
  // The tighter axis sets one scale for both, which keeps the shape: 720x1280 in a usable
  // 1920x1008 has 960 rows of room, so the scale is 0.75 and the result 540x960.
  const double scale =
      std::min(static_cast<double>(roomWidth) / wanted.width, static_cast<double>(roomHeight) / wanted.height);
  return {std::max(1, static_cast<int>(std::floor(wanted.width * scale))),
          std::max(1, static_cast<int>(std::floor(wanted.height * scale)))};
}

PixelRect FrameIn(Resolution window, float aspect) {
  const int w = std::max(1, window.width), h = std::max(1, window.height);
  if (aspect <= 0) return {0, 0, w, h};
  // Full width is tried first, then full height if that is too tall: 1920x1080 at 0.5625 would
  // need 3413 rows, so the frame becomes 608x1080 at x 656.
  int frameW = w, frameH = static_cast<int>(std::lround(w / aspect));
  if (frameH > h) {
    frameH = h;
    frameW = std::max(1, static_cast<int>(std::lround(h * aspect)));
  }
  frameW = std::min(frameW, w);
  frameH = std::max(1, std::min(frameH, h));
  return {(w - frameW) / 2, (h - frameH) / 2, frameW, frameH};
}

}  // namespace Platform
