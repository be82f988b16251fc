#pragma once

#include <string>
#include <vector>

namespace Quillmark::StoryTool {

// " (did you mean 'Start'?)" when some known name is a small typo away from `name`, else "".
// Case differences count as the smallest typo, so "start" finds "Start" first.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known);

// "a, b or c", for messages that list the allowed values.
std::string ListOfChoices(const std::vector<std::string>& choices);

}  // namespace Quillmark::StoryTool
