#include "tools/story/TranslationTable.h"

#include <map>
#include <set>
#include <sstream>

namespace Quillmark::StoryTool {
namespace {

// Every translatable text of a source with its key suffix.
template <class Source, class Visit>
void ForEachText(Source& source, Visit visit) {
  for (auto& object : source.objects) {
    const std::string prefix = source.file + "|" + object.id + "|";
    if (!object.text.empty()) visit(prefix + "text", object.text);
    if (!object.button.empty()) visit(prefix + "button", object.button);
    for (size_t e = 0; e < object.effects.size(); ++e) {
      for (auto& [name, value] : object.effects[e].fields) {
        if (value.kind == FieldKind::Text) visit(prefix + "effect" + std::to_string(e) + "." + name, value.localized);
      }
    }
  }
}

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
  size_t start = token.find('"');
  size_t end = token.rfind('"');
  if (start == std::string::npos || end == start) return false;
  for (size_t i = start + 1; i < end; ++i) {
    if (token[i] == '\\' && i + 1 < end) {
      char next = token[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += token[i];
    }
  }
  return true;
}

std::vector<TranslationEntry> ReadPo(const std::string& text, const std::string& path, Diagnostics& diagnostics) {
  std::vector<TranslationEntry> entries;
  TranslationEntry current;
  std::string* target = nullptr;
  bool hasKey = false;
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
    if (first == std::string::npos || line[first] == '#') continue;
    std::string rest = line.substr(first);
    std::string value;
    if (rest.rfind("msgctxt", 0) == 0) {
      flush();
      target = &current.key;
      hasKey = true;
    } else if (rest.rfind("msgid", 0) == 0) {
      target = &current.source;
    } else if (rest.rfind("msgstr", 0) == 0) {
      target = &current.translation;
    } else if (rest[0] != '"') {
      diagnostics.Error({path, number, static_cast<int>(first) + 1}, "expected msgctxt, msgid, msgstr or a string");
      continue;
    }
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
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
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
    if (row.size() == 1 && row[0].empty()) continue;
    if (r == 0 && row[0] == "key") continue;
    if (row.size() < 3) {
      diagnostics.Error({path, rowLines[r], 1}, "a row needs key, source text and translation");
      continue;
    }
    entries.push_back({row[0], row[1], row[2], ""});
  }
  return entries;
}

}  // namespace

std::vector<TranslationEntry> TranslationTable::Extract(const StorySource& source, const std::string& from,
                                                        const std::string& to) {
  std::vector<TranslationEntry> entries;
  ForEachText(source, [&](const std::string& key, const LocalizedText& text) {
    const std::string* original = text.For(from);
    if (!original) return;
    auto translated = text.byLanguage.find(to);
    entries.push_back({key, *original, translated == text.byLanguage.end() ? "" : translated->second,
                       text.where.file + ":" + std::to_string(text.where.line)});
  });
  return entries;
}

std::string TranslationTable::Write(const std::vector<TranslationEntry>& entries, TableFormat format,
                                    const std::string& to) {
  std::ostringstream out;
  if (format == TableFormat::Csv) {
    out << "key,source,translation\n";
    for (const TranslationEntry& e : entries) {
      out << CsvField(e.key) << ',' << CsvField(e.source) << ',' << CsvField(e.translation) << '\n';
    }
    return out.str();
  }
  out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: " << to << "\\n\"\n";
  for (const TranslationEntry& e : entries) {
    out << "\n";
    if (!e.reference.empty()) out << "#: " << e.reference << "\n";
    out << "msgctxt " << PoString(e.key) << "\nmsgid " << PoString(e.source) << "\nmsgstr " << PoString(e.translation)
        << "\n";
  }
  return out.str();
}

std::vector<TranslationEntry> TranslationTable::Read(const std::string& text, const std::string& path,
                                                     TableFormat format, Diagnostics& diagnostics) {
  return format == TableFormat::Po ? ReadPo(text, path, diagnostics) : ReadCsv(text, path, diagnostics);
}

int TranslationTable::Merge(StorySource& source, const std::vector<TranslationEntry>& entries, const std::string& to,
                            Diagnostics& diagnostics) {
  std::map<std::string, const TranslationEntry*> byKey;
  for (const TranslationEntry& e : entries) byKey[e.key] = &e;
  std::set<std::string> used;
  int changed = 0;
  ForEachText(source, [&](const std::string& key, LocalizedText& text) {
    auto found = byKey.find(key);
    if (found == byKey.end()) return;
    used.insert(key);
    const std::string& translation = found->second->translation;
    if (translation.empty()) return;
    const std::string* current = text.For(to);
    if (current && *current == translation) return;
    // A text shared by every language is split into one per language before one of them changes.
    if (auto shared = text.byLanguage.find(""); shared != text.byLanguage.end()) {
      const std::string value = shared->second;
      text.byLanguage.erase(shared);
      for (const std::string& language : source.languages) text.byLanguage[language] = value;
    }
    text.byLanguage[to] = translation;
    ++changed;
  });
  const std::string prefix = source.file + "|";
  for (const TranslationEntry& e : entries) {
    if (e.key.rfind(prefix, 0) == 0 && !used.count(e.key)) {
      diagnostics.Warning({source.sourcePath, 0, 0}, "the table's key '" + e.key + "' matches no text of the story");
    }
  }
  return changed;
}

}  // namespace Quillmark::StoryTool
