/*
 * Sorts a command's arguments into options with values, flags and positionals, by the sets of
 * names the command accepts. The constructor does all the parsing and throws on a bad command
 * line; the accessors then look up the stored text, and numbers are converted and range-checked
 * when they are asked for.
 */
#include "tools/story/Arguments.h"

namespace Quillmark::StoryTool {

Arguments::Arguments(const std::vector<std::string>& args, const std::set<std::string>& options,
                     const std::set<std::string>& flags) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A bare "--" is too short to be an option and ends up among the positionals.
    if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
      std::string name = arg.substr(2);
      std::optional<std::string> inlineValue;
      // The split is at the first '=', so "--out=a=b" gives the name "out" and the value "a=b".
      if (size_t equals = name.find('='); equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
      // A flag written with a value, such as "--quiet=1", does not match here and is refused as
      // unknown below.
      if (flags.count(name) && !inlineValue) {
        m_flags.insert(name);
      } else if (options.count(name)) {
        if (inlineValue) {
          m_options[name] = *inlineValue;
        } else if (i + 1 < args.size()) {
          // The next argument is taken whatever it looks like, and the increment keeps the loop
          // from reading it again. A repeated option keeps its last value.
          m_options[name] = args[++i];
        } else {
          throw std::invalid_argument("--" + name + " needs a value");
        }
      } else {
        throw std::invalid_argument("unknown option --" + name);
      }
    } else if (arg == "-o" && options.count("output")) {
      if (i + 1 >= args.size()) throw std::invalid_argument("-o needs a file");
      m_options["output"] = args[++i];
    } else {
      m_positional.push_back(arg);
    }
  }
}

std::optional<std::string> Arguments::Option(const std::string& name) const {
  auto found = m_options.find(name);
  if (found == m_options.end()) return std::nullopt;
  return found->second;
}

std::string Arguments::Option(const std::string& name, const std::string& fallback) const {
  return Option(name).value_or(fallback);
}

long long Arguments::Number(const std::string& name, long long fallback, long long min, long long max) const {
  std::optional<std::string> text = Option(name);
  if (!text) return fallback;
  try {
    size_t used = 0;
    long long value = std::stoll(*text, &used);
    // Requiring the whole text to be used refuses "5x", where stoll reads one character of two.
    // Text that is no number or overflows makes stoll throw; the empty catch leads it to the same
    // message.
    if (used == text->size() && value >= min && value <= max) return value;
  } catch (const std::exception&) {
  }
  throw std::invalid_argument("--" + name + " takes a whole number from " + std::to_string(min) + " to " +
                              std::to_string(max) + ", not '" + *text + "'");
}

}  // namespace Quillmark::StoryTool
