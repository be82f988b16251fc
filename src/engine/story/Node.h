#pragma once

#include "engine/story/FictionObject.h"

namespace Quillmark {

// A silent control object: conditions, children and effects, no text.
class Node : public FictionObject {
 public:
  Node() = default;
  std::string_view TypeName() const override { return "Node"; }

 protected:
  bool ContainsText() const override { return false; }
};

}  // namespace Quillmark
