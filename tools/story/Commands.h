#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Quillmark::StoryTool {

// Runs one quillmark-story command line (without the program name). Returns the exit status:
// 0 success, 1 faults in the input (reported on err), 2 a wrong command line.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Quillmark::StoryTool
