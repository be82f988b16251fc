#pragma once

#include <string>

#include "platform/core/Errors.h"

namespace Quillmark {

// A story file or info file that is missing; the message is "File is missing : " and the path.
class FileMissingError : public Platform::ResourceError {
 public:
  explicit FileMissingError(const std::string& path) : Platform::ResourceError("File is missing : " + path) {}
};

// A story file or info file whose bytes cannot be decoded. The message names the resource and,
// where the fault lies inside an object, the object (and effect) index and the field.
class StoryFileError : public Platform::ResourceError {
 public:
  using Platform::ResourceError::ResourceError;
};

}  // namespace Quillmark
