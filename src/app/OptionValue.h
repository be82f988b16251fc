#pragma once

#include <string>
#include <vector>

namespace Quillmark::App {

// Why the option at `i` has no value after it, empty when it has one. A value never starts with
// "--": `--data-dir --new` forgot the folder, it does not name a folder "--new".
inline std::string MissingValue(const std::vector<std::string>& arguments, size_t i) {
  if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return "option " + arguments[i] + " needs a value";
  if (arguments[i + 1].starts_with("--"))
    return "option " + arguments[i] + " needs a value, not the option " + arguments[i + 1];
  return {};
}

}  // namespace Quillmark::App
