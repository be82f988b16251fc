/*
 * Changes translated texts in YAML source by splicing the text itself, so that comments, order and
 * layout outside the touched values stay as they were. Text turns the reader's places into byte
 * offsets and finds where a value ends, EditFor makes one replacement or insertion for each
 * change, and Apply performs them. Offsets refer to the unchanged source, so all edits are worked
 * out before the first is applied.
 */
#include "tools/story/SourceEditor.h"

#include <algorithm>
#include <stdexcept>

#include "tools/story/SourceWriter.h"

namespace Quillmark::StoryTool {
namespace {

// A length of 0 makes the edit an insertion before offset.
struct Edit {
  size_t offset;
  size_t length;
  std::string replacement;
};

class Text {
 public:
  explicit Text(const std::string& text) : m_text(text) {
    m_lineStarts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') m_lineStarts.push_back(i + 1);
    }
  }

  // The reader's places count lines and columns from 1, columns in bytes.
  size_t Offset(const SourceLocation& where) const {
    if (where.line < 1 || static_cast<size_t>(where.line) > m_lineStarts.size())
      throw std::runtime_error(where.ToString() + ": no such line in the source");
    return m_lineStarts[static_cast<size_t>(where.line - 1)] + static_cast<size_t>(where.column - 1);
  }

  // Whether `at` lies inside a flow collection ({...} or [...]) opened after `from`.
  bool InFlow(size_t from, size_t at) const {
    // The character at `from` is scanned too, so an object itself written as {...} counts as flow.
    // ScalarEnd needs the answer to know whether a comma or bracket ends a plain value.
    int depth = 0;
    for (size_t i = from; i < at && i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == '"' || c == '\'') {
        i = QuotedEnd(i) - 1;
      } else if (c == '#' && (i == 0 || m_text[i - 1] == ' ' || m_text[i - 1] == '\n')) {
        i = LineEnd(i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        --depth;
      }
    }
    return depth > 0;
  }

  // The end (one past) of the scalar that starts at `start`.
  size_t ScalarEnd(size_t start, bool flow) const {
    const char first = m_text[start];
    if (first == '"' || first == '\'') return QuotedEnd(start);
    if (first == '|' || first == '>') return BlockEnd(start);
    size_t i = start;
    // A '#' ends the value only after a space, so A#1 stays whole. A comment behind the value, and
    // the spaces before it, are left out of the range and survive the edit.
    for (; i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == '\n' || (c == '#' && m_text[i - 1] == ' ')) break;
      if (flow && (c == ',' || c == '}' || c == ']')) break;
    }
    while (i > start && (m_text[i - 1] == ' ' || m_text[i - 1] == '\r')) --i;
    return i;
  }

  // The offset of the '}' that closes the flow map opened at `open`.
  size_t FlowMapClose(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < m_text.size(); ++i) {
      const char c = m_text[i];
      if (c == '"' || c == '\'') {
        i = QuotedEnd(i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i;
      }
    }
    throw std::runtime_error("a '{' that is never closed");
  }

  size_t LineEnd(size_t at) const {
    const size_t end = m_text.find('\n', at);
    return end == std::string::npos ? m_text.size() : end;
  }

  char At(size_t offset) const { return offset < m_text.size() ? m_text[offset] : '\0'; }

 private:
  // A backslash in double quotes hides the next character. In single quotes a doubled quote stands
  // for one, so 'it''s' ends at its last quote.
  size_t QuotedEnd(size_t start) const {
    const char quote = m_text[start];
    for (size_t i = start + 1; i < m_text.size(); ++i) {
      if (quote == '"' && m_text[i] == '\\') {
        ++i;
      } else if (m_text[i] == quote) {
        if (quote == '\'' && i + 1 < m_text.size() && m_text[i + 1] == '\'') {
          ++i;
          continue;
        }
        return i + 1;
      }
    }
    throw std::runtime_error("a quoted text that is never closed");
  }

  // A block scalar runs over the lines indented deeper than the line of its indicator.
  size_t BlockEnd(size_t start) const {
    size_t lineStart = m_text.rfind('\n', start);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    const size_t indent = m_text.find_first_not_of(' ', lineStart) - lineStart;
    size_t end = LineEnd(start);
    // Blank lines are passed without moving end: those inside the block are covered by the next
    // deeper line, those after it stay outside the edit.
    for (size_t next = end + 1; next < m_text.size(); next = LineEnd(next) + 1) {
      const size_t content = m_text.find_first_not_of(' ', next);
      if (content == std::string::npos) break;
      if (m_text[content] == '\n') continue;
      if (content - next <= indent) break;
      end = LineEnd(next);
    }
    return end;
  }

  const std::string& m_text;
  std::vector<size_t> m_lineStarts;
};

// Tries the cases in order: replace the language's own value, turn one shared text into a map, add
// an entry before the '}' of a flow map, or add a line to a block map.
Edit EditFor(const Text& text, const TextChange& change, const std::vector<std::string>& languages) {
  const size_t object = text.Offset(change.object);
  auto own = change.before.valueWhere.find(change.language);
  if (own != change.before.valueWhere.end()) {
    const size_t start = text.Offset(own->second);
    return {start, text.ScalarEnd(start, text.InFlow(object, start)) - start, SourceWriter::Quoted(change.value)};
  }
  auto shared = change.before.valueWhere.find("");
  if (shared != change.before.valueWhere.end()) {
    const size_t start = text.Offset(shared->second);
    // With languages en and fr and the shared text Hi, setting fr to Salut writes both entries, en
    // keeping Hi, so the other language reads as before.
    std::string map = "{";
    for (const std::string& language : languages) {
      const std::string& value = language == change.language ? change.value : change.before.byLanguage.at("");
      map += (map.size() > 1 ? ", " : "") + language + ": " + SourceWriter::Quoted(value);
    }
    return {start, text.ScalarEnd(start, text.InFlow(object, start)) - start, map + "}"};
  }
  // A map of some languages: the translation is added after them.
  const size_t map = text.Offset(change.before.where);
  const std::string entry = change.language + ": " + SourceWriter::Quoted(change.value);
  if (text.At(map) == '{') return {text.FlowMapClose(map), 0, ", " + entry};
  size_t last = map;
  for (const auto& [language, where] : change.before.valueWhere) {
    const size_t start = text.Offset(where);
    last = std::max(last, text.ScalarEnd(start, false));
  }
  // Inserting at the line's end leaves a comment after the last value in place. Columns count from
  // 1, so a map at column 7 gets its new entry indented by 6 spaces, level with the others.
  return {text.LineEnd(last), 0, "\n" + std::string(static_cast<size_t>(change.before.where.column - 1), ' ') + entry};
}

}  // namespace

// A place whose line does not exist throws while edits are collected, so no half-changed text is
// returned.
std::string SourceEditor::Apply(const std::string& source, const std::vector<TextChange>& changes,
                                const std::vector<std::string>& languages) {
  const Text text(source);
  std::vector<Edit> edits;
  for (const TextChange& change : changes) edits.push_back(EditFor(text, change, languages));
  // From the end, so that every offset still points where the reader saw it.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
  std::string out = source;
  for (const Edit& edit : edits) out.replace(edit.offset, edit.length, edit.replacement);
  return out;
}

}  // namespace Quillmark::StoryTool
