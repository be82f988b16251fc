/*
 * Turns the argument list into a CommandLine, or into an error text for the caller to print. An
 * optional command word is taken first; each later argument is then looked up among the flags, the
 * online options and the options with a value, whose table entries check the text and store it.
 * The names of accepted options are collected along the way, because the final checks need to know
 * what was typed and not just the resulting values. Those checks depend on the command, and the
 * first error found ends the parse.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/OptionValue.h"

namespace Quillmark::App {

namespace {

std::optional<Frontend> FrontendNamed(const std::string& name) {
  if (name == "terminal") return Frontend::Terminal;
  if (name == "window") return Frontend::Window;
  if (name == "headless") return Frontend::Headless;
  if (name == "offscreen") return Frontend::Offscreen;
  return std::nullopt;
}

// Accepts a decimal number only when it fills the whole text and fits 32 bits. "12x" stops early,
// "2147483648" is out of range, and an empty text, a leading space or a leading plus sign is no
// number to from_chars, so all of these give nullopt.
std::optional<int32_t> ParseInt(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "0,1,2" becomes the list 0, 1, 2. A gap as in "1,,2" gives an empty item, which ParseInt
// refuses. There is no upper bound here, since how many buttons an offer has is not known yet.
std::optional<std::vector<int>> ParseChoices(const std::string& text) {
  std::vector<int> choices;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const auto index = ParseInt(item);
    if (!index || *index < 0) return std::nullopt;
    choices.push_back(*index);
  }
  // getline yields no last empty item for "0,1,", so the trailing comma needs its own test. An
  // empty text yields no items at all, and testing choices first keeps back() from being called on
  // an empty string.
  if (choices.empty() || text.back() == ',') return std::nullopt;
  return choices;
}

// Applies one option's value; returns the error text, empty when the value is good.
using ValueOption = std::function<std::string(CommandLine&, const std::string&)>;

// Maps each option to the function that checks its value and stores it. A function must leave its
// field alone when it returns an error. A new option also needs a line in Usage, and an entry in
// s_menusOptions if the menus are to take it.
const std::map<std::string, ValueOption, std::less<>>& ValueOptions() {
  static const std::map<std::string, ValueOption, std::less<>> s_options = {
      {"--ui",
       [](CommandLine& o, const std::string& v) -> std::string {
         const auto frontend = FrontendNamed(v);
         if (!frontend) return "--ui expects terminal, window, headless or offscreen, not \"" + v + "\"";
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
         // The story is not opened here, so only the fixed range is checked: 31 passes even for a
         // story with two players.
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
      {"-language",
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
      {"--stop-after",
       [](CommandLine& o, const std::string& v) -> std::string {
         // Splits at the first colon. "ChangeBackground:2" gives the event ChangeBackground and
         // count 2; without a colon, substr takes the whole text and the count is 1.
         // "ChangeBackground:" fails because its count is empty, and ":2" because its event is.
         // The event name itself is not looked up, so a misspelled one is accepted here.
         const size_t colon = v.find(':');
         const std::string event = v.substr(0, colon);
         const auto count = colon == std::string::npos ? std::optional<int32_t>(1) : ParseInt(v.substr(colon + 1));
         if (event.empty() || !count || *count < 1)
           return "--stop-after expects a presentation event and how many times it runs (like ChangeBackground:2), "
                  "not \"" +
                  v + "\"";
         o.stopAfter = CommandLine::StopAfter{event, *count};
         return {};
       }},
      {"--transcript",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.transcript = std::filesystem::path(v);
         return {};
       }},
      {"--pace",
       [](CommandLine& o, const std::string& v) -> std::string {
         if (v != "real" && v != "tap") return "--pace expects real or tap, not \"" + v + "\"";
         o.pace = v == "tap" ? Pace::Tap : Pace::RealTime;
         return {};
       }},
      {"--screenshots",
       [](CommandLine& o, const std::string& v) -> std::string {
         o.screenshots = std::filesystem::path(v);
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

// Options without a value.
const std::map<std::string, bool CommandLine::*, std::less<>>& Flags() {
  // Pointers to members let the parser set any of these fields with one statement; a new flag
  // needs just its bool and an entry here.
  static const std::map<std::string, bool CommandLine::*, std::less<>> s_flags = {
      {"--autoplay", &CommandLine::autoplay},
      {"--new", &CommandLine::newGame},
      {"--quiet-scenery", &CommandLine::quietScenery},
  };
  return s_flags;
}

// The command words; without one the start menu opens.
const std::map<std::string, Command, std::less<>>& Commands() {
  static const std::map<std::string, Command, std::less<>> s_commands = {{"play", Command::Play},
                                                                         {"quicktest", Command::QuickTest},
                                                                         {"stories", Command::Stories},
                                                                         {"account", Command::Account},
                                                                         {"friends", Command::Friends}};
  return s_commands;
}

// The map is sorted by name, so the error text lists account, friends, play, quicktest, stories,
// whatever the order of the entries above.
std::string CommandNames() {
  std::string names;
  for (const auto& [name, command] : Commands()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// The menus choose the game themselves: only where to find and keep things, and how to show them.
std::string CheckMenusOptions(const CommandLine& o, const std::vector<std::string>& given) {
  static const std::set<std::string, std::less<>> s_menusOptions = {
      "--ui", "--lang", "-language", "--resources", "--data-dir", "--server", "--server-url", "--server-secret-file"};
  // Goes by the typed names, so an option of play is refused even when its value equals the
  // default, as with --pace real.
  for (const std::string& option : given)
    if (!s_menusOptions.contains(option))
      return option + " is an option of play (quillmark play " + option + " ...); the menus take --ui, --lang, " +
             "--resources, --data-dir and the server options";
  if (std::string error = CheckServerOptions(o.online); !error.empty()) return error;
  if (o.frontend == Frontend::Headless || o.frontend == Frontend::Offscreen)
    return "the menus need a player: use --ui terminal or window, or quillmark play";
  return {};
}

// Applies to play alone. Values tell most of the story, but an option whose default cannot be told
// from a typed value is looked up in options. The first rule broken is the one reported.
std::string CheckCombination(const CommandLine& o, const std::vector<std::string>& options) {
  const auto given = [&](std::string_view option) {
    return std::find(options.begin(), options.end(), option) != options.end();
  };
  const bool unattended = o.frontend == Frontend::Headless || o.frontend == Frontend::Offscreen;
  // Checked by name: --pace real stores the same value as leaving --pace out.
  if (o.frontend != Frontend::Terminal)
    for (const char* option : {"--pace", "--quiet-scenery"})
      if (given(option)) return std::string(option) + " is for the terminal: leave it out or use --ui terminal";
  if (o.choose && o.autoplay) return "--choose and --autoplay exclude each other: give one of them";
  // Together with the next rule this ties the way of choosing to the frontend: headless and
  // offscreen need exactly one of --choose and --autoplay, terminal and window take neither.
  if ((o.choose || o.autoplay) && !unattended)
    return std::string(o.choose ? "--choose" : "--autoplay") +
           " plays without a player: use it with --ui headless or --ui offscreen";
  if (unattended && !o.choose && !o.autoplay)
    return std::string("--ui ") + (o.frontend == Frontend::Headless ? "headless" : "offscreen") +
           " has nobody to choose: give --choose LIST or --autoplay";
  if (o.stopAfter && !unattended)
    return "--stop-after stops a run without a player: use it with --ui headless or --ui offscreen";
  // This rule and the next make --screenshots and --ui offscreen require each other.
  if (o.screenshots && o.frontend != Frontend::Offscreen)
    return "--screenshots draws the game offscreen: use it with --ui offscreen";
  if (o.frontend == Frontend::Offscreen && !o.screenshots) return "--ui offscreen needs --screenshots DIR to draw into";
  return {};
}

}  // namespace

// The text is fixed apart from the part OnlineUsage supplies, which sits among the usage lines and
// so has to end with a line break of its own. Defaults named here are written by hand and must
// follow those in CommandLine.
std::string Usage() {
  return "usage: quillmark play [--ui terminal|window|headless|offscreen] [--story FILE] [--player N]\n"
         "                      [--lang NAME] [--new] [--resources DIR] [--data-dir DIR] [--seed N]\n"
         "                      [--choose LIST|--autoplay] [--stop-after EVENT[:N]] [--transcript FILE] [--answer "
         "yes|no]\n"
         "                      [--screenshots DIR] [--pace real|tap] [--quiet-scenery] [server options]\n"
         "       quillmark [--ui terminal|window] [--lang NAME] [--resources DIR] [--data-dir DIR] [server options]\n"
         "       quillmark stories [--resources DIR]\n"
         "       quillmark quicktest FILE [--resources DIR] [--data-dir DIR] [--lang NAME]\n" +
         OnlineUsage() +
         "       quillmark --help\n"
         "\n"
         "  (none)     the start menu: new game, continue, settings, achievements\n"
         "  play       the game scene, straight away, offline against the bot\n"
         "  stories    the story files of the resource root, with their languages and players\n"
         "  quicktest  the developer test screen: the lines a story file offers, in the terminal\n"
         "\n"
         "  --ui             terminal (default), window, headless (no output, simulated clock), or\n"
         "                   offscreen (as headless, drawing the window's pictures into PNG files)\n"
         "  --story          story file as a resource path (Demo/Night); default: the settings' one\n"
         "  --player         the local player, from 0 to the story's players - 1; -1 plays every side\n"
         "  --lang           language name of the settings' list (English, French, ...); also -language\n"
         "  --new            start over: a new game even when one is saved\n"
         "  --resources      the resource root (default: ./resources)\n"
         "  --data-dir       where saves live (default: $XDG_DATA_HOME/quillmark, else\n"
         "                   ~/.local/share/quillmark)\n"
         "  --seed           seed of the game's random stream, for a new game\n"
         "  --choose         headless, offscreen: 0-based button indices used in order, then the run stops\n"
         "  --autoplay       headless, offscreen: every local turn chosen by the bot's rule until the end\n"
         "  --stop-after     headless, offscreen: EVENT[:N], stop at the player's next act after the Nth EVENT\n"
         "  --transcript     writes every executed presentation event to FILE, one line each\n"
         "  --answer         how headless runs answer popups (default: yes)\n"
         "  --screenshots    offscreen: the folder for a PNG file of each new picture, listed in frames.txt\n"
         "  --pace           terminal: real (default) plays the conversation in real time, Enter\n"
         "                   skips a wait; tap waits for Enter before each message\n"
         "  --quiet-scenery  terminal: no lines for music, sounds, characters, the map, cutscenes\n"
         "\n"
         "In the terminal: type the number of a line and Enter to send it; Enter skips a wait; y or n\n"
         "answers a question; q and Enter, Ctrl-C or Ctrl-D quit, keeping the game saved. The game is\n"
         "saved after every turn and goes on at the next start; --new starts over (the old save stays\n"
         "as offline.save.bak in the data folder until the new game is saved). At the end of a story\n"
         "the terminal asks whether to play again.\n";
}

// Judges the text alone, without looking at the disk, so a path that passes may still name no
// file. Backslashes and colons are refused because Windows reads them as separators and drive
// letters. "Demo/Night" passes; "Demo//Night" has an empty part and "Demo/../Night" a parent step,
// so both fail.
bool IsSafeResourcePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find(':') != std::string::npos)
    return false;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  // getline gives no empty part after a final slash, so "Demo/" gets through the loop and is
  // caught here. The path is known not to be empty by now.
  return path.back() != '/';
}

// On an error the options hold whatever was parsed before it, so a caller must look at error
// first. The index i is shared by all the steps below and always stands on the next argument to
// read.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseResult result;
  CommandLine& options = result.options;
  size_t i = 0;
  // Only the first argument can be a command word. When it starts with a dash or there is none,
  // command keeps its default, Menus.
  if (i < arguments.size() && !arguments[i].starts_with("-")) {
    const std::string& command = arguments[i++];
    const auto named = Commands().find(command);
    if (named == Commands().end()) {
      result.error = "unknown command \"" + command + "\": the commands are " + CommandNames();
      return result;
    }
    options.command = named->second;
    if (options.command == Command::Account || options.command == Command::Friends) {
      result.error = ParseOnlineCommand(command, options.online, arguments, i);
      if (!result.error.empty()) return result;
    }
  }
  // Option names as typed, without their values, for the checks after the loop.
  std::vector<std::string> given;
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Parsing goes on, so an unknown option after --help is still reported as an error.
      options.help = true;
      continue;
    }
    if (const auto flag = Flags().find(argument); flag != Flags().end()) {
      options.*(flag->second) = true;
      given.push_back(argument);
      continue;
    }
    // A bare word is a story file for quicktest only; with other commands it falls through to the
    // lookups below and, if none knows it, is reported as an unknown option.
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
    // Three outcomes: nullopt means the argument is not an online option and the search goes on,
    // an empty text means it was accepted, and any other text is the error.
    if (auto online = ParseOnlineOption(options.online, arguments, i)) {
      given.push_back(argument);
      result.error = std::move(*online);
      if (!result.error.empty()) return result;
      continue;
    }
    // Last of the lookups, so a name found nowhere is unknown.
    const auto option = ValueOptions().find(argument);
    if (option == ValueOptions().end()) {
      result.error = "unknown option \"" + argument + "\"";
      return result;
    }
    // Must come before arguments[++i] below, which would read past the end if the option were the
    // last argument.
    if (result.error = MissingValue(arguments, i); !result.error.empty()) return result;
    given.push_back(argument);
    // Steps onto the value, and the loop's own increment then moves past it. Giving an option
    // twice overwrites the field, so "--seed 1 --seed 2" leaves 2.
    result.error = option->second(options, arguments[++i]);
    if (!result.error.empty()) return result;
  }
  // Help is shown whatever options stand beside it, and stories is not held to the rules for
  // combinations either.
  if (options.help || options.command == Command::Stories) return result;
  if (options.command == Command::QuickTest) {
    if (options.quickTestFile.empty()) result.error = "quicktest needs a story file (like Demo/Night)";
    return result;
  }
  // Left here are play, account and friends, which share the online check; its second argument
  // tells it whether the command is play. The latter two are done after it, while play goes on to
  // CheckCombination if no error was found.
  if (options.command != Command::Menus) {
    result.error = CheckOnlineCombination(options.online, options.command == Command::Play);
    if (options.command != Command::Play || !result.error.empty()) return result;
  }
  // Only the menus and play get this far, each with its own rules.
  result.error =
      options.command == Command::Menus ? CheckMenusOptions(options, given) : CheckCombination(options, given);
  return result;
}

}  // namespace Quillmark::App
