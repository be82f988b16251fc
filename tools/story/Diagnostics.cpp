/*
 * Collects errors and warnings with their source locations and renders them as compiler-style
 * text. Reporting only appends to one list; counts and order are worked out from that list when
 * asked for, so there is no second state to keep in step.
 */
#include "tools/story/Diagnostics.h"

#include <algorithm>
#include <sstream>

namespace Quillmark::StoryTool {

std::string SourceLocation::ToString() const {
  std::string text = file.empty() ? std::string("<input>") : file;
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
    if (column > 0) {
      text += ':';
      text += std::to_string(column);
    }
  }
  return text;
}

std::string Diagnostic::ToString() const {
  return where.ToString() + (severity == Severity::Error ? ": error: " : ": warning: ") + message;
}

void Diagnostics::Error(const SourceLocation& where, std::string message) {
  m_items.push_back({Severity::Error, where, std::move(message)});
}

void Diagnostics::Warning(const SourceLocation& where, std::string message) {
  m_items.push_back({Severity::Warning, where, std::move(message)});
}

bool Diagnostics::HasErrors() const { return ErrorCount() > 0; }

size_t Diagnostics::ErrorCount() const {
  return static_cast<size_t>(
      std::count_if(m_items.begin(), m_items.end(), [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

size_t Diagnostics::WarningCount() const { return m_items.size() - ErrorCount(); }

std::string Diagnostics::ToString() const {
  std::vector<const Diagnostic*> sorted;
  for (const Diagnostic& d : m_items) sorted.push_back(&d);
  // The stable sort keeps reports on the same place in the order they were made.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic* a, const Diagnostic* b) {
    if (a->severity != b->severity) return a->severity == Severity::Error;
    if (a->where.file != b->where.file) return a->where.file < b->where.file;
    if (a->where.line != b->where.line) return a->where.line < b->where.line;
    return a->where.column < b->where.column;
  });
  std::ostringstream out;
  for (const Diagnostic* d : sorted) out << d->ToString() << '\n';
  return out.str();
}

// The base class is initialised before m_where, so the message is built while the location is
// still intact.
SourceError::SourceError(SourceLocation where, const std::string& message)
    : std::runtime_error(where.ToString() + ": error: " + message), m_where(std::move(where)) {}

}  // namespace Quillmark::StoryTool
