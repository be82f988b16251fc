#pragma once

namespace Quillmark {

// The part of a story object's state that survives file switches and saves.
// Nested in FictionObject by name (FictionObject::PersistentData); saved as
// "Quillmark.FictionObject+PersistentData".
struct PersistentData {
  bool used = false;

  friend bool operator==(const PersistentData&, const PersistentData&) = default;
};

}  // namespace Quillmark
