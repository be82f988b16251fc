#pragma once

#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/SourceEditor.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// One text of a story for a translator: a stable key (story file, object id and which text of
// it: "Demo/Chapter1|cop_hello|text", "...|button", "...|effect2.m_text"), the text in the
// language translated from, and its translation.
struct TranslationEntry {
  std::string key;
  std::string source;  // the text translated from, as it was when the table was extracted
  std::string translation;
  std::string reference;  // source file and line, for the translator's tools
  // Marked for review: the source text changed since it was translated. Never merged.
  bool fuzzy = false;
  std::string previousSource;  // the source text the fuzzy translation was made from
  SourceLocation where;        // the entry's place in the table
};

enum class TableFormat { Po, Csv };

class TranslationTable {
 public:
  // The texts of a story in `from`, with their current `to` translation (empty when missing).
  static std::vector<TranslationEntry> Extract(const StorySource& source, const std::string& from,
                                               const std::string& to);
  static std::string Write(const std::vector<TranslationEntry>& entries, TableFormat format, const std::string& to);
  // Reports malformed tables with their line.
  static std::vector<TranslationEntry> Read(const std::string& text, const std::string& path, TableFormat format,
                                            Diagnostics& diagnostics);
  // Reports malformed tables and keys given twice with their line.
  // Sets the `to` texts from the entries whose key belongs to this source; empty and fuzzy
  // translations are skipped. An entry whose source text is no longer the `from` text of the story
  // is stale: an error, or with `keepStale` a warning, the entry then marked fuzzy in `entries`.
  // A translation whose placeholders are not those of its source text is an error. Returns the
  // changes to make to the source's text; keys of this file that match no text are warned.
  struct MergeOptions {
    std::string from;
    std::string to;
    bool keepStale = false;
  };
  static std::vector<TextChange> Merge(StorySource& source, std::vector<TranslationEntry>& entries,
                                       const MergeOptions& options, Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
