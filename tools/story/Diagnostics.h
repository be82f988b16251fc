#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmark::StoryTool {

// A place in a source file; line and column count from 1, 0 when unknown.
struct SourceLocation {
  std::string file;
  int line = 0;
  int column = 0;

  std::string ToString() const;
};

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity severity = Severity::Error;
  SourceLocation where;
  std::string message;

  // "file:line:column: error: message", the form editors and CI logs link to.
  std::string ToString() const;
};

// Collects the problems found in one run; the tool keeps going after an error so that an author
// sees every fault of a source at once.
class Diagnostics {
 public:
  void Error(const SourceLocation& where, std::string message);
  void Warning(const SourceLocation& where, std::string message);

  bool HasErrors() const;
  size_t ErrorCount() const;
  size_t WarningCount() const;
  const std::vector<Diagnostic>& all() const { return m_items; }
  // Errors first in source order, then warnings; one per line.
  std::string ToString() const;

 private:
  std::vector<Diagnostic> m_items;
};

// Thrown when a file cannot be used at all (unreadable, not YAML); carries its location.
class SourceError : public std::runtime_error {
 public:
  SourceError(SourceLocation where, const std::string& message);
  const SourceLocation& where() const { return m_where; }

 private:
  SourceLocation m_where;
};

}  // namespace Quillmark::StoryTool
