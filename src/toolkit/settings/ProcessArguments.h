#pragma once

#include <string>
#include <vector>

namespace Quillmark {

// The process's command-line arguments (without the program's name), for the start-up components
// that read them. main() sets them once.
class ProcessArguments {
 public:
  static void Set(std::vector<std::string> arguments) { s_arguments = std::move(arguments); }
  static const std::vector<std::string>& Get() { return s_arguments; }
  // The argument right after the first `option`; empty when it is absent or the last argument.
  static std::string ValueAfter(const std::string& option);

 private:
  static inline std::vector<std::string> s_arguments;
};

}  // namespace Quillmark
