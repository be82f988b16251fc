#pragma once

#include <atomic>
#include <span>
#include <string_view>

namespace Quillmark {

// The protocol-buffers contract of story files: which class each subtype field number names.
// The numbers are fixed by the story files already written; Init checks once per process that the
// linked schemas carry exactly this contract. Callable from any thread.
class ProtobufManager {
 public:
  struct Subtype {
    std::string_view base;  // the class whose message holds the field
    int number;
    std::string_view subclass;
  };

  // Does nothing after the first call. Throws std::logic_error when a schema disagrees with the
  // contract (a build fault, never a story-file fault).
  static void Init();
  static bool initialized() { return s_initialized.load(std::memory_order_acquire); }

  // Every subtype number, per base class in the order of registration.
  static std::span<const Subtype> Contract();

 private:
  static std::atomic<bool> s_initialized;
};

}  // namespace Quillmark
