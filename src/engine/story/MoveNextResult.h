#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Quillmark {

class IFictionObject;

// What a move-next offers. The objects belong to the story and stay valid until its next
// file switch.
struct MoveNextResult {
  enum class Type : int32_t { Empty = 0, Player = 1, NonPlayer = 2, System = 3, Mixed = 4 };

  // Absent until the move-next has finished.
  std::optional<std::vector<IFictionObject*>> result;
  Type type = Type::Empty;
};

}  // namespace Quillmark
