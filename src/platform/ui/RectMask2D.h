#pragma once

#include "platform/core/Component.h"

namespace Platform {

// Clips the drawing and the taps of its descendants to its own layout box (a scroll view's viewport).
class RectMask2D final : public Component {};

}  // namespace Platform
