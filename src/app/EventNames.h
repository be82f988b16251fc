#pragma once

#include <cstdint>
#include <string>

namespace Quillmark::App {

// The name of a presentation event from its hash; an unknown hash as its decimal number.
std::string EventNameOf(int32_t hash);

}  // namespace Quillmark::App
