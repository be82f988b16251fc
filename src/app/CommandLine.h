#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark::App {

enum class Frontend { Terminal, Window, Headless };

// What the command line asks for. Parsing never exits: errors come back as text for main to print.
struct CommandLine {
  std::string command = "play";
  Frontend frontend = Frontend::Terminal;
  std::filesystem::path resources = "resources";
  std::optional<std::filesystem::path> dataDir;
  bool help = false;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the command line is valid
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);
std::string Usage();

}  // namespace Quillmark::App
