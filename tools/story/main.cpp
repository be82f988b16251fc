/*
 * Hands the arguments after the program name to RunCommand and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/story/Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Quillmark::StoryTool::RunCommand(args, std::cout, std::cerr);
}
