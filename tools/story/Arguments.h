#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmark::StoryTool {

// A command line: "--name value" options, "--flag" switches and positional arguments.
class Arguments {
 public:
  // Throws std::invalid_argument for an option the command does not take or a missing value.
  Arguments(const std::vector<std::string>& args, const std::set<std::string>& options,
            const std::set<std::string>& flags);

  const std::vector<std::string>& positional() const { return m_positional; }
  bool Flag(const std::string& name) const { return m_flags.count(name) > 0; }
  std::optional<std::string> Option(const std::string& name) const;
  std::string Option(const std::string& name, const std::string& fallback) const;
  // A whole number within [min, max]; throws std::invalid_argument naming the option otherwise.
  long long Number(const std::string& name, long long fallback, long long min, long long max) const;

 private:
  std::vector<std::string> m_positional;
  std::map<std::string, std::string> m_options;
  std::set<std::string> m_flags;
};

}  // namespace Quillmark::StoryTool
