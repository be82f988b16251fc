/*
 * Takes the text after the last slash: "town/night" gives "night", "night" stays whole, and
 * "town/" gives an empty name.
 */
#include "scenery/SceneryResource.h"

namespace Quillmark {

std::string SceneryResource::NameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace Quillmark
