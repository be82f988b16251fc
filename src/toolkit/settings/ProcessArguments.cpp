/*
 * Finds an option's value by position, comparing whole arguments, so an option joined to its value
 * by "=" does not match.
 */
#include "toolkit/settings/ProcessArguments.h"

#include <algorithm>

namespace Quillmark {

std::string ProcessArguments::ValueAfter(const std::string& option) {
  const auto found = std::find(s_arguments.begin(), s_arguments.end(), option);
  if (found == s_arguments.end() || found + 1 == s_arguments.end()) return {};
  return *(found + 1);
}

}  // namespace Quillmark
