/*
 * Carries a story's translatable texts out to PO or CSV tables and merges the finished
 * translations back. Extract and Merge both walk the story through ForEachText, so a text gets the
 * same key on the way out and back; that key is what ties a table row to its text. Write and Read
 * turn entries into file text and back, with an escaping and a parsing helper per format. Merge
 * changes the story in place and may also mark entries fuzzy, so the table can be written again
 * afterwards. Faults in a table are reported through Diagnostics with the place they were found.
 */
#include "tools/story/TranslationTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

// Every translatable text of a source with its key suffix.
template <class Source, class Visit>
void ForEachText(Source& source, Visit visit) {
  // A template so that Extract can pass a const story and Merge a mutable one whose texts it
  // edits. Keys look like "Story|Start|text" or "Story|Start|effect0.title".
  for (auto& object : source.objects) {
    const std::string prefix = source.file + "|" + object.id + "|";
    if (!object.text.empty()) visit(prefix + "text", object.text, object.where);
    if (!object.button.empty()) visit(prefix + "button", object.button, object.where);
    // The key holds the effect's position, so inserting or reordering effects gives existing texts
    // other keys. Merge's comparison of source texts then finds rows that landed on a different
    // text.
    for (size_t e = 0; e < object.effects.size(); ++e) {
      for (auto& [name, value] : object.effects[e].fields) {
        if (value.kind == FieldKind::Text)
          visit(prefix + "effect" + std::to_string(e) + "." + name, value.localized, object.where);
      }
    }
  }
}

// The escapes written here must stay in step with those ParsePoString resolves. A tab, newline,
// quote or backslash becomes two characters, so the result stays on one line.
std::string PoString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// Quotes a field only when a comma, quote or line break would otherwise split or end it, and
// doubles inner quotes: a,"b" becomes "a,""b""".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The value of a PO string token ("..."), escapes resolved; false when it is not one.
bool ParsePoString(const std::string& token, std::string& out) {
  // Takes what lies between the first and the last quote, so the caller can pass a whole line with
  // its keyword, such as msgid "Hello". A lone quote is both first and last and is refused.
  size_t start = token.find('"');
  size_t end = token.rfind('"');
  if (start == std::string::npos || end == start) return false;
  for (size_t i = start + 1; i < end; ++i) {
    if (token[i] == '\\' && i + 1 < end) {
      char next = token[++i];
      // After a backslash, n and t become control characters and any other character stands for
      // itself, which covers the escaped quote and backslash.
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += token[i];
    }
  }
  return true;
}

// A small state machine over lines: a keyword points `target` at a field of the current entry, and
// the strings on that line and the following ones are appended to it. So msgstr "" followed by
// "Hello " and "world" gives "Hello world".
std::vector<TranslationEntry> ReadPo(const std::string& text, const std::string& path, Diagnostics& diagnostics) {
  std::vector<TranslationEntry> entries;
  TranslationEntry current;
  std::string* target = nullptr;
  bool hasKey = false;
  // Comments come before the entry they belong to.
  bool fuzzy = false;
  std::string reference;
  // Stores the entry collected so far and starts afresh. The file header has no msgctxt, so hasKey
  // is false and it is dropped here.
  auto flush = [&] {
    if (hasKey && !current.key.empty()) entries.push_back(current);
    current = {};
    hasKey = false;
    target = nullptr;
  };
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (line[first] == '#') {
      // A comment ends the entry before it. The flush may run for several comment lines in a row,
      // which is why `fuzzy` and `reference` are kept outside `current`: they must survive until
      // the next msgctxt takes them.
      flush();
      if (line.compare(first, 2, "#:") == 0) {
        const size_t start = line.find_first_not_of(' ', first + 2);
        reference = start == std::string::npos ? std::string() : line.substr(start);
      }
      if (line.compare(first, 2, "#,") == 0 && line.find("fuzzy", first) != std::string::npos) fuzzy = true;
      continue;
    }
    std::string rest = line.substr(first);
    std::string value;
    if (rest.rfind("msgctxt", 0) == 0) {
      flush();
      target = &current.key;
      hasKey = true;
      // Taking the values with exchange also resets them, so a fuzzy mark applies to one entry and
      // does not leak into the next.
      current.fuzzy = std::exchange(fuzzy, false);
      current.reference = std::exchange(reference, std::string());
      current.where = {path, number, static_cast<int>(first) + 1};
    } else if (rest.rfind("msgid", 0) == 0) {
      target = &current.source;
    } else if (rest.rfind("msgstr", 0) == 0) {
      target = &current.translation;
    } else if (rest[0] != '"') {
      diagnostics.Error({path, number, static_cast<int>(first) + 1}, "expected msgctxt, msgid, msgstr or a string");
      continue;
    }
    // `target` is null at the start and after a comment, so a string there without a keyword
    // before it is an error too.
    if (!target || !ParsePoString(rest, value)) {
      diagnostics.Error({path, number, static_cast<int>(first) + 1}, "malformed PO string");
      continue;
    }
    *target += value;
  }
  flush();
  return entries;
}

std::vector<TranslationEntry> ReadCsv(const std::string& text, const std::string& path, Diagnostics& diagnostics) {
  // There is always a last row with a last field to append to, so the loop needs no check for an
  // empty table.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  // The line each row starts on. Quoted fields may span lines, so a row's index does not give its
  // line.
  std::vector<int> rowLines(1, 1);
  int line = 1;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n' || c == '\r') {
      // A CR LF pair counts as one line break; otherwise each would add an empty row and the line
      // numbers would run ahead.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      rows.emplace_back(1);
      rowLines.push_back(line);
    } else {
      rows.back().back() += c;
    }
  }
  if (quoted) diagnostics.Error({path, line, 1}, "a quoted CSV field is never closed");
  std::vector<TranslationEntry> entries;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // Blank lines, and the empty row opened by the final line break, are not entries.
    if (row.size() == 1 && row[0].empty()) continue;
    if (r == 0 && row[0] == "key") continue;
    if (row.size() < 3) {
      diagnostics.Error({path, rowLines[r], 1}, "a row needs key, source text and translation");
      continue;
    }
    TranslationEntry entry;
    entry.key = row[0];
    entry.source = row[1];
    entry.translation = row[2];
    entry.fuzzy = row.size() > 3 && row[3] == "fuzzy";
    entry.where = {path, rowLines[r], 1};
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

std::vector<TranslationEntry> TranslationTable::Extract(const StorySource& source, const std::string& from,
                                                        const std::string& to) {
  std::vector<TranslationEntry> entries;
  ForEachText(source, [&](const std::string& key, const LocalizedText& text, const SourceLocation&) {
    const std::string* original = text.For(from);
    if (!original) return;
    // Looks up the language itself, so a text stored only under the shared "" key is listed with
    // an empty translation, which Merge skips if it stays empty.
    auto translated = text.byLanguage.find(to);
    TranslationEntry entry;
    entry.key = key;
    entry.source = *original;
    entry.translation = translated == text.byLanguage.end() ? "" : translated->second;
    entry.reference = text.where.file + ":" + std::to_string(text.where.line);
    entries.push_back(std::move(entry));
  });
  return entries;
}

std::string TranslationTable::Write(const std::vector<TranslationEntry>& entries, TableFormat format,
                                    const std::string& to) {
  std::ostringstream out;
  // CSV has no place for the reference or the previous source text, so those are written to PO
  // only. The fourth column appears just on fuzzy rows.
  if (format == TableFormat::Csv) {
    out << "key,source,translation\n";
    for (const TranslationEntry& e : entries) {
      out << CsvField(e.key) << ',' << CsvField(e.source) << ',' << CsvField(e.translation) << (e.fuzzy ? ",fuzzy" : "")
          << '\n';
    }
    return out.str();
  }
  out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " << to << "\\n\"\n";
  for (const TranslationEntry& e : entries) {
    out << "\n";
    if (!e.reference.empty()) out << "#: " << e.reference << "\n";
    if (e.fuzzy) out << "#, fuzzy\n";
    if (e.fuzzy && !e.previousSource.empty()) out << "#| msgid " << PoString(e.previousSource) << "\n";
    out << "msgctxt " << PoString(e.key) << "\nmsgid " << PoString(e.source) << "\nmsgstr " << PoString(e.translation)
        << "\n";
  }
  return out.str();
}

std::vector<TranslationEntry> TranslationTable::Read(const std::string& text, const std::string& path,
                                                     TableFormat format, Diagnostics& diagnostics) {
  std::vector<TranslationEntry> entries =
      format == TableFormat::Po ? ReadPo(text, path, diagnostics) : ReadCsv(text, path, diagnostics);
  std::map<std::string, const TranslationEntry*> seen;
  for (const TranslationEntry& e : entries) {
    auto [first, inserted] = seen.emplace(e.key, &e);
    if (!inserted) {
      diagnostics.Error(e.where, "key '" + e.key + "' is given twice (first at line " +
                                     std::to_string(first->second->where.line) + "): keep one translation");
    }
  }
  return entries;
}

// Each return inside the visitor skips one text and the walk goes on, so the story may already
// hold some merged texts when errors are reported.
std::vector<TextChange> TranslationTable::Merge(StorySource& source, std::vector<TranslationEntry>& entries,
                                                const MergeOptions& options, Diagnostics& diagnostics) {
  std::map<std::string, TranslationEntry*> byKey;
  // For a repeated key emplace keeps the first entry.
  for (TranslationEntry& e : entries) byKey.emplace(e.key, &e);
  std::set<std::string> used;
  std::vector<TextChange> changes;
  ForEachText(source, [&](const std::string& key, LocalizedText& text, const SourceLocation& object) {
    auto found = byKey.find(key);
    if (found == byKey.end()) return;
    // Marked before any check, so a row that is skipped or faulty is not also reported below as
    // matching no text.
    used.insert(key);
    TranslationEntry& entry = *found->second;
    if (entry.translation.empty() || entry.fuzzy) return;
    const std::string* original = text.For(options.from);
    if (original && *original != entry.source) {
      if (!options.keepStale) {
        diagnostics.Error(entry.where, "the " + options.from + " text of '" + key +
                                           "' changed since it was translated (now \"" + *original +
                                           "\"): translate it again, or merge with --fuzzy keep to skip it");
        return;
      }
      diagnostics.Warning(entry.where, "the " + options.from + " text of '" + key +
                                           "' changed since it was translated: marked fuzzy, not merged");
      // With "Hi" in the table and "Hello" in the story, the entry now has the source "Hello" and
      // the previous source "Hi". The fuzzy mark keeps later merges from taking the old
      // translation until it is removed.
      entry.fuzzy = true;
      entry.previousSource = entry.source;
      entry.source = *original;
      return;
    }
    try {
      // The sets are sorted but keep repeats, so a translation may move placeholders but not drop
      // or double one. Plural forms are not part of them: {counter:gold|one coin|# coins} counts
      // as {counter:gold}, leaving the wording free.
      const std::vector<std::string> expected = TextMarkup::PlaceholderSet(original ? *original : entry.source);
      const std::vector<std::string> given = TextMarkup::PlaceholderSet(entry.translation);
      if (given != expected) {
        diagnostics.Error(entry.where, "the translation of '" + key + "' has the placeholders " +
                                           TextMarkup::JoinPlaceholders(given) + ", its source text " +
                                           TextMarkup::JoinPlaceholders(expected) +
                                           ": keep every placeholder, as written");
        return;
      }
    } catch (const std::invalid_argument& fault) {
      diagnostics.Error(entry.where, "the translation of '" + key + "': " + fault.what());
      return;
    }
    const std::string* current = text.For(options.to);
    if (current && *current == entry.translation) return;
    changes.push_back({text, object, options.to, entry.translation});
    // A text shared by every language is split into one per language before one of them changes.
    if (auto shared = text.byLanguage.find(""); shared != text.byLanguage.end()) {
      // Copied first, because erasing the entry destroys the string it holds. With English and
      // French, a shared "OK" becomes "OK" for both, and then only the merged language is
      // replaced.
      const std::string value = shared->second;
      text.byLanguage.erase(shared);
      for (const std::string& language : source.languages) text.byLanguage[language] = value;
    }
    text.byLanguage[options.to] = entry.translation;
  });
  const std::string prefix = source.file + "|";
  // Keys of other story files are passed over silently, so one table can hold the texts of several
  // stories.
  for (const TranslationEntry& e : entries) {
    if (e.key.rfind(prefix, 0) == 0 && !used.count(e.key)) {
      diagnostics.Warning(e.where, "the table's key '" + e.key + "' matches no text of the story");
    }
  }
  return changes;
}

}  // namespace Quillmark::StoryTool
