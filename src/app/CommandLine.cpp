#include "app/CommandLine.h"

namespace Quillmark::App {

namespace {

std::optional<Frontend> FrontendNamed(const std::string& name) {
  if (name == "terminal") return Frontend::Terminal;
  if (name == "window") return Frontend::Window;
  if (name == "headless") return Frontend::Headless;
  return std::nullopt;
}

}  // namespace

std::string Usage() {
  return "usage: quillmark [play] [--ui terminal|window|headless] [--resources DIR] [--data-dir DIR]\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& options = result.options;
  size_t i = 0;
  if (i < arguments.size() && !arguments[i].starts_with("-")) options.command = arguments[i++];
  if (options.command != "play") {
    result.error = "unknown command \"" + options.command + "\"";
    return result;
  }
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    const bool takesValue = argument == "--ui" || argument == "--resources" || argument == "--data-dir";
    if (!takesValue) {
      result.error = "unknown option \"" + argument + "\"";
      return result;
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
      result.error = "option " + argument + " needs a value";
      return result;
    }
    const std::string& value = arguments[++i];
    if (argument == "--ui") {
      const auto frontend = FrontendNamed(value);
      if (!frontend) {
        result.error = "--ui expects terminal, window or headless, not \"" + value + "\"";
        return result;
      }
      options.frontend = *frontend;
    } else if (argument == "--resources") {
      options.resources = value;
    } else {
      options.dataDir = std::filesystem::path(value);
    }
  }
  return result;
}

}  // namespace Quillmark::App
