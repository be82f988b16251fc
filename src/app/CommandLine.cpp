#include "app/CommandLine.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace Quillmark::App {

namespace {

std::optional<Frontend> FrontendNamed(const std::string& name) {
  if (name == "terminal") return Frontend::Terminal;
  if (name == "window") return Frontend::Window;
  if (name == "headless") return Frontend::Headless;
  return std::nullopt;
}

std::optional<int32_t> ParseInt(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> ParseChoices(const std::string& text) {
  std::vector<int> choices;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const auto index = ParseInt(item);
    if (!index || *index < 0) return std::nullopt;
    choices.push_back(*index);
  }
  if (choices.empty() || text.back() == ',') return std::nullopt;
  return choices;
}

// Applies one option's value; returns the error text, empty when the value is good.
using ValueOption = std::function<std::string(CommandLine&, const std::string&)>;

const std::map<std::string, ValueOption, std::less<>>& ValueOptions() {
  static const std::map<std::string, ValueOption, std::less<>> s_options = {
      {"--ui",
       [](CommandLine& o, const std::string& v) -> std::string {
         const auto frontend = FrontendNamed(v);
         if (!frontend) return "--ui expects terminal, window or headless, not \"" + v + "\"";
         o.frontend = *frontend;
         return {};
       }},
      {"--story",
       [](CommandLine& o, const std::string& v) -> std::string {
         if (!IsSafeResourcePath(v))
           return "--story \"" + v + "\" must be a resource path inside the resource root (like Demo/Night)";
         o.story = v;
         return {};
       }},
      {"--player",
       [](CommandLine& o, const std::string& v) -> std::string {
         const auto player = ParseInt(v);
         if (!player || *player < -1 || *player > 31)
           return "--player expects a player index from 0 to 31, or -1 for every player, not \"" + v + "\"";
         o.player = *player;
         return {};
       }},
      {"--lang",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.lang = v;
         return {};
       }},
      {"--resources",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.resources = v;
         return {};
       }},
      {"--data-dir",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.dataDir = std::filesystem::path(v);
         return {};
       }},
      {"--seed",
       [](CommandLine& o, const std::string& v) -> std::string {
         const auto seed = ParseInt(v);
         if (!seed) return "--seed expects a whole number (32-bit), not \"" + v + "\"";
         o.seed = *seed;
         return {};
       }},
      {"--choose",
       [](CommandLine& o, const std::string& v) -> std::string {
         auto choices = ParseChoices(v);
         if (!choices)
           return "--choose expects button indices from 0, separated by commas (like 0,1,2), not \"" + v + "\"";
         o.choose = std::move(*choices);
         return {};
       }},
      {"--transcript",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.transcript = std::filesystem::path(v);
         return {};
       }},
      {"--answer",
       [](CommandLine& o, const std::string& v) -> std::string {
         if (v != "yes" && v != "no") return "--answer expects yes or no, not \"" + v + "\"";
         o.answerYes = v == "yes";
         return {};
       }},
  };
  return s_options;
}

std::string CheckCombination(const CommandLine& o) {
  if (o.choose && o.autoplay) return "--choose and --autoplay exclude each other: give one of them";
  if ((o.choose || o.autoplay) && o.frontend != Frontend::Headless)
    return std::string(o.choose ? "--choose" : "--autoplay") + " plays without a player: use it with --ui headless";
  if (o.frontend == Frontend::Headless && !o.choose && !o.autoplay)
    return "--ui headless has nobody to choose: give --choose LIST or --autoplay";
  return {};
}

}  // namespace

std::string Usage() {
  return "usage: quillmark play [--ui terminal|window|headless] [--story FILE] [--player N] [--lang NAME]\n"
         "                      [--resources DIR] [--data-dir DIR] [--seed N] [--choose LIST|--autoplay]\n"
         "                      [--transcript FILE] [--answer yes|no]\n"
         "       quillmark quicktest FILE [--resources DIR] [--data-dir DIR] [--lang NAME]\n" +
         OnlineUsage() +
         "       quillmark --help\n"
         "\n"
         "  play       the game scene, straight away, offline against the bot (the default command)\n"
         "  quicktest  the developer test screen: the lines a story file offers, in the terminal\n"
         "\n"
         "  --ui          terminal (default), window, or headless (no output, simulated clock)\n"
         "  --story       story file as a resource path (Demo/Night); default: the settings' one\n"
         "  --player      the local player, 0 to 31; -1 plays every side\n"
         "  --lang        language name of the settings' list (English, French, ...)\n"
         "  --resources   the resource root (default: ./resources)\n"
         "  --data-dir    where saves live (default: $XDG_DATA_HOME/quillmark)\n"
         "  --seed        seed of the game's random stream, for a new game\n"
         "  --choose      headless: 0-based button indices used in order, then the run stops\n"
         "  --autoplay    headless: every local turn chosen by the bot's rule until the end\n"
         "  --transcript  writes every executed presentation event to FILE, one line each\n"
         "  --answer      how headless runs answer popups (default: yes)\n";
}

bool IsSafeResourcePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find(':') != std::string::npos)
    return false;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return path.back() != '/';
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& options = result.options;
  size_t i = 0;
  if (i < arguments.size() && !arguments[i].starts_with("-")) {
    const std::string& command = arguments[i++];
    if (command == "quicktest") {
      options.command = Command::QuickTest;
    } else if (command == "account" || command == "friends") {
      options.command = command == "account" ? Command::Account : Command::Friends;
      result.error = ParseOnlineCommand(command, options.online, arguments, i);
      if (!result.error.empty()) return result;
    } else if (command != "play") {
      result.error = "unknown command \"" + command + "\": the commands are play, quicktest, account and friends";
      return result;
    }
  }
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--autoplay") {
      options.autoplay = true;
      continue;
    }
    if (options.command == Command::QuickTest && !argument.starts_with("-")) {
      if (!options.quickTestFile.empty()) {
        result.error = "quicktest takes one story file, not also \"" + argument + "\"";
        return result;
      }
      if (!IsSafeResourcePath(argument)) {
        result.error =
            "story file \"" + argument + "\" must be a resource path inside the resource root (like Demo/Night)";
        return result;
      }
      options.quickTestFile = argument;
      continue;
    }
    if (auto online = ParseOnlineOption(options.online, arguments, i)) {
      result.error = std::move(*online);
      if (!result.error.empty()) return result;
      continue;
    }
    const auto option = ValueOptions().find(argument);
    if (option == ValueOptions().end()) {
      result.error = "unknown option \"" + argument + "\"";
      return result;
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
      result.error = "option " + argument + " needs a value";
      return result;
    }
    result.error = option->second(options, arguments[++i]);
    if (!result.error.empty()) return result;
  }
  if (options.help) return result;
  if (options.command == Command::QuickTest) {
    if (options.quickTestFile.empty()) result.error = "quicktest needs a story file (like Demo/Night)";
    return result;
  }
  result.error = CheckOnlineCombination(options.online, options.command == Command::Play);
  if (options.command != Command::Play || !result.error.empty()) return result;
  result.error = CheckCombination(options);
  return result;
}

}  // namespace Quillmark::App
