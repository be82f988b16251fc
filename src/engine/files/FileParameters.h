#pragma once

#include <cstdint>
#include <string>

namespace Quillmark {

// A story file to load: its path and the language index at the time of the request.
struct FileParameters {
  std::string path;
  int32_t lang = 0;

  friend bool operator==(const FileParameters&, const FileParameters&) = default;
};

}  // namespace Quillmark
