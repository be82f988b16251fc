#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark {

// A counter placeholder may carry plural forms after the counter's name, each "KEY:FORM": KEY
// "=N" for the value N, "a,b" for the values listed, "*" for any value; the first that serves the
// value is shown, with "#" replaced by the value. Blanks, '%', '<' and '>' in a form are written
// %20, %25, %3C and %3E. None when no form is given or none serves the value.
std::optional<std::string> PluralForm(int32_t value, const std::vector<std::string>& forms);

}  // namespace Quillmark
