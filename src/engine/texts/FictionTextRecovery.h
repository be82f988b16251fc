#pragma once

#include <vector>

#include "engine/story/PunchlineText.h"

namespace Quillmark {

class IStory;

// Sets the texts of saved lines from the story files again, in the language now selected: a
// conversation saved in English reads in French once French is chosen. Placeholders read as the
// record kept them when it was shown (its `resolved` values), and the others (coded words, records
// saved without values) against the story given, the one being restored. Records with id -1 keep their text; records of
// an unknown type become empty.
class FictionTextRecovery {
 public:
  // Loads each story file once (records grouped by file). A missing file throws, as loading does.
  static void SetTextOf(std::vector<PunchlineText*>& records, const IStory* story);
  static void SetTextOf(PunchlineText& record, const IStory* story);
};

}  // namespace Quillmark
