#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// A resource, scene or template file that cannot be used; the message names the file (and the field).
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Ref was dereferenced after its object had been destroyed.
class DestroyedObjectError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace Platform
