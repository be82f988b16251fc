#pragma once

#include <vector>

#include "engine/story/PunchlineText.h"

namespace Quillmark {

// Sets the texts of saved lines from the story files again, in the language now selected: a
// conversation saved in English reads in French once French is chosen. Placeholders read as the
// record kept them when it was shown (its `resolved` values), and the others (coded words, records
// saved without values) against the current state. Records with id -1 keep their text; records of
// an unknown type become empty.
class FictionTextRecovery {
 public:
  // Loads each story file once (records grouped by file). A missing file throws, as loading does.
  static void SetTextOf(std::vector<PunchlineText*>& records);
  static void SetTextOf(PunchlineText& record);
};

}  // namespace Quillmark
