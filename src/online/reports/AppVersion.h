#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillmark {

// The running application's version, as the build names it (the project's version).
std::string_view ApplicationVersion();

// Versions compared as versions: dotted parts, numeric parts compared as numbers ("1.02" is "1.2"),
// missing trailing parts counted as zero ("1.2" is "1.2.0"), other parts compared as text.
bool SameVersion(std::string_view a, std::string_view b);

// Whether `version` is one of `supported`. An empty list supports every version: a server that
// lists none checks nothing.
bool IsSupportedVersion(std::string_view version, const std::vector<std::string>& supported);

}  // namespace Quillmark
