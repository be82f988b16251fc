/*
 * Works out a scale factor from the screen size and hands it to the canvas on the same object, if
 * there is one.
 */
#include "platform/layout/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/layout/Canvas.h"
#include "platform/layout/Screen.h"

namespace Platform {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  // Blends the logarithms: a 1600 x 600 screen against 800 x 600 gives 1 and 0, so a match of 0.5
  // yields 2^0.5, about 1.41.
  return std::pow(2.0f, logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply() {
  if (Canvas* canvas = GetComponent<Canvas>()) canvas->SetScaleFactor(ComputeScaleFactor(Screen::size()));
}

}  // namespace Platform
