#pragma once

#include <string>

namespace Quillmark::StoryTool {

// Renders a DOT graph with Graphviz's `dot`, run directly (no shell) on files of its own.
// Throws std::runtime_error naming what went wrong: no `dot` on the PATH, or dot's own failure.
std::string RenderSvg(const std::string& dot);

}  // namespace Quillmark::StoryTool
