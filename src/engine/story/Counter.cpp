/*
 * Evaluates a counter condition with the current value on the left: 3 against symbol '<' and
 * threshold 5 passes.
 */
#include "engine/story/Counter.h"

namespace Quillmark {

bool Counter::CompareTo(int32_t current) const {
  switch (symbol) {
    case Less:
      return current < value;
    case Equal:
      return current == value;
    case Greater:
      return current > value;
    case LessOrEqual:
      return current <= value;
    case GreaterOrEqual:
      return current >= value;
    default:
      return false;
  }
}

}  // namespace Quillmark
