#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Color.h"

namespace Quillmark {

// The contrast ratio of two opaque colours as the web's accessibility guidelines measure it, from
// 1 (the same) to 21 (black on white).
double ContrastRatio(Platform::Color a, Platform::Color b);

// The colour, darkened or lightened (toward black on a light background, toward white on a dark
// one) just enough to stand out from `background` by `minimum`.
Platform::Color Legible(Platform::Color color, Platform::Color background, double minimum = 4.5);

// The markup with every "<color=#...>" made legible on `background`: coded words are coloured for
// the darkest skins, and would fade on pale bubbles otherwise. Colours by name are left as written.
std::string WithLegibleColors(std::string_view markup, Platform::Color background, double minimum = 4.5);

}  // namespace Quillmark
