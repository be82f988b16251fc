#pragma once

#include <string>

#include "platform/ui/Color.h"

namespace Platform {

// A drawing style an element can carry: a name and a tint multiplied into its colour.
struct Material {
  std::string name;
  Color color = Color::White();
};

}  // namespace Platform
