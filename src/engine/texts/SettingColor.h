#pragma once

#include <optional>
#include <string>

#include "formats/nrbf/Value.h"

namespace Quillmark {

// A colour setting as six upper-case hexadecimal digits RRGGBB. The settings resource writes a colour
// either as text ("#2A7FFF" or "2A7FFF") or as a record with float members r, g, b in [0, 1].
// Nothing when the value is neither.
std::optional<std::string> ReadColorSetting(const Nrbf::Value& value);

}  // namespace Quillmark
