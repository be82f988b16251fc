#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/story/PunchlineText.h"
#include "engine/texts/FictionMatchResolver.h"

namespace Quillmark {

// Resolves the placeholders of dynamic story texts against the story they are read for. A placeholder is
// "<", an optional blank, the decimal name hash of its kind, its parameters separated by blanks,
// an optional blank and ">": "<-1165869264 gold>" reads the counter gold.
class FictionRegex {
 public:
  static constexpr const char* s_pattern = "< ?(-?[0-9]+ [^>]*) ?>";

  // Every placeholder replaced by its resolver's result, and by nothing when no resolver has its
  // kind; what the story holds (its counters) is read from `story`, the story whose text this is
  // (null: none, counters read -1). The output is not scanned again. Main thread, or any thread
  // while no resolver is made.
  static std::string Substitute(const std::string& input, const IStory* story);
  // As above; a placeholder found in `kept` reads as kept there instead of resolving again, and
  // `made` (when given) receives the values worth keeping, in order (see PlaceholderValues).
  static std::string Substitute(const std::string& input, const IStory* story, const PlaceholderValues* kept,
                                PlaceholderValues* made);

  // The resolvers in the order they are asked; made on the first substitution.
  static const std::vector<std::unique_ptr<FictionMatchResolver>>& Resolvers();
  // Makes the resolvers again on the next substitution (after the settings they read changed).
  static void Reset();
};

}  // namespace Quillmark
